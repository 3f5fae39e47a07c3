#include "personnel/mdlPeopleSaveData.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/LoadedRow.h"
#include "data/Values.h"
#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"
#include "ui/MsgBox.h"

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

// Settles the window's save whose outcome is unknown. Stored, it is the window's stored save; not stored,
// the stored save stays what it was. Throws DbError::OutcomeNotYetKnown while it cannot be learned (still
// unsettled): nothing is written then.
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

bool same(const QVariant& a, const QVariant& b) {
    if (a.isNull() || b.isNull()) return a.isNull() && b.isNull();
    if (a.typeId() == QMetaType::QDate || b.typeId() == QMetaType::QDate) return a.toDate() == b.toDate();
    return a.toString() == b.toString();
}

// A value a save left in a row, with the caption a refusal names it by.
struct Held {
    QString column;
    QString caption;
    QVariant value;
};

// Inside the writing transaction: locks the person row and refuses, as any write over another clerk's
// change is refused, unless it is there, not deleted, and holds each value. Returns the person's name.
QString requirePerson(Platform::Connection& conn, qint32 id, const QList<Held>& held) {
    QStringList columns{QStringLiteral("XM"), QStringLiteral("YXX")};
    for (const Held& h : held)
        columns << h.column;
    QString sql = QStringLiteral("SELECT ") + columns.join(QLatin1Char(',')) +
                  QStringLiteral(" FROM MIRTPEOPLE WHERE ID=?");
    if (conn.kind() == Platform::DbPostgres) sql += QStringLiteral(" FOR UPDATE");
    const Platform::Recordset rs = conn.query(sql, {id});
    if (rs.recordCount() != 1) throw Platform::LoadedRow::deletedError(QStringLiteral("人员"));
    const QString record = QStringLiteral("人员（") + rs.value(0).toString() + QStringLiteral("）");
    if (rs.value(1).toInt() != 0) throw Platform::LoadedRow::deletedError(record);
    QStringList changed;
    for (int i = 0; i < held.size(); ++i)
        if (!same(rs.value(2 + i), held.at(i).value)) changed << held.at(i).caption;
    if (!changed.isEmpty()) throw Platform::LoadedRow::changedError(record, changed);
    return rs.value(0).toString();
}

const QString kEntryDate = QStringLiteral("进厂时间");
const QString kLeftOn = QStringLiteral("离职时间");
const QString kLeftFor = QStringLiteral("离职说明");
const QString kState = QStringLiteral("人员状态");

// The caption of a column a conversion types in.
QString captionOf(const QString& column) {
    if (column == QLatin1String("CJQK")) return QStringLiteral("残疾情况");
    if (column == QLatin1String("CJZH")) return QStringLiteral("残疾证号");
    return column;
}

// Copies the in-service row P into a new row with the given replacements (column -> select expression,
// ? for the next bound value) and closes the old row with the reason. A conversion the window stored
// already is corrected instead, where its two rows still hold what it left: the closing date, the new
// row's entry date and its typed values; another clerk's change to any of these is refused, naming it.
// 0 committed (or nothing to correct), 1 rolled back.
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
        Platform::Transaction trans(strConnection);
        Platform::Connection& conn = trans.connection();
        if (mine.rowId > 0) {
            // The old row closed by this conversion and its copy, as the conversion left them.
            requirePerson(conn, id,
                          {{QStringLiteral("RYZT"), kState, 2},
                           {QStringLiteral("LCRQ"), kLeftOn, mine.date},
                           {QStringLiteral("LZYY"), kLeftFor, reason}});
            QList<Held> copy{{QStringLiteral("JCRQ"), kEntryDate, mine.date}};
            for (int i = 0; i < typed.size(); ++i)
                copy << Held{typed.at(i), captionOf(typed.at(i)), mine.values.value(i)};
            requirePerson(conn, mine.rowId, copy);
            if (mine.date == date && mine.values == replacedValues) return 0; // stored as it stands
            QString set = QStringLiteral("UPDATE MIRTPEOPLE SET JCRQ=?");
            for (const QString& column : typed)
                set += QLatin1Char(',') + column + QStringLiteral("=?");
            fnExpectOne(conn.execute(set + QStringLiteral(" WHERE ID=?"),
                                     QVariantList{date} + replacedValues + QVariantList{mine.rowId}));
            fnExpectOne(conn.execute(QStringLiteral("UPDATE MIRTPEOPLE SET LCRQ=? WHERE ID=?"), {date, id}));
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
    const auto codes = [](const QVariantList& values) {
        return QList<Held>{{QStringLiteral("RYZT"), kState, 1},
                           {QStringLiteral("BM"), QStringLiteral("部门"), values.value(0)},
                           {QStringLiteral("GZ"), QStringLiteral("工种"), values.value(1)}};
    };
    try {
        const QVariant date = dateValue(strDate);
        // The history row, added in the same transaction as the person's new codes, is the transfer.
        settle(mine);
        Platform::Transaction trans(strConnection);
        Platform::Connection& conn = trans.connection();
        if (mine.rowId > 0) {
            // The window's own transfer, corrected where the person still holds what it left and its
            // history row is as it left it; from the codes it recorded, never to them.
            const QString name = requirePerson(conn, lngPeopleId, codes(mine.values));
            QString sql =
                QStringLiteral("SELECT DEPARTMENT_ID,WORK_ID,TURN_DATE FROM PEOPLETURN WHERE ID=? AND "
                               "PEOPLE_ID=? AND CANCELFLAG=0");
            if (conn.kind() == Platform::DbPostgres) sql += QStringLiteral(" FOR UPDATE");
            const Platform::Recordset from = conn.query(sql, {mine.rowId, lngPeopleId});
            const QString record = QStringLiteral("人员（") + name + QStringLiteral("）的调动记录");
            if (from.recordCount() != 1) throw Platform::LoadedRow::deletedError(record);
            if (!same(from.value(2), mine.date))
                throw Platform::LoadedRow::changedError(record, {QStringLiteral("调动日期")});
            if (mine.date == date && mine.values == target) return 0; // stored as it stands
            if (from.value(0).toInt() == intNewBm && from.value(1).toInt() == intNewGz)
                throw DbError(-1, QStringLiteral("人员调动前已在该部门和工种"));
            fnExpectOne(conn.execute(QStringLiteral("UPDATE MIRTPEOPLE SET BM=?,GZ=? WHERE ID=?"),
                                     {intNewBm, intNewGz, lngPeopleId}));
            fnExpectOne(conn.execute(QStringLiteral("UPDATE PEOPLETURN SET TURN_DATE=? WHERE ID=?"),
                                     {date, mine.rowId}));
            commitOwn(trans, mine, mine.rowId, date, target);
            return 0;
        }
        // A window's transfer is of the person as the clerk saw them: another clerk's transfer (or
        // conversion, leaving) meanwhile is refused, naming it.
        if (!mine.seen.isEmpty()) requirePerson(conn, lngPeopleId, codes(mine.seen));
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

bool fnSettleOwn(OwnChange& own, QString* strReason) {
    try {
        settle(own);
        return true;
    } catch (const DbError& e) {
        if (strReason) *strReason = e.description();
        return false;
    }
}

} // namespace MirtManage
