// The staff roster of every department for 50,000 people built into the preview window's sheet, against Qt
// SQL alone reading the roster's rows (the same statement, every value read). Both sides use the one
// connection opened before any timing; runs alternate, medians of 5. Usage: bench_roster   (SQLite;
// PostgreSQL when the MIRT_TEST_PG_* settings are present)
#include "BenchReport.h"
#include "RightsFixture.h"
#include "TestSupport.h"
#include "reports/frmPreview.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"

#include "sheet/SheetView.h"
#include "ui/Forms.h"
#include "ui/MsgBox.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QFile>
#include <QSqlError>
#include <QSqlQuery>
#include <QSqlRecord>
#include <algorithm>
#include <cstdio>
#include <sys/resource.h>

using namespace MirtManage;

namespace {
constexpr int kPeople = 50000;
constexpr int kRuns = 5;
constexpr int kDepartments = 12;

void fill() {
    QSqlDatabase db = cnnMain.database();
    db.transaction();
    QSqlQuery q(db);
    q.prepare(
        QStringLiteral("INSERT INTO MIRTPEOPLE (ID,XM,XB,JKCJ,RYLX,RYZT,YXX,JCRQ,LCRQ,BM,JG,GZ,ZZMM,XL,ZC,"
                       "SFZH,JTZZ,NL) VALUES (?,?,?,?,?,1,0,?,?,?,1,1,1,1,1,?,?,?)"));
    const bool sqlite = cnnMain.kind() == Platform::DbSqlite;
    auto date = [sqlite](const QDate& d) {
        return sqlite ? QVariant(d.toString(QStringLiteral("yyyy-MM-dd"))) : QVariant(d);
    };
    for (int i = 1; i <= kPeople; ++i) {
        q.addBindValue(i);
        q.addBindValue(QStringLiteral("职工%1").arg(i));
        q.addBindValue(i % 2);
        q.addBindValue(i % 3 ? 1 : 0);
        q.addBindValue(i % 5 ? 0 : 1);
        q.addBindValue(date(QDate(1990, 1, 1).addDays(i % 5000)));
        q.addBindValue(date(QDate(2999, 12, 12)));
        q.addBindValue(1 + i % kDepartments);
        q.addBindValue(QStringLiteral("110101198001011234"));
        q.addBindValue(QStringLiteral("北京市海淀区某路1号"));
        q.addBindValue(20 + i % 40);
        if (!q.exec()) {
            std::fprintf(stderr, "insert failed: %s\n", qPrintable(q.lastError().text()));
            std::exit(1);
        }
    }
    db.commit();
}

frmPreview::HmcFilter everyone() {
    frmPreview::HmcFilter f{0, 2, 0, 2, true, true, {}};
    for (int d = 1; d <= kDepartments; ++d)
        f.departments << d;
    return f;
}

// The roster's own statement: the shown fields of field set 2 of every person in every department.
QString rosterSql() {
    QSqlQuery q(cnnMain.database());
    q.exec(QStringLiteral("SELECT FIELDNAME FROM MAPFIELD WHERE INTTYPE=2 AND ISSHOW=1 ORDER BY SORTID,ID"));
    QString sql = QStringLiteral("SELECT ID");
    while (q.next())
        sql += QLatin1Char(',') + q.value(0).toString();
    QStringList codes;
    for (int d = 1; d <= kDepartments; ++d)
        codes << QString::number(d);
    return sql + QStringLiteral(" FROM MIRTPEOPLE WHERE YXX=0 AND BM IN(") + codes.join(QLatin1Char(',')) +
           QStringLiteral(") ORDER BY BM,") + fnOrderKey(QStringLiteral("ZGBM")) + QLatin1Char(',') +
           fnOrderKey(QStringLiteral("NL")) + QStringLiteral(",ID");
}

double rosterMs(int* rows) {
    frmPreview* w = Platform::form<frmPreview>();
    QElapsedTimer t;
    t.start();
    if (!w->fnPrintPeopleHmc(everyone())) std::exit(1);
    const double ms = t.nsecsElapsed() / 1e6;
    *rows = w->Cell1->SheetRowCount();
    return ms;
}

double plainMs(const QString& sql, qint64* values) {
    QElapsedTimer t;
    t.start();
    QSqlQuery q(cnnMain.database());
    q.setForwardOnly(true);
    q.exec(sql);
    const int cols = q.record().count();
    qint64 n = 0;
    while (q.next())
        for (int c = 0; c < cols; ++c)
            n += q.value(c).isNull() ? 0 : 1;
    *values = n;
    return t.nsecsElapsed() / 1e6;
}

} // namespace

int main(int argc, char** argv) {
    QApplication app(argc, argv);
    TestSupport::usePrivateSettings();
    const bool pg = TestSupport::postgresAvailable();
    TestSupport::DeliveredDb db(pg ? Platform::DbPostgres : Platform::DbSqlite);
    TestSupport::TempHome home;
    strConnection = db.info();
    cnnMain.open(db.info());
    strAppPath = home.path();
    RightsFixture::loginAs(1); // operator 1, whose group may open the preview window
    strCompanyName = QStringLiteral("福利示范厂");
    QDir().mkpath(home.file(QStringLiteral("report")));
    QFile::copy(TestSupport::deliveredDir() + QStringLiteral("/report/hmc_gl.cll"),
                home.file(QStringLiteral("report/hmc_gl.cll")));
    fnSetCodesMap();
    QElapsedTimer setup;
    setup.start();
    fill();
    std::printf("%s, %d people: filled in %.0f ms\n", pg ? "PostgreSQL" : "SQLite", kPeople,
                setup.nsecsElapsed() / 1e6);
    Platform::MsgBoxRecorder quiet;
    const QString sql = rosterSql();

    int rows = 0;
    qint64 values = 0;
    std::printf("warm-up: roster %.1f ms, plain %.1f ms\n", rosterMs(&rows), plainMs(sql, &values));
    QVector<double> roster, plain;
    for (int i = 0; i < kRuns; ++i) {
        roster << rosterMs(&rows);
        plain << plainMs(sql, &values);
        std::printf("run %d: roster %.1f ms, plain %.1f ms\n", i + 1, roster.last(), plain.last());
    }
    const double r = BenchReport::median(roster), p = BenchReport::median(plain);
    std::printf("roster sheet: %d rows; plain read: %lld values\n", rows + 1, values);
    std::printf("median of %d: roster %.1f ms, Qt SQL reading its rows %.1f ms\n", kRuns, r, p);
    std::printf("peak memory %.0f MiB\n", BenchReport::peakResidentMiB());
    if (quiet.count() != 0) std::printf("messages: %s\n", qPrintable(quiet.lastText()));
    Platform::destroyAllForms();
    cnnMain.close();
    std::printf("ratio %.2f (goal 2.0)\n", r / p);
    return 0;
}
