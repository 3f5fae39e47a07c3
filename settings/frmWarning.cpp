/*
 * Edits two percentages of the COMPANYINFO row, each in a number box with a 0 to 100 stepper.
 * Saving also puts the stored values in force through intFscRybl and intCjRybl. Loading reads the
 * row through fnOpenCompanyInfo, shows Null as 0, and records both the loaded row and what the
 * boxes showed in m_row. Saving hands the box values to fnSaveSteppedChanges, which writes only
 * the values that differ from m_row.shown.
 */
#include "settings/frmWarning.h"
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
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace MirtManage {

frmWarning::frmWarning() {
    setObjectName(QStringLiteral("frmWarning"));
    setWindowTitle(QStringLiteral("警界线设置"));

    auto* grid = new QGridLayout;
    std::tie(txt_fsc, up_fsc) =
        fnAddStepped(this, grid, 0, 0, "非生产人员占总职工比例：", "txt_fsc", "up_fsc", 0, 100);
    // The percent sign goes in column 3, just after the three columns fnAddStepped fills from
    // column 0.
    grid->addWidget(new QLabel(QStringLiteral("%"), this), 0, 3);
    std::tie(txt_cj, Up_cj) =
        fnAddStepped(this, grid, 1, 0, "残疾人员占生产人员比例：", "txt_cj", "Up_cj", 0, 100);
    grid->addWidget(new QLabel(QStringLiteral("%"), this), 1, 3);

    const Platform::OkCancel buttons = Platform::makeOkCancel(this);
    cmdOK = buttons.ok;
    cmdCancel = buttons.cancel;
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons.row);

    connect(cmdOK, &QPushButton::clicked, this, [this] { fnSaveWarning(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmWarning::formLoad() {
    fnLoadWarning();
}

bool frmWarning::formCheck() {
    return fnCheckRight(this, intGroupId);
}

namespace {
// This order must match kCaptions and the order of the values passed at load and save, because the
// i-th column takes the i-th value.
const QStringList kColumns = {QStringLiteral("FSCRYBL"), QStringLiteral("CJRYBL")};
// As the boxes are labelled, for a refusal that names the value another clerk changed.
const QStringList kCaptions = {QStringLiteral("非生产人员占总职工比例"),
                               QStringLiteral("残疾人员占生产人员比例")};
} // namespace

void frmWarning::fnLoadWarning() {
    // Left Null when no row is read or the read throws, so both boxes then show 0.
    QVariant fsc, cj;
    m_row.loaded = Platform::LoadedRow(QStringLiteral("COMPANYINFO"), kColumns);
    m_row.loaded.nameAs(QString(), kCaptions);
    try {
        const Platform::Recordset rs = fnOpenCompanyInfo();
        if (rs.recordCount() > 0) {
            m_row.loaded.take(rs);
            fsc = rs.value(QStringLiteral("FSCRYBL"));
            cj = rs.value(QStringLiteral("CJRYBL"));
        }
    } catch (const Platform::DbError&) {
        // shown as Null
    }
    fnShowStepped(txt_fsc, up_fsc, fsc, 0);
    fnShowStepped(txt_cj, Up_cj, cj, 0);
    // Taken from the boxes, not the stored values, so it matches what a save will compare. For
    // example, a stored 150 shows as "150" with the stepper held at 100; shown records 150, and an
    // untouched save leaves it.
    m_row.shown = {fnSteppedValue(txt_fsc), fnSteppedValue(txt_cj)};
}

void frmWarning::fnSaveWarning() {
    QVariantList stored;
    try {
        stored = fnSaveSteppedChanges(m_row, kColumns, {fnSteppedValue(txt_fsc), fnSteppedValue(txt_cj)});
    } catch (const Platform::DbError& e) {
        fnShowDbFailure(QStringLiteral("保存警戒线设置失败!"), e, Platform::MsgInformation,
                        QStringLiteral("错误提示"));
        return;
    }
    inform(QStringLiteral("保存数据成功！"));
    // In force at once, as stored: another clerk's value the clerk left alone included.
    intFscRybl = stored.value(0).toInt();
    intCjRybl = stored.value(1).toInt();
    Platform::unloadForm(this);
}

void frmWarning::cmdCancel_Click() {
    fnRegisterModule(this, nullptr);
    Platform::unloadForm(this);
}

} // namespace MirtManage
