#pragma once
// The accounting months of a year: the start and end day of each month's period, edited in the grid
// with a date editor laid over the clicked cell. A year without months is made from the template year.
#include "data/UnsettledSave.h"
#include "ui/Forms.h"

#include <QDate>
#include <QDialog>
#include <QHash>
#include <QVariant>

#include <array>

class QDateEdit;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;

namespace MirtDisplayGrid {
class CellEditor;
class DisplayGrid;
} // namespace MirtDisplayGrid

namespace MirtManage {

class frmMonthDate : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    frmMonthDate();

    QGroupBox* Frame2;
    QLabel* Label1;
    QLineEdit* txt_year;
    QSpinBox* UpDown1;
    QPushButton* bt_ok;
    QGroupBox* Frame1;
    MirtDisplayGrid::DisplayGrid* gridMonth;
    QDateEdit* dtDate;

    bool IsLoad() const { return m_isLoad; }
    void setIsLoad(bool value) { m_isLoad = value; }
    // Opens the date editor over the last clicked date cell.
    void fnClickMonth();

    int shownYear() const { return m_year; } // the year the grid shows; 0 before any
    MirtDisplayGrid::CellEditor* cellEditor() const { return m_editor; }

protected:
    void formLoad() override;

private:
    void fnInitYear();
    void fnFillMonthGrid(int intYear);
    int typedYear() const;
    int monthOfRow(int row) const;
    void bt_ok_Click();
    void txt_year_Change();
    void UpDown1_Change();
    void gridMonth_Click();
    void dtDate_Change();
    void dtDate_KeyDown(int key);
    void fnShowStoredDate(int intYear, int intRow, int intCol, int intMonth, const QDate& dtTyped,
                          bool blnChanged, const QString& strReason, const QString& strRefusal,
                          bool blnUnknown = false);
    bool fnSettleCell(QString* strReason = nullptr);

    MirtDisplayGrid::CellEditor* m_editor;
    bool m_isLoad = false;
    int m_year = 0;
    int m_row = 0; // the last clicked cell
    int m_col = 0;
    // Per month of the shown year, the stored start and end dates as last read or written: a date cell
    // write replaces only that value.
    QHash<int, std::array<QVariant, 2>> m_known;
    // A date write whose outcome could not be learned: settled (a read, its line held for the entry's end)
    // before the next entry or the grid's next write; its cell is then judged against what it left.
    Platform::UnsettledSave m_unsettled;
    struct {
        int year = 0;
        int month = 0;
        int col = 0;
        QDate carried;   // the date the write carried
        QVariant before; // the date it was judged against
    } m_unsettledCell;
};

} // namespace MirtManage
