/*
 * Builds and checks the month column names of GZKQ, then reads and writes those columns on
 * cnnMain. fnGzkqField forms a name from a fixed stem and a month. fnIsGzkqField accepts a name
 * only if fnGzkqField would make it, and the save and copy functions put only such names into
 * their SQL text. fnSaveGzkq and fnCopyGzkqMonth both write conditionally, through
 * LoadedRow::sameAs, against the value the sheet last showed, and report or count the cells that
 * no longer match. fnGetMonthDate reads one month's period, and fnInitGzkq adds the missing rows
 * of a year.
 */
#include "mdlGzkq.h"

#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"

#include "data/DbError.h"
#include "data/LoadedRow.h"
#include "data/UnsettledSave.h"
#include "ui/Clock.h"
#include "ui/MsgBox.h"

namespace MirtManage {

QString fnGzkqField(const QString& strStem, int intMonth) {
    // A month outside 1..12, such as 0 or 13, returns a null string at once, whatever the stem.
    if (intMonth < 1 || intMonth > 12) return QString();
    if (strStem != QLatin1String("YCQ") && strStem != QLatin1String("SJCQ") &&
        strStem != QLatin1String("MONEY"))
        return QString();
    return strStem + QString::number(intMonth);
}

// Rebuilds all 36 stem and month names and compares exactly, so "MONEY3" passes while "money3" or
// "MONEY13" is rejected.
bool fnIsGzkqField(const QString& strField) {
    for (const char* stem : {"YCQ", "SJCQ", "MONEY"})
        for (int m = 1; m <= 12; ++m)
            if (strField == fnGzkqField(QLatin1String(stem), m)) return true;
    return false;
}

void fnGetMonthDate(int intYear, int intMonth, QString& strStartDate, QString& strEndDate, int& intYcq) {
    Platform::Recordset rs = cnnMain.query(
        QStringLiteral("SELECT KSRQ,JSRQ,YCQ FROM MONTHDATE WHERE YD=? AND YF=?"), {intYear, intMonth});
    if (rs.recordCount() == 0) return;
    // Only the first row is read if MONTHDATE holds more than one for the year and month.
    rs.moveFirst();
    const QVariant start = rs.value(QStringLiteral("KSRQ"));
    const QVariant end = rs.value(QStringLiteral("JSRQ"));
    const QVariant ycq = rs.value(QStringLiteral("YCQ"));
    strStartDate = start.isNull() ? QString() : fnFormatDate(start.toDate());
    strEndDate = end.isNull() ? QString() : fnFormatDate(end.toDate());
    intYcq = ycq.isNull() ? 0 : ycq.toInt();
}

void fnInitGzkq(int intYear) {
    // Every record without a row gets one, not only those above the year's highest PEOPLEID. A row another
    // clerk's initialisation adds meanwhile is theirs to keep, not a failure.
    const QString sql = QStringLiteral(
        "INSERT INTO GZKQ(PEOPLEID,MONEYYEAR) SELECT ID,CAST(? AS INTEGER) FROM MIRTPEOPLE WHERE NOT EXISTS "
        "(SELECT 1 FROM GZKQ WHERE GZKQ.PEOPLEID=MIRTPEOPLE.ID AND GZKQ.MONEYYEAR=?) ON CONFLICT DO NOTHING");
    try {
        // The year is bound twice, once as the inserted MONEYYEAR and once in the NOT EXISTS test,
        // in that order.
        cnnMain.execute(sql, {intYear, intYear});
    } catch (const Platform::DbError& e) {
        inform(Platform::withReason(QStringLiteral("初始化工资表失败!"), e.description()),
               Platform::MsgExclamation);
    }
}

GzkqSave fnSaveGzkq(const QString& strField, double dblValue, QVariant& vntKnown, int intYear,
                    qint32 lngPeopleId, QString* strReason, Platform::UnsettledSave* unsettled) {
    // The name is spliced into the statement text below, so anything but one of the 36 names
    // returns before any statement runs, with vntKnown untouched.
    if (!fnIsGzkqField(strField)) return GzkqFailed;
    const QString read =
        QStringLiteral("SELECT ") + strField + QStringLiteral(" FROM GZKQ WHERE PEOPLEID=? AND MONEYYEAR=?");
    try {
        // The sameAs condition makes the update match only while the stored value still equals
        // vntKnown. A count of 0 therefore means the row is missing or differs. The values are
        // bound as new value, person, year, then vntKnown for that condition.
        const int written = cnnMain.execute(QStringLiteral("UPDATE GZKQ SET ") + strField +
                                                QStringLiteral("=? WHERE PEOPLEID=? AND MONEYYEAR=? AND ") +
                                                Platform::LoadedRow::sameAs(cnnMain.kind(), strField),
                                            {dblValue, lngPeopleId, intYear, vntKnown});
        if (written > 0) {
            vntKnown = dblValue;
            return GzkqSaved;
        }
        // Nothing matched: say why, and hand back what is stored now.
        const Platform::Recordset rs = cnnMain.query(read, {lngPeopleId, intYear});
        // A second read tells the two cases apart. For example, shown 1200 but stored 1500 gives
        // GzkqChanged with vntKnown 1500, while no row gives GzkqGone.
        if (rs.recordCount() == 0) {
            vntKnown = QVariant();
            return GzkqGone;
        }
        vntKnown = rs.value(0);
        return GzkqChanged;
    } catch (const Platform::DbError& e) {
        // strReason is optional; with a null pointer the reason is dropped.
        if (strReason) *strReason = e.description();
        // Perhaps written: the server that could tell is out of reach, and so is the row.
        if (unsettled && unsettled->keep(e)) return GzkqUnknown;
    }
    // Nothing was written; the sheet shows what is stored, where it can still be read (a busy file is
    // still readable).
    try {
        // This read may fail too; that failure is swallowed, vntKnown keeps the caller's value and
        // the result stays GzkqFailed.
        const Platform::Recordset rs = cnnMain.query(read, {lngPeopleId, intYear});
        if (rs.recordCount() > 0) vntKnown = rs.value(0);
    } catch (const Platform::DbError&) {
    }
    return GzkqFailed;
}

int fnCopyGzkqMonth(Platform::Connection& conn, const QString& strField, const QString& strPrevious,
                    int intYear, const QString& strPeriodCondition,
                    const std::function<QVariant(qint32)>& shown,
                    const std::function<void(qint32, double, bool)>& done) {
    // Both names are checked because both go into the statement text; the message names only
    // strField.
    if (!fnIsGzkqField(strField) || !fnIsGzkqField(strPrevious))
        throw Platform::DbError(-1, QStringLiteral("字段名无效：%1").arg(strField));
    // The period's rows, held until the commit, so none changes between its check and its write.
    QString sql = QStringLiteral("SELECT PEOPLEID,COALESCE(") + strPrevious +
                  QStringLiteral(",0) FROM GZKQ WHERE MONEYYEAR=? AND EXISTS (SELECT 1 FROM "
                                 "MIRTPEOPLE WHERE MIRTPEOPLE.ID=GZKQ.PEOPLEID AND ") +
                  strPeriodCondition + QStringLiteral(") ORDER BY PEOPLEID");
    // Only a PostgreSQL connection adds the row lock; other connection kinds run the plain select.
    if (conn.kind() == Platform::DbPostgres) sql += QStringLiteral(" FOR UPDATE");
    Platform::Recordset rs = conn.query(sql, {intYear});
    // The update copies strPrevious from the row itself rather than the value selected above, and
    // writes only where strField still matches shown(id); a NULL previous month is written as 0.
    const QString copy = QStringLiteral("UPDATE GZKQ SET ") + strField + QStringLiteral("=COALESCE(") +
                         strPrevious + QStringLiteral(",0) WHERE PEOPLEID=? AND MONEYYEAR=? AND ") +
                         Platform::LoadedRow::sameAs(conn.kind(), strField);
    int kept = 0;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        const qint32 id = rs.value(0).toInt();
        const bool written = conn.execute(copy, {id, intYear, shown(id)}) > 0;
        // Each update that matched nothing counts as kept: 40 rows with 3 changed elsewhere
        // returns 3. done still hears of those 3, with written false.
        if (!written) ++kept;
        if (done) done(id, rs.value(1).toDouble(), written);
    }
    return kept;
}

} // namespace MirtManage
