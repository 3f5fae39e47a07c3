#pragma once
// Puts the user salary items into print order: the operator moves an item up or down, OK numbers
// them 3, 4, 5 ... as shown (the built-in items keep theirs).
#include "ui/Forms.h"

#include "data/DbError.h"
#include "data/UnsettledSave.h"

#include <QDialog>
#include <QMap>
#include <QStringList>
#include <QVector>
#include <optional>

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
    struct Listed {
        QString sort, name;
    };
    static QMap<int, Listed> fnListedOf(Platform::Recordset& rs);
    // Inside the writing transaction: the refusal when the listed items are no longer those read (each
    // one's order number and name), naming what changed, or that an item is gone.
    std::optional<Platform::DbError> fnRefusal(Platform::Transaction& t) const;
    void bt_up_Click();
    void bt_down_Click();
    void cmdOK_Click();

    // The items as read, in their stored order.
    QStringList m_names;
    QVector<int> m_ids;
    int m_count = 0;
    // Each listed item's number, order number and name when the list was read: the save checks it is
    // unchanged (a number freed by a deletion may have gone to a new item).
    QMap<int, Listed> m_loaded;
    // A save whose outcome was unknown, and the order it wrote: stored, that is the order last seen.
    Platform::UnsettledSave m_unsettled;
    QMap<int, Listed> m_written;
};

} // namespace MirtManage
