/*
 * Builds the login dialog from twips design positions, then drives connecting and logging in
 * through shared state. formLoad reads the stored database settings into the panel and calls
 * fnLinkDb, which either collapses the dialog to the login fields or keeps the connection panel
 * open with login disabled. cmdLink's caption holds the panel's mode, and m_selectDb records
 * whether the panel shows. Entering a code runs fnGetUserName, which fills the global strUserCode
 * that the password check then uses. fnCheckPassword sets the session globals from the matching
 * row, and m_dbError lets callers tell a database fault from a failed lookup.
 */
#include "frmLogin.h"
#include "mdlDefineValue.h"
#include "mdlInitApp.h"
#include "mdlLogin.h"
#include "mdlPublicFunction.h"

#include "data/DbError.h"
#include "data/PasswordHash.h"
#include "ui/Behaviours.h"
#include "ui/LengthLimit.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QComboBox>
#include <QDir>
#include <QGridLayout>
#include <QGroupBox>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPixmap>
#include <QPushButton>
#include <QStyle>

namespace MirtManage {

namespace {
// Design positions are twips; 15 twips make one logical pixel.
QRect tw(int left, int top, int width, int height) {
    // Integer division truncates: tw(1845 + 750, 990, 2040, 300) gives QRect(173, 66, 136, 20).
    return QRect(left / 15, top / 15, width / 15, height / 15);
}

// cmdLink's caption is its state: cmdLink_Click compares the text with kOptions to choose between
// toggling the panel and connecting with kConnect.
const QString kOptions = QStringLiteral("(&S) 选项");
constexpr int kWidth = 6600;                // twips
// (6600 - 5100) / 2 = 750 twips, which is 50 pixels, added to each login field's left edge.
constexpr int kShift = (kWidth - 5100) / 2; // the login fields stay centred
const QString kConnect = QStringLiteral("(&S) 连接...");

QLabel* label(QWidget* parent, const QString& caption, int left, int top) {
    auto* l = new QLabel(caption, parent);
    // Captions sit 2 pixels below their design top, and adjustSize gives them their text's width.
    l->move(left / 15, top / 15 + 2);
    l->adjustSize();
    return l;
}

QLineEdit* box(QWidget* parent, const char* name, QRect geometry) {
    auto* e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(name));
    e->setGeometry(geometry);
    return e;
}
} // namespace

