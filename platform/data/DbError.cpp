#include "DbError.h"

namespace Platform {

DbError::DbError(int number, QString description)
    : m_number(number == 0 ? -1 : number), m_description(std::move(description)),
      m_what(m_description.toUtf8()) {}

DbError DbError::fromSql(const QSqlError& error) {
    // SQLite reports a numeric code; PostgreSQL a SQLSTATE that may hold letters.
    bool ok = false;
    int number = error.nativeErrorCode().toInt(&ok);
    if (!ok || number == 0) number = -1;
    QString text = error.databaseText().trimmed();
    if (text.isEmpty()) text = error.text().trimmed();
    if (text.isEmpty()) text = QStringLiteral("未知数据库错误");
    return DbError(number, text);
}

} // namespace Platform
