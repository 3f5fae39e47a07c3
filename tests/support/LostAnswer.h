#pragma once
// The server's side of a lost answer, for tests of what a window does when the link of its write drops
// (PostgreSQL with MIRT_TEST_PG_CTL, as tools/with-postgres.sh gives).
#include "TestSupport.h"
#include "data/Connection.h"
#include "data/DbError.h"

#include <QDeadlineTimer>
#include <QProcess>
#include <QSemaphore>
#include <QThread>
#include <QtTest>

#include <atomic>
#include <memory>

namespace LostAnswer {

using Platform::Connection;
using Platform::DbError;

inline const QString kLost = QStringLiteral("与数据库的连接已断开");

// When the link of the clerk's write is ended.
enum Moment {
    BeforeTheWrite, // every link ended before the press: the write goes over a new one
    WhileItWaits,   // the write waits for a lock another client holds, and its session is ended
    AfterCommit,    // the server committed and its answer is held back (a synchronous standby that never
                    // comes), and the session is ended before the answer
    OutcomeHidden,  // as AfterCommit, and the server stops with it, so no new link can ask
};

inline bool serverControl(const QString& action) {
    const QString ctl = qEnvironmentVariable("MIRT_TEST_PG_CTL");
    return !ctl.isEmpty() && QProcess::execute(ctl, {action}) == 0;
}

// The client backends of the database other than the asking one.
inline const QString kOthers = QStringLiteral("FROM pg_stat_activity WHERE datname = current_database() AND "
                                              "pid <> pg_backend_pid() AND backend_type = 'client backend'");

inline void endEveryLink(const Platform::ConnectionInfo& info) {
    Connection admin;
    admin.open(info);
    QTRY_COMPARE((admin.query(QStringLiteral("SELECT pg_terminate_backend(pid) ") + kOthers),
                  admin.query(QStringLiteral("SELECT COUNT(*) ") + kOthers).value(0).toInt()),
                 0);
}

inline void holdAnswers(Connection& admin, bool hold) {
    admin.execute(hold ? QStringLiteral("ALTER SYSTEM SET synchronous_standby_names = 'nobody'")
                       : QStringLiteral("ALTER SYSTEM RESET synchronous_standby_names"));
    admin.query(QStringLiteral("SELECT pg_reload_conf()"));
}

// The server's side of an interruption, on a thread with connections of its own (the clerk's press blocks
// the test's thread). Set up before the press, finished after it; the answers are never left held.
class Interruption {
public:
    Interruption(const Platform::ConnectionInfo& info, Moment moment, const QString& lockedTable)
        : m_info(info), m_moment(moment), m_table(lockedTable) {}
    ~Interruption() { finish(); }

    // Returns once the trap is set.
    bool start() {
        if (m_moment == BeforeTheWrite) {
            endEveryLink(m_info);
            m_ended = true;
            return true;
        }
        m_thread.reset(QThread::create([this] { run(); }));
        m_thread->start();
        return m_ready.tryAcquire(1, 20000) && m_armed;
    }
    // Whether a waiting session was ended.
    bool finish() {
        m_pressDone = true;
        if (m_thread) {
            m_thread->wait(QDeadlineTimer(30000));
            m_thread.reset();
        }
        if (m_moment == OutcomeHidden && !m_restarted) m_restarted = serverControl(QStringLiteral("start"));
        return m_ended;
    }

private:
    void run() {
        try {
            Connection admin;
            admin.open(m_info);
            Connection holder;
            if (m_moment == WhileItWaits) {
                holder.open(m_info);
                holder.beginTransaction();
                // Writes wait, reads go on.
                holder.execute(QStringLiteral("LOCK TABLE %1 IN SHARE MODE").arg(m_table));
            } else {
                holdAnswers(admin, true);
                Connection fresh;
                fresh.open(m_info);
                if (fresh.query(QStringLiteral("SHOW synchronous_standby_names")).value(0).toString() !=
                    QLatin1String("nobody"))
                    throw DbError(-1, QStringLiteral("the setting did not take"));
            }
            m_armed = true;
            m_ready.release();
            const QString waiting = m_moment == WhileItWaits
                                        ? QStringLiteral("SELECT pid %1 AND wait_event_type = 'Lock'")
                                        : QStringLiteral("SELECT pid %1 AND wait_event = 'SyncRep'");
            QDeadlineTimer deadline(20000);
            while (!m_pressDone && !deadline.hasExpired()) {
                const Platform::Recordset rs = admin.query(waiting.arg(kOthers));
                if (rs.recordCount() > 0) {
                    const QVariant pid = rs.value(0);
                    if (m_moment == OutcomeHidden) {
                        // The setting goes with the stop; the stop ends the waiting session.
                        admin.execute(QStringLiteral("ALTER SYSTEM RESET synchronous_standby_names"));
                        admin.close();
                        m_ended = serverControl(QStringLiteral("stop"));
                        return;
                    }
                    admin.query(QStringLiteral("SELECT pg_terminate_backend(?)"), {pid});
                    m_ended = true;
                    break;
                }
                QThread::msleep(10);
            }
            if (m_moment == WhileItWaits)
                holder.rollback();
            else
                holdAnswers(admin, false);
        } catch (const DbError& e) {
            qWarning("interruption: %s", qPrintable(e.description()));
            m_ready.release();
            try {
                Connection admin;
                admin.open(m_info);
                holdAnswers(admin, false);
            } catch (const DbError&) {
            }
        }
    }

    Platform::ConnectionInfo m_info;
    Moment m_moment;
    QString m_table;
    QSemaphore m_ready;
    std::atomic<bool> m_armed{false}, m_ended{false}, m_pressDone{false};
    bool m_restarted = false;
    std::unique_ptr<QThread> m_thread;
};

inline void addMoments(bool hidden = false) {
    QTest::addColumn<int>("moment");
    QTest::newRow("ended before the write") << int(BeforeTheWrite);
    QTest::newRow("ended while it waits") << int(WhileItWaits);
    QTest::newRow("ended after the commit, before the answer") << int(AfterCommit);
    if (hidden) QTest::newRow("outcome cannot be learned") << int(OutcomeHidden);
}

} // namespace LostAnswer

#define LOSTANSWER_REQUIRE_SERVER()                                                                          \
    MIRT_REQUIRE_ENGINE(Platform::DbPostgres);                                                               \
    if (qEnvironmentVariableIsEmpty("MIRT_TEST_PG_CTL")) {                                                   \
        if (TestSupport::postgresRequired()) QFAIL("no control of the test server (MIRT_TEST_PG_CTL)");      \
        QSKIP("no control of the test server");                                                              \
    }
