/*
 * Loads four retirement ages from the single COMPANYINFO row into number boxes with steppers, and
 * writes back only the ages the clerk changed. formLoad reads the row through fnOpenCompanyInfo,
 * records it in m_row.loaded under the box captions, shows each age (kNullAge when Null or when
 * the read fails) and stores in m_row.shown what the boxes then read as. OK passes the four box
 * values to fnSaveSteppedChanges, which compares them with m_row.shown column by column. A failed
 * save leaves the dialog open with an error; a successful one closes it.
 */
#include "settings/frmRetireAge.h"
#include "settings/mdlCompanyInfo.h"

#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"
#include "shell/mdlRule.h"

#include "data/DbError.h"
#include "ui/Behaviours.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace MirtManage {

namespace {
// This order is shared by kCaptions, the ages array in fnLoadRetireAge and typedAges.
// fnSaveSteppedChanges pairs the i-th column with the i-th typed value, so reordering one list
// without the others writes an age into the wrong column.
const QStringList kColumns = {QStringLiteral("ZCMANTXAGE"), QStringLiteral("ZCWOMANTXAGE"),
                              QStringLiteral("CJMANTXAGE"), QStringLiteral("CJWOMANTXAGE")};
// As the boxes are labelled, for a refusal that names the age another clerk changed.
const QStringList kCaptions = {QStringLiteral("健康男职工退休年龄"), QStringLiteral("健康女职工退休年龄"),
                               QStringLiteral("残疾男职工退休年龄"), QStringLiteral("残疾女职工退休年龄")};
// Equals the steppers' lowest bound of 40, so a Null age shows the same number in the box and on
// the stepper.
constexpr int kNullAge = 40;
} // namespace

frmRetireAge::frmRetireAge() {
    setObjectName(QStringLiteral("frmRetireAge"));
    setWindowTitle(QStringLiteral("退休年龄设置"));

    Frame1 = new QGroupBox(QStringLiteral("职工退休年龄设置"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    auto* grid = new QGridLayout(Frame1);
    grid->setHorizontalSpacing(Platform::twips(200));
    // Healthy staff on the left, disabled staff on the right.
    std::tie(txt_man_age, up_man_age) =
        fnAddStepped(Frame1, grid, 0, 0, "健康男职工退休年龄：", "txt_man_age", "up_man_age", 40, 80);
    std::tie(txt_woman_age, up_woman_age) =
        fnAddStepped(Frame1, grid, 1, 0, "健康女职工退休年龄：", "txt_woman_age", "up_woman_age", 40, 80);
    // Column 3 because fnAddStepped fills three grid columns from its start (caption, box,
    // stepper), so the disabled group begins just after columns 0 to 2.
    std::tie(txt_cjr_man_age, up_cjr_man_age) =
        fnAddStepped(Frame1, grid, 0, 3, "残疾男职工退休年龄：", "txt_cjr_man_age", "up_cjr_man_age", 40, 80);
    std::tie(txt_cjr_woman_age, up_cjr_woman_age) = fnAddStepped(
        Frame1, grid, 1, 3, "残疾女职工退休年龄：", "txt_cjr_woman_age", "up_cjr_woman_age", 40, 80);

    const Platform::OkCancel buttons = Platform::makeOkCancel(this);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    auto* layout = new QVBoxLayout(this);
    layout->addWidget(Frame1);
    layout->addLayout(buttons.row);

    connect(cmdOK, &QPushButton::clicked, this, [this] { fnSaveRetireAge(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmRetireAge::formLoad() {
    fnLoadRetireAge();
}

bool frmRetireAge::formCheck() {
    return fnCheckRight(this, intGroupId);
}

QList<int> frmRetireAge::typedAges() const {
    return {fnSteppedValue(txt_man_age), fnSteppedValue(txt_woman_age), fnSteppedValue(txt_cjr_man_age),
            fnSteppedValue(txt_cjr_woman_age)};
}

void frmRetireAge::fnLoadRetireAge() {
    // These stay Null unless a row is read, so an empty result or a DbError shows every box at
    // kNullAge.
    QVariant ages[4];
    // Reset before the read so no row from an earlier load survives a failed or empty read; take()
    // fills it only when a row exists.
    m_row.loaded = Platform::LoadedRow(QStringLiteral("COMPANYINFO"), kColumns);
    m_row.loaded.nameAs(QString(), kCaptions);
    try {
        const Platform::Recordset rs = fnOpenCompanyInfo();
        if (rs.recordCount() > 0) {
            m_row.loaded.take(rs);
            for (int i = 0; i < 4; ++i)
                ages[i] = rs.value(kColumns.at(i));
        }
    } catch (const Platform::DbError&) {
        // shown as Null
    }
    fnShowStepped(txt_man_age, up_man_age, ages[0], kNullAge);
    fnShowStepped(txt_woman_age, up_woman_age, ages[1], kNullAge);
    fnShowStepped(txt_cjr_man_age, up_cjr_man_age, ages[2], kNullAge);
    fnShowStepped(txt_cjr_woman_age, up_cjr_woman_age, ages[3], kNullAge);
    // Read back from the boxes rather than the stored values, so an untouched save writes nothing.
    // For example, a stored 85 shows as "85" while the stepper is held at 80; shown records 85,
    // and pressing OK leaves 85 alone.
    m_row.shown = typedAges();
}

void frmRetireAge::fnSaveRetireAge() {
    try {
        // Only the ages the clerk changed; one row, no WHERE.
        fnSaveSteppedChanges(m_row, kColumns, typedAges());
    } catch (const Platform::DbError& e) {
        // A changed column, an earlier save still unsettled, or any other DbError returns here
        // with the boxes as typed. Pressing OK again first settles what the failed save left.
        fnShowDbFailure(QStringLiteral("保存退休年龄设置失败!"), e, Platform::MsgInformation,
                        QStringLiteral("错误提示"));
        return;
    }
    inform(QStringLiteral("保存退休年龄设置成功！"));
    Platform::unloadForm(this);
}

void frmRetireAge::cmdCancel_Click() {
    // Cancel writes nothing; only the module registration is cleared before the form unloads.
    fnRegisterModule(this, nullptr);
    Platform::unloadForm(this);
}

} // namespace MirtManage
