/*
 * Rebuilds a tree list of operator groups from USERGROUP, one top-level item per row, replacing
 * whatever it showed.
 */
#include "mdlUserGroup.h"
#include "mdlDefineValue.h"

#include <QStyle>
#include <QTreeWidget>

namespace MirtManage {

void fnFillGroupList(QTreeWidget* list, const QString& keyPrefix) {
    list->clear();
    list->setHeaderLabels({QStringLiteral("名称")});
    // The single column takes 95% of the list's current width; a list 400 px wide gives 380.
    list->setColumnWidth(0, int(list->width() * 0.95));
    Platform::Recordset rs = cnnMain.query(
        QStringLiteral("SELECT GROUP_ID,GROUP_NAME,GROUP_DECS FROM USERGROUP ORDER BY GROUP_ID"));
    const QIcon icon = list->style()->standardIcon(QStyle::SP_DirIcon);
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        auto* item = new QTreeWidgetItem(list);
        // Prefix and id form one string, so prefix "G" and group 3 give the key "G3".
        item->setData(0, Qt::UserRole, keyPrefix + rs.value(QStringLiteral("GROUP_ID")).toString());
        item->setText(0, rs.value(QStringLiteral("GROUP_NAME")).toString());
        item->setIcon(0, icon);
    }
}

} // namespace MirtManage
