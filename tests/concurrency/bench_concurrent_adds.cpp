// Two processes adding 500 persons each at the same time (new persons, conversions and transfers mixed) on
// one database, on SQLite and, when MIRT_TEST_PG_* are set, on PostgreSQL. Prints per engine the adds per
// second and the milliseconds per add beside the floor: the same statements, with the same values, run
// by the same two processes on an already open Qt SQL connection to a second, equally filled database.
// Last come "failures <n> of <m>" and, for PostgreSQL, "ratio R (goal 3)" (per-add cost over floor).
// Not part of the tests.
// Run by hand: build/bin/bench_concurrent_adds [adds per process], or through tools/with-postgres.sh.
#include "PeopleFixture.h"
#include "personnel/mdlPeopleSaveData.h"
#include "shell/mdlDbProcess.h"

#include <QCoreApplication>
#include <QDate>
#include <QElapsedTimer>
#include <QProcess>
#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <QTextStream>
#include <memory>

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

// The same statements with the same values on an already open Qt SQL connection to `floorDb`; the
// statements that only set a connection up are left out. Returns the milliseconds they took.
double replay(const Platform::ConnectionInfo& floorDb, const Platform::StatementObserver& heard) {
    double ms = 0;
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(
            floorDb.kind == Platform::DbSqlite ? QStringLiteral("QSQLITE") : QStringLiteral("QPSQL"),
            QStringLiteral("floor"));
        if (floorDb.kind == Platform::DbSqlite) {
            db.setDatabaseName(floorDb.filePath);
            db.setConnectOptions(QStringLiteral("QSQLITE_BUSY_TIMEOUT=%1").arg(floorDb.busyTimeoutMs));
        } else {
            db.setHostName(floorDb.host());
            db.setPort(floorDb.port());
            db.setDatabaseName(floorDb.database);
            db.setUserName(floorDb.user);
            db.setPassword(floorDb.password);
        }
        if (!db.open()) {
            QTextStream(stderr) << "floor: " << db.lastError().text() << '\n';
            return 0;
        }
        {
            QSqlQuery q(db);
            q.setForwardOnly(true);
            int errors = 0;
            QElapsedTimer clock;
            clock.start();
            for (int i = 0; i < heard.statements().size(); ++i) {
                const QString& sql = heard.statements().at(i);
                if (sql.startsWith(QLatin1String("PRAGMA")) || sql.startsWith(QLatin1String("SET ")) ||
                    sql.contains(QLatin1String("sqlite_master")))
                    continue;
                const QVariantList& values = heard.values().at(i);
                bool ok;
                if (values.isEmpty()) {
                    ok = q.exec(sql);
                } else {
                    ok = q.prepare(sql);
                    for (const QVariant& v : values)
                        q.addBindValue(floorDb.kind == Platform::DbSqlite && v.typeId() == QMetaType::QDate
                                           ? QVariant(v.toDate().toString(QStringLiteral("yyyy-MM-dd")))
                                           : v);
                    ok = ok && q.exec();
                }
                if (!ok) ++errors;
                while (q.next()) {
                }
                q.finish();
            }
            ms = clock.nsecsElapsed() / 1e6;
            if (errors) QTextStream(stderr) << "floor: " << errors << " statements failed\n";
        } // the statement goes before its connection
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("floor"));
    return ms;
}

// One process's adds: every third a new person, a conversion or a transfer, then their statements again
// on the floor database. Prints "<adds> <failures> <milliseconds> <floor milliseconds>".
int child(const Platform::ConnectionInfo& info, const Platform::ConnectionInfo& floorDb, int process,
          int adds) {
    strConnection = info;
    const QString D = QStringLiteral("2004-03-01");
    int failures = 0;
    Platform::StatementObserver heard;
    QElapsedTimer clock;
    clock.start();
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
    const double ms = clock.nsecsElapsed() / 1e6;
    const double floorMs = replay(floorDb, heard);
    QTextStream(stdout) << adds << ' ' << failures << ' ' << ms << ' ' << floorMs << '\n';
    return 0;
}

struct Figures {
    int adds = 0;
    int failures = 0;
    double msPerAdd = 0;
    double floorPerAdd = 0;
};

