#pragma once
// The operator groups as a list, for the operators window and the rights editor.
#include <QString>

class QTreeWidget;

namespace MirtManage {

// Fills the list with one item per group in number order: the group name shown, key prefix and GROUP_ID in
// the item's Qt::UserRole. Throws Platform::DbError when the groups cannot be read (the list is then empty).
void fnFillGroupList(QTreeWidget* list, const QString& keyPrefix);

} // namespace MirtManage
