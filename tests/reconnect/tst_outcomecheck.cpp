// What the data layer says of a COMMIT whose answer the network took, with the program as a plain role:
// a small relay between it and the server holds the COMMIT (or its answer) while the server goes on, stops
// at once and starts again, or reinitialises itself after one of its processes crashed, and other clerks
// commit meanwhile so that the transaction's id is handed out again.
#include "LateRelay.h"
#include "LostAnswer.h"
#include "TestSupport.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/UnsettledSave.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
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

// Where the clerk's COMMIT is when its link goes.
enum Held {
    InRelay,   // caught by the partition: it reaches the server late or never
    AtStandby, // at the server, committed there and waiting for a synchronous standby that never comes
};

// What happens while the clerk's links are refused, before the press again.
enum Meanwhile {
    NoRefusal,        // links are never refused: the outcome is asked at once
    Refused,          // refused for a while, then taken again
    LateDelivery,     // refused; the held COMMIT reaches the server; then links are taken again
    DeliveredAfter,   // refused; links are taken again and the press again comes first; the COMMIT after
    TimeZoneChanged,  // refused; the clerk's role gets another TimeZone (as a plain role may set for itself)
    BackendKilled,    // refused; one server process crashes and the server recovers
    ImmediateRestart, // refused; the server stops at once, starts, and others commit until the id comes again
};

QVariant postmasterPid(Connection& c) {
    QFile pidFile(c.query(QStringLiteral("SHOW data_directory")).value(0).toString() +
                  QStringLiteral("/postmaster.pid"));
    if (!pidFile.open(QIODevice::ReadOnly)) return {};
    return QString::fromLatin1(pidFile.readLine()).trimmed();
}
} // namespace