// The persons each process converts and transfers.
void fill(const Platform::ConnectionInfo& info, int adds) {
    cnnMain.open(info);
    cnnMain.beginTransaction();
    for (int process = 0; process < 2; ++process)
        for (int k = 0; k < (adds + 2) / 3; ++k) {
            PeopleFixture::addPerson(base(process) + k);
            PeopleFixture::addPerson(base(process) + kSpan / 2 + k);
        }
    cnnMain.commit();
    cnnMain.close();
}

QString name(const Platform::ConnectionInfo& info) {
    return info.kind == Platform::DbSqlite ? info.filePath : info.database;
}

Figures runEngine(int kind, int adds, const QString& self) {
    TestSupport::DeliveredDb db(kind), floorDb(kind);
    fill(floorDb.info(), adds);
    fill(db.info(), adds);
    strConnection = db.info();
    cnnMain.open(db.info());
    const int before = RightsFixture::count(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE"));
    const int inServiceBefore =
        RightsFixture::count(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE WHERE YXX=0 AND RYZT=1"));

    QList<QProcess*> processes;
    for (int process = 0; process < 2; ++process) {
        auto* p = new QProcess;
        QStringList args = {QStringLiteral("--child"), QString::number(process), QString::number(adds),
                            QString::number(kind)};
        args << name(db.info()) << name(floorDb.info());
        p->setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p->start(self, args);
        processes << p;
    }
    Figures f;
    double ms = 0, floorMs = 0, longest = 0;
    for (QProcess* p : processes) {
        p->waitForFinished(-1);
        const QStringList out =
            QString::fromUtf8(p->readAllStandardOutput()).trimmed().split(QLatin1Char(' '));
        const int done = out.value(0).toInt();
        f.adds += adds;
        f.failures += p->exitCode() != 0 || done != adds ? adds : out.value(1).toInt();
        ms += out.value(2).toDouble();
        longest = qMax(longest, out.value(2).toDouble());
        floorMs += out.value(3).toDouble();
        delete p;
    }
    f.msPerAdd = ms / f.adds;
    f.floorPerAdd = floorMs / f.adds;
    const double seconds = longest / 1000; // the adds only, without the floor that follows them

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
                        << QString::number(f.adds / seconds, 'f', 1) << " adds per second; "
                        << QString::number(f.msPerAdd, 'f', 2) << " ms per add, floor "
                        << QString::number(f.floorPerAdd, 'f', 2)
                        << " ms (the same statements on an open Qt SQL "
                        << "connection)" << Qt::endl;
    return f;
}
} // namespace

int main(int argc, char** argv) {
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.value(1) == QLatin1String("--child")) {
        auto describe = [](int kind, const QString& name) {
            Platform::ConnectionInfo info;
            info.kind = kind;
            if (info.kind == Platform::DbSqlite) {
                info.filePath = name;
            } else {
                info.server = env("MIRT_TEST_PG_HOST") + QLatin1Char(':') + env("MIRT_TEST_PG_PORT");
                info.database = name;
                info.user = env("MIRT_TEST_PG_USER");
                info.password = env("MIRT_TEST_PG_PASSWORD");
            }
            return info;
        };
        const int kind = args.value(4).toInt();
        return child(describe(kind, args.value(5)), describe(kind, args.value(6)), args.value(2).toInt(),
                     args.value(3).toInt());
    }
    const int adds = args.size() > 1 ? qBound(3, args.value(1).toInt(), 3 * kSpan / 2) : 500;
    Figures total;
    double ratio = -1;
    QList<int> kinds = {Platform::DbSqlite};
    if (TestSupport::postgresAvailable()) kinds << Platform::DbPostgres;
    for (int kind : kinds) {
        const Figures f = runEngine(kind, adds, app.applicationFilePath());
        total.adds += f.adds;
        total.failures += f.failures;
        if (kind == Platform::DbPostgres && f.floorPerAdd > 0) ratio = f.msPerAdd / f.floorPerAdd;
    }
    QTextStream(stdout) << "failures " << total.failures << " of " << total.adds << Qt::endl;
    if (ratio >= 0)
        QTextStream(stdout) << "ratio " << QString::number(ratio, 'f', 2) << " (goal 3)" << Qt::endl;
    return total.failures == 0 ? 0 : 1;
}
