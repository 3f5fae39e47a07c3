#include "personnel/mdlPeopleSaveData.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Values.h"
#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"

#include <QStringList>

#include <functional>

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

// Settles the window's save whose outcome is unknown. Stored, it is the window's stored save; not stored,
// the stored save stays what it was. Throws DbError while it cannot be learned (still unsettled).
void settle(OwnChange& own) {
    if (!own.unsettled.pending()) return;
    if (own.unsettled.settle(strConnection) != Platform::Outcome::Stored) return;
    own.rowId = own.pendingRowId;
    own.date = own.pendingDate;
    own.values = own.pendingValues;
}

// Commits the window's save; its rows and values are what the window's next press continues from.
void commitOwn(Platform::Transaction& trans, OwnChange& own, qint32 rowId, const QVariant& date,
               const QVariantList& values) {
    own.pendingRowId = rowId;
    own.pendingDate = date;
    own.pendingValues = values;
    trans.commit();
    own.rowId = rowId;
    own.date = date;
    own.values = values;
}

// Copies the in-service row P into a new row with the given replacements (column -> select expression,
// ? for the next bound value) and closes the old row with the reason. A conversion the window stored
// already is corrected instead: the closing date, the new row's entry date and its typed values.
// 0 committed, 1 rolled back.
int convert(qint32 id, const QString& strDate, const QList<QPair<QString, QString>>& replaced,
            const QVariantList& replacedValues, const QString& reason, QString* failure, OwnChange* own) {
    OwnChange none;
    OwnChange& mine = own ? *own : none;
    QStringList typed; // the columns given a typed value, in the order of the values
    for (const auto& r : replaced)
        if (r.second == QLatin1String("?")) typed << r.first;
    try {
        const QVariant date = dateValue(strDate);
        settle(mine);
        if (mine.rowId > 0 && mine.date == date && mine.values == replacedValues) return 0;
        Platform::Transaction trans(strConnection);
        Platform::Connection& conn = trans.connection();
        if (mine.rowId > 0) {
            // Rows another operator changed since are not written over.
            QString set = QStringLiteral("UPDATE MIRTPEOPLE SET JCRQ=?");
            for (const QString& column : typed)
                set += QLatin1Char(',') + column + QStringLiteral("=?");
            fnExpectOne(
                conn.execute(set + QStringLiteral(" WHERE ID=? AND YXX=0 AND JCRQ=?"),
                             QVariantList{date} + replacedValues + QVariantList{mine.rowId, mine.date}));
            fnExpectOne(conn.execute(QStringLiteral("UPDATE MIRTPEOPLE SET LCRQ=? WHERE ID=? AND YXX=0 AND "
                                                    "RYZT=2 AND LZYY=? AND LCRQ=?"),
                                     {date, id, reason, mine.date}));
            commitOwn(trans, mine, mine.rowId, date, replacedValues);
            return 0;
        }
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
        commitOwn(trans, mine, newId, date, replacedValues);
        return 0;
    } catch (const DbError& e) {
        mine.unsettled.keep(e);
        return failed(e, failure);
    }
}
} // namespace

int fnExchangeRylx(qint32 lngPeopleId, const QString& strDate, const QString& strKey, QString* strReason,
                   OwnChange* own) {
    const bool toFsc = strKey == QLatin1String("SCTOFSC");
    return convert(
        lngPeopleId, strDate, {{QStringLiteral("RYLX"), toFsc ? QStringLiteral("1") : QStringLiteral("0")}},
        {}, toFsc ? QStringLiteral("由生产人员转成") : QStringLiteral("由非生产人员转成"), strReason, own);
}

int fnExchangeCjToJk(qint32 lngPeopleId, const QString& strDate, QString* strReason, OwnChange* own) {
    return convert(lngPeopleId, strDate,
                   {{QStringLiteral("JKCJ"), QStringLiteral("1")},
                    {QStringLiteral("CJQK"), QStringLiteral("''")},
                    {QStringLiteral("CJYY"), QStringLiteral("''")},
                    {QStringLiteral("CJZH"), QStringLiteral("''")},
                    {QStringLiteral("CJZFZJG"), QStringLiteral("0")},
                    {QStringLiteral("CJCD"), QStringLiteral("''")},
                    {QStringLiteral("SGZFZJG"), QStringLiteral("0")}},
                   {}, QStringLiteral("由残疾转健康人员转成"), strReason, own);
}

