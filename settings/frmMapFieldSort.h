#pragma once
// Puts the shown fields of the layout window's chosen field set into a new order; OK renumbers them
// 1, 2, 3 ... in list order, all or nothing, and only while the set's order is still the one loaded.
#include "data/Recordset.h"
#include "data/UnsettledSave.h"
#include "ui/Forms.h"

#include <QDialog>
#include <QList>
#include <QStringList>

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
    // "ID:SORTID" of every shown field of the set, by ID: the order as loaded, or as it is now.
    static QStringList fnOrderOf(Platform::Recordset& rs);
    void fnFillList();
    int fnSaveSort(); // 0, or the error number
    void list_struct_Click();
    void move(int step);
    void cmdOk_Click();

    QList<Field> m_fields;
    int m_set = 0;        // the field set, as the layout window chose it at opening
    QStringList m_loaded; // the order the list was loaded from; empty when the load failed
    // A save whose outcome was unknown, and the order it wrote: stored, that is the order last seen.
    Platform::UnsettledSave m_unsettled;
    QStringList m_written;
    bool m_isLoaded = false;
    int m_index = 0; // the first entry counts as selected before any click
    bool m_filling = false;
};

} // namespace MirtManage
