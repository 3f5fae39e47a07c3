// Keys act where the operator works, on the real windows inside the main window: Alt+letter opens a menu
// or runs a caption of the active window only, Ctrl+F4 closes the active inner window, a closing window or
// message box leaves the control panel behind, and quitting with windows open says nothing more.
#include "PeopleFixture.h"
#include "SalaryFixture.h"
#include "personnel/frmPeople.h"
#include "reports/frmReportView.h"
#include "salary/frmMoneyDetail.h"
#include "salary/mdlGzkq.h"
#include "shell/frmFrame.h"
#include "shell/frmMain.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlInitApp.h"

#include "DisplayGrid/DisplayGrid.h"
#include "sheet/SheetView.h"
#include "ui/FileDialogs.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"

#include <QApplication>
#include <QDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QTabBar>
#include <QtTest>

using namespace MirtManage;
using Platform::ModalDriver;
using Platform::MsgBoxRecorder;

namespace {

frmMain* mainWindow() {
    return Platform::form<frmMain>();
}

QMdiSubWindow* innerOf(QWidget* w) {
    return qobject_cast<QMdiSubWindow*>(w->parentWidget());
}

// The form of the active inner window, and of the one drawn on top of the others.
QWidget* activeForm() {
    QMdiSubWindow* sub = mainWindow()->MdiArea()->activeSubWindow();
    return sub ? sub->widget() : nullptr;
}
QWidget* topForm() {
    const QList<QMdiSubWindow*> stack = mainWindow()->MdiArea()->subWindowList(QMdiArea::StackingOrder);
    return stack.isEmpty() ? nullptr : stack.last()->widget();
}

// Where a key goes: the focused control, else the active window.
QWidget* keyTarget() {
    return QApplication::focusWidget() ? QApplication::focusWidget() : QApplication::activeWindow();
}

// What a window manager does once a message box or dialog is gone.
void backToMain() {
    mainWindow()->activateWindow();
    QVERIFY(QTest::qWaitForWindowActive(mainWindow()));
    QCoreApplication::processEvents();
}

// The main window with the control panel and the personnel list (person 1 selected), as after a login.
frmPeople* openList() {
    MsgBoxRecorder reminder;
    frmMain* main = mainWindow();
    main->show();
    if (!QTest::qWaitForWindowActive(main)) return nullptr;
    Platform::form<frmFrame>()->fnExecuteModule(QStringLiteral("kzmb"));
    Platform::form<frmFrame>()->fnExecuteModule(QStringLiteral("rsxxgl"));
    QPointer<frmPeople> list = Platform::loadedForm<frmPeople>();
    QTest::qWaitFor([&] { return !list || !list->sql().isEmpty(); }, 3000);
    if (list) list->GridDetail->setRow(1);
    return list;
}

// The salary sheet of March 2008, as its month dialog hands it over.
frmMoneyDetail* openSheet() {
    RightsFixture::exec(QStringLiteral("INSERT INTO MONTHDATE (YD,YF,KSRQ,JSRQ,YCQ) VALUES (2008,3,?,?,22)"),
                        {QDate(2008, 2, 26), QDate(2008, 3, 25)});
    fnInitGzkq(2008);
    frmMoneyDetail* d =
        SalaryFixture::salarySheet(2008, 3, QStringLiteral("2008-02-26"), QStringLiteral("2008-03-25"));
    Platform::showMdiChild(d);
    return d;
}

// Opens an inner window by its module key ("gzgl" stands for the salary sheet itself) and brings it forward.
QWidget* openFront(const QString& key) {
    if (key == QLatin1String("gzgl")) return openSheet();
    Platform::form<frmFrame>()->fnExecuteModule(key);
    return activeForm();
}

} // namespace

