#pragma once
#include "data/Recordset.h"

#include <QString>
#include <QVariantList>
#include <functional>

namespace MirtEncode::detail {

using Lookup = std::function<Platform::Recordset(const QString& sql, const QVariantList& params)>;

// The code column an option reads; throws Platform::DbError for any other option.
QString codeColumn(const QString& strOption);
// The input code of a text, each character's code fetched through `lookup`.
QString encodeText(const Lookup& lookup, const QString& strSource, const QString& strOption);

} // namespace MirtEncode::detail
