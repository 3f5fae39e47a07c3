#pragma once
#include "Connection.h"
#include "DbError.h"
#include "platform_export.h"

#include <QString>
#include <QVariant>

#include <optional>

namespace Platform {

// A window's save whose outcome could not be learned (DbError::OutcomeUnknown), kept until the window's
// next write settles it from the save's own mark. The window keeps what that save wrote (the row as it
// left it, the key an add used) and, once told, continues from it: stored, that is what it last saw (an add
// becomes an edit of its own row, an edit's next press is judged against the row as the save left it); not
// stored, what it saw before.
class PLATFORM_EXPORT UnsettledSave {
public:
    // Keeps the error when it is an unknown outcome (and returns true); any other error leaves it as it was.
    bool keep(const DbError& error);
    bool pending() const { return m_pending; }
    void clear() { m_pending = false; }

    // Learns what became of the kept save (NotStored when none is pending). Settled, the save is no longer
    // pending and one line through the connection note says which it was (it goes first in the window's
    // next message). A save that left no mark (the database has no mark table the role may use) can never
    // be learned: it was told as such once, and settling it returns Unknown, silently, and holds nothing.
    // While it cannot be learned yet (the old session lives on, the server cannot be asked) it stays pending
    // and this throws DbError::OutcomeNotYetKnown, whose text tells the clerk to press again later: the
    // window writes nothing meanwhile.
    Outcome settle(const ConnectionInfo& info);
    // For a kept cell write: settles it and gives what it left, the value it carried when stored, the value
    // before it when not. Nothing, with the reason, while the outcome cannot be learned yet.
    std::optional<QVariant> settledValue(const ConnectionInfo& info, const QVariant& before,
                                         const QVariant& carried, QString* reason);
    // Whether the last settle met a save that can never be learned: a cell then goes on from what is stored.
    bool neverLearned() const { return m_neverLearned; }

private:
    bool m_pending = false;
    bool m_neverLearned = false;
    DbError m_error{DbError::OutcomeUnknown, QString()};
};

// The one line that settles an earlier save.
PLATFORM_EXPORT extern const QString kEarlierSaveStored;
PLATFORM_EXPORT extern const QString kEarlierSaveNotStored;
// The first line of DbError::OutcomeNotYetKnown.
PLATFORM_EXPORT extern const QString kEarlierSaveNotYetKnown;

} // namespace Platform