class tst_windowkeys : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::usePrivateSettings(); }

    // Alt+letter: a menu title with the letter opens its menu; otherwise a caption of the front window runs;
    // the personnel toolbar of the main window answers only while the list is in front.
    void altLetters_data() {
        QTest::addColumn<QString>("front"); // module key of the window in front
        QTest::addColumn<char>("letter");
        QTest::addColumn<QString>("expected"); // "menu <name>", "modal <window>", "ask <text>" or "nothing"
        const QString deleteQuestion = QStringLiteral("ask 确实要删除人员（人员1）吗？");
        QTest::newRow("sheet, 离职(&R) of the list") << "gzgl" << 'R' << "menu mnuPelk";
        QTest::newRow("sheet, 删除(&D) of the list") << "gzgl" << 'D' << "nothing";
        QTest::newRow("sheet, 调动(&T) of the list") << "gzgl" << 'T' << "menu mnuTjfx";
        QTest::newRow("sheet, 转换(&E) of the list") << "gzgl" << 'E' << "nothing";
        QTest::newRow("sheet, 新增(&N) of the list and the codes") << "gzgl" << 'N' << "nothing";
        QTest::newRow("list, 人员管理(&R)") << "rsxxgl" << 'R' << "menu mnuPelk";
        QTest::newRow("list, 统计分析(&T)") << "rsxxgl" << 'T' << "menu mnuTjfx";
        QTest::newRow("list, 删除(&D)") << "rsxxgl" << 'D' << deleteQuestion;
        QTest::newRow("list, 转换(&E)") << "rsxxgl" << 'E' << "modal frmExchangeJKCJ";
        QTest::newRow("rights editor, 系统管理(&S)") << "qxsz" << 'S' << "menu mnuSystem";
        QTest::newRow("relation designer, 系统管理(&S)") << "bbgl" << 'S' << "menu mnuSystem";
        QTest::newRow("operators, 报表管理(&B)") << "czygl" << 'B' << "menu mnuBbgl";
        QTest::newRow("operators, 删除成员(&D)") << "czygl" << 'D' << "ask 确定要删除用户(admin)吗？";
        QTest::newRow("code tables, 人员管理(&R)") << "dmsz" << 'R' << "menu mnuPelk";
        QTest::newRow("code tables, 新增(&N)") << "dmsz" << 'N' << "modal frmCodesDetails";
        QTest::newRow("empty viewer, 转换(&E) of the list") << "bbcy" << 'E' << "nothing";
    }
    void altLetters() {
        QFETCH(QString, front);
        QFETCH(char, letter);
        QFETCH(QString, expected);
        RightsFixture::Session s(Platform::DbSqlite);
        fnSetCodesMap();
        PeopleFixture::addPerson(1);
        QVERIFY(openList());
        // The code tables wait behind the sheet with a 新增(&N) of their own.
        if (front == QLatin1String("gzgl")) openFront(QStringLiteral("dmsz"));
        QWidget* w = openFront(front);
        QVERIFY(w);
        QCOMPARE(activeForm(), w);
        const QStringList before = PeopleFixture::snapshot();

        MsgBoxRecorder msgs;
        msgs.answer(Platform::MsgNo);
        QStringList modals;
        ModalDriver driver([&](QWidget* shown) { modals << shown->objectName(); });
        QWidget* target = keyTarget();
        // In the front window; an empty viewer has nothing to focus, and its keys go to the main window.
        QVERIFY(innerOf(w)->isAncestorOf(target) || target == mainWindow());
        auto* typed = qobject_cast<QLineEdit*>(target);
        const QString text = typed ? typed->text() : QString();
        QTest::keyClick(target, Qt::Key(Qt::Key_A + (letter - 'A')), Qt::AltModifier);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        const QString seen = menu                ? QStringLiteral("menu ") + menu->objectName()
                             : !modals.isEmpty() ? QStringLiteral("modal ") + modals.join(',')
                             : msgs.count()      ? QStringLiteral("ask ") + msgs.lastText()
                                                 : QStringLiteral("nothing");
        if (menu) menu->close();
        QCOMPARE(seen, expected);
        QCOMPARE(PeopleFixture::snapshot(), before);
        if (typed && typed == QApplication::focusWidget()) QCOMPARE(typed->text(), text);
    }

    // Ctrl+F4 closes whichever inner window is active, wherever its focus lies (an empty viewer has no
    // field), and the one worked in before it comes back, maximised or not: never the control panel first.
    void ctrlF4ClosesTheActiveInnerWindow() {
        RightsFixture::Session s(Platform::DbSqlite);
        fnSetCodesMap();
        PeopleFixture::addPerson(1);
        frmPeople* list = openList();
        QVERIFY(list);
        innerOf(list)->showMaximized();
        QWidget* viewer = openFront(QStringLiteral("bbcy"));
        QWidget* sheet = openFront(QStringLiteral("gzgl"));
        innerOf(sheet)->showMaximized();
        QCoreApplication::processEvents();

        const QList<QPair<QString, QWidget*>> order = {{"sheet", sheet},
                                                       {"empty viewer", viewer},
                                                       {"list", list},
                                                       {"panel", Platform::loadedForm<frmFrame>()}};
        for (int i = 0; i < order.size(); ++i) {
            const auto& [name, closing] = order[i];
            QCOMPARE(activeForm(), closing);
            QPointer<QWidget> gone(closing);
            QTest::keyClick(keyTarget(), Qt::Key_F4, Qt::ControlModifier);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY2(!gone, qPrintable(name));
            QWidget* next = i + 1 < order.size() ? order[i + 1].second : nullptr;
            QCOMPARE(activeForm(), next);
            QCOMPARE(topForm(), next);
        }
        QVERIFY(!mainWindow()->CoolBar1()->isVisible());
    }

    // A message box over the maximised sheet while its focused control goes away (a grid refilled): once
    // the box is gone the sheet is still in front and Ctrl+F4 still closes it, handing over to the list.
    void panelStaysBehindAfterAMessageBox() {
        RightsFixture::Session s(Platform::DbSqlite);
        fnSetCodesMap();
        PeopleFixture::addPerson(1);
        frmPeople* list = openList();
        QVERIFY(list);
        innerOf(list)->showMaximized();
        auto* sheet = static_cast<frmMoneyDetail*>(openFront(QStringLiteral("gzgl")));
        innerOf(sheet)->showMaximized();
        QCoreApplication::processEvents();
        QWidget* field = sheet->grid_Money;
        field->setFocus();
        {
            QDialog box(mainWindow());
            box.show();
            box.activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(&box));
            field->hide();
            box.close();
        }
        backToMain();
        QCOMPARE(activeForm(), sheet);
        QCOMPARE(topForm(), sheet);
        QVERIFY(innerOf(sheet)->isAncestorOf(QApplication::focusWidget()) ||
                QApplication::focusWidget() == innerOf(sheet));

        QTest::keyClick(keyTarget(), Qt::Key_F4, Qt::ControlModifier);
        QCOMPARE(activeForm(), list);
        QCOMPARE(topForm(), list);
        QVERIFY(innerOf(list)->isMaximized());
    }

    // Quitting with every kind of inner window open, whichever is in front (unloading it activates
    // another, which checks its rights): the question, and then nothing more; the windows are gone and the
    // connection closed.
    void quittingSaysNothingMore_data() {
        QTest::addColumn<QString>("front");
        QTest::newRow("control panel") << "kzmb";
        QTest::newRow("personnel list") << "rsxxgl";
        QTest::newRow("code tables") << "dmsz";
        QTest::newRow("operators") << "czygl";
        QTest::newRow("salary sheet") << "gzgl";
    }
    void quittingSaysNothingMore() {
        QFETCH(QString, front);
        RightsFixture::Session s(Platform::DbSqlite);
        fnSetCodesMap();
        PeopleFixture::addPerson(1);
        QVERIFY(openList());
        for (const char* key : {"dmsz", "czygl", "qxsz", "bbcy", "gzgl"})
            QVERIFY(openFront(QString::fromLatin1(key)));
        if (front != QLatin1String("gzgl")) QVERIFY(openFront(front));
        int ended = 0;
        fnSetEndProgram([&] { ++ended; });
        frmMain::setExitHandler(fnExitSystem);
        MsgBoxRecorder msgs;
        QTest::keyClick(keyTarget(), Qt::Key_Q, Qt::ControlModifier);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        frmMain::setExitHandler({});
        fnSetEndProgram([] { QCoreApplication::exit(0); });
        QCOMPARE(ended, 1);
        QCOMPARE(msgs.count(), 1);
        QCOMPARE(msgs.lastText(), QStringLiteral("确定要退出系统吗？"));
        QVERIFY(Platform::loadedForms().isEmpty());
        QVERIFY(!cnnMain.isOpen());
    }

    // The report viewer's sheet tabs sit under the sheet after every change of the window's size: maximised,
    // restored, minimised and back, for a file with two sheets and after one without tabs.
    void viewerTabsFollowTheWindow() {
        RightsFixture::Session s(Platform::DbSqlite);
        mainWindow()->show();
        QVERIFY(QTest::qWaitForWindowActive(mainWindow()));
        auto* viewer = static_cast<frmReportView*>(openFront(QStringLiteral("bbcy")));
        QMdiSubWindow* sub = innerOf(viewer);
        auto* tabs = viewer->rs_Cell->findChild<QTabBar*>();
        auto open = [&](const char* file) {
            Platform::FileDialogScript script;
            script.answer(TestSupport::deliveredDir() + QStringLiteral("/report/") + QLatin1String(file));
            viewer->Toolbar1->button(QStringLiteral("open"))->trigger();
            QCoreApplication::processEvents();
        };
        auto underTheSheet = [&](const char* step) {
            QCoreApplication::processEvents();
            const QRect vp = viewer->rs_Cell->viewport()->geometry();
            QVERIFY2(tabs->isVisible(), step);
            QVERIFY2(tabs->geometry() == QRect(vp.left(), vp.bottom() + 1, vp.width(), tabs->height()),
                     qPrintable(QStringLiteral("%1: tabs %2,%3 %4 wide, sheet to %5, %6 wide")
                                    .arg(step)
                                    .arg(tabs->x())
                                    .arg(tabs->y())
                                    .arg(tabs->width())
                                    .arg(vp.bottom())
                                    .arg(vp.width())));
        };
        sub->showMaximized();
        open("qk_month.cll"); // the situation report: two sheets
        underTheSheet("opened maximised");
        sub->showNormal();
        underTheSheet("restored");
        sub->showMaximized();
        underTheSheet("maximised");
        sub->showMinimized();
        sub->showMaximized();
        underTheSheet("maximised from minimised");
        open("print.cll");
        QVERIFY(!tabs->isVisible());
        sub->showNormal();
        open("qk_month.cll");
        underTheSheet("opened again");
        mainWindow()->resize(mainWindow()->size() + QSize(120, 90));
        underTheSheet("main window larger");
    }
};

QTEST_MAIN(tst_windowkeys)
#include "tst_windowkeys.moc"
