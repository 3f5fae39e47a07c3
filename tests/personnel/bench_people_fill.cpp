// Times the personnel list's fill of 50,000 people, from the query to the painted grid with the progress
// window, next to Qt SQL alone running the same SELECT and reading every value. Not part of the tests.
// Run by hand: QT_QPA_PLATFORM=offscreen build/bin/bench_people_fill [people] [--postgres]
#include "DisplayGrid/DisplayGrid.h"
#include "RightsFixture.h"
#include "personnel/frmPeople.h"
#include "personnel/mdlPeopleSaveData.h"
#include "shell/mdlCodesMap.h"
#include "ui/MsgBox.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QLabel>
#include <QTextStream>
#include <algorithm>

using namespace MirtManage;

namespace {

void addPeople(int people) {
    const QStringList cols = strPeopleColumnList.split(QLatin1Char(','));
    QStringList marks;
    for (int i = 0; i < cols.size(); ++i)
        marks << QStringLiteral("?");
    const QString insert = QStringLiteral("INSERT INTO MIRTPEOPLE(") + strPeopleColumnList +
                           QStringLiteral(") VALUES(") + marks.join(QLatin1Char(',')) + QLatin1Char(')');
    cnnMain.beginTransaction();
    for (int id = 1; id <= people; ++id) {
        QVariantList v;
        for (const QString& c : cols) {
            if (c == QLatin1String("ID")) v << id;
            else if (c == QLatin1String("XM")) v << QStringLiteral("职工%1").arg(id);
            else if (c == QLatin1String("ZGBM")) v << QStringLiteral("Z%1").arg(id, 6, 10, QLatin1Char('0'));
            else if (c == QLatin1String("SFZH")) v << QStringLiteral("110105198001%1").arg(id, 6, 10, QLatin1Char('0'));
            else if (c == QLatin1String("RYZT") || c == QLatin1String("XB")) v << 1;
            else if (c == QLatin1String("YXX") || c == QLatin1String("RYLX")) v << 0;
            else if (c == QLatin1String("JKCJ")) v << id % 2;
            else if (c == QLatin1String("BM")) v << 1 + id % 5;
            else if (c == QLatin1String("GZ")) v << 1 + id % 4;
            else if (c.endsWith(QLatin1String("RQ"))) v << QDate(1990, 1, 1).addDays(id % 5000);
            else if (c == QLatin1String("NL") || c == QLatin1String("PXF")) v << 20 + id % 40;
            else if (c == QLatin1String("LXDH")) v << QStringLiteral("1380000%1").arg(id % 10000, 4, 10, QLatin1Char('0'));
            else if (QStringList{"JG", "MZ", "SF", "XL", "ZZMM", "HYZK", "ZC", "CJZFZJG", "YGFS", "YGQX", "SGZFZJG"}.contains(c)) v << 1;
            else v << QStringLiteral("%1-%2").arg(c).arg(id);
        }
        cnnMain.execute(insert, v);
    }
    cnnMain.commit();
}

// The list's own SELECT through Qt SQL alone, every value read into memory.
double qtSqlOnly(const Platform::ConnectionInfo& info, const QString& select) {
    QElapsedTimer t;
    t.start();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(info.kind == Platform::DbSqlite ? QStringLiteral("QSQLITE")
                                                                                   : QStringLiteral("QPSQL"),
                                                    QStringLiteral("bench-plain"));
        if (info.kind == Platform::DbSqlite) {
            db.setDatabaseName(info.filePath);
        } else {
            db.setHostName(info.host());
            db.setPort(info.port());
            db.setDatabaseName(info.database);
            db.setUserName(info.user);
            db.setPassword(info.password);
        }
        db.open();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(select);
        QVector<QVector<QVariant>> rows;
        const int n = q.record().count();
        while (q.next()) {
            QVector<QVariant> row(n);
            for (int c = 0; c < n; ++c)
                row[c] = q.value(c);
            rows << row;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-plain"));
    return t.nsecsElapsed() / 1e6;
}

double median(QVector<double> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

void run(int kind, int people, QTextStream& out) {
    RightsFixture::Session s(kind);
    fnSetCodesMap();
    addPeople(people);
    Platform::MsgBoxRecorder quiet; // the list's messages, if any, are not shown

    frmPeople* w = Platform::form<frmPeople>();
    w->resize(1100, 700);
    w->show();
    QApplication::processEvents();
    QVector<double> plain, fill, query;
    for (int i = 0; i < 5; ++i) {
        QElapsedTimer t;
        t.start();
        w->fnFillContent(QString());
        w->GridDetail->repaint();
        QApplication::processEvents();
        fill << t.nsecsElapsed() / 1e6;
        plain << qtSqlOnly(s.db.info(), w->sql());
        t.restart();
        Platform::Recordset rs = cnnMain.query(w->sql());
        query << t.nsecsElapsed() / 1e6;
    }
    const double p = median(plain), f = median(fill);
    out << (kind == Platform::DbSqlite ? "SQLite" : "PostgreSQL") << ", " << people << " people, " << w->strShowFields().size() - 1
        << " shown columns, median of 5 runs\n";
    out << QStringLiteral("  Qt SQL alone, same SELECT, every value:  %1 ms\n").arg(p, 8, 'f', 1);
    out << QStringLiteral("  list fill, query to painted grid:         %1 ms\n").arg(f, 8, 'f', 1);
    out << QStringLiteral("  of which Connection::query:               %1 ms\n").arg(median(query), 8, 'f', 1);
    out << QStringLiteral("  ratio:                                    %1\n").arg(f / p, 8, 'f', 2);
    out << QStringLiteral("  rows shown: %1\n").arg(w->lblRecordCount->text());
    out.flush();
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestSupport::usePrivateSettings();
    const QStringList args = app.arguments();
    int people = 50000;
    if (args.size() > 1 && args[1].toInt() > 0) people = args[1].toInt();
    QTextStream out(stdout);
    run(Platform::DbSqlite, people, out);
    if (args.contains(QStringLiteral("--postgres"))) {
        if (TestSupport::postgresAvailable())
            run(Platform::DbPostgres, people, out);
        else
            out << "PostgreSQL: no test server (MIRT_TEST_PG_*)\n";
    }
    return 0;
}
