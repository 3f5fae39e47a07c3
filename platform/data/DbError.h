#pragma once
#include "platform_export.h"
#include <QSqlError>
#include <QString>
#include <exception>

namespace Platform {

// The one error type of the platform calls: a number (0 never) and a description
// that callers put behind their own "失败原因：" texts.
class PLATFORM_EXPORT DbError : public std::exception {
public:
    DbError(int number, QString description);
    static DbError fromSql(const QSqlError& error);

    int number() const { return m_number; }
    QString description() const { return m_description; }
    const char* what() const noexcept override { return m_what.constData(); }

private:
    int m_number;
    QString m_description;
    QByteArray m_what;
};

} // namespace Platform
