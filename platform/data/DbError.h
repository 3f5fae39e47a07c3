#pragma once
#include "platform_export.h"
#include <QSqlError>
#include <QString>
#include <exception>

namespace Platform {

// What a PostgreSQL save leaves to learn its outcome by: the token its transaction stored in SAVEMARK just
// before COMMIT, and the session that sent it (its process number and start time; a number alone may be
// handed to a later session).
struct SaveMark {
    QString token;
    int sessionPid = 0;
    QString sessionStart; // seconds since the epoch, as the server gives them: no time zone in it
    bool isEmpty() const { return token.isEmpty(); }
};

// The one error type of the platform calls: a number (0 never) and a description
// that callers put behind their own "失败原因：" texts.
class PLATFORM_EXPORT DbError : public std::exception {
public:
    // The number of every "database busy" failure on both engines: a lock held by another client
    // outlasted the wait (SQLite's busy timeout, PostgreSQL's lock_timeout or statement_timeout).
    static constexpr int Busy = 3260;
    // The number of every refusal by a unique rule the database enforces (a key or UNIQUE column that
    // another row already holds), on both engines. Its description is the program's own, never the
    // server's text: the saving dialog names what already exists.
    static constexpr int Duplicate = 3022;
    // The number of every failure of the link to the server itself: it was dropped (a server restart, a
    // backend ended, the network) while a statement ran, or could not be opened again. The description
    // says which, with the server's reason on the next line.
    static constexpr int Disconnected = 3151;
    // The link dropped after a COMMIT was sent and whether the server kept the work could not be learned
    // on a new link. Its description says so (never "failed"), with the reason on the next line.
    static constexpr int OutcomeUnknown = 3152;
    // An earlier save of unknown outcome still cannot be settled (its session lives on, or the server
    // cannot be asked): nothing of this press was written.
    static constexpr int OutcomeNotYetKnown = 3153;

    DbError(int number, QString description);
    static DbError fromSql(const QSqlError& error);

    int number() const { return m_number; }
    bool isBusy() const { return m_number == Busy; }
    bool isDuplicate() const { return m_number == Duplicate; }
    bool isDisconnected() const { return m_number == Disconnected; }
    bool isOutcomeUnknown() const { return m_number == OutcomeUnknown; }
    QString description() const { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

    // For an OutcomeUnknown error: the save's own mark and the session that sent its COMMIT, so that the
    // outcome can be asked again later (Platform::askOutcome). Empty otherwise.
    const SaveMark& saveMark() const { return m_mark; }
    DbError& pending(const SaveMark& mark) {
        m_mark = mark;
        return *this;
    }

private:
    SaveMark m_mark;
    int m_number;
    QString m_description;
    QByteArray m_what;
};

} // namespace Platform
