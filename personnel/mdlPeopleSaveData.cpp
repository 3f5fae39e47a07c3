#include "personnel/mdlPeopleSaveData.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Values.h"
#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"

#include <QStringList>

namespace MirtManage {

using Platform::DbError;

const QString strPeopleColumnList =
    QStringLiteral("ID,ZGBM,XM,XB,SFZH,CSRQ,NL,JG,MZ,SF,BYXX,XL,ZY,ZZMM,HYZK,RYLX,JKCJ,BM") +
    QStringLiteral(",GZ,ZC,JCRQ,JTZZ,LXDH,HTKSRQ,HTJSRQ,SYKSRQ,SYJSRQ,PXF,YHZH,RYZT,GZJL,BZ,CJQK,CJYY,CJZH") +
    QStringLiteral(
        ",SGZH,CJZFZJG,CJZFZRQ,CJCD,YGFS,YGQX,HDRQ,SGZFZJG,SGZFZRQ,BXJH,BXJCSRQ,DJBBH,YXX,LCRQ,LZYY");

namespace {
const QString inService = QStringLiteral(" WHERE ID=? AND YXX=0 AND RYZT=1");

// The date argument as a bound value; a text that is no date is refused before anything is written.
QVariant dateValue(const QString& text) {
    QDate d = Platform::parseDate(fnTrimBlanks(text));
    if (!d.isValid()) throw DbError(-1, QStringLiteral("日期无效"));
    return d;
}

// A bound value in the select list: PostgreSQL types it as text unless told it is a date; SQLite stores
// the bound text as it is (a cast would make it a number there).
QString dateParam(const Platform::Connection& conn) {
    return conn.kind() == Platform::DbPostgres ? QStringLiteral("CAST(? AS DATE)") : QStringLiteral("?");
}

// 1, with the reason given to the caller.
int failed(const DbError& e, QString* reason) {
    if (reason) *reason = e.description();
    return 1;
}

void expectOne(int affected) {
    fnExpectOne(affected, QStringLiteral("人员不在职或不存在"));
}

// The last change whose COMMIT went out and whose outcome could not be learned: what names it (person,
// date, target) and a query that finds it stored. A retry of that change that finds it stored is that
// change, kept: nothing is written a second time.
struct Unsettled {
    QString key;
    QString stored;
    QVariantList values;
};
Unsettled unsettled;

bool alreadyStored(Platform::Connection& conn, const QString& key) {
    if (unsettled.key.isEmpty() || unsettled.key != key) return false;
    const bool stored = conn.query(unsettled.stored, unsettled.values).value(0).toInt() > 0;
    unsettled = {};
    return stored;
}

void noteUnsettled(const DbError& e, const QString& key, const QString& stored, const QVariantList& values) {
    if (e.isOutcomeUnknown()) unsettled = {key, stored, values};
}

// Copies the in-service row P into a new row with the given replacements (column -> select expression,
// ? for the next bound value) and closes the old row with the reason. 0 committed, 1 rolled back.
int convert(qint32 id, const QString& strDate, const QList<QPair<QString, QString>>& replaced,
            const QVariantList& replacedValues, const QString& reason, QString* failure) {
    const QString key = QStringLiteral("convert|%1|%2|%3").arg(id).arg(strDate, reason);
    // The person's row closed on that date with this conversion's reason is this conversion, kept.
    const QString closed = QStringLiteral(
        "SELECT COUNT(*) FROM MIRTPEOPLE WHERE ID=? AND YXX=0 AND RYZT=2 AND LCRQ=? AND LZYY=?");
    QVariant date;
    try {
        date = dateValue(strDate);
        Platform::Transaction trans(strConnection);
        Platform::Connection& conn = trans.connection();
        if (alreadyStored(conn, key)) return 0;
        const qint32 newId = fnGetMaxId(conn, QStringLiteral("MIRTPEOPLE"), QStringLiteral("ID"));

        QStringList select;
        QVariantList params;
        int next = 0;
        const QStringList columns = strPeopleColumnList.split(QLatin1Char(','));
        for (const QString& column : columns) {
            if (column == QLatin1String("ID")) {
                select << QString::number(newId);
            } else if (column == QLatin1String("JCRQ")) {
                select << dateParam(conn);
                params << date;
            } else {
                QString expr = column;
                for (const auto& r : replaced)
                    if (r.first == column) expr = r.second;
                if (expr == QLatin1String("?")) {
                    select << QStringLiteral("?");
                    params << replacedValues.at(next++);
                } else {
                    select << expr;
                }
            }
        }
        params << id;
        // Copy first, so the copy takes the open row's status and leaving data; then close the old row.
        expectOne(conn.execute(QStringLiteral("INSERT INTO MIRTPEOPLE(") + strPeopleColumnList +
                                   QStringLiteral(") SELECT ") + select.join(QLatin1Char(',')) +
                                   QStringLiteral(" FROM MIRTPEOPLE") + inService,
                               params));
        expectOne(conn.execute(QStringLiteral("UPDATE MIRTPEOPLE SET RYZT=2,LCRQ=?,LZYY=?") + inService,
                               {date, reason, id}));
        trans.commit();
        return 0;
    } catch (const DbError& e) {
        noteUnsettled(e, key, closed, {id, date, reason});
        return failed(e, failure);
    }
}
} // namespace

int fnExchangeRylx(qint32 lngPeopleId, const QString& strDate, const QString& strKey, QString* strReason) {
    const bool toFsc = strKey == QLatin1String("SCTOFSC");
    return convert(lngPeopleId, strDate,
                   {{QStringLiteral("RYLX"), toFsc ? QStringLiteral("1") : QStringLiteral("0")}}, {},
                   toFsc ? QStringLiteral("由生产人员转成") : QStringLiteral("由非生产人员转成"), strReason);
}

int fnExchangeCjToJk(qint32 lngPeopleId, const QString& strDate, QString* strReason) {
    return convert(lngPeopleId, strDate,
                   {{QStringLiteral("JKCJ"), QStringLiteral("1")},
                    {QStringLiteral("CJQK"), QStringLiteral("''")},
                    {QStringLiteral("CJYY"), QStringLiteral("''")},
                    {QStringLiteral("CJZH"), QStringLiteral("''")},
                    {QStringLiteral("CJZFZJG"), QStringLiteral("0")},
                    {QStringLiteral("CJCD"), QStringLiteral("''")},
                    {QStringLiteral("SGZFZJG"), QStringLiteral("0")}},
                   {}, QStringLiteral("由残疾转健康人员转成"), strReason);
}

int fnExchangeJkToCj(qint32 lngPeopleId, const QString& strDate, const QString& strCjqk,
                     const QString& strCjzh, QString* strReason) {
    return convert(lngPeopleId, strDate,
                   {{QStringLiteral("JKCJ"), QStringLiteral("0")},
                    {QStringLiteral("CJQK"), QStringLiteral("?")},
                    {QStringLiteral("CJZH"), QStringLiteral("?")}},
                   {fnTrimBlanks(strCjqk), fnTrimBlanks(strCjzh)}, QStringLiteral("由健康转残疾人员转成"),
                   strReason);
}

int fnPeopleTurn(qint32 lngPeopleId, const QString& strDate, int intNewBm, int intNewGz, int intOldBm,
                 int intOldGz, QString* strReason) {
    // The caller's old codes may be stale: the history records what the row holds when it changes.
    Q_UNUSED(intOldBm);
    Q_UNUSED(intOldGz);
    const QString key =
        QStringLiteral("turn|%1|%2|%3|%4").arg(lngPeopleId).arg(strDate).arg(intNewBm).arg(intNewGz);
    QVariant date;
    qint32 newId = 0;
    try {
        date = dateValue(strDate);
        Platform::Transaction trans(strConnection);
        Platform::Connection& conn = trans.connection();
        if (alreadyStored(conn, key)) return 0;
        Platform::Recordset old =
            conn.query(QStringLiteral("SELECT BM,GZ FROM MIRTPEOPLE") + inService, {lngPeopleId});
        expectOne(old.recordCount());
        const QVariant oldBm = old.value(0), oldGz = old.value(1);
        expectOne(conn.execute(QStringLiteral("UPDATE MIRTPEOPLE SET BM=?,GZ=?") + inService,
                               {intNewBm, intNewGz, lngPeopleId}));
        newId = fnGetMaxId(conn, QStringLiteral("PEOPLETURN"), QStringLiteral("ID"));
        conn.execute(
            QStringLiteral("INSERT INTO PEOPLETURN(ID,PEOPLE_ID,DEPARTMENT_ID,WORK_ID,TURN_DATE,CANCELFLAG) "
                           "VALUES(?,?,?,?,?,0)"),
            {newId, lngPeopleId, oldBm, oldGz, date});
        trans.commit();
        return 0;
    } catch (const DbError& e) {
        // Its history row, added in the same transaction, is this transfer, kept.
        noteUnsettled(
            e, key,
            QStringLiteral("SELECT COUNT(*) FROM PEOPLETURN T JOIN MIRTPEOPLE P ON P.ID=T.PEOPLE_ID "
                           "WHERE T.ID=? AND T.PEOPLE_ID=? AND T.TURN_DATE=? AND T.CANCELFLAG=0 AND "
                           "P.BM=? AND P.GZ=?"),
            {newId, lngPeopleId, date, intNewBm, intNewGz});
        return failed(e, strReason);
    }
}

} // namespace MirtManage
