#pragma once
#include "platform_export.h"
#include <QDate>
#include <QDateTime>

namespace Platform {

// "Today" for the whole program; tests fix it.
PLATFORM_EXPORT QDateTime now();
PLATFORM_EXPORT QDate today();
PLATFORM_EXPORT void setFixedNow(const QDateTime& when); // an invalid value returns to the real clock

} // namespace Platform
