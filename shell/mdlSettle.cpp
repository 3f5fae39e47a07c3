/*
 * Rereads rows through cnnMain and compares them, column by column, with loaded copies to judge
 * earlier saves; both functions share one comparison in which null matches only null.
 */
#include "shell/mdlSettle.h"
#include "shell/mdlDefineValue.h"

namespace MirtManage {

namespace {
bool same(const QVariant& a, const QVariant& b) {
    return a.isNull() || b.isNull() ? a.isNull() && b.isNull() : a == b;
}
} // namespace

bool fnRowHolds(const Platform::LoadedRow& row, const QStringList& strColumns) {
    const Platform::LoadedRow now = row.reloaded(cnnMain);
    // A row deleted or not found fails the check rather than matching as empty values.
    if (!now.isLoaded()) return false;
    for (const QString& c : strColumns)
        if (!same(now.value(c), row.value(c))) return false;
    return true;
}

bool fnHoldsSave(const Platform::LoadedRow& before, const Platform::LoadedRow& written,
                 const QStringList& strColumns) {
    QStringList changed;
    for (const QString& c : strColumns)
        if (!same(before.value(c), written.value(c))) changed << c;
    if (changed.isEmpty()) return true;
    const Platform::LoadedRow now = written.reloaded(cnnMain);
    if (!now.isLoaded()) return false;
    // Before 1000, written 1500, now 2000: the column is not back at 1000, so it still holds.
    for (const QString& c : changed)
        if (same(now.value(c), before.value(c))) return false;
    return true;
}

} // namespace MirtManage
