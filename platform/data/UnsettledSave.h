#pragma once
#include "Connection.h"
#include "DbError.h"
#include "platform_export.h"

#include <QString>
#include <functional>

namespace Platform {

// A window's save whose outcome could not be learned (DbError::OutcomeUnknown), kept until the window's
// next write settles it: the window then continues from what is stored, never from a guess.
class PLATFORM_EXPORT UnsettledSave {
public:
    // Keeps the error when it is an unknown outcome (and returns true); any other error leaves it as it was.
    bool keep(const DbError& error);
    bool pending() const { return m_pending; }
    void clear() { m_pending = false; }

    // Learns what became of the kept save: the server's own answer where it can give one (the same server
    // life), else storedByRows() — the window reads the rows its save wrote and says whether they hold it.
    // Tells the clerk which it was in one line, through the connection note (it goes first in the window's
    // next message). Settled, the save is no longer pending. Throws DbError when the server cannot be read:
    // it stays pending.
    Outcome settle(const ConnectionInfo& info, const std::function<bool()>& storedByRows);

private:
    bool m_pending = false;
    DbError m_error{DbError::OutcomeUnknown, QString()};
};

// The one line that settles an earlier save.
PLATFORM_EXPORT extern const QString kEarlierSaveStored;
PLATFORM_EXPORT extern const QString kEarlierSaveNotStored;

} // namespace Platform
