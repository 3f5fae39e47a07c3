// What the data layer says of a COMMIT whose answer the network took, with the program as a plain role:
// a small relay between it and the server holds the COMMIT (or its answer) while the server goes on, stops
// at once and starts again, or reinitialises itself after one of its processes crashed, and other clerks
// commit meanwhile so that the transaction's id is handed out again.
#include "LostAnswer.h"
#include "TestSupport.h"
#include "data/Connection.h"
#include "data/DbError.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QThread>
#include <QtTest>

#include <signal.h>

#include <atomic>
#include <memory>

using namespace LostAnswer;
using Platform::Connection;
using Platform::DbError;

namespace {

// What happens to the server while the COMMIT is held.
enum ServerFate {
    GoesOn,      // nothing: the data layer asks the same server
    StopsAtOnce, // stopped in immediate mode and started again
    Recovers,    // one of its processes crashes: it reinitialises and recovers, its postmaster stays
};

void walWriterDelay(Connection& admin, bool late) {
    admin.execute(late ? QStringLiteral("ALTER SYSTEM SET wal_writer_delay = '10s'")
                       : QStringLiteral("ALTER SYSTEM RESET wal_writer_delay"));
    admin.query(QStringLiteral("SELECT pg_reload_conf()"));
}

bool signalServerProcess(const QVariant& pid, int signal) {
    return pid.isValid() && ::kill(pid_t(pid.toLongLong()), signal) == 0;
}

bool serverAnswers(const Platform::ConnectionInfo& info, int ms) {
    QDeadlineTimer deadline(ms);
    while (!deadline.hasExpired()) {
        try {
            Connection c;
            c.open(info);
            c.query(QStringLiteral("SELECT 1"));
            return true;
        } catch (const DbError&) {
            QThread::msleep(100);
        }
    }
    return false;
}

} // namespace