class tst_outcomecheck : public QObject {
    Q_OBJECT

private slots:
    // The clerk adds a row, its COMMIT's link goes, and the clerk presses again unchanged until the press
    // is saved: exactly one row in every case; "not stored" is never said of a save that is or later
    // becomes stored; while links are refused the press again writes nothing and says the outcome cannot
    // be learned yet.
    void pressedAgain_data() {
        QTest::addColumn<int>("held");
        QTest::addColumn<int>("meanwhile");
        QTest::addColumn<bool>("stored");
        QTest::newRow("late commit, links refused, then taken") << int(InRelay) << int(Refused) << false;
        QTest::newRow("late commit delivered while links are refused")
            << int(InRelay) << int(LateDelivery) << true;
        QTest::newRow("late commit delivered after the press again")
            << int(InRelay) << int(DeliveredAfter) << false;
        QTest::newRow("late commit, time zone changed") << int(InRelay) << int(TimeZoneChanged) << false;
        QTest::newRow("late commit, backend killed") << int(InRelay) << int(BackendKilled) << false;
        QTest::newRow("late commit, immediate restart") << int(InRelay) << int(ImmediateRestart) << false;
        QTest::newRow("standby wait, link drops") << int(AtStandby) << int(NoRefusal) << true;
        QTest::newRow("standby wait, links refused") << int(AtStandby) << int(Refused) << true;
        QTest::newRow("standby wait, time zone changed") << int(AtStandby) << int(TimeZoneChanged) << true;
        QTest::newRow("standby wait, backend killed") << int(AtStandby) << int(BackendKilled) << true;
        QTest::newRow("standby wait, immediate restart") << int(AtStandby) << int(ImmediateRestart) << true;
    }
    void pressedAgain() {
        QFETCH(int, held);
        QFETCH(int, meanwhile);
        QFETCH(bool, stored);
        LOSTANSWER_REQUIRE_SERVER();
        TestSupport::ScratchDb db(Platform::DbPostgres);
        const Platform::ConnectionInfo admin = db.info();
        Connection a;
        MIRT_NOTHROW(a.open(admin));
        MIRT_NOTHROW(a.execute(QStringLiteral("CREATE TABLE T (ID INTEGER, V INTEGER)")));
        MIRT_NOTHROW(a.execute(QStringLiteral("CREATE TABLE OTHERS (ID INTEGER PRIMARY KEY)")));
        MIRT_NOTHROW(walWriterDelay(a, meanwhile == ImmediateRestart));
        a.close();
        Platform::ConnectionInfo clerk;
        MIRT_NOTHROW(clerk = plainRole(admin));
        const auto putBack = qScopeGuard([&] {
            try {
                Connection c;
                c.open(admin);
                holdAnswers(c, false);
                walWriterDelay(c, false);
                c.execute(QStringLiteral("ALTER ROLE %1 RESET TimeZone").arg(clerk.user));
            } catch (const DbError&) {
                // the throwaway server goes with the run
            }
        });
        LateRelay relay(admin.port());
        QVERIFY(relay.port() > 0);
        clerk.server = QStringLiteral("127.0.0.1:%1").arg(relay.port());
        // A session that cannot be ended is waited for this long before the outcome counts as unknown.
        clerk.busyTimeoutMs = 3000;
        QStringList notes;
        Platform::setConnectionNote([&](const QString& t) { notes << t; });
        const auto noNote = qScopeGuard([] { Platform::setConnectionNote({}); });
        Window window{clerk, {}, false};

        if (held == AtStandby) {
            Connection c;
            MIRT_NOTHROW(c.open(admin); holdAnswers(c, true));
            relay.arm(LateRelay::MarkCommit);
        } else {
            relay.arm(LateRelay::HoldCommit, meanwhile != NoRefusal);
        }
        // The partition, on a thread of its own: the clerk's COMMIT blocks this one.
        QString trouble;
        qint64 heldXid = -1;
        std::unique_ptr<QThread> partition(QThread::create([&] {
            try {
                if (!relay.waitCaught(20000)) throw DbError(-1, QStringLiteral("no COMMIT went by"));
                Connection c;
                c.open(admin);
                const QString clerkSessions =
                    QStringLiteral("FROM pg_stat_activity WHERE usename = '%1' ").arg(clerk.user);
                if (held == AtStandby) {
                    QDeadlineTimer deadline(20000);
                    while (c.query(QStringLiteral("SELECT COUNT(*) ") + clerkSessions +
                                   QStringLiteral("AND wait_event = 'SyncRep'"))
                               .value(0)
                               .toInt() == 0)
                        if (deadline.hasExpired())
                            throw DbError(-1, QStringLiteral("the COMMIT did not wait"));
                }
                const Platform::Recordset xid =
                    c.query(QStringLiteral("SELECT backend_xid::text ") + clerkSessions +
                            QStringLiteral("AND backend_xid IS NOT NULL"));
                if (xid.recordCount() > 0) heldXid = xid.value(0).toLongLong();
                if (meanwhile != NoRefusal) relay.refuse(true);
                if (held == AtStandby) relay.cut();
            } catch (const DbError& e) {
                trouble = e.description();
                relay.cut();
            }
        }));
        partition->start();
        const QString first = window.write();
        QVERIFY(partition->wait(QDeadlineTimer(60000)));
        QVERIFY2(trouble.isEmpty(), qPrintable(trouble));

        if (meanwhile == NoRefusal) {
            // Asked at once: the old session is ended, and its mark answers.
            QCOMPARE(first, stored ? QStringLiteral("saved") : QStringLiteral("unknown"));
            QCOMPARE(notes, QStringList{Platform::kRestoredNote});
        } else {
            QCOMPARE(first, QStringLiteral("unknown"));
            // Pressed again while links are refused: nothing is written, and the clerk is told to try later.
            QVERIFY(window.settle().startsWith(QStringLiteral("not yet")));
            QVERIFY(window.unsettled.pending());
        }

        // What happens meanwhile.
        Connection c;
        // Its own commits must not wait for the standby that never comes.
        MIRT_NOTHROW(c.open(admin); c.execute(QStringLiteral("SET synchronous_commit TO local")));
        if (meanwhile == LateDelivery) {
            QVERIFY(relay.deliver());
            QTRY_COMPARE_WITH_TIMEOUT(rowsOf(admin), 1, 10000);
        } else if (meanwhile == TimeZoneChanged) {
            MIRT_NOTHROW(c.execute(
                QStringLiteral("ALTER ROLE %1 SET TimeZone = 'Pacific/Kiritimati'").arg(clerk.user)));
        } else if (meanwhile == BackendKilled) {
            const QVariant own = c.query(QStringLiteral("SELECT pg_backend_pid()")).value(0);
            QVERIFY(signalServerProcess(own, SIGKILL));
            c.close();
            QThread::msleep(500);
            QVERIFY(serverAnswers(admin, 30000));
        } else if (meanwhile == ImmediateRestart) {
            // The setting goes with the restart; the restart ends the waiting session.
            MIRT_NOTHROW(c.execute(QStringLiteral("ALTER SYSTEM RESET synchronous_standby_names")));
            const QVariant postmaster = postmasterPid(c);
            c.close();
            QVERIFY(signalServerProcess(postmaster, SIGQUIT));
            QDeadlineTimer gone(20000);
            while (signalServerProcess(postmaster, 0) && !gone.hasExpired())
                QThread::msleep(50);
            QVERIFY(serverControl(QStringLiteral("start")));
            QVERIFY(serverAnswers(admin, 30000));
            if (heldXid > 0 && held == InRelay) {
                Connection other;
                MIRT_NOTHROW(other.open(admin));
                qint64 last = -1;
                for (int i = 0; i < 50 && last < heldXid; ++i) {
                    MIRT_NOTHROW(other.beginTransaction();
                                 other.execute(QStringLiteral("INSERT INTO OTHERS VALUES (?)"), {i});
                                 last = other.query(QStringLiteral("SELECT pg_current_xact_id()::text"))
                                            .value(0)
                                            .toLongLong();
                                 other.commit());
                }
                QVERIFY2(last >= heldXid, "the held transaction's id was not handed out again");
            }
        }
        relay.refuse(false);

        // Pressed again unchanged until it is saved; a recovering server may still refuse for a while.
        QString settled;
        QDeadlineTimer deadline(60000);
        do {
            settled = window.settle();
        } while (settled.startsWith(QLatin1String("not yet")) && !deadline.hasExpired() &&
                 (QThread::msleep(200), true));
        QCOMPARE(settled, QStringLiteral("settled"));
        if (meanwhile != NoRefusal) {
            QCOMPARE(notes.contains(Platform::kEarlierSaveStored), stored);
            QCOMPARE(notes.contains(Platform::kEarlierSaveNotStored), !stored);
        }
        if (held == AtStandby) {
            Connection h;
            MIRT_NOTHROW(h.open(admin); holdAnswers(h, false));
        }
        QCOMPARE(window.write(), QStringLiteral("saved"));
        if (meanwhile == DeliveredAfter) {
            // The session the COMMIT was meant for was ended by the settling: it reaches nobody.
            relay.deliver();
            QThread::msleep(500);
        }
        Platform::closeKeptConnections();
        QCOMPARE(rowsOf(admin), 1);
        QVERIFY(!notes.contains(Platform::kEarlierSaveNotStored) || !stored);
    }

