#pragma once
// Puts the shown fields of the layout window's chosen field set into a new order; OK renumbers them
// 1, 2, 3 ... in list order, all or nothing.
#include "ui/Forms.h"

#include <QDialog>
#include <QList>

class QListWidget;
class QPushButton;

namespace MirtManage {

class frmMapFieldSort : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    frmMapFieldSort();

    QListWidget* list_struct;
    QPushButton* bt_up;
    QPushButton* bt_down;
    QPushButton* cmdOk;
    QPushButton* cmdCancel;

    int selectedIndex() const { return m_index; }

protected:
    void formLoad() override;

private:
    struct Field {
        QString caption;
        int id;
    };

    void fnLoadFields();
    void fnFillList();
    int fnSaveSort(); // 0, or the error number
    void list_struct_Click();
    void move(int step);
    void cmdOk_Click();

    QList<Field> m_fields;
    int m_index = 0; // the first entry counts as selected before any click
    bool m_filling = false;
};

} // namespace MirtManage
