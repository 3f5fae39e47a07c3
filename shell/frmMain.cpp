#include "shell/frmMain.h"

#include "personnel/frmPeople.h"
#include "shell/frmAbout.h"
#include "shell/frmFrame.h"
#include "shell/frmInitSystem.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPictures.h"
#include "shell/mdlPublicFunction.h"
#include "ui/Behaviours.h"
#include "ui/Clock.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"

#include <QAction>
#include <QCoreApplication>
#include <QDesktopServices>
#include <QDir>
#include <QEvent>
#include <QFileInfo>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QSettings>
#include <QStatusBar>
#include <QStyle>
#include <QTimer>
#include <QUrl>

namespace MirtManage {

namespace {
// The personnel toolbar's keys go to the personnel list while it is loaded, and nowhere otherwise.
void toPeopleList(const QString& key) {
    if (frmPeople* list = Platform::loadedForm<frmPeople>()) list->fnClickToolBar(key);
}

std::function<void(const QString&)>& toolbarHandler() {
    static std::function<void(const QString&)> handler = toPeopleList;
    return handler;
}

void defaultExit() {
    Platform::destroyAllForms();
    QCoreApplication::quit();
}

std::function<void()>& exitHandler() {
    static std::function<void()> handler = defaultExit;
    return handler;
}

struct MenuItem {
    const char* name;
    const char* caption;
    const char* shortcut;
    const char* key; // module key; empty for the items handled here
};

struct Menu {
    const char* name;
    const char* caption;
    QList<MenuItem> items; // an item without caption is a separator
};

const QList<Menu>& menus() {
    static const QList<Menu> list = {
        {"mnuSystem",
         "系统管理(&S)",
         {{"mnuDmzd", "代码字典", "Ctrl+C", "dmsz"},
          {"mnuXsnlsz", "显示内容设置", "Ctrl+S", "xsnlsz"},
          {"mnuJjxsz", "警界线设置", "", "jjxsz"},
          {"mnuGssz", "公司设置", "Ctrl+A", "gssz"},
          {"mnuTxnlsz", "退休年龄设置", "Ctrl+T", "txnlsz"},
          {"mnuYfsz", "月份设置", "Ctrl+M", "yfsz"},
          {"mnuBar1", nullptr, "", ""},
          {"mnuXgmm", "修改密码", "F3", "xgmm"},
          {"mnuCzysz", "操作员设置", "F4", "czygl"},
          {"mnuQxsz", "权限设置", "F6", "qxsz"},
          {"mnuBbcy", "报表查阅", "F7", "bbcy"},
          {"mnuKzmb", "控制面版", "F2", "kzmb"},
          {"mnuExit", "退出", "Ctrl+Q", ""},
          // Empties the database: only operator 1 sees it, and the window asks before it starts.
          {"mnuBarInit", nullptr, "", ""},
          {"mnuXtcsh", "系统初始化", "", ""}}},
        {"mnuPelk",
         "人员管理(&R)",
         {{"mnuRsxxgl", "人事信息管理", "F8", "rsxxgl"},
          {"mnuGzgl", "工资管理", "F9", "gzgl"},
          {"mnuBxgl", "保险管理", "F11", "bxgl"}}},
        {"mnuBbgl",
         "报表管理(&B)",
         {{"mnuRsybb", "人事月报表...", "", "rsybb"},
          {"mnuQkybb", "情况月报表...", "", "qkybb"},
          {"mnuZghmc", "职工花名册...", "", "zghmc"},
          {"mnuCbqkb", "参保情况表...", "", "cbqk"},
          {"mnuNdgzcqhzb", "年度工资出勤汇总表...", "", "ndgzcqhzb"},
          {"mnuGzcqfyhzb", "工资出勤分月汇总表...", "", "gzcqfyhzb"},
          {"mnuRsbdhzb", "人事变动汇总表...", "", "rsbdhzb"},
          {"mnuBar2", nullptr, "", ""},
          {"mnuQyjbqkb_mz", "企业基本情况表(民政)", "", "qyjbqkb_mz"},
          {"mnuJmssyqkb_mz", "减免税使用情况表(民政)", "", "jmssyqkb_mz"},
          {"mnuBar3", nullptr, "", ""},
          {"mnuQyjbqkb_sw", "企业基本情况表(税务)", "", "qyjbqkb_sw"},
          {"mnuQyjysszkb_sw", "企业经营税收状况表(税务)", "", "qyjysszkb_sw"},
          {"mnuQylsfpb_sw", "企业利税分配表(税务)", "", "qylsfpb_sw"}}},
        {"mnuTjfx",
         "统计分析(&T)",
         {{"mnuZglxtj", "职工类型统计...", "", "zglxtj"},
          {"mnuXltj", "学历统计...", "", "xltj"},
          {"mnuZgzttj", "职工状态统计...", "", "zgzttj"},
          {"mnuNltj", "年龄统计...", "", "nltj"}}},
        {"mnuHelp",
         "帮助(&H)",
         {{"mnuQuickStart", "快速入门...", "", ""},
          {"mnuBzxx", "帮助信息...", "", ""},
          {"barn1", nullptr, "", ""},
          {"mnuAbout", "关于...", "Ctrl+B", ""}}},
    };
    return list;
}

struct ToolButton {
    const char* key;
    const char* caption;
    QList<QPair<const char*, const char*>> entries; // drop-down entries: caption, key
    bool separatorAfter;
};

const QList<ToolButton>& toolButtons() {
    static const QList<ToolButton> list = {
        {"New", "新增(&N)", {{"新增健康人员", "NewJk"}, {"新增残疾人员", "NewCj"}}, false},
        {"Edit", "编辑(&M)", {}, false},
        {"Deleted", "删除(&D)", {}, false},
        {"Retrive", "恢复", {}, true},
        {"Retire", "离职(&R)", {}, false},
        {"Turn", "调动(&T)", {{"调动情况", "TurnInfo"}}, false},
        {"Exchange",
         "转换(&E)",
         {{"健康残疾转换", "Exchange_JKCJ"}, {"生产非生产转换", "Exchange_SCFSC"}},
         true},
        {"Total",
         "统计",
         {{"合同统计", "HTTotal"}, {"试用统计", "SYTotal"}, {"退休统计", "TXTotal"}, {"离职统计", "LZTotal"}},
         false},
        {"Search", "查询(&F)", {}, false},
        {"Preview", "预览(&V)", {{"打印", "Print"}, {"预览编辑", "PriviewEdit"}}, true},
        {"Exit", "关闭(&C)", {}, false},
    };
    return list;
}
} // namespace

frmMain::frmMain() {
    setObjectName("frmMain");
    setWindowTitle("MirtPersonnel");
    // The toolbar is shown and hidden by the program only, never from a context menu.
    setContextMenuPolicy(Qt::NoContextMenu);

    fnBuildArea();

    fnBuildMenus();
    fnBuildToolbar();
    fnBuildStatusBar();
    resize(Platform::twips(11400),
           Platform::twips(7095) + menuBar()->sizeHint().height() + m_statusBar->sizeHint().height());
    fnPlaceWindow();
}

namespace {
const char* const geometryKey = "frmMain/Geometry";
}

void frmMain::fnPlaceWindow() {
    // Where the operator left it; the first time (or when that screen is gone) most of the screen, as the
    // child windows need room.
    if (restoreGeometry(QSettings().value(QLatin1String(geometryKey)).toByteArray())) return;
    if (QScreen* s = screen()) {
        const QRect avail = s->availableGeometry();
        const QSize size = (avail.size() * 0.9).expandedTo(this->size()).boundedTo(avail.size());
        setGeometry(QStyle::alignedRect(Qt::LeftToRight, Qt::AlignCenter, size, avail));
    }
}

void frmMain::fnSaveWindow() {
    QSettings().setValue(QLatin1String(geometryKey), saveGeometry());
}

void frmMain::fnBuildArea() {
    m_area = new QMdiArea(this);
    m_area->setObjectName("MdiArea");
    // A window that closes hands over to the one worked in before it, not to the first one opened.
    m_area->setActivationOrder(QMdiArea::ActivationHistoryOrder);
    m_area->viewport()->installEventFilter(this);
    setCentralWidget(m_area);
    Platform::setMdiArea(m_area);

    // Ctrl+F4 closes the active inner window, whichever it is and wherever its focus lies.
    auto* closeChild = new QAction(this);
    closeChild->setObjectName("actCloseChild");
    closeChild->setShortcut(QKeySequence(Qt::CTRL | Qt::Key_F4));
    closeChild->setShortcutContext(Qt::WindowShortcut);
    addAction(closeChild);
    connect(closeChild, &QAction::triggered, this, [this] {
        if (QMdiSubWindow* sub = m_area->activeSubWindow()) sub->close();
    });
}

bool frmMain::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_area->viewport()) {
        if (event->type() == QEvent::ChildPolished) // made whole; ChildAdded comes mid-construction
            if (auto* sub = qobject_cast<QMdiSubWindow*>(static_cast<QChildEvent*>(event)->child()))
                sub->installEventFilter(this);
        return false;
    }
    if (event->type() == QEvent::Show)
        // Its own Ctrl+F4 (set by Qt as it is shown) would make the main window's ambiguous, and acts only
        // while the focus is inside it.
        if (QMenu* menu = static_cast<QMdiSubWindow*>(watched)->systemMenu())
            for (QAction* a : menu->actions()) {
                QList<QKeySequence> keys = a->shortcuts();
                if (keys.removeAll(QKeySequence(Qt::CTRL | Qt::Key_F4))) a->setShortcuts(keys);
            }
    // The active inner window hides (it closes): the one worked in before it takes over now, before Qt moves
    // the focus to the next window in the tab chain (the control panel, made first) and brings that forward.
    if (event->type() == QEvent::Hide && watched == m_area->activeSubWindow()) {
        const QList<QMdiSubWindow*> history = m_area->subWindowList(QMdiArea::ActivationHistoryOrder);
        for (auto it = history.crbegin(); it != history.crend(); ++it)
            if (*it != watched && (*it)->isVisible()) {
                m_area->setActiveSubWindow(*it);
                break;
            }
    }
    return false;
}

