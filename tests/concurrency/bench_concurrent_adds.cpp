// Two processes adding 500 persons each at the same time (new persons, conversions and transfers mixed) on
// one database, on SQLite and, when MIRT_TEST_PG_* are set, on PostgreSQL. Prints the adds per second of
// each engine and, last, "failures <n> of <m>". Not part of the tests.
// Run by hand: build/bin/bench_concurrent_adds [adds per process], or through tools/with-postgres.sh.
#include "PeopleFixture.h"
#include "personnel/mdlPeopleSaveData.h"
#include "shell/mdlDbProcess.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QTextStream>

using namespace MirtManage;

namespace {
// Person numbers of one process: base .. base+kSpan, converted in the lower half and transferred in the
// upper; below 10000, as the card numbers of the fixture rows need.
constexpr int kSpan = 2000;

QString env(const char* name) {
    return qEnvironmentVariable(name);
}

int base(int process) {
    return kSpan * (process + 1);
}

// One process's adds: every third a new person, a conversion or a transfer. Prints "<adds> <failures>".
int child(const Platform::ConnectionInfo& info, int process, int adds) {
    strConnection = info;
    const QString D = QStringLiteral("2004-03-01");
    int failures = 0;
    for (int i = 0; i < adds; ++i) {
        const int person = base(process) + i / 3;
        QString reason;
        int result = 0;
        switch (i % 3) {
        case 0:
            try {
                Platform::Transaction t(strConnection);
                const qint32 id =
                    fnGetMaxId(t.connection(), QStringLiteral("MIRTPEOPLE"), QStringLiteral("ID"));
                t.execute(QStringLiteral("INSERT INTO MIRTPEOPLE (ID,XM,BM,GZ,RYLX,JKCJ,YXX,RYZT) "
                                         "VALUES (?,?,2,2,0,1,0,1)"),
                          {id, QStringLiteral("新%1-%2").arg(process).arg(i)});
                t.commit();
            } catch (const Platform::DbError& e) {
                result = 1;
                reason = e.description();
            }
            break;
        case 1:
            result = fnExchangeRylx(person, D, QStringLiteral("SCTOFSC"), &reason);
            break;
        default:
            result = fnPeopleTurn(person + kSpan / 2, D, 3, 3, 2, 2, &reason);
            break;
        }
        if (result != 0) {
            ++failures;
            QTextStream(stderr) << "process " << process << " add " << i << ": " << reason << '\n';
        }
    }
    QTextStream(stdout) << adds << ' ' << failures << '\n';
    return 0;
}

struct Figures {
    int adds = 0;
    int failures = 0;
};

Figures runEngine(int kind, int adds, const QString& self) {
    TestSupport::DeliveredDb db(kind);
    strConnection = db.info();
    cnnMain.open(db.info());
    // The persons each process converts and transfers.
    cnnMain.beginTransaction();
    for (int process = 0; process < 2; ++process)
        for (int k = 0; k < (adds + 2) / 3; ++k) {
            PeopleFixture::addPerson(base(process) + k);
            PeopleFixture::addPerson(base(process) + kSpan / 2 + k);
        }
    cnnMain.commit();
    const int before = RightsFixture::count(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE"));
    const int inServiceBefore =
        RightsFixture::count(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE WHERE YXX=0 AND RYZT=1"));

    QElapsedTimer clock;
    clock.start();
    QList<QProcess*> processes;
    for (int process = 0; process < 2; ++process) {
        auto* p = new QProcess;
        QStringList args = {QStringLiteral("--child"), QString::number(process), QString::number(adds),
                            QString::number(kind)};
        args << (kind == Platform::DbSqlite ? db.info().filePath : db.info().database);
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(self, args);
        processes << p;
    }
    Figures f;
    for (QProcess* p : processes) {
        p->waitForFinished(-1);
        const QStringList out = QString::fromUtf8(p->readAllStandardOutput()).split(QLatin1Char(' '));
        const int done = out.value(0).toInt();
        f.adds += adds;
        f.failures += p->exitCode() != 0 || done != adds ? adds : out.value(1).trimmed().toInt();
        delete p;
    }
    const double seconds = clock.nsecsElapsed() / 1e9;

    // A row lost or added twice is a failure too: each new person and each conversion adds one row, and
    // only a new person adds to the headcount.
    int newPersons = 0, conversions = 0;
    for (int i = 0; i < adds; ++i) {
        if (i % 3 == 0)
            newPersons += 2;
        else if (i % 3 == 1)
            conversions += 2;
    }
    const int rows = RightsFixture::count(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE"));
    const int inService =
        RightsFixture::count(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE WHERE YXX=0 AND RYZT=1"));
    if (f.failures == 0)
        f.failures =
            qAbs(rows - before - newPersons - conversions) + qAbs(inService - inServiceBefore - newPersons);
    cnnMain.close();
    QTextStream(stdout) << (kind == Platform::DbSqlite ? "SQLite" : "PostgreSQL") << ": 2 processes x "
                        << adds << " adds in " << QString::number(seconds, 'f', 2) << " s, "
                        << QString::number(f.adds / seconds, 'f', 1) << " adds per second" << Qt::endl;
    return f;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--child")) {
        Platform::ConnectionInfo info;
        info.kind = args.value(4).toInt();
        if (info.kind == Platform::DbSqlite) {
            info.filePath = args.value(5);
        } else {
            info.server = env("MIRT_TEST_PG_HOST") + QLatin1Char(':') + env("MIRT_TEST_PG_PORT");
            info.database = args.value(5);
            info.user = env("MIRT_TEST_PG_USER");
            info.password = env("MIRT_TEST_PG_PASSWORD");
        }
        return child(info, args.value(2).toInt(), args.value(3).toInt());
    }
    const int adds = args.size() > 1 ? qBound(3, args.value(1).toInt(), 3 * kSpan / 2) : 500;
    Figures total;
    QList<int> kinds = {Platform::DbSqlite};
    if (TestSupport::postgresAvailable()) kinds << Platform::DbPostgres;
    for (int kind : kinds) {
        const Figures f = runEngine(kind, adds, app.applicationFilePath());
        total.adds += f.adds;
        total.failures += f.failures;
    }
    QTextStream(stdout) << "failures " << total.failures << " of " << total.adds << Qt::endl;
    return total.failures == 0 ? 0 : 1;
}
