#include "DbError.h"

namespace Platform {

DbError::DbError(int number, QString description)
    : m_number(number == 0 ? -1 : number), m_description(std::move(description)),
      m_what(m_description.toUtf8()) {}

DbError DbError::fromSql(const QSqlError& error) {
    const QString code = error.nativeErrorCode().trimmed();
    QString text = error.databaseText().trimmed();
    // SQLite answers "not an error" when the driver itself refused the statement; the driver says why.
    if (text.isEmpty() || text.compare(QLatin1String("not an error"), Qt::CaseInsensitive) == 0)
        text = error.driverText().trimmed();
    if (text.isEmpty()) text = error.text().trimmed();
    // PostgreSQL's text carries a severity prefix, the statement's line and a caret: the first line says why.
    if (text.startsWith(QLatin1String("ERROR:")) || text.startsWith(QLatin1String("FATAL:"))) {
        text = text.mid(6).section(QLatin1Char('\n'), 0, 0).trimmed();
    }
    if (text.isEmpty()) text = QStringLiteral("未知数据库错误");
    // SQLite: 5 busy, 6 locked; PostgreSQL: lock_timeout, statement_timeout (SQLSTATEs are five characters).
    if (code == QLatin1String("5") || code == QLatin1String("6") || code == QLatin1String("55P03") ||
        code == QLatin1String("57014"))
        return DbError(Busy,
                       QStringLiteral("数据库忙，另一用户正在使用这些数据，请稍后再试（%1）").arg(text));
    // SQLite: 19 is every constraint, its text says which kind (2067 and 1555 when extended codes are on);
    // PostgreSQL: unique_violation.
    if (code == QLatin1String("23505") || code == QLatin1String("2067") || code == QLatin1String("1555") ||
        (code == QLatin1String("19") && (text.startsWith(QLatin1String("UNIQUE constraint failed")) ||
                                         text.contains(QLatin1String("is not unique")))))
        return DbError(Duplicate, QStringLiteral("数据库中已有相同内容的记录，不能重复保存"));
    // SQLite reports a numeric code; PostgreSQL a SQLSTATE that may hold letters.
    bool ok = false;
    int number = code.toInt(&ok);
    if (!ok || number == 0) number = -1;
    return DbError(number, text);
}

} // namespace Platform