bool frmMain::event(QEvent* event) {
    // Sent before Qt restores the focus: when the window lost its focused control meanwhile (a message box
    // was up while a list refilled), Qt would focus the first control of the tab chain, in the control panel.
    if (event->type() == QEvent::WindowActivate) fnKeepFocusInside();
    return QMainWindow::event(event);
}

void frmMain::fnKeepFocusInside() {
    QMdiSubWindow* current = m_area ? m_area->currentSubWindow() : nullptr;
    if (!current || !current->isVisible()) return;
    QWidget* focus = focusWidget();
    if (focus && focus->isVisible()) return;
    QWidget* inner = current->widget() ? current->widget()->focusWidget() : nullptr;
    (inner && inner->isVisible() ? inner : static_cast<QWidget*>(current))
        ->setFocus(Qt::ActiveWindowFocusReason);
}

void frmMain::fnBuildMenus() {
    for (const Menu& m : menus()) {
        QMenu* menu = menuBar()->addMenu(QString::fromUtf8(m.caption));
        menu->setObjectName(m.name);
        for (const MenuItem& item : m.items) {
            QAction* action =
                item.caption ? menu->addAction(QString::fromUtf8(item.caption)) : menu->addSeparator();
            action->setObjectName(item.name);
            if (!item.caption) continue;
            if (*item.shortcut) action->setShortcut(QKeySequence(QString::fromLatin1(item.shortcut)));
            const QString key = QString::fromLatin1(item.key);
            const QString name = QString::fromLatin1(item.name);
            if (!key.isEmpty())
                connect(action, &QAction::triggered, this,
                        [key] { Platform::form<frmFrame>()->fnExecuteModule(key); });
            else if (name == "mnuExit")
                connect(action, &QAction::triggered, this, [] { Platform::unloadForm<frmMain>(); });
            else if (name == "mnuQuickStart")
                connect(action, &QAction::triggered, this, [this] { fnOpenHelp("QuickStart.html"); });
            else if (name == "mnuBzxx")
                connect(action, &QAction::triggered, this, [this] { fnOpenHelp("Help.html"); });
            else if (name == "mnuAbout")
                connect(action, &QAction::triggered, this,
                        [] { Platform::showModal(Platform::form<frmAbout>()); });
            else if (name == "mnuXtcsh")
                connect(action, &QAction::triggered, this, [] {
                    if (intUserId == 1) Platform::showModal(Platform::form<frmInitSystem>());
                });
        }
    }
}

