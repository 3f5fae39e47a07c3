#pragma once
#include "platform_export.h"
#include <QString>

namespace Platform {

// Operator passwords are stored only as Argon2id hash strings (libsodium's own format, which carries the
// salt and the cost, at most 127 characters). hashPassword returns an empty text when no hash could be
// made (the library failed to start or ran out of memory); such a result must never be stored.
PLATFORM_EXPORT QString hashPassword(const QString& plain);

// True when `plain` matches the stored hash. A stored value that is not such a hash never matches.
PLATFORM_EXPORT bool verifyPassword(const QString& plain, const QString& hash);

} // namespace Platform
