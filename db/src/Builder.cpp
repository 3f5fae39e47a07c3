#include "Builder.h"

#include "DeliveredRows.h"
#include "Encode/MirtEncode.h"

#include "data/Connection.h"
#include "data/DbError.h"
#include "data/PasswordHash.h"
#include "data/Values.h"

#include <QFile>
#include <QRegularExpression>
#include <QTextStream>

#include <algorithm>

namespace MirtDb {

namespace {
QString readResource(const QString& path) {
    QFile f(path);
    if (!f.open(QIODevice::ReadOnly))
        throw Platform::DbError(-1, QStringLiteral("missing built-in file %1").arg(path));
    return QString::fromUtf8(f.readAll());
}

// Multi-row inserts with bound values; a few hundred rows per statement keeps the character table fast
// on a server without reaching any engine's limit of bound values.
void insertRows(Platform::Connection& c, const Rows& rows) {
    const int columns = int(rows.columns.size());
    const int perStatement = qMax(1, 2000 / columns);
    const QString head =
        QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(rows.table, rows.columns.join(QLatin1Char(',')));
    const QString one = QLatin1Char('(') + QStringList(columns, QStringLiteral("?")).join(QLatin1Char(',')) +
                        QLatin1Char(')');
    for (int start = 0; start < rows.values.size(); start += perStatement) {
        const int count = qMin(perStatement, int(rows.values.size()) - start);
        QVariantList params;
        params.reserve(count * columns);
        for (int i = start; i < start + count; ++i) {
            const QVariantList& row = rows.values.at(i);
            if (row.size() != columns)
                throw Platform::DbError(-1, QStringLiteral("row %1 of %2 has %3 values for %4 columns")
                                                .arg(i + 1)
                                                .arg(rows.table)
                                                .arg(row.size())
                                                .arg(columns));
            params += row;
        }
        c.execute(head + QStringList(count, one).join(QLatin1Char(',')), params);
    }
}
} // namespace

QStringList schemaStatements() {
    const QString text = readResource(QStringLiteral(":/mirtdb/schema.sql"));
    QStringList statements;
    QStringList current;
    for (const QString& line : text.split(QLatin1Char('\n'))) {
        const QString trimmed = line.trimmed();
        if (trimmed.startsWith(QLatin1String("--"))) continue;
        if (trimmed == QLatin1String(";")) {
            statements << current.join(QLatin1Char('\n')).trimmed();
            current.clear();
            continue;
        }
        current << line;
    }
    if (!current.join(QString()).trimmed().isEmpty()) statements << current.join(QLatin1Char('\n')).trimmed();
    return statements;
}

QStringList tableNames() {
    // The system's tables; the save marks' (IF NOT EXISTS) may be there before, made by a program.
    static const QRegularExpression create(QStringLiteral("^CREATE TABLE (?!IF NOT EXISTS )(\\w+)"));
    QStringList names;
    for (const QString& st : schemaStatements()) {
        QRegularExpressionMatch m = create.match(st);
        if (m.hasMatch()) names << m.captured(1);
    }
    return names;
}

QHash<QChar, CharCodes> characterCodes() {
    const QString text = readResource(QStringLiteral(":/mirtdb/chs_code.tsv"));
    QHash<QChar, CharCodes> codes;
    codes.reserve(21000);
    for (const QString& line : text.split(QLatin1Char('\n'), Qt::SkipEmptyParts)) {
        if (line.startsWith(QLatin1Char('#'))) continue;
        const QStringList f = line.split(QLatin1Char('\t'));
        if (f.size() != 3 || f.at(0).size() != 1)
            throw Platform::DbError(-1, QStringLiteral("bad line in the character codes: %1").arg(line));
        codes.insert(f.at(0).at(0), {f.at(1), f.at(2)});
    }
    return codes;
}

void build(Platform::Connection& c) {
    // The save marks' table among them.
    for (const QString& st : schemaStatements())
        c.execute(st);
    // Made now (a statement that changes nothing where it stands): the build's own saves are marked.
    Platform::createSaveMarks(c);

    // The character codes first: the delivered names' input codes are read from them by the program's own
    // encoder, so the two can never differ.
    const QHash<QChar, CharCodes> chars = characterCodes();
    Rows chsRows{QStringLiteral("CHS_CODE"),
                 {QStringLiteral("CHS_CHAR"), QStringLiteral("PY_CODE"), QStringLiteral("JX_CODE"),
                  QStringLiteral("WB_CODE"), QStringLiteral("SJ_CODE")},
                 {}};
    QList<QChar> keys = chars.keys();
    std::sort(keys.begin(), keys.end());
    chsRows.values.reserve(keys.size());
    for (QChar ch : keys) {
        const CharCodes& code = chars[ch];
        chsRows.values.append({QString(ch), code.py, QStringLiteral(""), code.wb, QStringLiteral("")});
    }
    insertRows(c, chsRows);

    const MirtEncode::MirtEncode encoder(c);
    for (Rows rows : fixedRows()) {
        if (rows.table == QLatin1String("CODES")) {
            // Input codes of the delivered names, as the code dialog would propose them (at most 10 letters).
            rows.columns << QStringLiteral("PY_CODE") << QStringLiteral("WB_CODE");
            for (QVariantList& row : rows.values) {
                const QString name = row.at(2).toString();
                row << encoder.Encode(name, QStringLiteral("PY")).left(10)
                    << encoder.Encode(name, QStringLiteral("WB")).left(10);
            }
        }
        insertRows(c, rows);
    }

    const QString adminHash = Platform::hashPassword(QString());
    if (adminHash.isEmpty())
        throw Platform::DbError(-1, QStringLiteral("cannot hash the first operator's password"));
    insertRows(c, {QStringLiteral("USERS"),
                   {QStringLiteral("USER_ID"), QStringLiteral("GROUP_ID"), QStringLiteral("USER_CODE"),
                    QStringLiteral("USER_NAME"), QStringLiteral("USER_PASS")},
                   {{kAdminUserId, kAdminGroupId, adminCode(), adminGroupName(), adminHash}}});
}

} // namespace MirtDb
