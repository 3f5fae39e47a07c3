/*
 * Collects the choices for the company roster printout and hands them to frmPreview. Departments,
 * CODES rows of type 8, move between an available and a chosen list carrying their CODE_ID as item
 * data. The range frame picks worker type, health state, current or departed staff, a date span
 * and a row height. OK checks these, sets frmPreview's static dates, row height and title, builds
 * an HmcFilter and shows the preview modally when fnPrintPeopleHmc succeeds.
 */
#include "frmPeopleHmc.h"
#include "frmPreview.h"
#include "salary/mdlGzkq.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"
#include "shell/mdlRule.h"

#include "data/DbError.h"
#include "data/Values.h"
#include "ui/Behaviours.h"
#include "ui/Clock.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QRegularExpression>
#include <QSpinBox>
#include <QVBoxLayout>

namespace MirtManage {

namespace {
// Sets the object name and returns the same widget, so creating and naming fit in one expression.
template <class W> W* named(W* w, const char* name) {
    w->setObjectName(QLatin1String(name));
    return w;
}

// Each entry carries its int as item data, so its position and its stored value can differ: "所有人员"
// is first but stores 2.
QComboBox* dataList(QWidget* parent, const char* name,
                    std::initializer_list<std::pair<const char*, int>> items) {
    auto* box = named(new QComboBox(parent), name);
    for (const auto& [text, data] : items)
        box->addItem(QString::fromUtf8(text), data);
    return box;
}

QListWidget* departmentList(QGroupBox* frame, const char* name) {
    auto* list = named(new QListWidget(frame), name);
    // Each click toggles an item, so several departments move with one press of > or <.
    list->setSelectionMode(QAbstractItemView::MultiSelection); // a click toggles
    auto* layout = new QVBoxLayout(frame);
    layout->addWidget(list);
    return list;
}
} // namespace

frmPeopleHmc::frmPeopleHmc() {
    setObjectName(QStringLiteral("frmPeopleHmc"));
    setWindowTitle(QStringLiteral("花名册"));

    Frame1 = named(new QGroupBox(QStringLiteral("可选择的部门"), this), "Frame1");
    lstSourceDepartment = departmentList(Frame1, "lstSourceDepartment");
    Frame2 = named(new QGroupBox(QStringLiteral("已选择的部门"), this), "Frame2");
    lstDistDepartment = departmentList(Frame2, "lstDistDepartment");
    select = Platform::makeButton(this, "select", QStringLiteral(">"));
    selectall = Platform::makeButton(this, "selectall", QStringLiteral(">>>"));
    unselect = Platform::makeButton(this, "unselect", QStringLiteral("<"));
    unselectall = Platform::makeButton(this, "unselectall", QStringLiteral("<<<"));
    auto* moves = new QVBoxLayout;
    moves->addStretch();
    for (QPushButton* b : {select, selectall, unselect, unselectall})
        moves->addWidget(b);
    moves->addStretch();
    auto* lists = new QHBoxLayout;
    lists->addWidget(Frame1, 1);
    lists->addLayout(moves);
    lists->addWidget(Frame2, 1);

    Frame3 = named(new QGroupBox(QStringLiteral("打印范围"), this), "Frame3");
    Label1 = named(new QLabel(QStringLiteral("人员类型"), Frame3), "Label1");
    // Position and code both go to the filter: with "生产人员" chosen, scFscPos is 1 and rylx is 0.
    cmbScFsc = dataList(Frame3, "cmbScFsc", {{"所有人员", 2}, {"生产人员", 0}, {"非生产人员", 1}});
    Label2 = named(new QLabel(QStringLiteral("人员状况"), Frame3), "Label2");
    cmbJkcj = dataList(Frame3, "cmbJkcj", {{"所有人员", 2}, {"残疾人员", 0}, {"健康人员", 1}});
    cmbGroup = dataList(Frame3, "cmbGroup", {{"名册分组", 0}, {"不分组打印", 0}});
    Check_zcry = named(new QCheckBox(QStringLiteral("当前在册人员"), Frame3), "Check_zcry");
    Check_ylzry = named(new QCheckBox(QStringLiteral("输出已离职人员"), Frame3), "Check_ylzry");
    Label3 = named(new QLabel(QStringLiteral("从"), Frame3), "Label3");
    dtStartDate = Platform::makeDatePicker(Frame3, "dtStartDate");
    Label4 = named(new QLabel(QStringLiteral("到"), Frame3), "Label4");
    dtEndDate = Platform::makeDatePicker(Frame3, "dtEndDate");
    Label5 = named(new QLabel(QStringLiteral("默认行高"), Frame3), "Label5");
    // The box starts at the spin box's value, so the two agree until the operator types.
    txtRowHeight = named(new QLineEdit(QStringLiteral("26"), Frame3), "txtRowHeight");
    UpDown1 = named(new QSpinBox(Frame3), "UpDown1"); // only its arrows matter: the height is in the box
    // The arrows stay within 20 to 40, while a typed height is checked later against 1 to 400.
    UpDown1->setRange(20, 40);
    UpDown1->setValue(26);
    UpDown1->setFixedWidth(Platform::twips(300));
    auto* grid = new QGridLayout(Frame3);
    grid->addWidget(Label1, 0, 0);
    grid->addWidget(cmbScFsc, 0, 1);
    grid->addWidget(Label2, 0, 2);
    grid->addWidget(cmbJkcj, 0, 3);
    grid->addWidget(cmbGroup, 0, 4, 1, 2);
    grid->addWidget(Check_zcry, 1, 0, 1, 2);
    grid->addWidget(Label3, 1, 2);
    grid->addWidget(dtStartDate, 1, 3);
    grid->addWidget(Label4, 1, 4);
    grid->addWidget(dtEndDate, 1, 5);
    grid->addWidget(Check_ylzry, 2, 0, 1, 2);
    grid->addWidget(Label5, 2, 2);
    auto* height = new QHBoxLayout;
    height->addWidget(txtRowHeight);
    height->addWidget(UpDown1);
    grid->addLayout(height, 2, 3);

    const Platform::OkCancel buttons = Platform::makeOkCancel(this);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(lists, 1);
    layout->addWidget(Frame3);
    layout->addLayout(buttons.row);
    resize(Platform::twips(7800), Platform::twips(6000));

    // Sync runs only from spin box to text box: typing does not move the spin box, so the next
    // arrow press steps from its own value and overwrites the typed height.
    connect(UpDown1, &QSpinBox::valueChanged, this,
            [this](int v) { txtRowHeight->setText(QString::number(v)); });
    // The dates are enabled only while the box is unticked; clicked does not fire for setChecked,
    // so formLoad disables them itself.
    connect(Check_zcry, &QCheckBox::clicked, this, [this] {
        dtStartDate->setEnabled(!Check_zcry->isChecked());
        dtEndDate->setEnabled(!Check_zcry->isChecked());
    });
    connect(select, &QPushButton::clicked, this,
            [this] { fnMoveSelected(lstSourceDepartment, lstDistDepartment); });
    // A double-click moves whatever is selected in that list, as the arrow button does.
    connect(lstSourceDepartment, &QListWidget::itemDoubleClicked, this,
            [this] { fnMoveSelected(lstSourceDepartment, lstDistDepartment); });
    connect(unselect, &QPushButton::clicked, this,
            [this] { fnMoveSelected(lstDistDepartment, lstSourceDepartment); });
    connect(lstDistDepartment, &QListWidget::itemDoubleClicked, this,
            [this] { fnMoveSelected(lstDistDepartment, lstSourceDepartment); });
    // >>> and <<< reload every department from the database into one list and empty the other,
    // rather than moving items.
    connect(selectall, &QPushButton::clicked, this,
            [this] { fnResetList(lstSourceDepartment, lstDistDepartment); });
    connect(unselectall, &QPushButton::clicked, this,
            [this] { fnResetList(lstDistDepartment, lstSourceDepartment); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmPeopleHmc::formLoad() {
    const QDate today = Platform::today();
    QString start, end;
    int ycq = 0;
    try {
        // The stored period of January of this year opens the date span; a database error is
        // treated as no stored period.
        fnGetMonthDate(today.year(), 1, start, end, ycq);
    } catch (const Platform::DbError&) {
        start.clear();
    }
    fnFillDepartment(lstSourceDepartment);
    cmbScFsc->setCurrentIndex(0);
    cmbJkcj->setCurrentIndex(0);
    cmbGroup->setCurrentIndex(0);
    // A year without its first accounting month starts on 1 January.
    dtStartDate->setDate(start.isEmpty() ? QDate(today.year(), 1, 1) : Platform::parseDate(start));
    dtEndDate->setDate(today);
    Check_zcry->setChecked(true);
    dtStartDate->setEnabled(false);
    dtEndDate->setEnabled(false);
}

bool frmPeopleHmc::formCheck() {
    return fnCheckRight(this, intGroupId);
}

void frmPeopleHmc::fnFillDepartment(QListWidget* list) {
    const QString sql = QStringLiteral("SELECT  * FROM CODES WHERE (CODE_ID <> 0) AND (CODE_TYPE = 8) AND "
                                       "(CANCELFLAG = 0) ORDER BY CODE_ID");
    try {
        Platform::Recordset rs = cnnMain.query(sql);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            auto* item = new QListWidgetItem(rs.value(QStringLiteral("CODE_NAME")).toString(), list);
            item->setData(Qt::UserRole, rs.value(QStringLiteral("CODE_ID")).toInt());
        }
    } catch (const Platform::DbError& e) {
        // A failed query shows the reason and keeps the items already added.
        inform(Platform::withReason(QStringLiteral("设置部门错误！"), e.description()),
               Platform::MsgExclamation);
    }
}

void frmPeopleHmc::fnRemoveItem(QListWidget* list) {
    // i advances only past kept items, since takeItem shifts the rest down: with rows 0 and 1
    // selected, both are taken at i 0.
    for (int i = 0; i < list->count();) {
        if (list->item(i)->isSelected())
            delete list->takeItem(i);
        else
            ++i;
    }
}

void frmPeopleHmc::fnResetList(QListWidget* toEmpty, QListWidget* toFill) {
    toEmpty->clear();
    toFill->clear();
    fnFillDepartment(toFill);
}

// Copies first and removes afterwards, so selected items keep their order and land after the
// target's existing items.
void frmPeopleHmc::fnMoveSelected(QListWidget* source, QListWidget* target) {
    for (int i = 0; i < source->count(); ++i) {
        const QListWidgetItem* from = source->item(i);
        if (!from->isSelected()) continue;
        auto* item = new QListWidgetItem(from->text(), target);
        item->setData(Qt::UserRole, from->data(Qt::UserRole));
    }
    fnRemoveItem(source);
}

void frmPeopleHmc::cmdOK_Click() {
    if (lstDistDepartment->count() == 0) {
        inform(QStringLiteral("请选择部门科室！"));
        return;
    }
    static const QRegularExpression whole(QStringLiteral("^[0-9]+$"));
    const QString heightText = txtRowHeight->text().trimmed();
    // Only digits match, so "-5", "2.5" and "" give 0 and fail the range check, while "0026"
    // passes as 26.
    const int height = whole.match(heightText).hasMatch() ? heightText.toInt() : 0;
    if (height < 1 || height > 400) {
        inform(QStringLiteral("行高必须是1到400之间的整数！"));
        return;
    }
    // The dates are handed over even while 当前在册人员 is ticked and the boxes are disabled.
    frmPreview::setStartDate(fnFormatDate(dtStartDate->date()));
    frmPreview::setEndDate(fnFormatDate(dtEndDate->date()));
    frmPreview::setDefaultRowHeight(height);
    frmPreview::setCurrentModule(QStringLiteral("公司名册") + fnFormatDate(Platform::today()));

    frmPreview::HmcFilter filter;
    filter.jkcjPos = cmbJkcj->currentIndex();
    filter.jkcj = cmbJkcj->currentData().toInt();
    filter.scFscPos = cmbScFsc->currentIndex();
    filter.rylx = cmbScFsc->currentData().toInt();
    filter.zcry = Check_zcry->isChecked();
    filter.ylzry = Check_ylzry->isChecked();
    // Departments go by CODE_ID from item data, in the chosen list's order.
    for (int i = 0; i < lstDistDepartment->count(); ++i)
        filter.departments << lstDistDepartment->item(i)->data(Qt::UserRole).toInt();
    frmPreview* preview = Platform::form<frmPreview>();
    // The preview opens only when the form exists and fnPrintPeopleHmc reports success; this
    // dialog stays open either way.
    if (preview && preview->fnPrintPeopleHmc(filter)) Platform::showModal(preview);
}

void frmPeopleHmc::cmdCancel_Click() {
    // Clears this form's module registration before the form is unloaded.
    fnRegisterModule(this, nullptr);
    Platform::unloadForm(this);
}

} // namespace MirtManage
