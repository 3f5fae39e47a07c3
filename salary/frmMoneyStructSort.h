#pragma once
// Puts the user salary items into print order: the operator moves an item up or down, OK numbers
// them 3, 4, 5 ... as shown (the built-in items keep theirs).
#include "ui/Forms.h"

#include <QDialog>
#include <QStringList>
#include <QVector>

class QListWidget;
class QPushButton;

namespace Platform {
class Recordset;
class Transaction;
} // namespace Platform

namespace MirtManage {

class frmMoneyStructSort : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    frmMoneyStructSort();

    QListWidget* list_struct;
    QPushButton* bt_up;
    QPushButton* bt_down;
    QPushButton* cmdOK;
    QPushButton* cmdCancel;

protected:
    void formLoad() override;

private:
    int fnGetStructCount();
    void fnLoadStruct();
    void fnFillList();
    void fnUpdateSortId(Platform::Transaction& t, int intId, int intSortId);
    static QStringList fnOrderOf(Platform::Recordset& rs);
    void bt_up_Click();
    void bt_down_Click();
    void cmdOK_Click();

    // The items as read, in their stored order.
    QStringList m_names;
    QVector<int> m_ids;
    int m_count = 0;
    // Each listed item's number, order number and name when the list was read: the save checks it is
    // unchanged (a number freed by a deletion may have gone to a new item).
    QStringList m_loadedOrder;
};

} // namespace MirtManage