frmLogin::frmLogin() {
    setObjectName(QStringLiteral("frmLogin"));
    setWindowTitle(QStringLiteral("系统登录"));
    setWindowFlags(Qt::Dialog | Qt::WindowTitleHint | Qt::WindowCloseButtonHint |
                   Qt::MSWindowsFixedSizeDialogHint);

    Image2 = new QLabel(this);
    Image2->setObjectName(QStringLiteral("Image2"));
    Image2->setScaledContents(true);
    Image2->setGeometry(tw(0, 0, 5130, 885));
    Image2->setStyleSheet(QStringLiteral(
        "background: qlineargradient(x1:0, y1:0, x2:1, y2:0, stop:0 #1f4e8c, stop:1 #6b9bd1);"));

    Image1 = new QLabel(this);
    Image1->setObjectName(QStringLiteral("Image1"));
    // 270 + 750 = 1020 twips, so the icon is drawn at pixel (68, 69), 32 by 32.
    Image1->setGeometry(tw(270 + kShift, 1035, 480, 480));
    Image1->setPixmap(style()->standardIcon(QStyle::SP_DialogYesButton).pixmap(32, 32));

    QFont bold = font();
    bold.setBold(true);
    bold.setPointSize(9);

    label(this, QStringLiteral("代  码："), 990 + kShift, 1005)->setObjectName(QStringLiteral("Label1"));
    txtUseCode = box(this, "txtUseCode", tw(1845 + kShift, 990, 2040, 300));
    txtUseCode->setFont(bold);
    label(this, QStringLiteral("用户名："), 990 + kShift, 1485)->setObjectName(QStringLiteral("lblLabels_0"));
    txUserName = box(this, "txUserName", tw(1830 + kShift, 1440, 2085, 300));
    txUserName->setFont(bold);
    // The name is never typed: txtUseCode_Enter writes the name found for the code here.
    txUserName->setEnabled(false);
    txUserName->setStyleSheet(QStringLiteral("QLineEdit { background: #ffffe1; color: black; }"));
    label(this, QStringLiteral("口  令："), 990 + kShift, 1965)->setObjectName(QStringLiteral("lblLabels_1"));
    txtPassword = box(this, "txtPassword", tw(1830 + kShift, 1920, 2085, 300));
    txtPassword->setFont(bold);
    txtPassword->setEchoMode(QLineEdit::Password);
    // With the input method off, each key goes into the password box directly.
    txtPassword->setAttribute(Qt::WA_InputMethodEnabled, false);
    Platform::limitLength(txtPassword, Platform::kPasswordLength);

    cmdOK = Platform::makeButton(this, "cmdOK", QStringLiteral("(&Q)登录"));
    // Wider than drawn (6600 twips, not 5100): at the design width the panel's server box and the "(S)
    // 连接..." button were cut at the window's edge with this platform's fonts.
    cmdOK->setGeometry(tw(1860, 2475, 1170, 345));
    cmdCancel = Platform::makeButton(this, "cmdCancel", QStringLiteral("(&C)取消"));
    cmdCancel->setGeometry(tw(3300, 2475, 1170, 345));
    cmdLink = Platform::makeButton(this, "cmdLink", QStringLiteral("(&S)选项"));
    cmdLink->setGeometry(tw(4740, 2475, 1350, 345));
    // Enter presses the button that has the focus (the panel's last box hands the focus to cmdLink).
    for (QPushButton* b : {cmdOK, cmdCancel, cmdLink})
        b->installEventFilter(this);

    // The etched rule above the panel.
    auto* rule = new QFrame(this);
    rule->setObjectName(QStringLiteral("Line1"));
    rule->setFrameShape(QFrame::HLine);
    rule->setFrameShadow(QFrame::Sunken);
    rule->setGeometry(tw(0, 3000, kWidth, 30));

    Frame1 = new QGroupBox(QStringLiteral("数据库连接"), this);
    Frame1->setObjectName(QStringLiteral("Frame1"));
    // 6600 - 180 = 6420 twips, so the panel is 428 pixels wide and starts at pixel (6, 210).
    Frame1->setGeometry(tw(90, 3150, kWidth - 180, 1770));
    label(Frame1, QStringLiteral("数据库类型："), 135, 345)->setObjectName(QStringLiteral("Label2"));
    cmbDataBaseType = new QComboBox(Frame1);
    cmbDataBaseType->setObjectName(QStringLiteral("cmbDataBaseType"));
    cmbDataBaseType->setGeometry(tw(1185, 315, 3555, 300));
    // Index 0 is the local database and index 1 is PostgreSQL; formLoad selects the index from
    // intDbType.
    cmbDataBaseType->addItems({QStringLiteral("本地数据库"), QStringLiteral("PostgreSQL")});
    label(Frame1, QStringLiteral("服务器名称："), 135, 795)->setObjectName(QStringLiteral("Label3"));
    txtServerName = box(Frame1, "txtServerName", tw(1185, 795, 1185, 285));
    label(Frame1, QStringLiteral("数据库名称："), 2505, 795)->setObjectName(QStringLiteral("Label4"));
    txtDbName = box(Frame1, "txtDbName", tw(3555, 765, 1185, 285));
    label(Frame1, QStringLiteral("数据库帐号："), 135, 1275)->setObjectName(QStringLiteral("Label5"));
    txtDbUser = box(Frame1, "txtDbUser", tw(1185, 1275, 1185, 285));
    label(Frame1, QStringLiteral("数据库密码："), 2505, 1275)->setObjectName(QStringLiteral("Label6"));
    txtDbPassword = box(Frame1, "txtDbPassword", tw(3555, 1245, 1185, 285));
    txtDbPassword->setEchoMode(QLineEdit::Password);
    txtDbPassword->setAttribute(Qt::WA_InputMethodEnabled, false);

    // Tab runs through the login fields, then the three buttons, then the panel, in the order
    // shown on screen.
    setTabOrder(txtUseCode, txUserName);
    setTabOrder(txUserName, txtPassword);
    setTabOrder(txtPassword, cmdOK);
    setTabOrder(cmdOK, cmdCancel);
    setTabOrder(cmdCancel, cmdLink);
    setTabOrder(cmdLink, cmbDataBaseType);
    setTabOrder(cmbDataBaseType, txtServerName);
    setTabOrder(txtServerName, txtDbName);
    setTabOrder(txtDbName, txtDbUser);
    setTabOrder(txtDbUser, txtDbPassword);

    // Return and Enter in these boxes are handled by eventFilter, not by the dialog's default
    // button.
    for (QWidget* w : std::initializer_list<QWidget*>{cmbDataBaseType, txtServerName, txtDbName, txtDbUser,
                                                      txtDbPassword, txtUseCode, txtPassword})
        w->installEventFilter(this);

    // activated fires only on a user choice, so formLoad calls cmbDataBaseType_Click itself after
    // setting the index.
    connect(cmbDataBaseType, &QComboBox::activated, this, [this] { cmbDataBaseType_Click(); });
    connect(cmdLink, &QPushButton::clicked, this, [this] { cmdLink_Click(); });
    connect(cmdOK, &QPushButton::clicked, this, [this] { cmdOK_Click(); });
    connect(cmdCancel, &QPushButton::clicked, this, [this] { cmdCancel_Click(); });

    // The panel's labels and boxes in a grid, so every caption and value shows whole.
    auto* grid = new QGridLayout(Frame1);
    // The grid takes over from the geometries set above; the labels are found by the object names
    // given when they were made.
    grid->addWidget(Frame1->findChild<QLabel*>(QStringLiteral("Label2")), 0, 0);
    grid->addWidget(cmbDataBaseType, 0, 1, 1, 3);
    grid->addWidget(Frame1->findChild<QLabel*>(QStringLiteral("Label3")), 1, 0);
    grid->addWidget(txtServerName, 1, 1);
    grid->addWidget(Frame1->findChild<QLabel*>(QStringLiteral("Label4")), 1, 2);
    grid->addWidget(txtDbName, 1, 3);
    grid->addWidget(Frame1->findChild<QLabel*>(QStringLiteral("Label5")), 2, 0);
    grid->addWidget(txtDbUser, 2, 1);
    grid->addWidget(Frame1->findChild<QLabel*>(QStringLiteral("Label6")), 2, 2);
    grid->addWidget(txtDbPassword, 2, 3);
    grid->setColumnStretch(1, 3);
    grid->setColumnStretch(3, 2);
    // The server box is made wide enough for an address with a port, plus 12 pixels of margin.
    txtServerName->setMinimumWidth(
        txtServerName->fontMetrics().horizontalAdvance(QStringLiteral("255.255.255.255:65535")) + 12);

    // 6600 / 15 gives a fixed width of 440 pixels; the dialog starts expanded until fnLinkDb
    // decides.
    setFixedWidth(kWidth / 15);
    setHeightTwips(ExpandedHeight);
    Platform::setCancelButton(this, cmdCancel);
}

