/*
 * Lets the operator link template cells to report fields. On load the report combo fills from
 * RELATIONREPORT, and two parallel lists fill from REPORTFIELD: lstFieldMap shows SHOWNAME and the
 * hidden lstFiledName holds FIELDNAME at the same row. Choosing a report opens its template into
 * Cell1 through m_file, a ReportFile. Clicking a cell makes it current; choosing a field then
 * stores the field name as the cell's key and "[shown name]" as its text, and Backspace or Delete
 * removes the link. The toolbar previews, saves in place or closes.
 */
#include "frmFieldRelation.h"
#include "mdlReportFile.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"

#include "RelationLink/cmbRelationLink.h"
#include "data/DbError.h"
#include "sheet/SheetView.h"
#include "ui/Behaviours.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QDir>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QListWidget>
#include <QVBoxLayout>

namespace MirtManage {

namespace {
// A cell may take or lose a link only when empty or already holding both brackets, so ordinary
// template labels are never overwritten; only containment is checked, so "A[B]" counts as link
// text too.
bool isLinkText(const QString& text) {
    return text.isEmpty() || (text.contains(QLatin1Char('[')) && text.contains(QLatin1Char(']')));
}
} // namespace

frmFieldRelation::frmFieldRelation() {
    setObjectName(QStringLiteral("frmFieldRelation"));
    setWindowTitle(QStringLiteral("报表关联"));

    Toolbar1 = Platform::makeCoolBar(
        this, CoolBar1,
        {
            {"Save", "保存(&S)", "", QStyle::SP_DialogSaveButton, "document-save"},
            {"PreView", "预览(V)", "", QStyle::SP_FileDialogContentsView, "document-print-preview"},
            {"Exit", "退出(&E)", "", QStyle::SP_DialogCloseButton, "application-exit"},
        });
    Label4 = new QLabel(QStringLiteral("选择报表："), CoolBar1);
    Label4->setObjectName(QStringLiteral("Label4"));
    cmbRelationReport = new MirtComboRelation::cmbRelationLink(CoolBar1);
    cmbRelationReport->setObjectName(QStringLiteral("cmbRelationReport"));
    cmbRelationReport->setTableName(QStringLiteral("RELATIONREPORT"));
    cmbRelationReport->setFillFieldName(QStringLiteral("REPORTNAME"));
    cmbRelationReport->setHiddenFieldName(QStringLiteral("ID"));
    cmbRelationReport->setOrderFieldName(QStringLiteral("ID"));
    cmbRelationReport->setSearchType(MirtComboRelation::SearchFatherCodes);
    cmbRelationReport->setSearchField(QString()); // the table has no input codes
    cmbRelationReport->setComboWidth(3600);
    cmbRelationReport->setListWidth(3600);
    auto* barLayout = qobject_cast<QHBoxLayout*>(CoolBar1->layout());
    barLayout->addSpacing(Platform::twips(200));
    barLayout->addWidget(Label4);
    barLayout->addWidget(cmbRelationReport);
    barLayout->addStretch(1);

    Cell1 = new Platform::SheetView(this);
    Cell1->setObjectName(QStringLiteral("Cell1"));
    // The preview's print to PDF proposes the open report's name, as every report window does.
    Cell1->setPdfFileProposal([this] {
        // Without an open template the proposal is built from an empty name rather than the
        // combo's text.
        return fnProposedFile(m_file.file().isEmpty() ? QString() : cmbRelationReport->TEXT()) +
               QStringLiteral(".pdf");
    });

    frmRelation = new QGroupBox(QStringLiteral("关联内容"), this);
    frmRelation->setObjectName(QStringLiteral("frmRelation"));
    frmRelation->setFixedWidth(Platform::twips(2800));
    label3 = new QLabel(QStringLiteral("关联字段："), frmRelation);
    label3->setObjectName(QStringLiteral("label3"));
    lstFieldMap = new QListWidget(frmRelation);
    lstFieldMap->setObjectName(QStringLiteral("lstFieldMap"));
    lstFiledName = new QListWidget(frmRelation);
    lstFiledName->setObjectName(QStringLiteral("lstFiledName"));
    lstFiledName->hide();
    auto* frameLayout = new QVBoxLayout(frmRelation);
    frameLayout->addWidget(label3);
    frameLayout->addWidget(lstFieldMap, 1);

    auto* body = new QHBoxLayout;
    body->setSpacing(Platform::twips(100));
    body->addWidget(Cell1, 1);
    body->addWidget(frmRelation);
    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(Platform::twips(100), 0, Platform::twips(200), Platform::twips(100));
    layout->setSpacing(Platform::twips(100));
    layout->addWidget(CoolBar1);
    layout->addLayout(body, 1);
    resize(Platform::twips(13500), Platform::twips(9000));

    connect(Toolbar1, &Platform::KeyedToolBar::buttonClicked, this,
            [this](const QString& key) { fnClickToolBar(key); });
    connect(cmbRelationReport, &MirtComboRelation::cmbRelationLink::Change, this,
            [this] { cmbRelationReport_Change(); });
    connect(Cell1, &Platform::SheetView::CellClick, this, [this](int c, int r) { Cell1_CellClick(c, r); });
    // Direct, so the handler runs inside the emit, while KeyCode and Shift still refer to the
    // sender's variables.
    connect(Cell1, &Platform::SheetView::KeyDown, this, &frmFieldRelation::Cell1_KeyDown,
            Qt::DirectConnection);
    // A choice by keyboard or mouse, and a click on the chosen field again (to link another cell to it).
    connect(lstFieldMap, &QListWidget::currentRowChanged, this, [this] { lstFieldMap_Click(); });
    // currentRowChanged does not fire on a click at the row already current, so itemClicked covers
    // that case; a click on a new row fires both and writes the same link twice.
    connect(lstFieldMap, &QListWidget::itemClicked, this, [this] { lstFieldMap_Click(); });
}

void frmFieldRelation::formLoad() {
    // The flag keeps cmbRelationReport_Change from opening a template while the combo is being
    // filled.
    m_isLoad = true;
    fnInitRelation();
    m_isLoad = false;
}

void frmFieldRelation::fnInitRelation() {
    cmbRelationReport->fnFillCodeName(cnnMain, 0, QStringLiteral("CANCELFLAG=0"));
    fnFillFieldList();
}

QString frmFieldRelation::fnGetReportPath(int id) {
    try {
        Platform::Recordset rs =
            cnnMain.query(QStringLiteral("SELECT ID,REPORTPATH FROM RELATIONREPORT WHERE ID=?"), {id});
        // No matching row, like a database error below, gives an empty path, which the caller
        // reports as no file set.
        if (rs.recordCount() == 0) return QString();
        rs.moveFirst();
        return rs.value(1).toString();
    } catch (const Platform::DbError&) {
        return QString();
    }
}

void frmFieldRelation::fnFillFieldList() {
    lstFieldMap->clear();
    lstFiledName->clear();
    try {
        // Both lists are filled in one pass, so row i of each names the same field;
        // fnFindFieldIndex and lstFieldMap_Click rely on that pairing.
        Platform::Recordset rs = cnnMain.query(QStringLiteral("SELECT * FROM REPORTFIELD ORDER BY ID"));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            lstFieldMap->addItem(rs.value(QStringLiteral("SHOWNAME")).toString());
            lstFiledName->addItem(rs.value(QStringLiteral("FIELDNAME")).toString());
        }
    } catch (const Platform::DbError&) {
        // An unreadable field table leaves the lists empty: nothing can be linked.
    }
}

