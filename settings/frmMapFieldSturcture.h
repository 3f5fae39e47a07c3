#pragma once
// Which personnel columns the personnel list (set 1) and the printed staff roster (set 2) show, under which
// caption, alignment and width. Edited in place: an editor over the clicked cell writes every change at once.
#include "data/UnsettledSave.h"
#include "ui/Forms.h"

#include <QDialog>
#include <QHash>
#include <QVariant>

#include <array>

class QCheckBox;
class QComboBox;
class QFrame;
class QLabel;
class QLineEdit;
class QPushButton;

namespace MirtDisplayGrid {
class CellEditor;
class DisplayGrid;
} // namespace MirtDisplayGrid
namespace MirtNumberText {
class NumericText;
}

namespace MirtManage {

class frmMapFieldSturcture : public QDialog, public Platform::FormBase {
    Q_OBJECT

public:
    frmMapFieldSturcture();

    QLabel* Label1;
    QComboBox* cmbContent; // item data: the INTTYPE of the field set
    MirtDisplayGrid::DisplayGrid* gridContent;
    QLineEdit* txtCaption;
    QFrame* chkPicture;
    QCheckBox* chkShow;
    QComboBox* cmdAllignment;
    MirtNumberText::NumericText* txtWidth;
    QPushButton* cmdSort;
    QPushButton* cmdCancel;

    // True while the window fills the grid or places an editor: the editors' change handlers stay quiet.
    bool IsChanged() const { return m_isChanged; }
    void setIsChanged(bool value) { m_isChanged = value; }
    // Set by the sort dialog after it saved a new order.
    bool IsSort() const { return m_isSort; }
    void setIsSort(bool value) { m_isSort = value; }

    // The editor over a cell, when one is shown.
    QWidget* openEditor() const;
    int editedRow() const { return m_row; }
    int editedCol() const { return m_col; }
    MirtDisplayGrid::CellEditor* widthEditor() const { return m_widthEditor; }

protected:
    void formLoad() override;
    bool formCheck() override;

private:
    void fnInitForm();
    void fnFillGrid();
    // False when the write was refused or failed: once the typing is done, the cell and its editor show
    // what is stored and the clerk is told.
    bool fnSaveCell(const QString& vntValue, int intField);
    void fnShowStoredCell(const QVariant& vntStored);
    void fnSettleCell(int intRow, int intCol, qint64 lngId, const QString& strName, int intField,
                      int intOutcome, const QString& strReason, const QString& strChosen);
    bool fnSettleUnknown(QString* strReason = nullptr);
    MirtDisplayGrid::CellEditor* editorOf(int intCol) const;
    bool fnHolding() const; // a refused or failed write of an editor waits for its message
    void fnSettle();        // gives that message now
    void fnEditCell();
    void fnHideEditors();
    bool fnEditorKeyDown(int intKeyCode); // true when it moved to another cell
    void cmbContent_Click();
    void gridContent_ItemClick();
    void txtCaption_Change();
    void chkShow_Click();
    void cmdAllignment_Click();
    void txtWidth_Change();
    void cmdSort_Click();
    void cmdCancel_Click();

    MirtDisplayGrid::CellEditor* m_captionEditor;
    MirtDisplayGrid::CellEditor* m_showEditor;
    MirtDisplayGrid::CellEditor* m_alignEditor;
    MirtDisplayGrid::CellEditor* m_widthEditor;
    bool m_isChanged = false;
    bool m_isSort = false;
    int m_row = 0; // the edited cell
    int m_col = 0;
    // Per field ID, CHNAME, ISSHOW, ALLIGNMENT and WIDTH as last read or written: a cell write replaces
    // only that value.
    QHash<qint64, std::array<QVariant, 4>> m_known;
    // A cell write whose outcome could not be learned: settled (a read, its line held for the entry's end)
    // before the next entry or the grid's next write; its cell is then judged against what it left.
    Platform::UnsettledSave m_unsettled;
    struct {
        qint64 id = 0;
        int field = 0;
        QVariant carried; // the value the write carried
        QVariant before;  // the value it was judged against
    } m_unsettledCell;
};

} // namespace MirtManage
