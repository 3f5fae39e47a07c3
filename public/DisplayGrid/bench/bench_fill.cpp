// Times filling a display grid from a 50,000-row query next to fetching the same rows with Qt SQL alone.
// Run by hand: QT_QPA_PLATFORM=offscreen build/bin/bench_displaygrid_fill [rows]
#include "Dataspy/DataSpy.h"
#include "DisplayGrid/DisplayGrid.h"
#include "data/Connection.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTextStream>
#include <algorithm>
#include <cstdio>

namespace {

const QString Select =
    QStringLiteral("SELECT ID, NAME, SEX, BIRTHDAY, DEPT, SALARY, MEMO FROM PEOPLE ORDER BY ID");

void createTable(const QString& path, int rows) {
    QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-create"));
    db.setDatabaseName(path);
    db.open();
    {
        QSqlQuery q(db);
        q.exec(QStringLiteral("CREATE TABLE PEOPLE (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), SEX INTEGER, "
                              "BIRTHDAY DATE, DEPT INTEGER, SALARY DOUBLE, MEMO VARCHAR(100))"));
        db.transaction();
        q.prepare(QStringLiteral("INSERT INTO PEOPLE VALUES (?, ?, ?, ?, ?, ?, ?)"));
        for (int i = 1; i <= rows; ++i) {
            q.addBindValue(i);
            q.addBindValue(QStringLiteral("职工%1").arg(i));
            q.addBindValue(i % 2);
            q.addBindValue(QDate(1960, 1, 1).addDays(i % 15000).toString(QStringLiteral("yyyy-MM-dd")));
            q.addBindValue(i % 40);
            q.addBindValue(1000 + (i % 997) * 1.25);
            q.addBindValue(QStringLiteral("备注 %1").arg(i * 7));
            q.exec();
        }
        db.commit();
    }
    db.close();
    db = QSqlDatabase();
    QSqlDatabase::removeDatabase(QStringLiteral("bench-create"));
}

// Every value of every row read into memory, as a program using Qt SQL alone would.
double qtSqlOnly(const QString& path) {
    QElapsedTimer t;
    t.start();
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("bench-plain"));
        db.setDatabaseName(path);
        db.open();
        QSqlQuery q(db);
        q.setForwardOnly(true);
        q.exec(Select);
        QVector<QVector<QVariant>> rows;
        while (q.next()) {
            QVector<QVariant> row(7);
            for (int c = 0; c < 7; ++c)
                row[c] = q.value(c);
            rows << row;
        }
    }
    QSqlDatabase::removeDatabase(QStringLiteral("bench-plain"));
    return t.nsecsElapsed() / 1e6;
}

struct GridTimes {
    double fetch, view, fill;
};

GridTimes throughGrid(const QString& path) {
    GridTimes times{};
    QElapsedTimer t;
    t.start();
    Platform::Connection c;
    Platform::ConnectionInfo info;
    info.kind = Platform::DbSqlite;
    info.filePath = path;
    c.open(info);
    Platform::Recordset rs = c.query(Select);
    times.fetch = t.nsecsElapsed() / 1e6;

    t.restart();
    MirtDataSpy::DataSpy spy;
    spy.SetMainRecordSet(rs);
    spy.GetRecordSet();
    times.view = t.nsecsElapsed() / 1e6;

    MirtDisplayGrid::DisplayGrid grid;
    grid.setBufferPage(false);
    grid.setCols(7);
    grid.InitHeader(QStringLiteral("姓名,性别,出生日期,部门,工资,备注"));
    grid.resize(900, 600);
    grid.show();
    QApplication::processEvents();
    t.restart();
    grid.FillContent(spy, QStringLiteral("ID"));
    QApplication::processEvents(); // let the view lay out and paint what it shows
    times.fill = t.nsecsElapsed() / 1e6;
    return times;
}

template <class T> T median(QVector<T> v) {
    std::sort(v.begin(), v.end());
    return v[v.size() / 2];
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    const int rows = argc > 1 ? QString::fromLocal8Bit(argv[1]).toInt() : 50000;
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("bench.db"));
    createTable(path, rows);

    QVector<double> plain, fetch, view, fill;
    for (int run = 0; run < 5; ++run) {
        plain << qtSqlOnly(path);
        const GridTimes g = throughGrid(path);
        fetch << g.fetch;
        view << g.view;
        fill << g.fill;
    }
    QTextStream out(stdout);
    out << "rows: " << rows << " (7 columns, SQLite), median of 5 runs\n";
    out << QStringLiteral("Qt SQL alone (fetch every value):      %1 ms\n").arg(median(plain), 8, 'f', 1);
    out << QStringLiteral("recordset fetch (Connection::query):   %1 ms\n").arg(median(fetch), 8, 'f', 1);
    out << QStringLiteral("DataSpy read (GetRecordSet):           %1 ms\n").arg(median(view), 8, 'f', 1);
    out << QStringLiteral("grid fill (FillContent, all rows):     %1 ms\n").arg(median(fill), 8, 'f', 1);
    out << QStringLiteral("query to filled grid, total:           %1 ms\n")
               .arg(median(fetch) + median(view) + median(fill), 8, 'f', 1);
    return 0;
}