// Gives the first row whose stored field name equals strKey exactly, or -1; with a duplicated
// field name the earlier row wins.
int frmFieldRelation::fnFindFieldIndex(const QString& strKey) const {
    for (int i = 0; i < lstFiledName->count(); ++i)
        if (lstFiledName->item(i)->text() == strKey) return i;
    return -1;
}

void frmFieldRelation::cmbRelationReport_Change() {
    if (m_isLoad) return;
    const int id = cmbRelationReport->HiddenValue().toInt();
    // An id of 0 is taken as no report chosen and changes nothing.
    if (id == 0) return;
    QString stored = fnGetReportPath(id);
    if (stored.isEmpty()) {
        m_file.forget();
        inform(QStringLiteral("报表（") + cmbRelationReport->TEXT() + QStringLiteral("）文件未设置"));
        return;
    }
    // Only templates inside the home's relationreport/ are opened, so "Save" never writes elsewhere. A
    // template that fails to open leaves the sheet empty, and "Save" then refuses to write it over the file.
    stored.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // For example, with strAppPath /app and stored "relationreport\a", file is
    // /app/relationreport/a and opens; "../a" cleans to /a and is refused, as is any absolute
    // path.
    const QString folder = QDir::cleanPath(strAppPath + QStringLiteral("/relationreport"));
    const QString file = QDir::cleanPath(strAppPath + QLatin1Char('/') + stored);
    const QString text = QStringLiteral("打开报表文件失败：失败号：");
    if (QDir::isAbsolutePath(stored) || !file.startsWith(folder + QLatin1Char('/')))
        m_file.refuse(Cell1, stored, text, -1,
                      QStringLiteral("报表模板不在程序的报表模板文件夹中：") + stored);
    else
        m_file.open(Cell1, file, text);
}