void frmLogin::setHeightTwips(int twipsHeight) {
    // The outer height includes the caption, which the twips figures counted (about 360 twips).
    setFixedHeight((twipsHeight - 360) / 15);
}

void frmLogin::resizeEvent(QResizeEvent* event) {
    QDialog::resizeEvent(event);
    // The banner stretches to the window's width and keeps its height of 59 pixels.
    Image2->setGeometry(0, 0, width(), Image2->height());
}

void frmLogin::formLoad() {
    // A readable login.bmp in the program folder replaces the gradient; otherwise the gradient
    // stays.
    QPixmap banner(QDir(strAppPath).filePath(QStringLiteral("login.bmp")));
    if (!banner.isNull()) {
        Image2->setStyleSheet(QString());
        Image2->setPixmap(banner);
    }
    fnLoadDbSetting();
    // An out-of-range intDbType selects nothing (index -1), which cmbDataBaseType_Click treats
    // like a server type and enables the fields.
    cmbDataBaseType->setCurrentIndex(intDbType >= 0 && intDbType < cmbDataBaseType->count() ? intDbType : -1);
    cmbDataBaseType_Click();
    txtServerName->setText(strServerName);
    txtDbName->setText(strDbName);
    txtDbUser->setText(strDbUserName);
    txtDbPassword->setText(strDbPassword);
    // The stored settings are tried at once, so a working setup never shows the panel.
    fnLinkDb();
}

void frmLogin::setLoginEnabled(bool enabled) {
    txtUseCode->setEnabled(enabled);
    txtPassword->setEnabled(enabled);
    cmdOK->setEnabled(enabled);
}

