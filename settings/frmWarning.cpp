#include "settings/frmWarning.h"
#include "settings/mdlCompanyInfo.h"

#include "shell/mdlDefineValue.h"
#include "shell/mdlRule.h"

#include "data/DbError.h"
#include "ui/Behaviours.h"
#include "ui/MsgBox.h"

#include <QGridLayout>
#include <QHBoxLayout>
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
    auto addRow = [&](int r, const char* caption, const char* boxName, const char* upName) {
        auto* box = new QLineEdit(this);
        box->setObjectName(QLatin1String(boxName));
        auto* up = new QSpinBox(this); // only its arrows show: the value is in the box
        up->setObjectName(QLatin1String(upName));
        up->setFixedWidth(Platform::twips(300));
        up->setRange(0, 100);
        up->setValue(0);
        fnLinkStepper(up, box);
        grid->addWidget(new QLabel(QString::fromUtf8(caption), this), r, 0);
        grid->addWidget(box, r, 1);
        grid->addWidget(up, r, 2);
        grid->addWidget(new QLabel(QStringLiteral("%"), this), r, 3);
        return std::pair{box, up};
    };
    std::tie(txt_fsc, up_fsc) = addRow(0, "非生产人员占总职工比例：", "txt_fsc", "up_fsc");
    std::tie(txt_cj, Up_cj) = addRow(1, "残疾人员占生产人员比例：", "txt_cj", "Up_cj");

    cmdOK = new QPushButton(QStringLiteral("确定(&O)"), this);
    cmdOK->setObjectName(QStringLiteral("cmdOK"));
    cmdCancel = new QPushButton(QStringLiteral("取消(&Q)"), this);
    cmdCancel->setObjectName(QStringLiteral("cmdCancel"));
    cmdOK->setAutoDefault(false);
    cmdCancel->setAutoDefault(false);
    auto* buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(cmdOK);
    buttons->addWidget(cmdCancel);
    auto* layout = new QVBoxLayout(this);
    layout->addLayout(grid);
    layout->addLayout(buttons);
    Platform::setCancelButton(this, cmdCancel);

    connect(cmdOK, &QPushButton::clicked, this, [this] { fnSaveWarning(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });
}

void frmWarning::formLoad() {
    fnLoadWarning();
}

bool frmWarning::formCheck() {
    return fnCheckRight(this, intGroupId);
}

void frmWarning::fnLoadWarning() {
    QVariant fsc, cj;
    try {
        const Platform::Recordset rs = fnOpenCompanyInfo();
        if (rs.recordCount() > 0) {
            fsc = rs.value(QStringLiteral("FSCRYBL"));
            cj = rs.value(QStringLiteral("CJRYBL"));
        }
    } catch (const Platform::DbError&) {
        // shown as Null
    }
    fnShowStepped(txt_fsc, up_fsc, fsc, 0);
    fnShowStepped(txt_cj, Up_cj, cj, 0);
}

void frmWarning::fnSaveWarning() {
    const int fsc = fnSteppedValue(txt_fsc);
    const int cj = fnSteppedValue(txt_cj);
    bool saved = false;
    QString reason;
    try {
        // One row, no WHERE; a row missing updates nothing and is no success.
        saved = cnnMain.execute(QStringLiteral("UPDATE COMPANYINFO SET FSCRYBL=?, CJRYBL=?"), {fsc, cj}) > 0;
    } catch (const Platform::DbError& e) {
        reason = e.description();
    }
    if (!saved) {
        Platform::msgBox(Platform::withReason(QStringLiteral("保存警戒线设置失败!"), reason),
                         Platform::MsgOkOnly, Platform::MsgInformation, QStringLiteral("错误提示"));
        return;
    }
    Platform::msgBox(QStringLiteral("保存数据成功！"), Platform::MsgOkOnly, Platform::MsgInformation,
                     QStringLiteral("提示信息"));
    intFscRybl = fsc;
    intCjRybl = cj;
    Platform::unloadForm(this);
}

void frmWarning::cmdCancel_Click() {
    fnRegisterModule(this, nullptr);
    Platform::unloadForm(this);
}

} // namespace MirtManage
