#pragma once
// What a window reads to settle its own earlier save whose outcome was unknown: whether the rows hold
// what that save left of them.
#include "data/LoadedRow.h"

#include <QStringList>

namespace MirtManage {

// Whether the row holds the values of row in strColumns now. A row gone: false. Throws Platform::DbError
// when it cannot be read.
bool fnRowHolds(const Platform::LoadedRow& row, const QStringList& strColumns);

// Whether a save of the row is stored: of strColumns, those where written (read in the save's transaction
// before its commit) differs from before (what the save replaced) no longer hold the replaced values. A
// value another clerk has changed since counts for neither; a save that changed nothing holds. Throws
// Platform::DbError.
bool fnHoldsSave(const Platform::LoadedRow& before, const Platform::LoadedRow& written,
                 const QStringList& strColumns);

} // namespace MirtManage