    // A database made before the mark table: a plain role, which may not create it, saves unmarked. A lost
    // answer is then told once as one that can never be learned, saying what to check; the window is not
    // held (the settle says nothing more) and its next writes go on. Once the table is made by a role that
    // may (after the program found the database to be its own) and granted, the clerk's saves are marked.
    void databaseWithoutMarks() {
        LOSTANSWER_REQUIRE_SERVER();
        TestSupport::ScratchDb db(Platform::DbPostgres, QString(), false);
        const Platform::ConnectionInfo admin = db.info();
        const QString present = QStringLiteral("SELECT to_regclass('savemark') IS NOT NULL");
        Connection a;
        MIRT_NOTHROW(a.open(admin));
        MIRT_NOTHROW(a.execute(QStringLiteral("CREATE TABLE T (ID INTEGER, V INTEGER)")));
        Platform::ConnectionInfo clerk;
        MIRT_NOTHROW(clerk = plainRole(admin));
        LateRelay relay(admin.port());
        QVERIFY(relay.port() > 0);
        clerk.server = QStringLiteral("127.0.0.1:%1").arg(relay.port());
        QStringList notes;
        Platform::setConnectionNote([&](const QString& t) { notes << t; });
        const auto noNote = qScopeGuard([] { Platform::setConnectionNote({}); });

        // The clerk's role may not make it: nothing is made, nothing fails.
        {
            Connection c;
            MIRT_NOTHROW(c.open(clerk); Platform::ensureSaveMarks(c));
        }
        QCOMPARE(a.query(present).value(0).toBool(), false);

        Window lost{clerk, {}, false};
        relay.arm(LateRelay::HoldCommit);
        DbError told(-1, QString());
        try {
            Platform::Transaction t(clerk);
            t.execute(QStringLiteral("INSERT INTO T (ID, V) VALUES (1, ?)"), {7});
            t.commit();
        } catch (const DbError& e) {
            told = e;
        }
        QVERIFY2(told.isOutcomeUnknown(), qPrintable(told.description()));
        QVERIFY2(told.description().startsWith(Platform::kOutcomeUnknown) &&
                     told.description().contains(Platform::kSaveNotMarked),
                 qPrintable(told.description()));
        QVERIFY(lost.unsettled.keep(told));
        // Settled without a word and without holding the window; its next writes go on, each once.
        QCOMPARE(lost.settle(), QStringLiteral("settled"));
        QVERIFY(!lost.unsettled.pending());
        QCOMPARE(notes, QStringList());
        QCOMPARE(lost.write(), QStringLiteral("saved"));
        QCOMPARE(lost.write(), QStringLiteral("saved"));
        QCOMPARE(a.query(QStringLiteral("SELECT COUNT(*) FROM T")).value(0).toInt(), 1);
        QCOMPARE(a.query(present).value(0).toBool(), false);

        // Made by a role that may, with its index, and granted: the clerk's saves are marked.
        MIRT_NOTHROW(Platform::ensureSaveMarks(a));
        QCOMPARE(a.query(present).value(0).toBool(), true);
        QCOMPARE(a.query(QStringLiteral("SELECT to_regclass('savemark_made') IS NOT NULL")).value(0).toBool(),
                 true);
        MIRT_NOTHROW(
            a.execute(QStringLiteral("GRANT SELECT, INSERT, DELETE ON SAVEMARK TO %1").arg(clerk.user)));
        Platform::closeKeptConnections();
        Window marked{clerk, {}, false};
        QCOMPARE(marked.write(), QStringLiteral("saved"));
        QCOMPARE(a.query(QStringLiteral("SELECT COUNT(*) FROM SAVEMARK WHERE STORED = 1")).value(0).toInt(),
                 1);
    }

