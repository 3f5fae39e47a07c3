/*
 * Checks the main window and its control panel: the table that turns module keys into windows, the
 * menu items, panel images and toolbar buttons that feed it, closing, the status bar, the about
 * box and the help pages. FakeWindows replaces the opener of every target window with a recorder,
 * ExitRecorder replaces the exit handler with a counter, and MsgBoxRecorder captures messages, so
 * dispatching a key opens nothing real and never ends the program. The recorders undo their
 * replacement in their destructors, so each must outlive only the test that creates it. init
 * destroys every form and resets the globals the captions read, so each test starts from freshly
 * built windows.
 */
#include "TestSupport.h"
#include "data/DbError.h"
#include "shell/ModuleRoutes.h"
#include "shell/frmAbout.h"
#include "shell/frmFrame.h"
#include "shell/frmMain.h"
#include "shell/mdlDefineValue.h"
#include "ui/Clock.h"
#include "ui/Forms.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"

#include <QDesktopServices>
#include <QFrame>
#include <QLabel>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QToolBar>
#include <QUrl>
#include <QtTest>

using namespace MirtManage;
using namespace Platform;

namespace {

// Every window the dispatcher can open, so that a recording fake can stand in for each.
const QStringList targetWindows = {
    "frmCodes",
    "frmMapFieldSturcture",
    "frmWarning",
    "frmCompanyInfo",
    "frmRetireAge",
    "frmMonthDate",
    "frmChangePassword",
    "frmUser",
    "frmReportView",
    "frmFrame",
    "frmRight",
    "frmFieldRelation",
    "frmPeopleModify",
    "frmPeople",
    "frmMoney",
    "frmBxqk",
    "frmReportRsyb",
    "frmReportQkyb",
    "frmPeopleHmc",
    "frmReportYearSelect",
    "frmReportUpdateSelect",
    "frmTotalChart",
};

// Turns a route into the text the tests compare, e.g. window, "modal", "IsNew=true,IsNewJk=false"
// and "fnInitForm" joined by blanks; trimmed drops the trailing blanks left when there are no
// properties and no init call, giving "frmCodes modeless".
QString describe(const ModuleRoute& r) {
    QStringList props;
    for (const auto& [name, value] : r.properties)
        props << name + "=" + value.toString();
    return QStringList{r.window, r.modal ? "modal" : "modeless", props.join(','),
                       r.initForm ? "fnInitForm" : ""}
        .join(' ')
        .trimmed();
}

// Stands in for the windows: records each opening as "window mode properties init".
struct FakeWindows {
    // One description per opening, in call order.
    QStringList opened;
    // The module key of each opening, in the same order, for checking which key a menu item or
    // image sent.
    QStringList keys;
    // Called after recording; tests use it to look at state at the moment of opening, or to throw.
    std::function<void(const ModuleRoute&)> also;
    // The lambdas capture this, so the object must not be copied or moved while registered.
    FakeWindows() {
        for (const QString& w : targetWindows)
            setModuleOpener(w, [this](const ModuleRoute& r) {
                opened << describe(r);
                keys << r.key;
                if (also) also(r);
            });
    }
    // Each opener is replaced by an empty one so no lambda refers to the destroyed object.
    ~FakeWindows() {
        for (const QString& w : targetWindows)
            setModuleOpener(w, {});
    }
};

// Counts exit requests instead of ending the program; the destructor removes the counting handler.
struct ExitRecorder {
    int calls = 0;
    ExitRecorder() {
        frmMain::setExitHandler([this] { ++calls; });
    }
    ~ExitRecorder() { frmMain::setExitHandler({}); }
};

} // namespace

// Registered as the handler for file URLs, so help pages are recorded instead of opened; the
// handler is found by its slot name "open".
class UrlCatcher : public QObject {
    Q_OBJECT
public:
    QList<QUrl> urls;
public slots:
    void open(const QUrl& url) { urls << url; }
};

class tst_mainwindow : public QObject {
    Q_OBJECT

    TestSupport::TempHome home;