void frmFieldRelation::Cell1_CellClick(int col, int row) {
    if (m_file.file().isEmpty()) return;
    // The cell becomes current even without a key, so a following field choice links that cell.
    m_currentCol = col;
    m_currentRow = row;
    const QString key = Cell1->SheetGetCellKey(col, row);
    if (key.isEmpty()) return;
    const int index = fnFindFieldIndex(key);
    // A key that no row of REPORTFIELD carries is reported and the list's choice is left as it is.
    if (index < 0) {
        inform(QStringLiteral("关联内容末找到，请重新设置！"));
        return;
    }
    // When the field's row is already current no currentRowChanged fires, so the link is written
    // by the direct call instead.
    if (lstFieldMap->currentRow() != index)
        lstFieldMap->setCurrentRow(index); // writes the link again through the list's choice
    else
        lstFieldMap_Click();
}

void frmFieldRelation::lstFieldMap_Click() {
    if (m_file.file().isEmpty()) return;
    const int index = lstFieldMap->currentRow();
    // -1 means no field chosen; the upper bound keeps the lookup in the hidden list in range.
    if (index < 0 || index >= lstFiledName->count()) return;
    const int c = m_currentCol, r = m_currentRow;
    // The link goes to the cell last clicked; a cell with ordinary text is left alone.
    if (!isLinkText(Cell1->SheetGetText(c, r))) return;
    Cell1->SheetSetCellKey(c, r, lstFiledName->item(index)->text());
    Cell1->SheetSetText(c, r, QLatin1Char('[') + lstFieldMap->item(index)->text() + QLatin1Char(']'));
    // Linked cells show red on white and are locked; Cell1_KeyDown undoes all four steps.
    Cell1->SheetSetCellColor(c, r, QColor(255, 0, 0), QColor(255, 255, 255));
    Cell1->SheetSetCellLock(c, r, true);
}

void frmFieldRelation::Cell1_KeyDown(int& KeyCode, int& /*Shift*/) {
    // 8 and 46 are the Backspace and Delete key codes; other keys, and Shift, are ignored.
    if (m_file.file().isEmpty() || (KeyCode != 8 && KeyCode != 46)) return;
    const int c = m_currentCol, r = m_currentRow;
    if (!isLinkText(Cell1->SheetGetText(c, r))) return;
    Cell1->SheetSetCellKey(c, r, QString());
    Cell1->SheetSetText(c, r, QString());
    Cell1->SheetSetCellColor(c, r, QColor(0, 0, 0), QColor(255, 255, 255));
    Cell1->SheetSetCellLock(c, r, false);
}

void frmFieldRelation::fnClickToolBar(const QString& strKey) {
    if (strKey == QLatin1String("PreView")) {
        m_file.print(Cell1, true, true);
    } else if (strKey == QLatin1String("Save")) {
        const QString text = QStringLiteral("保存报表失败！错误号:");
        // The && skips the save when mayWrite refuses, and success is told only when fnFileWritten
        // also accepts SheetSaveFile's result.
        if (m_file.mayWrite(text) && fnFileWritten(Cell1->SheetSaveFile(m_file.file()), text))
            inform(QStringLiteral("保存报表成功！"));
    } else if (strKey == QLatin1String("Exit")) {
        Platform::unloadForm(this);
    }
}

} // namespace MirtManage
