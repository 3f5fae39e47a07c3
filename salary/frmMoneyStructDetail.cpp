#include "frmMoneyStructDetail.h"
#include "frmMoneyStruct.h"

#include "personnel/mdlSearchData.h"
#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"

#include "DisplayGrid/DisplayGrid.h"
#include "data/DbError.h"
#include "ui/Behaviours.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace MirtManage {

namespace {
constexpr int kMaxItems = 30;
constexpr int kNameLimit = 100; // GZ_STRUCT.S_NAME holds 100 characters
} // namespace

frmMoneyStructDetail::frmMoneyStructDetail() {
    setObjectName(QStringLiteral("frmMoneyStructDetail"));
    setWindowTitle(QStringLiteral("工资项修改"));

    Label2 = new QLabel(QStringLiteral("名        称"), this);
    Label2->setObjectName(QStringLiteral("Label2"));
    txtName = new QLineEdit(this);
    txtName->setObjectName(QStringLiteral("txtName"));
    Label1 = new QLabel(QStringLiteral("宽        度"), this);
    Label1->setObjectName(QStringLiteral("Label1"));
    txtWidth = new QLineEdit(this);
    txtWidth->setObjectName(QStringLiteral("txtWidth"));
    // The spinner only shows its arrows: the width is typed, stepped and read in the box beside it, the Tab
    // stop between the name and OK.
    UpDown1 = new QSpinBox(this);
    UpDown1->setObjectName(QStringLiteral("UpDown1"));
    UpDown1->setRange(1, 20);
    UpDown1->setSingleStep(1);
    UpDown1->setFixedWidth(Platform::twips(255) + 4);
    Platform::installSteppedBox(txtWidth, UpDown1);

    const Platform::OkCancel buttons = Platform::makeOkCancel(this);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;

    auto* fields = new QGridLayout;
    fields->addWidget(Label2, 0, 0);
    fields->addWidget(txtName, 0, 1, 1, 2);
    fields->addWidget(Label1, 1, 0);
    auto* width = new QHBoxLayout;
    width->setSpacing(0);
    width->addWidget(txtWidth);
    width->addWidget(UpDown1);
    width->addStretch();
    fields->addLayout(width, 1, 1);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(fields);
    layout->addLayout(buttons.row);
    txtWidth->setFixedWidth(Platform::twips(1000));
    setMinimumWidth(Platform::twips(4200));

    connect(txtName, &QLineEdit::textChanged, this, [this] { txtName_Change(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { fnSaveStruct(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { Platform::unloadForm(this); });
}

void frmMoneyStructDetail::fnInitFrom() {
    if (IsNew()) {
        txtName->clear();
        UpDown1->setValue(3);
    } else {
        m_loaded = structRow(StructId());
        try {
            m_loaded.load(cnnMain);
        } catch (const Platform::DbError&) {
            // not loaded: a save then refuses, saying why
        }
        // The boxes show what the check holds, not the list's copy, which may be older than another
        // clerk's change. A stored name is shown whole; only what the operator types is held to the limit.
        const bool loaded = m_loaded.isLoaded();
        const QSignalBlocker quiet(txtName);
        txtName->setText(loaded ? m_loaded.value(QStringLiteral("S_NAME")).toString() : StructName());
        UpDown1->setValue(loaded ? m_loaded.value(QStringLiteral("COL_WIDTH")).toInt() : ColWidth());
    }
    // A value equal to the spinner's present one raises no change; the box shows it all the same.
    txtWidth->setText(QString::number(UpDown1->value()));
}

// Typed and pasted text alike: a name longer than its column is cut, with the message the code dialog
// gives, so that no engine stores more or refuses it.
void frmMoneyStructDetail::txtName_Change() {
    const QString cut = fnCutText(txtName->text(), kNameLimit);
    if (cut.isNull()) return;
    inform(QStringLiteral("长度超出!"), Platform::MsgNoIcon, QStringLiteral("提示信息:"));
    txtName->setText(cut);
}

Platform::LoadedRow frmMoneyStructDetail::structRow(int id) const {
    Platform::LoadedRow row(QStringLiteral("GZ_STRUCT"),
                            {QStringLiteral("S_NAME"), QStringLiteral("COL_WIDTH")}, QStringLiteral("ID=?"),
                            {id});
    row.nameAs(QStringLiteral("工资项"), {Label2->text(), Label1->text()}, QStringLiteral("S_NAME"));
    return row;
}

void frmMoneyStructDetail::formUnload() {
    // A save of this dialog may or may not be stored: the list shows what is.
    if (m_save.sawUnknown())
        if (frmMoneyStruct* list = Platform::loadedForm<frmMoneyStruct>()) list->fnShowStored();
}

void frmMoneyStructDetail::fnSaveStruct() {
    const QString typed = txtName->text();
    const QString name = typed.trimmed();
    if (name.isEmpty()) {
        inform(QStringLiteral("工资项名称不能为空！"), Platform::MsgExclamation);
        return;
    }
    const int width = txtWidth->text().toInt();
    const QVariantList values{name, QString::number(width)};
    QString sql;
    Platform::LoadedRow written;
    int id = 0;
    try {
        // Before the count: an item the earlier press stored is this one's own.
        // Stored, the row holds the clerk's own save: the next one is checked against it.
        m_save.settle(strConnection, m_loaded);
        id = IsNew() ? (m_save.storedEarlier() ? int(m_save.writtenId()) : 0) : StructId();
        if (m_save.again(values)) {
            // Pressed again unchanged over its own stored save: nothing more to store, unless another
            // clerk changed the item since.
            Platform::Transaction t(strConnection);
            Platform::DialogSave::confirmAgain(t.connection(), m_loaded);
        } else if (id == 0) {
            if (fnGetGzStructCount() >= kMaxItems) {
                inform(QStringLiteral("工资结构表记录不能超出30项！"), Platform::MsgExclamation);
                return;
            }
            // The new number is taken where it is inserted, so two copies cannot both take it.
            Platform::Transaction t(strConnection);
            id = fnGetMaxId(t.connection(), QStringLiteral("GZ_STRUCT"), QStringLiteral("ID"));
            sql = QStringLiteral("INSERT INTO GZ_STRUCT(ID,S_NAME,COL_WIDTH,SORT_ID,ADD_SUB,IS_CHANGE,STATE) "
                                 "VALUES (?,?,?,?,1,'2','1')");
            t.execute(sql, {id, name, width, id});
            written = structRow(id).reloaded(t.connection());
            t.commit();
        } else {
            Platform::Transaction t(strConnection);
            m_loaded.requireUnchanged(t.connection());
            sql = QStringLiteral("UPDATE GZ_STRUCT SET S_NAME=?,COL_WIDTH=? WHERE ID=?");
            t.execute(sql, {name, width, id});
            written = m_loaded.reloaded(t.connection());
            t.commit();
            m_loaded = written;
        }
    } catch (const Platform::DbError& e) {
        if (written.isLoaded()) m_save.keep(e, written, values, id);
        if (Platform::LoadedRow::isChanged(e))
            fnShowDbFailure(QString(), e);
        else if (e.number() == Platform::DbError::OutcomeNotYetKnown)
            inform(e.description(), Platform::MsgExclamation);
        else
            inform(Platform::withReason(QStringLiteral("保存数据失败！"), e.description()),
                   Platform::MsgExclamation);
        return;
    }
    m_save.done();
    if (IsNew()) setStructId(id);
    // What the settling found is told now, before the dialog closes.
    Platform::showNotes();

    // The list shows the name as typed, cell by cell, so a comma in it stays in its column.
    if (frmMoneyStruct* list = Platform::loadedForm<frmMoneyStruct>()) {
        MirtDisplayGrid::DisplayGrid* grid = list->gridContent;
        int row = 0;
        if (IsNew())
            row = grid->InsertRow(QString(), QString::number(StructId()));
        else
            row = grid->CurrentSelectRow();
        if (row >= grid->FixRows() && row < grid->Rows()) {
            grid->SetCellText(row, 2, typed, 1);
            grid->SetCellText(row, 3, txtWidth->text(), 1);
        }
    }
    Platform::unloadForm(this);
}

} // namespace MirtManage
