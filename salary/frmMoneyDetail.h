#pragma once
// The salary and attendance sheet of one month: every valid person record of the month's accounting
// period with its required days, actual days and salary, the last three edited in place and written
// at once. The month statistics and the salary prints read its members while it is open.
#include "data/UnsettledSave.h"
#include "ui/Forms.h"

#include <QHash>
#include <QVariant>
#include <QWidget>

#include <array>

class QComboBox;
class QGroupBox;
class QLabel;
class QPushButton;

namespace Platform {
class KeyedToolBar;
}
namespace MirtDisplayGrid {
class CellEditor;
class DisplayGrid;
} // namespace MirtDisplayGrid
namespace MirtComboRelation {
class cmbRelationLink;
}
namespace MirtNumberText {
class NumericText;
}

namespace MirtManage {

class frmMoneyDetail : public QWidget, public Platform::FormBase {
    Q_OBJECT

public:
    frmMoneyDetail();

    QWidget* CoolBar1;
    Platform::KeyedToolBar* Toolbar1;
    QGroupBox* Frame1;
    MirtComboRelation::cmbRelationLink* cmbBm;
    QComboBox* cmbJkcj;
    QPushButton* cmdOK;
    QLabel* lblYear;
    QLabel* lblDateRange;
    QLabel* lbl_rs;
    MirtDisplayGrid::DisplayGrid* grid_Money;
    MirtNumberText::NumericText* txtValue;

    // Set by the salary month dialog before fnInitForm.
    bool IsLoad() const { return m_isLoad; }
    void setIsLoad(bool value) { m_isLoad = value; }
    int CurrentYear() const { return m_currentYear; }
    void setCurrentYear(int value) { m_currentYear = value; }
    int CurrentMonth() const { return m_currentMonth; }
    void setCurrentMonth(int value) { m_currentMonth = value; }
    QString StartDate() const { return m_startDate; } // yyyy-MM-dd
    void setStartDate(const QString& value) { m_startDate = value; }
    QString EndDate() const { return m_endDate; }
    void setEndDate(const QString& value) { m_endDate = value; }
    int Rylx() const { return m_rylx; } // 0 all, 1 disabled, 2 healthy
    void setRylx(int value) { m_rylx = value; }
    int Ycq() const { return m_ycq; }
    void setYcq(int value) { m_ycq = value; }
    // The month's GZKQ columns, as fnGzkqField makes them; any other name fills nothing.
    QString YcqField() const { return m_ycqField; }
    void setYcqField(const QString& value) { m_ycqField = value; }
    QString SjcqField() const { return m_sjcqField; }
    void setSjcqField(const QString& value) { m_sjcqField = value; }
    QString YgzField() const { return m_ygzField; }
    void setYgzField(const QString& value) { m_ygzField = value; }
    bool IsChanged() const { return m_isChanged; }

    // The complete statement of the last fill; every value in it is the program's own, so the prints
    // run it again as it stands.
    QString sql() const { return m_sql; }
    // The department filter: its code (0 all) and its shown text.
    int departmentValue() const;
    QString departmentText() const;

    void fnInitForm();
    void fnCopyLastMonth();
    // Learns what became of the last copy when its outcome was unknown. Stored, the clerk is told what it
    // copied and what it kept, and the sheet shows what is stored: false, nothing more to copy. Any write of
    // the sheet's goes after it. Quiet (before a cell's entry), what it tells waits as a note for the entry's
    // end and nothing is refilled.
    bool fnSettleCopy(bool blnQuiet = false, QString* strReason = nullptr);
    void fnClickToolBar(const QString& strButtonKey);
    MirtDisplayGrid::CellEditor* cellEditor() const { return m_editor; }

protected:
    bool formCheck() override;
    void formUnload() override;

private:
    void fnFillGrid();
    void fnPrintSheet(const QString& strButtonKey);
    QString periodCondition() const;
    void fnPlaceEditor();
    void grid_Money_Click();
    void txtValue_KeyDown(int key);
    void txtValue_Change();
    void fnShowStoredCell(int lngRow, int intCol, qint32 lngPeople, int intResult, const QString& strReason,
                          const QString& strRefusal, double dblCarried);
    QString fieldOf(int intCol) const;
    bool fnSettleCell(QString* strReason = nullptr);
    void fnBeforeEntry();
    QString fnCopyText(const QList<qint32>& lstKept) const;

    MirtDisplayGrid::CellEditor* m_editor;
    bool m_isLoad = false;
    bool m_isChanged = false;
    int m_currentYear = 0;
    int m_currentMonth = 0;
    QString m_startDate, m_endDate;
    int m_rylx = 0;
    int m_ycq = 24;
    QString m_ycqField, m_sjcqField, m_ygzField;
    QString m_sql;
    int lngEditRow = 0;
    int intEditCol = 0;
    // Per person record, the stored values of the three edited cells as last read or written: each cell
    // write replaces only that value.
    QHash<qint32, std::array<QVariant, 3>> m_known;
    // The salaries of the period's records the filters left out, as read with the sheet: what the copy
    // checks them against.
    QHash<qint32, QVariant> m_unlisted;
    // The last copy while its outcome is unknown: per record of the period, the salary the sheet had read,
    // the salary the copy carried and whether the copy wrote it (the cell still held what was read).
    Platform::UnsettledSave m_copyUnsettled;
    struct CopiedCell {
        QVariant replaced;
        double carried = 0;
        bool copied = false;
    };
    QHash<qint32, CopiedCell> m_copyCells;
    // A cell write whose outcome could not be learned: before the cell's next entry, or the sheet's next
    // write, the stored value is read and shown, and what follows is judged against it.
    Platform::UnsettledSave m_unsettled;
    struct {
        qint32 person = 0;
        int col = 0;
        double carried = 0; // the value the last write carried
        QVariant before;    // the value it was judged against
    } m_unsettledCell;
};

} // namespace MirtManage