void frmLogin::fnLinkDb() {
    QString reason;
    if (fnOpenConnection(&reason)) {
        setLoginEnabled(true);
        cmdLink->setText(kOptions);
        setHeightTwips(CollapsedHeight);
        m_selectDb = false;
        // A false result here only means the database password was not kept; the warning below is
        // given only for a server type, not index 0.
        const bool kept = fnSaveDbSetting();
        cmdLink->setVisible(false);
        // The panel is gone: what is typed next is the operator's code.
        txtUseCode->setFocus();
        if (!kept && intDbType != 0)
            inform(
                QStringLiteral("数据库密码没有保存：本机没有可用的密码保管处，下次连接时请重新输入密码。"));
    } else {
        // Login stays disabled until a connection succeeds; the panel stays open and cmdLink
        // offers to connect again.
        inform(Platform::withReason(QStringLiteral("连接数据库失败!"), reason));
        setLoginEnabled(false);
        cmdLink->setText(kConnect);
        setHeightTwips(ExpandedHeight);
        m_selectDb = true;
        cmdLink->setVisible(true);
    }
}

void frmLogin::cmdLink_Click() {
    // Any caption other than kOptions means connect: the panel's values become the globals that
    // fnLinkDb connects with.
    if (cmdLink->text() != kOptions) {
        intDbType = cmbDataBaseType->currentIndex();
        strServerName = txtServerName->text();
        strDbName = txtDbName->text();
        strDbUserName = txtDbUser->text();
        strDbPassword = txtDbPassword->text();
        fnLinkDb();
    } else if (m_selectDb) {
        setHeightTwips(CollapsedHeight);
        m_selectDb = false;
    } else {
        setHeightTwips(ExpandedHeight);
        m_selectDb = true;
        cmdLink->setText(kConnect);
        setLoginEnabled(false);
    }
}

void frmLogin::cmbDataBaseType_Click() {
    // The local database (index 0) needs no server, name, account or password.
    bool server = cmbDataBaseType->currentIndex() != 0;
    for (QLineEdit* e : {txtServerName, txtDbName, txtDbUser, txtDbPassword})
        e->setEnabled(server);
}

bool frmLogin::eventFilter(QObject* watched, QEvent* event) {
    // Only Return and Enter are taken over; every other event goes on to QDialog.
    if (event->type() != QEvent::KeyPress) return QDialog::eventFilter(watched, event);
    auto* key = static_cast<QKeyEvent*>(event);
    if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
        return QDialog::eventFilter(watched, event);
    // Returning true below consumes the key, so one Enter never both runs a box's action and
    // presses the default button.
    if (auto* button = qobject_cast<QPushButton*>(watched)) {
        button->click();
    } else if (watched == txtDbPassword) {
        cmdLink->setFocus();
    } else if (watched == txtUseCode) {
        txtUseCode_Enter();
    } else if (watched == txtPassword) {
        txtPassword_Enter();
    } else {
        // Other panel boxes move on as Tab would.
        focusNextChild();
    }
    return true;
}

// A lookup that could not read the operators is a database fault, not an unknown code or a wrong password.
bool frmLogin::reportDbError() {
    if (m_dbError.isEmpty()) return false;
    inform(Platform::withReason(QStringLiteral("读取操作员数据失败！"), m_dbError), Platform::MsgCritical);
    return true;
}

void frmLogin::txtUseCode_Enter() {
    // The name comes back empty both for an unknown code and for a database fault, so the fault is
    // checked first.
    QString name = fnGetUserName(fnTrimBlanks(txtUseCode->text()));
    if (reportDbError()) {
        txtUseCode->setFocus();
    } else if (!name.isEmpty()) {
        txUserName->setText(name);
        txtPassword->setFocus();
    } else {
        inform(QStringLiteral("输入用户代码不存在!"));
        txtUseCode->setFocus();
    }
}

void frmLogin::txtPassword_Enter() {
    // strUserCode is the code found by the last lookup, or empty after a failed one.
    if (fnCheckPassword(strUserCode, txtPassword->text()))
        fnEnterSystem();
    else if (!reportDbError())
        inform(QStringLiteral("密码输入有误！"));
}