    // Forms closed or destroyed may be released with deleteLater, so pending deletes are run at
    // once.
    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }
    static frmFrame* panel() { return form<frmFrame>(); }

private slots:
    // Destroying and flushing first means frmMain and frmFrame are built anew by each test with
    // the globals set below.
    void init() {
        destroyAllForms();
        flushDeletes();
        strAppPath = home.path();
        strUserName = "张三";
        strCompanyName = "示例福利厂";
        intDbType = 0;
        strServerName.clear();
        strDbName.clear();
    }

    // Each row: a module key and the description of the window it must open.
    void dispatcherTable_data() {
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("opens");
        QTest::newRow("dmsz") << "dmsz"
                              << "frmCodes modeless";
        QTest::newRow("xsnlsz") << "xsnlsz"
                                << "frmMapFieldSturcture modal";
        QTest::newRow("jjxsz") << "jjxsz"
                               << "frmWarning modal";
        QTest::newRow("gssz") << "gssz"
                              << "frmCompanyInfo modal";
        QTest::newRow("txnlsz") << "txnlsz"
                                << "frmRetireAge modal";
        QTest::newRow("yfsz") << "yfsz"
                              << "frmMonthDate modal";
        QTest::newRow("xgmm") << "xgmm"
                              << "frmChangePassword modal";
        QTest::newRow("czygl") << "czygl"
                               << "frmUser modeless";
        QTest::newRow("bbcy") << "bbcy"
                              << "frmReportView modeless";
        QTest::newRow("kzmb") << "kzmb"
                              << "frmFrame modeless";
        QTest::newRow("qxsz") << "qxsz"
                              << "frmRight modeless";
        QTest::newRow("bbgl") << "bbgl"
                              << "frmFieldRelation modeless";
        QTest::newRow("xzcjry") << "xzcjry"
                                << "frmPeopleModify modal IsNew=true,IsNewJk=false fnInitForm";
        QTest::newRow("xzjkry") << "xzjkry"
                                << "frmPeopleModify modal IsNew=true,IsNewJk=true fnInitForm";
        QTest::newRow("rsxxgl") << "rsxxgl"
                                << "frmPeople modeless";
        QTest::newRow("gzgl") << "gzgl"
                              << "frmMoney modal";
        QTest::newRow("bxgl") << "bxgl"
                              << "frmBxqk modal";
        QTest::newRow("rsybb") << "rsybb"
                               << "frmReportRsyb modal";
        QTest::newRow("qkybb") << "qkybb"
                               << "frmReportQkyb modal";
        QTest::newRow("zghmc") << "zghmc"
                               << "frmPeopleHmc modal";
        QTest::newRow("cbqk") << "cbqk"
                              << "frmReportYearSelect modal PrintReportType=3 fnInitForm";
        QTest::newRow("ndgzcqhzb") << "ndgzcqhzb"
                                   << "frmReportYearSelect modal PrintReportType=2 fnInitForm";
        QTest::newRow("gzcqfyhzb") << "gzcqfyhzb"
                                   << "frmReportYearSelect modal PrintReportType=1 fnInitForm";
        QTest::newRow("rsbdhzb") << "rsbdhzb"
                                 << "frmReportYearSelect modal PrintReportType=4 fnInitForm";
        QTest::newRow("qyjbqkb_mz") << "qyjbqkb_mz"
                                    << "frmReportUpdateSelect modal SetReportType=4";
        QTest::newRow("jmssyqkb_mz") << "jmssyqkb_mz"
                                     << "frmReportUpdateSelect modal SetReportType=5";
        QTest::newRow("qyjbqkb_sw") << "qyjbqkb_sw"
                                    << "frmReportUpdateSelect modal SetReportType=1";
        QTest::newRow("qyjysszkb_sw") << "qyjysszkb_sw"
                                      << "frmReportUpdateSelect modal SetReportType=2";
        QTest::newRow("qylsfpb_sw") << "qylsfpb_sw"
                                    << "frmReportUpdateSelect modal SetReportType=3";
        QTest::newRow("zglxtj") << "zglxtj"
                                << "frmTotalChart modal TotalTypeChart=1";
        QTest::newRow("zgzttj") << "zgzttj"
                                << "frmTotalChart modal TotalTypeChart=2";
        QTest::newRow("xltj") << "xltj"
                              << "frmTotalChart modal TotalTypeChart=3";
        QTest::newRow("nltj") << "nltj"
                              << "frmTotalChart modal TotalTypeChart=4";
    }
    void dispatcherTable() {
        QFETCH(QString, key);
        QFETCH(QString, opens);
        FakeWindows fake;
        MsgBoxRecorder msgs;
        ExitRecorder exit;
        panel()->fnExecuteModule(key);
        // The second call must give the same description, so the properties are set on every call
        // and not only the first.
        panel()->fnExecuteModule(key); // a second call sets everything again
        QCOMPARE(fake.opened, QStringList({opens, opens}));
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(exit.calls, 0);
    }

    // Thirty-three distinct keys, the number of dispatcherTable rows, so adding a route without a
    // row shows up here.
    void dispatcherHasNoOtherKeys() {
        QStringList keys;
        for (const ModuleRoute& r : moduleRoutes())
            keys << r.key;
        QCOMPARE(keys.size(), 33);
        QCOMPARE(QSet<QString>(keys.begin(), keys.end()).size(), 33);
    }

    void refusals_data() {
        QTest::addColumn<QString>("key");
        // Keys are matched exactly: other case, surrounding blanks, empty text and unknown keys
        // are all refused, and even "tcxt " with a blank is refused although "tcxt" exits; the
        // empty key gets a readable tag.
        for (const char* k : {"rsxxcx", "ryxxcx", "bfsjk", "DMSZ", "dmsz ", " dmsz", "Kzmb", "", "tcxt "})
            QTest::newRow(*k ? k : "empty") << QString::fromLatin1(k);
    }
    void refusals() {
        QFETCH(QString, key);
        FakeWindows fake;
        MsgBoxRecorder msgs;
        ExitRecorder exit;
        panel()->fnExecuteModule(key);
        // A refusal shows one information box with OK only and opens nothing.
        QCOMPARE(msgs.count(), 1);
        QCOMPARE(msgs.lastText(), QString("对不起，你没有权限使用此项功能！"));
        QCOMPARE(msgs.messages().first().icon, int(MsgInformation));
        QCOMPARE(msgs.messages().first().buttons, int(MsgOkOnly));
        QCOMPARE(msgs.messages().first().title, QString("提示信息"));
        QVERIFY(fake.opened.isEmpty());
        QCOMPARE(exit.calls, 0);
    }

    // Runs without fakes: every route must name a window with an opener registered.
    void everyRouteOpensAWindow() {
        for (const ModuleRoute& r : moduleRoutes())
            QVERIFY2(moduleOpener(r.window), qPrintable(r.key + " -> " + r.window));
    }

    // Unlike closing the window, this key calls the exit handler once and asks nothing.
    void tcxtExitsWithoutAsking() {
        FakeWindows fake;
        MsgBoxRecorder msgs;
        ExitRecorder exit;
        panel()->fnExecuteModule("tcxt");
        QCOMPARE(exit.calls, 1);
        QCOMPARE(msgs.count(), 0);
        QVERIFY(fake.opened.isEmpty());
    }

    void personnelListShowsTheToolbarFirst() {
        FakeWindows fake;
        frmMain* main = form<frmMain>();
        main->show();
        bool visibleWhenOpened = false;
        // Samples the toolbar's visibility at the moment the window opens, showing it is made
        // visible before the personnel list opens.
        fake.also = [&](const ModuleRoute&) { visibleWhenOpened = main->CoolBar1()->isVisible(); };
        QVERIFY(!main->CoolBar1()->isVisible());
        panel()->fnExecuteModule("rsxxgl");
        QVERIFY(visibleWhenOpened);
        // The list refuses and hides it again; the next call shows it again.
        main->CoolBar1()->hide();
        panel()->fnExecuteModule("rsxxgl");
        QVERIFY(main->CoolBar1()->isVisible());
    }

    void failingWindowIsReportedAndTheProgramGoesOn() {
        FakeWindows fake;
        // An opener throwing a database error stands in for a window that fails to load.
        fake.also = [](const ModuleRoute&) { throw DbError(7, "no such table: CODES"); };
        MsgBoxRecorder msgs;
        panel()->fnExecuteModule("dmsz");
        // The error is reported once under the error title with the database text at its end, and
        // the next key still opens its window.
        QCOMPARE(msgs.count(), 1);
        QVERIFY(msgs.lastText().endsWith("no such table: CODES"));
        QCOMPARE(msgs.messages().first().title, QString("错误提示"));
        fake.also = nullptr;
        panel()->fnExecuteModule("gssz");
        QCOMPARE(fake.opened.last(), QString("frmCompanyInfo modal"));
    }

    // Each pair is a menu action name and the key it must send; they are triggered in this order,
    // so the recorded keys must come out in the same order.
    void menuItemsReachTheDispatcher() {
        // Menu item name and the module key it sends.
        const QList<QPair<QString, QString>> items = {
            {"mnuDmzd", "dmsz"},
            {"mnuXsnlsz", "xsnlsz"},
            {"mnuJjxsz", "jjxsz"},
            {"mnuGssz", "gssz"},
            {"mnuTxnlsz", "txnlsz"},
            {"mnuYfsz", "yfsz"},
            {"mnuXgmm", "xgmm"},
            {"mnuCzysz", "czygl"},
            {"mnuQxsz", "qxsz"},
            {"mnuBbcy", "bbcy"},
            {"mnuKzmb", "kzmb"},
            {"mnuRsxxgl", "rsxxgl"},
            {"mnuGzgl", "gzgl"},
            {"mnuBxgl", "bxgl"},
            {"mnuRsybb", "rsybb"},
            {"mnuQkybb", "qkybb"},
            {"mnuZghmc", "zghmc"},
            {"mnuCbqkb", "cbqk"},
            {"mnuNdgzcqhzb", "ndgzcqhzb"},
            {"mnuGzcqfyhzb", "gzcqfyhzb"},
            {"mnuRsbdhzb", "rsbdhzb"},
            {"mnuQyjbqkb_mz", "qyjbqkb_mz"},
            {"mnuJmssyqkb_mz", "jmssyqkb_mz"},
            {"mnuQyjbqkb_sw", "qyjbqkb_sw"},
            {"mnuQyjysszkb_sw", "qyjysszkb_sw"},
            {"mnuQylsfpb_sw", "qylsfpb_sw"},
            {"mnuZglxtj", "zglxtj"},
            {"mnuXltj", "xltj"},
            {"mnuZgzttj", "zgzttj"},
            {"mnuNltj", "nltj"},
        };
        FakeWindows fake;
        MsgBoxRecorder msgs;
        frmMain* main = form<frmMain>();
        QStringList expected;
        for (const auto& [name, key] : items) {
            QAction* item = main->findChild<QAction*>(name);
            QVERIFY2(item, qPrintable(name));
            item->trigger();
            expected << key;
        }
        QCOMPARE(fake.keys, expected);
        QCOMPARE(msgs.count(), 0);
        // The operator menu and exit carry fixed shortcuts.
        QCOMPARE(main->findChild<QAction*>("mnuCzysz")->shortcut(), QKeySequence("F4"));
        QCOMPARE(main->findChild<QAction*>("mnuExit")->shortcut(), QKeySequence("Ctrl+Q"));
    }

    // Each group lists its header label and its images as "name:key"; clicking the header shows
    // that group's frame, which makes its images visible and clickable.
    void panelImagesReachTheDispatcher() {
        // Group header, then its images with their keys; hidden images are not offered.
        const QList<QPair<QString, QStringList>> groups = {
            {"lbl_rygl", {"Image2:xzcjry", "Image3:xzjkry", "Image5:rsxxgl", "Image6:gzgl", "Image23:bxgl"}},
            {"lbl_bbgl",
             {"Image7:qkybb", "Image8:rsybb", "Image9:zghmc", "Image24:cbqk", "Image21:qyjbqkb_mz",
              "Image10:ndgzcqhzb", "Image31:gzcqfyhzb", "Image11:rsbdhzb", "Image22:jmssyqkb_mz"}},
            {"lbl_jbxx",
             {"Image12:dmsz", "Image13:xsnlsz", "Image25:jjxsz", "Image15:gssz", "Image16:txnlsz",
              "Image17:yfsz"}},
            {"lbl_ldcx", {"Image26:zglxtj", "Image28:zgzttj", "Image27:xltj", "Image30:nltj"}},
            {"lbl_xtwf", {"Image18:xgmm", "Image19:czygl", "Image33:qxsz", "Image14:bbcy"}},
        };
        FakeWindows fake;
        MsgBoxRecorder msgs;
        frmFrame* p = panel();
        p->show();
        QStringList expected;
        for (const auto& [header, images] : groups) {
            QTest::mouseClick(p->findChild<QLabel*>(header), Qt::LeftButton);
            for (const QString& entry : images) {
                // "Image2:xzcjry" splits into the label name "Image2" and the key "xzcjry".
                const QString name = entry.section(':', 0, 0);
                auto* image = p->findChild<QLabel*>(name);
                QVERIFY2(image && image->isVisible(), qPrintable(name));
                QTest::mouseClick(image, Qt::LeftButton);
                expected << entry.section(':', 1);
            }
        }
        QCOMPARE(fake.keys, expected);
        // These images exist but are hidden, so they offer no key.
        for (const char* hidden : {"Image4", "Image32", "Image20"})
            QVERIFY(!isOwnVisible(p->findChild<QLabel*>(hidden)));
        // The caption under an image does not react.
        QTest::mouseClick(p->findChild<QLabel*>("lblImage12"), Qt::LeftButton);
        // Clicking the caption label added no key.
        QCOMPARE(fake.keys.size(), expected.size());
        QCOMPARE(msgs.count(), 0);
    }

    void panelGroupsAndCaption_data() {
        QTest::addColumn<QString>("company");
        QTest::addColumn<QString>("caption");
        // The caption is the fixed prefix followed by the company name; with no company it ends in
        // the separator, "控制面版--".
        QTest::newRow("company") << "示例福利厂"
                                 << "控制面版--示例福利厂";
        QTest::newRow("no company") << ""
                                    << "控制面版--";
    }
    void panelGroupsAndCaption() {
        QFETCH(QString, company);
        QFETCH(QString, caption);
        strCompanyName = company;
        frmFrame* p = panel();
        p->show();
        QCOMPARE(p->windowTitle(), caption);
        auto colour = [p](const char* header) {
            return p->findChild<QLabel*>(header)->palette().color(QPalette::WindowText);
        };
        // Matches both "frame_" and "Frame_" names, which the panel's frames use in either case.
        auto shownFrames = [p] {
            QStringList names;
            for (QFrame* f : p->findChildren<QFrame*>())
                if (f->objectName().contains("rame_") && f->isVisible()) names << f->objectName();
            return names;
        };
        // At first the people group is selected: its header is coloured and its frame is the only
        // one shown.
        QCOMPARE(colour("lbl_rygl"), QColor(192, 0, 192));
        QCOMPARE(shownFrames(), QStringList{"frame_rygl"});
        QTest::mouseClick(p->findChild<QLabel*>("lbl_ldcx"), Qt::LeftButton);
        // Clicking another header shows only its frame, colours it and takes the colour from the
        // old header.
        QCOMPARE(shownFrames(), QStringList{"Frame_ldcx"});
        QCOMPARE(colour("lbl_ldcx"), QColor(192, 0, 192));
        QVERIFY(colour("lbl_rygl") != QColor(192, 0, 192));
        // Clicking the selected header again changes nothing.
        QTest::mouseClick(p->findChild<QLabel*>("lbl_ldcx"), Qt::LeftButton); // already selected
        QCOMPARE(shownFrames(), QStringList{"Frame_ldcx"});
        QCOMPARE(p->findChild<QFrame*>("Frame_ldcx")->palette().color(QPalette::Window),
                 QColor(255, 255, 255));
    }

    void controlPanelOpensInTheMainWindow() {
        frmMain* main = form<frmMain>();
        main->show();
        frmFrame* p = panel();
        // The panel opens as the main window's only MDI child, at the top left corner.
        p->fnExecuteModule("kzmb");
        QCOMPARE(main->MdiArea()->subWindowList().size(), 1);
        QCOMPARE(main->MdiArea()->activeSubWindow()->widget(), p);
        QCOMPARE(main->MdiArea()->activeSubWindow()->pos(), QPoint(0, 0));

        // Open: brought to the front as it is (the chosen group stays).
        QTest::mouseClick(p->findChild<QLabel*>("lbl_xtwf"), Qt::LeftButton);
        // While open, the key brings the same instance forward and keeps the group chosen by the
        // click above.
        panel()->fnExecuteModule("kzmb");
        QCOMPARE(panel(), p);
        QCOMPARE(main->MdiArea()->subWindowList().size(), 1);
        QVERIFY(p->findChild<QFrame*>("Frame_xtwf")->isVisible());

        // Closed: loaded anew, with the first group.
        main->MdiArea()->activeSubWindow()->close();
        QVERIFY(!isLoaded<frmFrame>());
        flushDeletes();
        form<frmMain>()->findChild<QAction*>("mnuKzmb")->trigger();
        QVERIFY(panel() != p);
        QCOMPARE(main->MdiArea()->subWindowList().size(), 1);
        QVERIFY(panel()->findChild<QFrame*>("frame_rygl")->isVisible());
    }

    void closingAsks_data() {
        QTest::addColumn<QString>("road");
        QTest::addColumn<int>("answer");
        // Four ways of closing, each answered No and Yes: eight rows.
        for (const char* road : {"close box", "mnuExit", "Ctrl+Q", "panel exit image"}) {
            QTest::newRow(qPrintable(QString("%1, no").arg(road))) << road << int(MsgNo);
            QTest::newRow(qPrintable(QString("%1, yes").arg(road))) << road << int(MsgYes);
        }
    }
    void closingAsks() {
        QFETCH(QString, road);
        QFETCH(int, answer);
        ExitRecorder exit;
        MsgBoxRecorder msgs;
        msgs.answer(answer);
        frmMain* main = form<frmMain>();
        main->show();
        showMdiChild(panel());
        // The window must be active for the Ctrl+Q key click to reach its shortcut.
        QVERIFY(QTest::qWaitForWindowActive(main));

        if (road == "close box")
            main->close();
        else if (road == "mnuExit")
            main->findChild<QAction*>("mnuExit")->trigger();
        else if (road == "Ctrl+Q")
            QTest::keyClick(main, Qt::Key_Q, Qt::ControlModifier);
        else
            QTest::mouseClick(panel()->findChild<QLabel*>("Image1"), Qt::LeftButton);

        // Every road asks the same Yes/No question exactly once.
        QCOMPARE(msgs.count(), 1);
        const MsgRecord& asked = msgs.messages().first();
        QCOMPARE(asked.text, QString("确定要退出系统吗？"));
        QCOMPARE(asked.buttons, int(MsgYesNo));
        QCOMPARE(asked.icon, int(MsgQuestion));
        QCOMPARE(asked.title, QString("提示信息"));
        // No keeps the main window and panel loaded; Yes calls the exit handler once and unloads
        // the main window.
        if (answer == MsgNo) {
            QCOMPARE(exit.calls, 0);
            QVERIFY(isLoaded<frmMain>() && main->isVisible());
            QVERIFY(isLoaded<frmFrame>());
        } else {
            QCOMPARE(exit.calls, 1);
            QVERIFY(!isLoaded<frmMain>());
        }
    }

    void statusBar_data() {
        QTest::addColumn<int>("dbType");
        QTest::addColumn<QString>("panel4");
        QTest::newRow("sqlite") << 0 << "当前使用数据库类型：SQLite 数据库";
        QTest::newRow("postgres") << 1 << "当前使用数据库类型：PostgreSQL 数据库";
    }
    void statusBar() {
        QFETCH(int, dbType);
        QFETCH(QString, panel4);
        intDbType = dbType;
        // The clock is fixed only while the main window is built, which is when the date panel is
        // filled, and cleared right after so other tests see the real time.
        setFixedNow(QDateTime(QDate(2024, 2, 29), QTime(9, 30)));
        frmMain* main = form<frmMain>();
        setFixedNow(QDateTime());
        QCOMPARE(main->windowTitle(), QString("MirtPersonnel"));
        // Panels 1 to 4 hold the user, a text containing "3.2", the date as yyyy-MM-dd and the
        // database kind chosen by intDbType.
        QCOMPARE(main->panelText(1), QString("当前登录用户:张三"));
        QVERIFY(main->panelText(2).contains("3.2"));
        QCOMPARE(main->panelText(3), QString("2024-02-29"));
        QCOMPARE(main->panelText(4), panel4);
    }

    // The personnel toolbar starts hidden inside CoolBar1 and is registered among the form's
    // controls.
    void personnelToolbar() {
        frmMain* main = form<frmMain>();
        KeyedToolBar* bar = main->Toolbar1();
        QCOMPARE(bar->objectName(), QString("Toolbar1"));
        QVERIFY(main->CoolBar1()->isHidden());
        QVERIFY(formControls<KeyedToolBar>(main).contains(bar));

        QStringList buttons;
        // Buttons with an empty key are left out; each other one is listed as "key:caption".
        for (int i = 0; i < bar->buttonCount(); ++i)
            if (QString key = KeyedToolBar::keyOf(bar->buttonAt(i)); !key.isEmpty())
                buttons << key + ":" + KeyedToolBar::captionOf(bar->buttonAt(i));
        QCOMPARE(buttons, QStringList({"New:新增(&N)", "Edit:编辑(&M)", "Deleted:删除(&D)", "Retrive:恢复",
                                       "Retire:离职(&R)", "Turn:调动(&T)", "Exchange:转换(&E)", "Total:统计",
                                       "Search:查询(&F)", "Preview:预览(&V)", "Exit:关闭(&C)"}));
        // Lists a button's drop-down entries as "key:text".
        auto entries = [bar](const char* key) {
            QStringList list;
            for (QAction* a : bar->buttonMenu(key)->actions())
                list << KeyedToolBar::keyOf(a) + ":" + a->text();
            return list;
        };
        QCOMPARE(entries("New"), QStringList({"NewJk:新增健康人员", "NewCj:新增残疾人员"}));
        QCOMPARE(entries("Turn"), QStringList({"TurnInfo:调动情况"}));
        QCOMPARE(entries("Exchange"),
                 QStringList({"Exchange_JKCJ:健康残疾转换", "Exchange_SCFSC:生产非生产转换"}));
        QCOMPARE(entries("Total"), QStringList({"HTTotal:合同统计", "SYTotal:试用统计", "TXTotal:退休统计",
                                                "LZTotal:离职统计"}));
        QCOMPARE(entries("Preview"), QStringList({"Print:打印", "PriviewEdit:预览编辑"}));

        QStringList received;
        // The handler receives the keys of buttons and of drop-down entries alike, so "NewCj"
        // arrives although it sits in New's menu.
        frmMain::setToolbarHandler([&](const QString& key) { received << key; });
        bar->button("New")->trigger();
        bar->button("NewCj")->trigger();
        bar->button("Exit")->trigger();
        frmMain::setToolbarHandler({});
        bar->button("Edit")->trigger(); // no handler: nothing happens
        QCOMPARE(received, QStringList({"New", "NewCj", "Exit"}));
    }

    void aboutBox_data() {
        QTest::addColumn<int>("dbType");
        QTest::addColumn<QString>("server");
        QTest::addColumn<QStringList>("panels");
        // For SQLite the panels show the kind, the file name and nothing; for PostgreSQL the kind,
        // the server and the database. A long server name must not change the widths.
        QTest::newRow("sqlite") << 0 << "db.example" << QStringList{"SQLite 数据库", "mirtmanage.db", ""};
        QTest::newRow("postgres") << 1 << "db.example"
                                  << QStringList{"PostgreSQL 数据库", "SERVER：db.example", "DB：mirt"};
        const QString longName = "reporting-cluster-02.personnel.example.internal";
        QTest::newRow("long server name")
            << 1 << longName << QStringList{"PostgreSQL 数据库", "SERVER：" + longName, "DB：mirt"};
    }
    void aboutBox() {
        QFETCH(int, dbType);
        QFETCH(QString, server);
        QFETCH(QStringList, panels);
        intDbType = dbType;
        strServerName = server;
        strDbName = "mirt";
        strDbUserName = "clerk";
        strDbPassword = "s3cret";
        QStringList seen;
        ModalDriver driver([&](QWidget* w) {
            auto* about = qobject_cast<frmAbout*>(w);
            QVERIFY(about);
            QCOMPARE(about->windowTitle(), QString("关于"));
            for (int i = 1; i <= 3; ++i)
                seen << about->panelText(i);
            // The panels share the bar 4 : 3 : 3 whatever their texts.
            int width[3];
            for (int i = 0; i < 3; ++i)
                width[i] = about->findChild<QLabel*>(QString("Panel%1").arg(i + 1))->width();
            // A 4 : 3 : 3 split means 3 × first = 4 × second, e.g. widths 160, 120, 120 give 480 =
            // 480; four pixels of rounding are allowed there and one between the last two.
            QVERIFY2(qAbs(3 * width[0] - 4 * width[1]) <= 4 && qAbs(width[1] - width[2]) <= 1,
                     qPrintable(QString("%1 %2 %3").arg(width[0]).arg(width[1]).arg(width[2])));
            QTest::keyClick(about, Qt::Key_Escape); // Esc answers like the OK button
        });
        form<frmMain>()->findChild<QAction*>("mnuAbout")->trigger();
        // The driver saw exactly one modal window, the about box.
        QCOMPARE(driver.shown(), QStringList{"MirtManage::frmAbout"});
        QCOMPARE(seen, panels);
        // The database user and password set above must never appear in any panel.
        for (const QString& text : seen)
            QVERIFY(!text.contains("clerk") && !text.contains("s3cret"));
        QVERIFY(!isLoaded<frmAbout>()); // loaded each time it is shown
        strDbUserName.clear();
        strDbPassword.clear();
    }

    void helpPagesOpenFromTheHome() {
        UrlCatcher catcher;
        // File URLs opened through QDesktopServices now go to the catcher.
        QDesktopServices::setUrlHandler("file", &catcher, "open");
        frmMain* main = form<frmMain>();
        main->findChild<QAction*>("mnuBzxx")->trigger();
        main->findChild<QAction*>("mnuQuickStart")->trigger();
        // Each help item opens its page under the application home.
        QCOMPARE(catcher.urls, QList<QUrl>({QUrl::fromLocalFile(home.file("Help.html")),
                                            QUrl::fromLocalFile(home.file("QuickStart.html"))}));
        // With the home pointing nowhere, the page is missing, so nothing opens and no message is
        // shown.
        strAppPath = home.file("nowhere"); // a missing page opens nothing, and says nothing
        MsgBoxRecorder msgs;
        main->findChild<QAction*>("mnuBzxx")->trigger();
        QCOMPARE(catcher.urls.size(), 2);
        QCOMPARE(msgs.count(), 0);
        // The handler is removed because the catcher is destroyed at the end of this test.
        QDesktopServices::unsetUrlHandler("file");
    }
};

QTEST_MAIN(tst_mainwindow)
#include "tst_mainwindow.moc"