void frmMain::fnBuildToolbar() {
    m_coolBar = new QToolBar(this);
    m_coolBar->setObjectName("CoolBar1");
    m_coolBar->setMovable(false);
    m_coolBar->setFloatable(false);
    m_coolBar->toggleViewAction()->setVisible(false);
    m_toolbar = new Platform::KeyedToolBar(m_coolBar);
    m_toolbar->setObjectName("Toolbar1");
    for (const ToolButton& b : toolButtons()) {
        const QString key = QString::fromLatin1(b.key);
        m_toolbar->addButton(key, QString::fromUtf8(b.caption), fnToolbarIcon(key));
        for (const auto& [caption, entryKey] : b.entries)
            m_toolbar->addMenuEntry(key, QString::fromLatin1(entryKey), QString::fromUtf8(caption));
        if (b.separatorAfter) m_toolbar->addSeparatorButton();
    }
    // Its keys belong to the personnel list: they act while the list is the active inner window.
    m_toolbar->setServedWindow([]() -> QWidget* { return Platform::loadedForm<frmPeople>(); });
    connect(m_toolbar, &Platform::KeyedToolBar::buttonClicked, this, [](const QString& key) {
        if (toolbarHandler()) toolbarHandler()(key);
    });
    m_coolBar->addWidget(m_toolbar);
    addToolBar(Qt::TopToolBarArea, m_coolBar);
    m_coolBar->hide();
}

