// A link that goes silent (nothing passed, nothing closed) with the program as a plain role: every wait is
// given up within the program's own bound, a COMMIT given up is settled through its mark, and a session
// left behind holding rows is ended by the server on its own.
#include "LostAnswer.h"
#include "SilentRelay.h"
#include "TestSupport.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/UnsettledSave.h"

#include <QElapsedTimer>
#include <QtTest>

using namespace LostAnswer;
using Platform::Connection;
using Platform::DbError;

namespace {

constexpr int kBoundMs = 2000;
// Far above the bound, far below a hang: the test fails instead of waiting.
constexpr int kReturnsWithinMs = 30000;

struct Setup {
    TestSupport::ScratchDb db{Platform::DbPostgres};
    Platform::ConnectionInfo admin;
    Platform::ConnectionInfo clerk;
    std::unique_ptr<SilentRelay> relay;

    bool make() {
        admin = db.info();
        Connection a;
        a.open(admin);
        a.execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, V INTEGER)"));
        a.close();
        clerk = plainRole(admin);
        relay = std::make_unique<SilentRelay>(admin.port());
        clerk.server = QStringLiteral("127.0.0.1:%1").arg(relay->port());
        clerk.waitBoundMs = kBoundMs;
        clerk.busyTimeoutMs = kBoundMs / 2;
        return relay->port() > 0;
    }
};

} // namespace

class tst_silentlink : public QObject {
    Q_OBJECT

private slots:
    void cleanup() {
        Platform::closeKeptConnections();
        Platform::setConnectionNote({});
    }

    // The link goes silent around the COMMIT: the save returns within the bound, told stored (the answer
    // was lost after the server committed) or not stored (the COMMIT never arrived), settled at once from
    // its mark over a new link; pressed again as needed, exactly one row.
    void silentCommit_data() {
        QTest::addColumn<bool>("passed");
        QTest::newRow("silent after the COMMIT went on") << true;
        QTest::newRow("silent before the COMMIT") << false;
    }
    void silentCommit() {
        QFETCH(bool, passed);
        LOSTANSWER_REQUIRE_SERVER();
        Setup s;
        MIRT_NOTHROW(QVERIFY(s.make()));
        QStringList notes;
        Platform::setConnectionNote([&](const QString& t) { notes << t; });
        Window window{s.clerk, {}, false};

        s.relay->arm("COMMIT", passed);
        QElapsedTimer took;
        took.start();
        const QString first = window.write();
        QVERIFY2(took.elapsed() < kReturnsWithinMs, qPrintable(QString::number(took.elapsed())));
        QVERIFY(s.relay->waitSilenced(0));
        if (passed) {
            QCOMPARE(first, QStringLiteral("saved"));
            QCOMPARE(notes, QStringList{Platform::kRestoredNote});
        } else {
            // Known at once not to be stored: the failure names the silence.
            QVERIFY2(first.startsWith(kLost) && first.contains(Platform::noAnswerWithin(kBoundMs)),
                     qPrintable(first));
            QVERIFY(notes.isEmpty());
        }
        QVERIFY(!window.unsettled.pending());
        QCOMPARE(window.write(), QStringLiteral("saved"));
        Platform::closeKeptConnections();
        QCOMPARE(rowsOf(s.admin), 1);
    }

    // A read whose answer the silent link took: outside a transaction it is asked again over a new link;
    // inside one it fails as a lost link, naming the silence, and the transaction's work goes with it.
    void silentRead_data() {
        QTest::addColumn<bool>("inTransaction");
        QTest::newRow("plain read") << false;
        QTest::newRow("read inside a transaction") << true;
    }
    void silentRead() {
        QFETCH(bool, inTransaction);
        LOSTANSWER_REQUIRE_SERVER();
        Setup s;
        MIRT_NOTHROW(QVERIFY(s.make()));
        Connection c;
        MIRT_NOTHROW(c.open(s.clerk));
        if (inTransaction)
            MIRT_NOTHROW(c.beginTransaction(); c.execute(QStringLiteral("INSERT INTO T VALUES (2, 2)")));
        s.relay->arm("PROBE_READ", true);
        QElapsedTimer took;
        took.start();
        QString answer;
        try {
            answer = c.query(QStringLiteral("SELECT 'probe_read'")).value(0).toString();
        } catch (const DbError& e) {
            answer = e.description();
        }
        QVERIFY2(took.elapsed() < kReturnsWithinMs, qPrintable(QString::number(took.elapsed())));
        QVERIFY(s.relay->waitSilenced(0));
        if (inTransaction) {
            QVERIFY2(answer.startsWith(kLost) && answer.contains(Platform::noAnswerWithin(kBoundMs)),
                     qPrintable(answer));
            c.rollback();
        } else {
            QCOMPARE(answer, QStringLiteral("probe_read"));
        }
        MIRT_NOTHROW(QCOMPARE(c.query(QStringLiteral("SELECT COUNT(*) FROM T")).value(0).toInt(), 0));
    }

    // The old session's start cannot be read (so it cannot be ended): while it lives on, idle in its
    // transaction behind the silent link and holding the row, the press says the outcome cannot be
    // learned yet, never "busy"; the server ends that session on its own, and the press then stores once.
    void sessionLeftBehind() {
        LOSTANSWER_REQUIRE_SERVER();
        Setup s;
        MIRT_NOTHROW(QVERIFY(s.make()));
        const auto grant = [&](bool revoke) {
            Connection a;
            a.open(s.admin);
            a.execute(
                revoke
                    ? QStringLiteral("REVOKE EXECUTE ON FUNCTION pg_stat_get_activity(integer) FROM PUBLIC")
                    : QStringLiteral("GRANT EXECUTE ON FUNCTION pg_stat_get_activity(integer) TO PUBLIC"));
        };
        MIRT_NOTHROW(grant(true));
        const auto putBack = qScopeGuard([&] {
            try {
                grant(false);
            } catch (const DbError&) {
                // the throwaway server goes with the run
            }
        });
        s.clerk.idleTransactionLimitMs = 8000;
        QStringList notes;
        Platform::setConnectionNote([&](const QString& t) { notes << t; });
        Window window{s.clerk, {}, false};

        s.relay->arm("COMMIT", false);
        QCOMPARE(window.write(), QStringLiteral("unknown"));
        QVERIFY(window.unsettled.pending());
        const QString early = window.settle();
        QVERIFY2(early.startsWith(QStringLiteral("not yet: ") + Platform::kEarlierSaveNotYetKnown) &&
                     early.contains(Platform::kOldSessionLives),
                 qPrintable(early));
        QVERIFY(window.unsettled.pending());
        QCOMPARE(rowsOf(s.admin), 0);

        // Ended by the server once idle past its limit: the press goes on.
        QString settled;
        QDeadlineTimer deadline(kServerWaitMs);
        while ((settled = window.settle()) != QLatin1String("settled") && !deadline.hasExpired())
            QThread::msleep(250);
        QCOMPARE(settled, QStringLiteral("settled"));
        QCOMPARE(notes, QStringList{Platform::kEarlierSaveNotStored});
        QCOMPARE(window.write(), QStringLiteral("saved"));
        Platform::closeKeptConnections();
        QCOMPARE(rowsOf(s.admin), 1);
    }
};

QTEST_MAIN(tst_silentlink)
#include "tst_silentlink.moc"
