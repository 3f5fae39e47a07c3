#pragma once
#include "platform_export.h"
#include <QString>

namespace Platform {

// Whether a text may be joined into a statement as a table or column name: ASCII letters, digits and
// underscores, not starting with a digit; with allowQualified also one "table.column" pair. Names read
// from a table (MAPFIELD and the like) or passed by a caller go through this before they reach SQL.
PLATFORM_EXPORT bool isPlainName(const QString& text, bool allowQualified = false);

} // namespace Platform