void frmMain::fnBuildStatusBar() {
    m_statusBar = new QStatusBar(this);
    m_statusBar->setObjectName("StatusBar1");
    setStatusBar(m_statusBar);
    // The panels share the bar's width in fixed proportions (together 97 parts of 100); a long text
    // is cut rather than widening the window.
    const int shares[4] = {20, 25, 15, 37}; // the date needs less than the database kind
    for (int i = 0; i < 4; ++i) {
        m_panels[i] = new QLabel(m_statusBar);
        m_panels[i]->setObjectName(QStringLiteral("Panel%1").arg(i + 1));
        m_panels[i]->setFrameShape(QFrame::StyledPanel);
        m_panels[i]->setFrameShadow(QFrame::Sunken);
        m_panels[i]->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
        m_statusBar->addWidget(m_panels[i], shares[i]);
    }
    auto* rest = new QWidget(m_statusBar);
    rest->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Preferred);
    m_statusBar->addWidget(rest, 3);
    m_panels[1]->setText(QStringLiteral("福利企业人事管理系统 V3.2"));

    // The date panel keeps itself current; checking once a minute is enough to pass midnight.
    m_dateTimer = new QTimer(this);
    m_dateTimer->setInterval(60 * 1000);
    connect(m_dateTimer, &QTimer::timeout, this, &frmMain::fnShowDate);
    m_dateTimer->start();
    fnShowDate();
}

void frmMain::fnShowDate() {
    m_panels[2]->setText(Platform::today().toString("yyyy-MM-dd"));
}

QString frmMain::panelText(int panel) const {
    return panel >= 1 && panel <= 4 ? m_panels[panel - 1]->text() : QString();
}

void frmMain::formLoad() {
    for (const char* name : {"mnuBarInit", "mnuXtcsh"})
        if (auto* action = findChild<QAction*>(QLatin1String(name))) action->setVisible(intUserId == 1);
    m_panels[0]->setText(QStringLiteral("当前登录用户:") + strUserName);
    m_panels[3]->setText(intDbType == 1 ? QStringLiteral("当前使用数据库类型：PostgreSQL 数据库")
                                        : QStringLiteral("当前使用数据库类型：SQLite 数据库"));
}

bool frmMain::formQueryUnload(Platform::UnloadReason) {
    if (!ask(QStringLiteral("确定要退出系统吗？"))) return false;
    exitSystem();
    return true;
}

void frmMain::fnOpenHelp(const QString& strFile) {
    // A missing page opens nothing and says nothing.
    const QString path = QDir(strAppPath).filePath(strFile);
    if (QFileInfo::exists(path)) QDesktopServices::openUrl(QUrl::fromLocalFile(path));
}

void frmMain::setToolbarHandler(std::function<void(const QString&)> handler) {
    toolbarHandler() = handler ? std::move(handler) : std::function<void(const QString&)>(toPeopleList);
}

void frmMain::setExitHandler(std::function<void()> handler) {
    exitHandler() = handler ? std::move(handler) : std::function<void()>(defaultExit);
}

void frmMain::exitSystem() {
    // The handler ends the program; it must not run twice when closing the window ends it too.
    static bool exiting = false;
    if (exiting) return;
    exiting = true;
    if (frmMain* main = Platform::loadedForm<frmMain>()) main->fnSaveWindow();
    exitHandler()();
    exiting = false;
}

} // namespace MirtManage
