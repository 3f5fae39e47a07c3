#pragma once
// The settle of a dialog's save, the one way every dialog that saves one row takes it. A save of unknown
// outcome is kept with what it wrote; the next press settles it before anything else. Stored, the row as
// that save left it is what the dialog last saw (an add becomes an edit of its own row); not stored, what it
// saw before. A press again unchanged over the clerk's own stored save writes nothing, but is still checked:
// another clerk's change since is refused naming the field, never answered with success.
#include "Connection.h"
#include "DbError.h"
#include "LoadedRow.h"
#include "UnsettledSave.h"
#include "platform_export.h"

#include <QStringList>
#include <QVariant>

namespace Platform {

class PLATFORM_EXPORT DialogSave {
public:
    // Before a press: settles a kept save (nothing when none is pending). Stored, `loaded` becomes the row
    // as that save left it. Throws DbError::OutcomeNotYetKnown while the outcome cannot be learned yet:
    // the press then writes nothing.
    void settle(const ConnectionInfo& info, LoadedRow& loaded);
    // Whether this press repeats, unchanged, the clerk's own save found stored: nothing to write, but
    // confirmAgain() decides whether it may say success.
    bool again(const QVariantList& values) const { return m_stored && values == m_values; }
    // For a press again(), inside the press's transaction: the row (`loaded`, or the part of it that save
    // wrote) still holds what that save left; throws the refusal naming what changed otherwise.
    static void confirmAgain(Connection& conn, const LoadedRow& loaded) { loaded.requireUnchanged(conn); }
    // After a failed save: keeps it when its outcome is unknown, with the row as it left it (`written`),
    // the values it saved, the number it used and the columns it wrote. True when kept.
    bool keep(const DbError& error, const LoadedRow& written, const QVariantList& values, qint64 id = 0,
              const QStringList& columns = {});
    // After a save said done (or a press again confirmed): nothing earlier to continue from.
    void done() { m_stored = false; }
    // The dialog filled anew (another record): a kept save is still settled and told at the next press,
    // but the press continues from the dialog's own load.
    void forgetWritten() {
        m_written = LoadedRow();
        m_stored = false;
    }
    // The earlier save was settled stored and the press continues from the row as it left it.
    bool continuesOwnRow() const { return m_stored && m_written.isLoaded(); }

    bool pending() const { return m_unsettled.pending(); }
    // The earlier save was settled stored and no press has been said done since.
    bool storedEarlier() const { return m_stored; }
    // What the kept save wrote.
    const QVariantList& writtenValues() const { return m_values; }
    qint64 writtenId() const { return m_id; }
    const QStringList& writtenColumns() const { return m_columns; }
    // A save of unknown outcome was met since the dialog opened (its list then reads what is stored).
    bool sawUnknown() const { return m_sawUnknown; }

private:
    UnsettledSave m_unsettled;
    LoadedRow m_written;
    QVariantList m_values;
    QStringList m_columns;
    qint64 m_id = 0;
    bool m_stored = false;
    bool m_sawUnknown = false;
};

} // namespace Platform