void frmLogin::cmdOK_Click() {
    // The flag is set only by a successful lookup. Here the typed code goes in untrimmed, and the
    // name box is not filled.
    if (!m_hasGetUserName) {
        fnGetUserName(txtUseCode->text());
        if (reportDbError()) return;
    }
    if (fnCheckPassword(strUserCode, txtPassword->text()))
        fnEnterSystem();
    else if (!reportDbError())
        inform(QStringLiteral("密码输入有误！"));
}

QString frmLogin::fnGetUserName(const QString& strCode) {
    m_dbError.clear();
    try {
        Platform::Recordset rs = cnnMain.query(
            QStringLiteral(
                "SELECT USER_CODE,USER_ID,USER_NAME,USERGROUP.GROUP_ID,GROUP_NAME FROM USERS,USERGROUP "
                "WHERE USERS.GROUP_ID=USERGROUP.GROUP_ID AND USER_CODE=? ORDER BY USER_ID"),
            {strCode});
        // Only the first row in USER_ID order is read, though several users may share a code.
        if (!rs.eof()) {
            const QVariant code = rs.value(QStringLiteral("USER_CODE")),
                           id = rs.value(QStringLiteral("USER_ID")),
                           name = rs.value(QStringLiteral("USER_NAME")),
                           group = rs.value(QStringLiteral("GROUP_ID"));
            // A row with any of these four columns null counts as not found.
            if (!code.isNull() && !id.isNull() && !name.isNull() && !group.isNull()) {
                strUserCode = code.toString();
                intUserId = id.toInt();
                strUserName = name.toString();
                intGroupId = group.toInt();
                m_hasGetUserName = true;
                return strUserName;
            }
        }
    } catch (const Platform::DbError& e) {
        m_dbError = e.description();
    }
    // The no-row, null-column and database-fault cases all end here, clearing the session globals;
    // m_hasGetUserName keeps its last value.
    strUserCode.clear();
    intUserId = 0;
    strUserName.clear();
    intGroupId = 0;
    return QString();
}

bool frmLogin::fnCheckPassword(const QString& strCode, const QString& strPass) {
    // The code and the password are trimmed like every text literal; the typed password is checked
    // against the stored hash, and the operator who logs in is the one of that very row.
    m_dbError.clear();
    try {
        Platform::Recordset rs = cnnMain.query(
            QStringLiteral(
                "SELECT USER_CODE,USER_ID,USER_NAME,USER_PASS,USERGROUP.GROUP_ID FROM USERS,USERGROUP "
                "WHERE USERS.GROUP_ID=USERGROUP.GROUP_ID AND USER_CODE=? ORDER BY USER_ID"),
            {fnTrimBlanks(strCode)});
        // Each row with the code is tried in USER_ID order; the first whose stored hash verifies
        // decides who logs in, and rows without a hash are skipped.
        for (; !rs.eof(); rs.moveNext()) {
            const QVariant hash = rs.value(QStringLiteral("USER_PASS"));
            if (hash.isNull() || !Platform::verifyPassword(fnTrimBlanks(strPass), hash.toString())) continue;
            strUserCode = rs.value(QStringLiteral("USER_CODE")).toString();
            intUserId = rs.value(QStringLiteral("USER_ID")).toInt();
            // A null name is passed through fnExchangeNull rather than rejecting the row.
            strUserName = fnExchangeNull(rs.value(QStringLiteral("USER_NAME"))).toString();
            intGroupId = rs.value(QStringLiteral("GROUP_ID")).toInt();
            return true;
        }
    } catch (const Platform::DbError& e) {
        m_dbError = e.description();
    }
    // False covers both a wrong password and a database fault; callers tell them apart with
    // reportDbError.
    return false;
}

void frmLogin::fnEnterSystem() {
    txtPassword->clear(); // the typed password is not kept once it has been checked
    // The dialog is hidden, not unloaded, before the main windows are shown.
    hide();
    fnShowMainWindows();
}

void frmLogin::cmdCancel_Click() {
    reject();
}

// Cancel, Esc and the close box all end the modal showing and unload the window.
void frmLogin::reject() {
    // Ends the modal loop with Rejected first, then unloads the window.
    QDialog::reject();
    Platform::unloadForm(this);
}

bool frmLogin::formQueryUnload(Platform::UnloadReason) {
    // The login window never refuses to unload.
    return true;
}

} // namespace MirtManage
