/*
 * Builds, inserts and reads back MIRTPEOPLE rows for the personnel tests. personValues makes a
 * default row keyed by column name, addPerson overlays a test's changes and binds one parameter
 * per name in MirtManage::strPeopleColumnList, readPerson reads those same columns back as text,
 * and snapshot flattens both person tables into sorted lines so a test can compare before and
 * after. Every call uses the shared connection, so a RightsFixture session must already be open.
 */
#pragma once
// Person rows for the personnel tests: every column holds a value of its own, so a column copied from
// the wrong place shows.
#include "RightsFixture.h"
#include "personnel/mdlPeopleSaveData.h"

#include <QDate>
#include <QVariantMap>

namespace PeopleFixture {

inline QVariantMap personValues(int id) {
    QVariantMap v;
    v[QStringLiteral("ID")] = id;
    v[QStringLiteral("ZGBM")] = QStringLiteral("Z%1").arg(id);
    v[QStringLiteral("XM")] = QStringLiteral("人员%1").arg(id);
    v[QStringLiteral("XB")] = 1;
    // The id, zero-padded to four digits, is appended to a fixed prefix: id 7 gives a value ending
    // in 0007.
    v[QStringLiteral("SFZH")] = QStringLiteral("11010519800101%1").arg(id, 4, 10, QLatin1Char('0'));
    v[QStringLiteral("CSRQ")] = QDate(1980, 1, 1);
    v[QStringLiteral("NL")] = 24;
    int code = 2;
    // Coded columns take consecutive numbers in list order, JG 2 through SGZFZJG 14, so any two
    // swapped codes differ.
    for (const char* c :
         {"JG", "MZ", "SF", "XL", "ZZMM", "HYZK", "BM", "GZ", "ZC", "CJZFZJG", "YGFS", "YGQX", "SGZFZJG"})
        v[QLatin1String(c)] = code++;
    v[QStringLiteral("RYLX")] = 0;
    v[QStringLiteral("JKCJ")] = 1;
    int day = 1;
    // Date columns get consecutive days of February 2001: JCRQ is 2001-02-01 and BXJCSRQ
    // 2001-02-09.
    for (const char* c :
         {"JCRQ", "HTKSRQ", "HTJSRQ", "SYKSRQ", "SYJSRQ", "CJZFZRQ", "HDRQ", "SGZFZRQ", "BXJCSRQ"})
        v[QLatin1String(c)] = QDate(2001, 2, day++);
    // Each text column holds its own name and the id, e.g. "BYXX-7" for id 7.
    for (const char* c : {"BYXX", "ZY", "JTZZ", "LXDH", "YHZH", "GZJL", "BZ", "CJQK", "CJYY", "CJZH", "SGZH",
                          "CJCD", "BXJH", "DJBBH"})
        v[QLatin1String(c)] = QStringLiteral("%1-%2").arg(QLatin1String(c)).arg(id);
    v[QStringLiteral("PXF")] = 12.5;
    v[QStringLiteral("RYZT")] = 1;
    v[QStringLiteral("YXX")] = 0;
    v[QStringLiteral("LCRQ")] = QDate(2999, 12, 12);
    v[QStringLiteral("LZYY")] = QStringLiteral(" ");
    return v;
}

// Adds a person; `changes` replaces columns of the default row.
inline void addPerson(int id, const QVariantMap& changes = {}) {
    QVariantMap v = personValues(id);
    for (auto it = changes.begin(); it != changes.end(); ++it)
        v[it.key()] = it.value();
    // Only names in the column list are bound, in its order: a change keyed by any other spelling
    // is ignored, and a listed column missing from the map binds an invalid QVariant.
    const QStringList cols = MirtManage::strPeopleColumnList.split(QLatin1Char(','));
    QVariantList params;
    QStringList marks;
    for (const QString& c : cols) {
        params << v.value(c);
        marks << QStringLiteral("?");
    }
    RightsFixture::exec(QStringLiteral("INSERT INTO MIRTPEOPLE(") + MirtManage::strPeopleColumnList +
                            QStringLiteral(") VALUES(") + marks.join(QLatin1Char(',')) + QStringLiteral(")"),
                        params);
}

// The row of a person, column by column, as text ("" for Null; dates yyyy-MM-dd).
inline QVariantMap readPerson(int id) {
    Platform::Recordset rs =
        MirtManage::cnnMain.query(QStringLiteral("SELECT ") + MirtManage::strPeopleColumnList +
                                      QStringLiteral(" FROM MIRTPEOPLE WHERE ID=?"),
                                  {id});
    QVariantMap out;
    // An absent id gives an empty map rather than a row of empty texts.
    if (rs.recordCount() == 0) return out;
    for (int i = 0; i < rs.fieldCount(); ++i) {
        QVariant v = rs.value(i);
        // Keys are upper-cased so they compare with personValues' names whatever case the driver
        // reports.
        out[rs.fieldName(i).toUpper()] =
            v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
    }
    return out;
}

// Every row of both person tables, for "nothing changed".
inline QStringList snapshot() {
    // Each table's lines are sorted separately by RightsFixture::rows and MIRTPEOPLE's come first,
    // so equal lists mean equal contents regardless of row order.
    return RightsFixture::rows(QStringLiteral("SELECT ") + MirtManage::strPeopleColumnList +
                               QStringLiteral(" FROM MIRTPEOPLE")) +
           RightsFixture::rows(QStringLiteral("SELECT * FROM PEOPLETURN"));
}

} // namespace PeopleFixture