    // Marks older than the kept days go at the program's first connection to the database, newer ones stay.
    void oldMarksGo() {
        MIRT_REQUIRE_ENGINE(Platform::DbPostgres);
        // A table made before its index: the removal goes on, bounded.
        TestSupport::ScratchDb db(Platform::DbPostgres, QString(), false);
        const Platform::ConnectionInfo info = db.info();
        {
            // Qt SQL alone: no connection of the program has met this database yet.
            QSqlDatabase raw = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), QStringLiteral("raw"));
            raw.setHostName(info.host());
            raw.setPort(info.port());
            raw.setDatabaseName(info.database);
            raw.setUserName(info.user);
            raw.setPassword(info.password);
            QVERIFY2(raw.open(), qPrintable(raw.lastError().text()));
            QSqlQuery q(raw);
            QVERIFY(
                q.exec(QStringLiteral("CREATE TABLE SAVEMARK (MARK VARCHAR(32) NOT NULL PRIMARY KEY, "
                                      "STORED INTEGER NOT NULL DEFAULT 1, MADE DATE DEFAULT CURRENT_DATE)")));
            const int kept = Platform::kSaveMarkKeptDays;
            for (int age : {kept + 30, kept + 1, kept, 0})
                QVERIFY(q.exec(
                    QStringLiteral("INSERT INTO SAVEMARK (MARK, MADE) VALUES ('m%1', CURRENT_DATE - %1)")
                        .arg(age)));
            q.finish();
            raw.close();
        }
        QSqlDatabase::removeDatabase(QStringLiteral("raw"));
        const auto marks = [&] {
            Connection c;
            c.open(info);
            const Platform::Recordset rs = c.query(QStringLiteral("SELECT MARK FROM SAVEMARK ORDER BY MADE"));
            QStringList names;
            for (int i = 0; i < rs.recordCount(); ++i)
                names << rs.valueAt(i, 0).toString();
            return names;
        };
        QStringList left;
        MIRT_NOTHROW(left = marks());
        QCOMPARE(left,
                 (QStringList{QStringLiteral("m%1").arg(Platform::kSaveMarkKeptDays), QStringLiteral("m0")}));
        // Only the first connection removes: a mark that ages meanwhile waits for the next program.
        {
            Connection c;
            MIRT_NOTHROW(c.open(info); c.execute(
                QStringLiteral("UPDATE SAVEMARK SET MADE = CURRENT_DATE - 400 WHERE MARK = 'm0'")));
        }
        MIRT_NOTHROW(left = marks());
        QVERIFY2(left.contains(QStringLiteral("m0")), qPrintable(left.join(QLatin1Char(' '))));
    }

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
            QVERIFY2(othersXids.contains(heldXid),
                     qPrintable(QStringLiteral("%1 not handed on").arg(heldXid)));
        QVERIFY2(error.isDisconnected(), qPrintable(error.description()));
    }
};

QTEST_MAIN(tst_outcomecheck)
#include "tst_outcomecheck.moc"