class tst_outcomecheck : public QObject {
    Q_OBJECT

private slots:
    // The clerk's transaction inserts one row; the relay holds its COMMIT or the answer, the server meets
    // its fate, other clerks commit until the id is handed out again, and the relay drops the link. The
    // data layer says "stored" (no error, the restored note) only when the row is stored, and otherwise
    // "not stored".
    void heldCommit_data() {
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("fate");
        QTest::newRow("commit held, server goes on") << int(Relay::TheCommit) << int(GoesOn);
        QTest::newRow("answer held, server goes on") << int(Relay::TheAnswer) << int(GoesOn);
        QTest::newRow("commit held, immediate stop and start") << int(Relay::TheCommit) << int(StopsAtOnce);
        QTest::newRow("commit held, crash and recovery") << int(Relay::TheCommit) << int(Recovers);
    }
    void heldCommit() {
        QFETCH(int, held);
        QFETCH(int, fate);
        LOSTANSWER_REQUIRE_SERVER();
        TestSupport::ScratchDb db(Platform::DbPostgres);
        const Platform::ConnectionInfo admin = db.info();
        {
            Connection c;
            MIRT_NOTHROW(c.open(admin));
            MIRT_NOTHROW(c.execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY)")));
            MIRT_NOTHROW(c.execute(QStringLiteral("CREATE TABLE OTHERS (ID INTEGER PRIMARY KEY)")));
            // The server writes the uncommitted insert out late: lost with the crash, its id is handed out
            // again.
            MIRT_NOTHROW(walWriterDelay(c, true));
        }
        const auto walWriterBack = qScopeGuard([&] {
            try {
                Connection c;
                c.open(admin);
                walWriterDelay(c, false);
            } catch (const DbError&) {
                // the throwaway server goes with the run
            }
        });
        Platform::ConnectionInfo clerk;
        MIRT_NOTHROW(clerk = plainRole(admin));
        Relay relay(admin.port());
        QVERIFY(relay.port() > 0);
        clerk.server = QStringLiteral("127.0.0.1:%1").arg(relay.port());
        QStringList notes;
        Platform::setConnectionNote([&](const QString& t) { notes << t; });
        const auto noNote = qScopeGuard([] { Platform::setConnectionNote({}); });

        // The server's side, on a thread of its own: the clerk's COMMIT blocks this one.
        std::atomic<bool> ready{false};
        qint64 heldXid = -1;
        QList<qint64> othersXids;
        QString trouble;
        std::unique_ptr<QThread> server(QThread::create([&] {
            try {
                if (!relay.waitHeld(20000)) throw DbError(-1, QStringLiteral("nothing was held"));
                Connection c;
                c.open(admin);
                // The clerk's transaction, while its COMMIT is held (none once it is committed).
                const Platform::Recordset xid = c.query(
                    QStringLiteral("SELECT backend_xid::text FROM pg_stat_activity WHERE usename = ? AND "
                                   "backend_xid IS NOT NULL"),
                    {clerk.user});
                if (xid.recordCount() > 0) heldXid = xid.value(0).toLongLong();
                if (fate == StopsAtOnce) {
                    // SIGQUIT is the immediate stop.
                    QFile pidFile(c.query(QStringLiteral("SHOW data_directory")).value(0).toString() +
                                  QStringLiteral("/postmaster.pid"));
                    if (!pidFile.open(QIODevice::ReadOnly)) throw DbError(-1, pidFile.errorString());
                    const QVariant postmaster = QString::fromLatin1(pidFile.readLine()).trimmed();
                    c.close();
                    if (!signalServerProcess(postmaster, SIGQUIT))
                        throw DbError(-1, QStringLiteral("cannot stop the server"));
                    QDeadlineTimer gone(20000);
                    while (signalServerProcess(postmaster, 0) && !gone.hasExpired())
                        QThread::msleep(50);
                    if (!serverControl(QStringLiteral("start")))
                        throw DbError(-1, QStringLiteral("cannot start the server"));
                } else if (fate == Recovers) {
                    const QVariant own = c.query(QStringLiteral("SELECT pg_backend_pid()")).value(0);
                    const QString life = c.query(QStringLiteral("SELECT pg_postmaster_start_time()::text"))
                                             .value(0)
                                             .toString();
                    if (!signalServerProcess(own, SIGKILL))
                        throw DbError(-1, QStringLiteral("cannot crash a server process"));
                    QThread::msleep(500);
                    if (!serverAnswers(admin, 30000)) throw DbError(-1, QStringLiteral("no recovery"));
                    Connection after;
                    after.open(admin);
                    if (after.query(QStringLiteral("SELECT pg_postmaster_start_time()::text")).value(0) !=
                        life)
                        throw DbError(-1, QStringLiteral("the postmaster restarted"));
                }
                if (fate != GoesOn) {
                    if (!serverAnswers(admin, 30000)) throw DbError(-1, QStringLiteral("no server"));
                    Connection other;
                    other.open(admin);
                    for (int i = 0; i < 50 && (othersXids.isEmpty() || othersXids.last() < heldXid); ++i) {
                        other.beginTransaction();
                        other.execute(QStringLiteral("INSERT INTO OTHERS VALUES (?)"), {i});
                        othersXids << other.query(QStringLiteral("SELECT pg_current_xact_id()::text"))
                                          .value(0)
                                          .toLongLong();
                        other.commit();
                    }
                }
            } catch (const DbError& e) {
                trouble = e.description();
            }
            relay.drop();
        }));

        relay.hold(Relay::Hold(held));
        server->start();
        bool failed = false;
        DbError error(-1, QString());
        try {
            Platform::Transaction t(clerk);
            t.execute(QStringLiteral("INSERT INTO T VALUES (1)"));
            t.commit();
        } catch (const DbError& e) {
            failed = true;
            error = e;
        }
        QVERIFY(server->wait(QDeadlineTimer(60000)));
        QVERIFY2(trouble.isEmpty(), qPrintable(trouble));
        Platform::closeKeptConnections();

        Connection check;
        MIRT_NOTHROW(check.open(admin));
        const bool stored = check.query(QStringLiteral("SELECT COUNT(*) FROM T")).value(0).toInt() == 1;
        const bool toldStored = !failed || notes.contains(Platform::kRestoredNote);
        QVERIFY2(!toldStored || stored, "told stored, nothing stored");
        if (held == Relay::TheAnswer) {
            QVERIFY2(!failed, qPrintable(error.description()));
            QCOMPARE(notes, QStringList{Platform::kRestoredNote});
            QVERIFY(stored);
            return;
        }
        QVERIFY(!stored);
        QCOMPARE(notes, QStringList());
        // The id went to another clerk's committed transaction: it says nothing of the clerk's save, whose
        // own mark is absent once its session is gone (ended at once by the plain role itself, or by the
        // restart): "not stored", known at once.
        if (fate != GoesOn)
            QVERIFY2(othersXids.contains(heldXid), qPrintable(QStringLiteral("%1 not handed on").arg(heldXid)));
        QVERIFY2(error.isDisconnected(), qPrintable(error.description()));
    }
};

QTEST_MAIN(tst_outcomecheck)
#include "tst_outcomecheck.moc"
