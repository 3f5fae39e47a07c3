/*
 * Builds a fixed-size About dialog from top to bottom: a banner, three wrapped notices, an OK
 * button and a status bar of three panels. formLoad then swaps in login.bmp when it loads and
 * fills the panels with the database the program uses. It also widens the status bar so that each
 * panel's text fits its share, and since the layout fixes the dialog's size, the whole box grows
 * with it. panelText reads a panel back by its 1-based number.
 */
#include "shell/frmAbout.h"

#include "shell/mdlDefineValue.h"
#include "shell/mdlPictures.h"
#include "ui/Behaviours.h"

#include <QDir>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QStatusBar>
#include <QVBoxLayout>

namespace MirtManage {

frmAbout::frmAbout() {
    setObjectName("frmAbout");
    setWindowTitle(QStringLiteral("关于"));
    // A dialog with a title and a close button only.
    setWindowFlags(Qt::Dialog | Qt::MSWindowsFixedSizeDialogHint | Qt::WindowTitleHint |
                   Qt::WindowCloseButtonHint);

    auto* layout = new QVBoxLayout(this);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(8);

    // 6000 by 900 twips, turned into pixels for this screen.
    const QSize bannerSize(Platform::twips(6000), Platform::twips(900));
    m_banner = new QLabel(this);
    m_banner->setObjectName("Image1");
    // As wide as the box: a long server name widens it (formLoad).
    m_banner->setFixedHeight(bannerSize.height());
    m_banner->setMinimumWidth(bannerSize.width());
    m_banner->setSizePolicy(QSizePolicy::Expanding, QSizePolicy::Fixed);
    m_banner->setScaledContents(true);
    // The drawn banner is set first, so something shows even when login.bmp never loads.
    m_banner->setPixmap(fnBannerPicture(bannerSize));
    layout->addWidget(m_banner);

    auto* notes = new QVBoxLayout;
    notes->setContentsMargins(20, 6, 20, 0);
    const QStringList texts = {
        QStringLiteral("MirtPersonnel 福利企业人事管理系统  版本 3.2"),
        QStringLiteral("人员花名册、工资考勤、保险、代码设置与统计报表。"),
        QStringLiteral("本程序受著作权法保护，未经许可不得复制或传播。"),
    };
    for (int i = 0; i < texts.size(); ++i) {
        auto* label = new QLabel(texts[i], this);
        label->setObjectName(QStringLiteral("Label%1").arg(i + 1));
        label->setWordWrap(true);
        notes->addWidget(label);
    }
    layout->addLayout(notes);

    auto* ok = new QPushButton(QStringLiteral("确定"), this);
    ok->setObjectName("cmdOK");
    ok->setDefault(true);
    ok->setAutoDefault(true);
    connect(ok, &QPushButton::clicked, this, [this] { Platform::unloadForm(this); });
    // OK is also the cancel button, so Escape closes the box the same way a click does.
    Platform::setCancelButton(this, ok);
    auto* buttons = new QHBoxLayout;
    buttons->setContentsMargins(20, 0, 20, 0);
    buttons->addStretch();
    buttons->addWidget(ok);
    layout->addLayout(buttons);

    auto* status = new QStatusBar(this);
    status->setObjectName("StatusBar1");
    status->setSizeGripEnabled(false);
    // The panels keep their shares of the bar (4, 3 and 3 tenths); the box is made wide enough for each
    // panel's text to show whole within its share (formLoad).
    const int shares[3] = {4, 3, 3};
    for (int i = 0; i < 3; ++i) {
        m_panels[i] = new QLabel(status);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        m_panels[i]->setFrameShape(QFrame::StyledPanel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        // An Ignored horizontal policy keeps the panel text from sizing the panels; only the
        // stretch shares split the bar.
        m_panels[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        status->addWidget(m_panels[i], shares[i]);
    }
    layout->addWidget(status);
    // The dialog takes its layout's size hint, so the minimum width set on the status bar in
    // formLoad widens the box.
    layout->setSizeConstraint(QLayout::SetFixedSize);
}

void frmAbout::formLoad() {
    // A missing or unreadable login.bmp leaves the drawn banner.
    QPixmap banner;
    if (banner.load(QDir(strAppPath).filePath("login.bmp"))) m_banner->setPixmap(banner);

    // Server and database only: the account and its password are never shown.
    if (intDbType == 1) {
        m_panels[0]->setText(QStringLiteral("PostgreSQL 数据库"));
        m_panels[1]->setText(QStringLiteral("SERVER：") + strServerName);
        m_panels[2]->setText(QStringLiteral("DB：") + strDbName);
    } else {
        m_panels[0]->setText(QStringLiteral("SQLite 数据库"));
        m_panels[1]->setText(QStringLiteral("mirtmanage.db"));
        m_panels[2]->clear();
    }
    const int shares[3] = {4, 3, 3};
    int needed = 0;
    for (int i = 0; i < 3; ++i) {
        // The text width plus 16 pixels of margin is scaled up to a full bar width by the panel's
        // share. A 184-pixel text in the 4-tenths panel needs (184+16)*10/4 = 500, and a 134-pixel
        // text in a 3-tenths panel needs 150*10/3 = 500. The widest need wins, capped at 1200.
        const int text = m_panels[i]->fontMetrics().horizontalAdvance(m_panels[i]->text()) + 16;
        needed = qMax(needed, text * 10 / shares[i]);
    }
    if (auto* status = findChild<QStatusBar*>(QStringLiteral("StatusBar1")))
        status->setMinimumWidth(qMin(needed, 1200));
}

QString frmAbout::panelText(int panel) const {
    // Numbers outside 1 to 3 give an empty string.
    return panel >= 1 && panel <= 3 ? m_panels[panel - 1]->text() : QString();
}

} // namespace MirtManage
