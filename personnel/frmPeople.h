#pragma once
// The personnel list: a department tree, four status tabs, a simple search and a sort choice over the
// display grid GridDetail. Its record commands come from the main window's personnel toolbar, whose keys
// reach fnClickToolBar; the toolbar is shown while the list is open.
//
// The query is built from the tab, the tree node, SqlCondition (simple search or a roster date query)
// and, for the one fill the combined search starts, MultiWhere. Every operator value is bound.
#include "data/UnsettledSave.h"
#include "ui/Forms.h"

#include <QString>
#include <QVariantList>
#include <QVector>
#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTabBar;
class QTreeWidget;
class QTreeWidgetItem;
class QWidget;

namespace MirtDisplayGrid {
class DisplayGrid;
}

namespace MirtManage {

// A condition appended to a statement, beginning with " AND ", with the values of its placeholders.
struct SqlFragment {
    QString text;
    QVariantList values;
    bool operator==(const SqlFragment&) const = default;
};

class frmPeople : public QWidget, public Platform::FormBase {
    Q_OBJECT

public:
    frmPeople();

    // A toolbar key; "Close" and unknown keys do nothing.
    void fnClickToolBar(const QString& strKey);
    // Refills the list; a non-empty argument adds MultiWhere for this one fill.
    void fnFillContent(const QString& strMulti);
    // The non-production ratio reminder: one message always, a second over the ceiling.
    void fnShowRatioReminder();

    const SqlFragment& SqlCondition() const { return m_sqlCondition; }
    void setSqlCondition(const SqlFragment& value) { m_sqlCondition = value; }
    const QString& MultiWhere() const { return m_multiWhere; }
    void setMultiWhere(const QString& value) { m_multiWhere = value; }
    const QString& sql() const { return m_sql; }
    void setSql(const QString& value) { m_sql = value; }
    bool IsLoad() const { return m_isLoad; }
    void setIsLoad(bool value) { m_isLoad = value; }
    // The shown fields: FIELDNAME, ALLIGNMENT, TYPECODE, WIDTH (twips), and an empty last row.
    const QVector<std::array<QString, 4>>& strShowFields() const { return m_showFields; }

    // The key of the shown tab: "strUsed", "strLz", "strTx" or "strDeleted".
    QString fnTabKey() const;
    // The current person has left the shown tab: the row goes, the next person (or nobody) is current.
    void fnRemoveCurrentRow();
    // The current person was transferred: the row shows the new department and work type.
    void fnShowTransfer(int intBm, int intGz);

    QGroupBox* frmDepartment;
    QTreeWidget* tvwCompany;
    QGroupBox* frmDetail;
    QTabBar* Tab1;
    MirtDisplayGrid::DisplayGrid* GridDetail;
    QGroupBox* frmSearch;
    QComboBox* cmbSearchField;
    QComboBox* cmbOperator;
    QLineEdit* txtSearchValue;
    QPushButton* cmdSearch;
    QLabel* lbl_search_count;
    QComboBox* cmbSort;
    QWidget* Picture1;
    QLabel* lblRecordCount;

protected:
    bool formCheck() override;
    void formLoad() override;
    void formActivate() override;
    void formUnload() override;

private:
    void fnInitTree();
    void fnLoadColumns();
    void fnSimpleSearch();
    void fnCombinedSearch();
    void fnGridDblClick();
    // The node key of the selected tree node; the root when none is selected.
    QString fnNodeKey() const;

    SqlFragment m_sqlCondition;
    QString m_multiWhere;
    QString m_sql;
    bool m_isLoad = false;
    QVector<std::array<QString, 4>> m_showFields;
    bool m_started = false; // the first fill and the reminder ran
    // A delete or restore whose outcome could not be learned: the person and which it was.
    Platform::UnsettledSave m_unsettled;
    qint32 m_unsettledId = 0;
    bool m_unsettledRemove = false;
};

} // namespace MirtManage
