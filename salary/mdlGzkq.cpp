#include "mdlGzkq.h"

#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"

#include "data/DbError.h"
#include "ui/Clock.h"
#include "ui/MsgBox.h"

namespace MirtManage {

QString fnGzkqField(const QString& strStem, int intMonth) {
    if (intMonth < 1 || intMonth > 12) return QString();
    if (strStem != QLatin1String("YCQ") && strStem != QLatin1String("SJCQ") &&
        strStem != QLatin1String("MONEY"))
        return QString();
    return strStem + QString::number(intMonth);
}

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
    rs.moveFirst();
    const QVariant start = rs.value(QStringLiteral("KSRQ"));
    const QVariant end = rs.value(QStringLiteral("JSRQ"));
    const QVariant ycq = rs.value(QStringLiteral("YCQ"));
    strStartDate = start.isNull() ? QString() : fnFormatDate(start.toDate());
    strEndDate = end.isNull() ? QString() : fnFormatDate(end.toDate());
    intYcq = ycq.isNull() ? 0 : ycq.toInt();
}

void fnInitGzkq(int intYear) {
    // Every record without a row gets one, not only those above the year's highest PEOPLEID.
    const QString sql = QStringLiteral(
        "INSERT INTO GZKQ(PEOPLEID,MONEYYEAR) SELECT ID,CAST(? AS INTEGER) FROM MIRTPEOPLE WHERE NOT EXISTS "
        "(SELECT 1 FROM GZKQ WHERE GZKQ.PEOPLEID=MIRTPEOPLE.ID AND GZKQ.MONEYYEAR=?)");
    try {
        cnnMain.execute(sql, {intYear, intYear});
    } catch (const Platform::DbError&) {
        inform(QStringLiteral("初始化工资表失败!") + sql, Platform::MsgExclamation);
    }
}

bool fnSaveGzkq(const QString& strField, double dblValue, int intYear, qint32 lngPeopleId) {
    bool saved = false;
    QString reason;
    if (fnIsGzkqField(strField)) {
        try {
            cnnMain.execute(QStringLiteral("UPDATE GZKQ SET ") + strField +
                                QStringLiteral("=? WHERE PEOPLEID=? AND MONEYYEAR=?"),
                            {dblValue, lngPeopleId, intYear});
            saved = true;
        } catch (const Platform::DbError& e) {
            reason = e.description();
        }
    }
    if (!saved)
        inform(Platform::withReason(QStringLiteral("保存数据失败！"), reason), Platform::MsgExclamation);
    return saved;
}

} // namespace MirtManage
