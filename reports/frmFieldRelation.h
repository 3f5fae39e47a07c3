#pragma once
// The template relation designer: opens a government-form template, links its cells to the fields that
// forms are filled from, removes links, previews and saves the template in place. It checks no rights
// and is not catalogued.
#include "mdlReportFile.h"
#include "ui/Forms.h"

#include <QString>
#include <QWidget>

class QGroupBox;
class QLabel;
class QListWidget;

namespace Platform {
class KeyedToolBar;
class SheetView;
} // namespace Platform
namespace MirtComboRelation {
class cmbRelationLink;
}

namespace MirtManage {

class frmFieldRelation : public QWidget, public Platform::FormBase {
    Q_OBJECT

public:
    frmFieldRelation();

    bool IsLoad() const { return m_isLoad; }
    void setIsLoad(bool v) { m_isLoad = v; }
    // The full path of the open template; "" while none is open.
    QString FileName() const { return m_file.file(); }
    // The cell last clicked.
    int CurrentRow() const { return m_currentRow; }
    void setCurrentRow(int v) { m_currentRow = v; }
    int CurrentCol() const { return m_currentCol; }
    void setCurrentCol(int v) { m_currentCol = v; }

    QWidget* CoolBar1;
    Platform::KeyedToolBar* Toolbar1;
    QLabel* Label4;
    MirtComboRelation::cmbRelationLink* cmbRelationReport;
    Platform::SheetView* Cell1;
    QGroupBox* frmRelation;
    QLabel* label3;
    QListWidget* lstFieldMap;
    QListWidget* lstFiledName;

protected:
    void formLoad() override;

private:
    void fnInitRelation();
    QString fnGetReportPath(int id);
    void fnFillFieldList();
    int fnFindFieldIndex(const QString& strKey) const;
    void fnClickToolBar(const QString& strKey);
    void cmbRelationReport_Change();
    void Cell1_CellClick(int col, int row);
    void Cell1_KeyDown(int& KeyCode, int& Shift);
    void lstFieldMap_Click();

    bool m_isLoad = false;
    ReportFile m_file; // the template open
    int m_currentRow = 0;
    int m_currentCol = 0;
};

} // namespace MirtManage