int fnExchangeJkToCj(qint32 lngPeopleId, const QString& strDate, const QString& strCjqk,
                     const QString& strCjzh, QString* strReason, OwnChange* own) {
    return convert(lngPeopleId, strDate,
                   {{QStringLiteral("JKCJ"), QStringLiteral("0")},
                    {QStringLiteral("CJQK"), QStringLiteral("?")},
                    {QStringLiteral("CJZH"), QStringLiteral("?")}},
                   {fnTrimBlanks(strCjqk), fnTrimBlanks(strCjzh)}, QStringLiteral("由健康转残疾人员转成"),
                   strReason, own);
}

int fnPeopleTurn(qint32 lngPeopleId, const QString& strDate, int intNewBm, int intNewGz, int intOldBm,
                 int intOldGz, QString* strReason, OwnChange* own) {
    // The caller's old codes may be stale: the history records what the row holds when it changes.
    Q_UNUSED(intOldBm);
    Q_UNUSED(intOldGz);
    OwnChange none;
    OwnChange& mine = own ? *own : none;
    const QVariantList target = {intNewBm, intNewGz};
    try {
        const QVariant date = dateValue(strDate);
        // The history row, added in the same transaction as the person's new codes, is the transfer.
        settle(mine);
        if (mine.rowId > 0 && mine.date == date && mine.values == target) return 0;
        Platform::Transaction trans(strConnection);
        Platform::Connection& conn = trans.connection();
        if (mine.rowId > 0) {
            // The window's own transfer, corrected: from the codes it recorded, never to them.
            Platform::Recordset from = conn.query(
                QStringLiteral("SELECT DEPARTMENT_ID,WORK_ID FROM PEOPLETURN WHERE ID=? AND PEOPLE_ID=? AND "
                               "CANCELFLAG=0"),
                {mine.rowId, lngPeopleId});
            fnExpectOne(from.recordCount());
            if (from.value(0).toInt() == intNewBm && from.value(1).toInt() == intNewGz)
                throw DbError(-1, QStringLiteral("人员调动前已在该部门和工种"));
            // Codes another operator changed since are not written over.
            fnExpectOne(conn.execute(QStringLiteral("UPDATE MIRTPEOPLE SET BM=?,GZ=?") + inService +
                                         QStringLiteral(" AND BM=? AND GZ=?"),
                                     QVariantList{intNewBm, intNewGz, lngPeopleId} + mine.values));
            conn.execute(QStringLiteral("UPDATE PEOPLETURN SET TURN_DATE=? WHERE ID=?"), {date, mine.rowId});
            commitOwn(trans, mine, mine.rowId, date, target);
            return 0;
        }
        Platform::Recordset old =
            conn.query(QStringLiteral("SELECT BM,GZ FROM MIRTPEOPLE") + inService, {lngPeopleId});
        expectOne(old.recordCount());
        const QVariant oldBm = old.value(0), oldGz = old.value(1);
        expectOne(conn.execute(QStringLiteral("UPDATE MIRTPEOPLE SET BM=?,GZ=?") + inService,
                               {intNewBm, intNewGz, lngPeopleId}));
        const qint32 newId = fnGetMaxId(conn, QStringLiteral("PEOPLETURN"), QStringLiteral("ID"));
        conn.execute(
            QStringLiteral("INSERT INTO PEOPLETURN(ID,PEOPLE_ID,DEPARTMENT_ID,WORK_ID,TURN_DATE,CANCELFLAG) "
                           "VALUES(?,?,?,?,?,0)"),
            {newId, lngPeopleId, oldBm, oldGz, date});
        commitOwn(trans, mine, newId, date, target);
        return 0;
    } catch (const DbError& e) {
        mine.unsettled.keep(e);
        return failed(e, strReason);
    }
}

} // namespace MirtManage
