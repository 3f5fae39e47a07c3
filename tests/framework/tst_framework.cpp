/*
 * Tests a form framework that keeps one default instance per window class. Each instance runs
 * check, load, activate, query-unload and unload hooks, and can be shown modally or as an MDI
 * child. The tests also cover keyed toolbars, Alt-letter routing, window-building helpers, list
 * reordering, a month picker, twips conversion, scripted file dialogs and notes carried by message
 * boxes. Probe windows log their hooks into shared Trace objects, or into static lists in the
 * guarded class, and the tests compare those logs. init() runs before each test: it destroys every
 * form, flushes pending deletions, detaches the MDI area and resets the traces, so no test sees
 * another's windows or counts.
 */
#include "TestSupport.h"
#include "data/Connection.h"
#include "data/UnsettledSave.h"
#include "ui/Behaviours.h"
#include "ui/Clock.h"
#include "ui/FileDialogs.h"
#include "ui/Forms.h"
#include "ui/KeyedToolBar.h"
#include "ui/MonthPicker.h"
#include "ui/MsgBox.h"
#include "ui/WindowKit.h"

#include <QComboBox>
#include <QDialog>
#include <QLineEdit>
#include <QListWidget>
#include <QMainWindow>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPushButton>
#include <QShortcut>
#include <QSignalSpy>
#include <QTimer>
#include <QToolButton>
#include <QVBoxLayout>
#include <QtTest>
#include <optional>
#include <stdexcept>

using namespace Platform;

namespace {

// What the hooks saw, per window class.
struct Trace {
    // Counts how often each hook has run since the last reset.
    int loads = 0, activations = 0, unloads = 0;
    // Every reason passed to formQueryUnload, in call order, so a test can tell a close box (User)
    // from unloadForm (Code).
    QList<UnloadReason> queries;
    // While true, formQueryUnload refuses and the window stays loaded; tests set it back to false
    // to let the unload through.
    bool keepOpen = false;
    // Assigning a default Trace zeroes the counters, empties queries and clears keepOpen; init()
    // does this before every test.
    void reset() { *this = Trace(); }
};

// Joins a Qt widget base with FormBase and counts each hook into a Trace, so one template serves
// both the QDialog and the QWidget probes.
template <class Base> class Probe : public Base, public FormBase {
public:
    // A reference to one of the namespace-level Traces, so counts survive the window's deletion
    // and are still readable after an unload.
    Trace& trace;
    explicit Probe(Trace& t) : trace(t) {}

protected:
    void formLoad() override { ++trace.loads; }
    void formActivate() override { ++trace.activations; }
    // The reason is recorded before answering, so a refused unload still appears in queries;
    // returning false keeps the window loaded.
    bool formQueryUnload(UnloadReason reason) override {
        trace.queries << reason;
        return !trace.keepOpen;
    }
    void formUnload() override { ++trace.unloads; }
};

// One Trace per probe class; they live outside the windows because a class's instance is deleted
// and recreated between form<T>() calls.
Trace dialogTrace, childTrace, otherTrace;

} // namespace

// A dialog with two named fields and OK/Cancel buttons, used for lifecycle, modal showing,
// Enter/Esc handling and per-class state.
class frmProbeDialog : public Probe<QDialog> {
    Q_OBJECT
public:
    // Per-class state reached through formState<frmProbeDialog>(); propertiesOutliveTheWindow
    // shows it keeps its value while no instance is loaded.
    struct State {
        int Value = 0;
    };
    // Static accessors, so the value can be set before form<T>() creates the window and read back
    // after it unloads.
    static int Value() { return formState<frmProbeDialog>().Value; }
    static void setValue(int v) { formState<frmProbeDialog>().Value = v; }
    // Filled from Value() in formLoad, so a test can see what state the load hook saw; -1 means
    // formLoad has not run.
    int valueAtLoad = -1;

    frmProbeDialog() : Probe(dialogTrace) {
        auto* layout = new QVBoxLayout(this);
        auto* name = new QLineEdit(this);
        // The object names matter: findChild and ModalDriver::click look children up by them.
        name->setObjectName("txtName");
        auto* code = new QLineEdit(this);
        code->setObjectName("txtCode");
        auto* ok = new QPushButton("确定", this);
        ok->setObjectName("cmdOK");
        auto* cancel = new QPushButton("取消", this);
        cancel->setObjectName("cmdCancel");
        for (QWidget* w : {(QWidget*)name, (QWidget*)code, (QWidget*)ok, (QWidget*)cancel})
            layout->addWidget(w);
        // OK accepts, which is how showModal comes to return QDialog::Accepted; Cancel unloads
        // instead, so its query-unload reason is Code.
        connect(ok, &QPushButton::clicked, this, [this] { accept(); });
        connect(cancel, &QPushButton::clicked, this, [this] { unloadForm(this); });
        // Return in txtName moves focus to the next field; enterMovesOnAndEscCancels checks that
        // txtCode receives it.
        installEnterToTab(name);
        // Makes Esc press cancel; the second half of enterMovesOnAndEscCancels deletes the
        // dialog's QShortcut and Esc then does nothing, so the binding lives in that shortcut.
        setCancelButton(this, cancel);
    }

protected:
    // Calls the Probe hook first so the load count still rises, then captures the state that load
    // sees.
    void formLoad() override {
        Probe::formLoad();
        valueAtLoad = Value();
    }
};

// A plain QWidget window with one named button, used as an MDI child and as a non-dialog modal
// window.
class frmProbeChild : public Probe<QWidget> {
    Q_OBJECT
public:
    frmProbeChild() : Probe(childTrace) {
        auto* b = new QPushButton("保存", this);
        b->setObjectName("cmdSave");
    }
};

// A second hook-counting window, used to take activation from another window and as a second MDI
// child.
class frmProbeOther : public Probe<QWidget> {
    Q_OBJECT
public:
    frmProbeOther() : Probe(otherTrace) {}
};

// A guarded window: `allowed` answers its check; `hooks` lists the check and the hooks in order.
class frmProbeGuarded : public QWidget, public FormBase {
    Q_OBJECT
public:
    // Static so a test can set the answer before form<T>() creates the window; the list persists
    // across instances and each test clears it before reading.
    static inline bool allowed = true;
    static inline QStringList hooks;

protected:
    // Logged before answering, so refused checks appear in hooks too.
    bool formCheck() override {
        hooks << QStringLiteral("check");
        return allowed;
    }
    void formLoad() override { hooks << QStringLiteral("load"); }
    void formActivate() override { hooks << QStringLiteral("activate"); }
    void formUnload() override { hooks << QStringLiteral("unload"); }
};

// formLoad throws, to show that form<T>() lets the exception out and leaves no instance
// registered.
class frmFailing : public QWidget, public FormBase {
    Q_OBJECT
protected:
    void formLoad() override { throw std::runtime_error("no table"); }
};

class tst_framework : public QObject {
    Q_OBJECT

    static void flushDeletes() { QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete); }

private slots:
    // flushDeletes sends the DeferredDelete events that deleteLater posts, which would otherwise
    // wait for the event loop; doing it here completes the previous test's deletions before the
    // traces are cleared.
    void init() {
        destroyAllForms();
        flushDeletes();
        setMdiArea(nullptr);
        dialogTrace.reset();
        childTrace.reset();
        otherTrace.reset();
    }

    void defaultInstanceLifecycle() {
        QVERIFY(!isLoaded<frmProbeDialog>());
        // unloadForm on a class with no instance returns true without asking query-unload.
        QVERIFY(unloadForm<frmProbeDialog>()); // nothing loaded: nothing happens
        QCOMPARE(dialogTrace.queries.size(), 0);

        // The first form<T>() call creates and loads the window; later calls return the same
        // pointer without loading again.
        frmProbeDialog* first = form<frmProbeDialog>();
        QCOMPARE(form<frmProbeDialog>(), first);
        QCOMPARE(dialogTrace.loads, 1);
        QVERIFY(isLoaded<frmProbeDialog>());
        QCOMPARE(loadedForms(), QList<QWidget*>{first});

        QPointer<frmProbeDialog> old(first);
        // Unloading asks query-unload with Code, runs the unload hook and forgets the instance, so
        // the next form<T>() builds a fresh one and loads it a second time.
        QVERIFY(unloadForm<frmProbeDialog>());
        QCOMPARE(dialogTrace.queries, QList<UnloadReason>{UnloadReason::Code});
        QCOMPARE(dialogTrace.unloads, 1);
        QVERIFY(!isLoaded<frmProbeDialog>());
        QVERIFY(!old.isNull()); // deleted only when control is back in the event loop
        frmProbeDialog* second = form<frmProbeDialog>();
        QVERIFY(second != old.data());
        QCOMPARE(dialogTrace.loads, 2);
        // Only after the deferred delete runs does the QPointer to the old instance become null;
        // the new instance is untouched.
        flushDeletes();
        QVERIFY(old.isNull());
        QCOMPARE(form<frmProbeDialog>(), second);
    }

    void propertiesOutliveTheWindow() {
        // Value is per class, not per instance: it can be set with nothing loaded, survives the
        // unload, and a later load sees the newer value.
        frmProbeDialog::setValue(7); // set before the window exists, read when it loads
        QVERIFY(!isLoaded<frmProbeDialog>());
        QCOMPARE(form<frmProbeDialog>()->valueAtLoad, 7);
        unloadForm<frmProbeDialog>();
        QCOMPARE(frmProbeDialog::Value(), 7);
        frmProbeDialog::setValue(3);
        QCOMPARE(form<frmProbeDialog>()->valueAtLoad, 3);
        // Put back to 0 so the state does not carry into later tests, since init() does not reset
        // it.
        frmProbeDialog::setValue(0);
    }

    void queryUnloadTellsUserFromCode() {
        frmProbeDialog* w = form<frmProbeDialog>();
        w->show();
        dialogTrace.keepOpen = true;
        // close() from the close box passes User, unloadForm passes Code; with keepOpen both are
        // refused, the window stays visible and unload never runs.
        QVERIFY(!w->close()); // close box
        QVERIFY(!unloadForm<frmProbeDialog>());
        QCOMPARE(dialogTrace.queries, (QList<UnloadReason>{UnloadReason::User, UnloadReason::Code}));
        QVERIFY(isLoaded<frmProbeDialog>());
        QVERIFY(w->isVisible());
        QCOMPARE(dialogTrace.unloads, 0);

        dialogTrace.keepOpen = false;
        // Once query-unload agrees, close() unloads the class, and the recorded reason is User.
        QVERIFY(w->close());
        QVERIFY(!isLoaded<frmProbeDialog>());
        QCOMPARE(dialogTrace.unloads, 1);
        QCOMPARE(dialogTrace.queries.last(), UnloadReason::User);
    }

    void failedLoadLeavesNothingLoaded() {
        // form<T>() lets the load hook's exception through, and afterwards no instance of the
        // class counts as loaded.
        QVERIFY_THROWS_EXCEPTION(std::runtime_error, form<frmFailing>());
        QVERIFY(!isLoaded<frmFailing>());
    }

    void modalSeamDrivesTheDialog() {
        QStringList seen;
        // A ModalDriver takes the place of the real modal loop: showModal hands it the visible
        // window, and clicking cmdCancel unloads the dialog before showModal returns.
        ModalDriver driver([&](QWidget* w) {
            seen << w->objectName();
            QVERIFY(w->isVisible());
            QVERIFY(ModalDriver::click(w, "cmdCancel")); // unloads itself
        });
        frmProbeDialog::setValue(0);
        showModal(form<frmProbeDialog>());
        QVERIFY(!isLoaded<frmProbeDialog>());
        QCOMPARE(driver.shown(), QStringList{"frmProbeDialog"});
        QCOMPARE(dialogTrace.queries, QList<UnloadReason>{UnloadReason::Code});
        // click returns false when no child has that name; form<T>() here loads a fresh dialog to
        // search.
        QVERIFY(!ModalDriver::click(form<frmProbeDialog>(), "cmdNoSuch"));
    }

    void modalSeamNestsAndHidesWhatIsLeftOpen() {
        // Drivers nest: the newest live one handles showModal, and once it is destroyed the outer
        // one takes over, as the child's showing shows.
        ModalDriver outer([](QWidget*) {});
        int inner = 0;
        {
            ModalDriver driver([&](QWidget*) { ++inner; });
            frmProbeDialog* w = form<frmProbeDialog>();
            showModal(w);
            QVERIFY(!w->isVisible()); // a driver that leaves it open still ends the showing
            QVERIFY(isLoaded<frmProbeDialog>());
        }
        showModal(form<frmProbeChild>());
        QCOMPARE(inner, 1);
        QCOMPARE(outer.shown(), QStringList{"frmProbeChild"});
    }

    void realModalLoopEndsWhenHiddenOrUnloaded() {
        // The event loop really runs here; a timer ends it the way a window's own command would.
        frmProbeDialog* dialog = form<frmProbeDialog>();
        // No driver is set, so the real event loop runs; singleShot(0) fires once it is running,
        // and clicking OK accepts, ending the loop with Accepted.
        QTimer::singleShot(0, dialog, [] { ModalDriver::click(loadedForm<frmProbeDialog>(), "cmdOK"); });
        QCOMPARE(showModal(dialog), int(QDialog::Accepted));

        frmProbeChild* child = form<frmProbeChild>();
        // For a plain widget, unloading ends the loop and showModal returns 0.
        QTimer::singleShot(0, [] { unloadForm<frmProbeChild>(); });
        QCOMPARE(showModal(child), 0);
        QVERIFY(!isLoaded<frmProbeChild>());
        QCOMPARE(childTrace.unloads, 1);
    }

    void activationHooks() {
        frmProbeDialog* a = form<frmProbeDialog>();
        frmProbeOther* b = form<frmProbeOther>();
        a->show();
        QVERIFY(QTest::qWaitForWindowActive(a));
        // The activation hook runs each time the window becomes active, not only the first time: a
        // counts 2 after regaining activation from b.
        QCOMPARE(dialogTrace.activations, 1);
        b->show();
        b->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(b));
        a->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(a));
        QCOMPARE(dialogTrace.activations, 2);
        QCOMPARE(otherTrace.activations, 1);
    }

    void guardedWindowIsCheckedBeforeItLoads() {
        frmProbeGuarded::hooks.clear();
        frmProbeGuarded::allowed = false;
        // Trace of the expected hook list: the refused call adds check; the first allowed
        // form<T>() adds check and load; the second form<T>() adds nothing; showing adds check and
        // activate, so activation is checked too.
        QVERIFY(!form<frmProbeGuarded>()); // refused: never loaded, nothing to unload
        QVERIFY(!isLoaded<frmProbeGuarded>());
        QCOMPARE(frmProbeGuarded::hooks, QStringList{"check"});

        frmProbeGuarded::allowed = true;
        frmProbeGuarded* w = form<frmProbeGuarded>();
        QVERIFY(w);
        QCOMPARE(form<frmProbeGuarded>(), w); // checked once while it stays loaded
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(frmProbeGuarded::hooks, (QStringList{"check", "check", "load", "check", "activate"}));

        // Refused on a later activation: unloaded, not activated.
        frmProbeGuarded::hooks.clear();
        // With the check now refused, reactivating w unloads it instead of activating it;
        // QTRY_VERIFY waits because activation arrives through the event loop.
        frmProbeGuarded::allowed = false;
        auto* other = form<frmProbeOther>();
        other->show();
        other->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(other));
        w->activateWindow();
        QTRY_VERIFY(!isLoaded<frmProbeGuarded>());
        QCOMPARE(frmProbeGuarded::hooks, (QStringList{"check", "unload"}));
        flushDeletes();

        // Loaded for hidden work without its check; asked for again by form<T>(), it is checked then.
        frmProbeGuarded::hooks.clear();
        // hiddenForm loads without the check; the next form<T>() runs the check, and its refusal
        // unloads the window.
        QVERIFY(hiddenForm<frmProbeGuarded>());
        QCOMPARE(frmProbeGuarded::hooks, QStringList{"load"});
        QVERIFY(!form<frmProbeGuarded>());
        QVERIFY(!isLoaded<frmProbeGuarded>());
        QCOMPARE(frmProbeGuarded::hooks, (QStringList{"load", "check", "unload"}));
    }

    void mdiChildren() {
        QMainWindow main;
        auto* area = new QMdiArea(&main);
        main.setCentralWidget(area);
        // setMdiArea names the area that showMdiChild places windows in; init() and the end of
        // this test set it back to null.
        setMdiArea(area);
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));

        // Each window shown goes into its own subwindow, and the last one shown becomes the active
        // subwindow.
        showMdiChild(form<frmProbeChild>());
        showMdiChild(form<frmProbeOther>());
        QCOMPARE(area->subWindowList().size(), 2);
        QCOMPARE(area->activeSubWindow()->widget(), loadedForm<frmProbeOther>());
        const int childActivations = childTrace.activations;
        QCOMPARE(childActivations, 1);

        // Showing an open child again only brings it forward: still two subwindows, one load, but
        // a second activation.
        showMdiChild(form<frmProbeChild>()); // already open: to the front, not loaded again
        QCOMPARE(area->subWindowList().size(), 2);
        QCOMPARE(area->activeSubWindow()->widget(), loadedForm<frmProbeChild>());
        QCOMPARE(childTrace.loads, 1);
        QCOMPARE(childTrace.activations, 2);

        // The main window's controls do not include those of its MDI children.
        QVERIFY(formControls<QPushButton>(&main).isEmpty());
        // formControls does not descend into MDI children; the main window finds no buttons while
        // the child finds its one.
        QCOMPARE(formControls<QPushButton>(loadedForm<frmProbeChild>()).size(), 1);

        // The close box of the subwindow unloads the child.
        area->activeSubWindow()->close();
        // The subwindow's close box unloads the child with reason User; the subwindow leaves the
        // list only after the deferred delete runs.
        QVERIFY(!isLoaded<frmProbeChild>());
        QCOMPARE(childTrace.queries, QList<UnloadReason>{UnloadReason::User});
        flushDeletes();
        QCOMPARE(area->subWindowList().size(), 1);

        QVERIFY(unloadForm<frmProbeOther>());
        flushDeletes();
        QCOMPARE(area->subWindowList().size(), 0);
        // Detaches the area before the stack-owned main window and its area are destroyed.
        setMdiArea(nullptr);
    }

    // A child shown maximised leaves the others as they were shown, while it is open and after it closes.
    void maximisedChildLeavesOthers() {
        // Traced: other shown, child shown and maximised; showing other gives an unmaximised
        // active subwindow; showing child again restores its maximised state; after child unloads,
        // other is active and still not maximised.
        QMainWindow main;
        auto* area = new QMdiArea(&main);
        main.setCentralWidget(area);
        setMdiArea(area);
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        showMdiChild(form<frmProbeOther>());
        showMdiChild(form<frmProbeChild>());
        area->activeSubWindow()->showMaximized();
        showMdiChild(form<frmProbeOther>());
        QVERIFY(!area->activeSubWindow()->isMaximized());
        showMdiChild(form<frmProbeChild>());
        QVERIFY(area->activeSubWindow()->isMaximized());
        QVERIFY(unloadForm<frmProbeChild>());
        flushDeletes();
        QCOMPARE(area->activeSubWindow()->widget(), loadedForm<frmProbeOther>());
        QVERIFY(!area->activeSubWindow()->isMaximized());
        QVERIFY(unloadForm<frmProbeOther>());
        flushDeletes();
        setMdiArea(nullptr);
    }

    void ownVisibility() {
        QWidget window;
        auto* shown = new QPushButton(&window);
        auto* hidden = new QPushButton(&window);
        hidden->hide();
        // isOwnVisible reflects only the widget's own hidden flag, not its ancestors: the same
        // answers before the window is shown and after it is hidden.
        QVERIFY(isOwnVisible(shown)); // the window itself was never shown
        QVERIFY(!isOwnVisible(hidden));
        window.show();
        window.hide();
        QVERIFY(isOwnVisible(shown));
        QVERIFY(!isOwnVisible(hidden));
    }

    void keyedToolBar() {
        KeyedToolBar bar;
        // Arguments run key, caption, icon, tooltip, tag; menu entries attach to a button by its
        // key, and addMenuEntry returns false for an unknown key.
        bar.addButton("New", "新增(&N)", QIcon(), QString(), "tagNew");
        bar.addMenuEntry("New", "NewJk", "新增健康人员");
        bar.addMenuEntry("New", "NewCj", "新增残疾人员");
        bar.addSeparatorButton();
        bar.addButton("Exit", "关闭(&C)");
        QVERIFY(!bar.addMenuEntry("NoSuch", "X", "x"));

        // The separator counts as a button and has an empty key, so the Exit button sits at index
        // 2.
        QCOMPARE(bar.buttonCount(), 3);
        QCOMPARE(KeyedToolBar::keyOf(bar.buttonAt(1)), QString()); // the separator
        QCOMPARE(KeyedToolBar::captionOf(bar.buttonAt(0)), QString("新增(&N)"));
        QCOMPARE(KeyedToolBar::tagOf(bar.buttonAt(0)), QString("tagNew"));
        // Lookup needs the exact key: a different case or an empty key finds nothing.
        QVERIFY(!bar.button("new")); // keys are exact
        QVERIFY(!bar.button(QString()));

        QSignalSpy clicked(&bar, &KeyedToolBar::buttonClicked);
        bar.show();
        auto* newButton = qobject_cast<QToolButton*>(bar.widgetForAction(bar.button("New")));
        QVERIFY(newButton);
        // A button with menu entries is shown as a split button; clicking its main part emits its
        // own key, triggering an entry emits the entry's key.
        QCOMPARE(newButton->popupMode(), QToolButton::MenuButtonPopup);
        QTest::mouseClick(newButton, Qt::LeftButton);
        bar.button("NewCj")->trigger();
        // ModalDriver::click also finds toolbar buttons by key, so the signal fires three times in
        // all.
        QVERIFY(ModalDriver::click(&bar, "Exit"));
        QCOMPARE(clicked.size(), 3);
        QCOMPARE(clicked.at(0).at(0).toString(), QString("New"));
        QCOMPARE(clicked.at(1).at(0).toString(), QString("NewCj"));
        QCOMPARE(clicked.at(2).at(0).toString(), QString("Exit"));

        // Per-button flags are the button's own, whether or not the toolbar shows.
        bar.hide();
        // Visibility and enabled flags are read from the button itself, so they answer correctly
        // while the toolbar is hidden and are independent of each other.
        QVERIFY(bar.isButtonVisible("New"));
        bar.setButtonVisible("Exit", false);
        bar.setButtonEnabled("New", false);
        QVERIFY(!bar.isButtonVisible("Exit"));
        QVERIFY(!bar.isButtonEnabled("New"));
        QVERIFY(bar.isButtonEnabled("Exit")); // hidden, but not disabled
        bar.setButtonEnabled("Exit", false);
        QVERIFY(!bar.isButtonEnabled("Exit"));
        bar.setButtonEnabled("Exit", true);
        QVERIFY(bar.isButtonEnabled("Exit"));
        bar.show();
        // Once the toolbar shows again, the flags set while hidden apply to the button widgets.
        QVERIFY(!bar.widgetForAction(bar.button("Exit"))->isVisible());
        QVERIFY(!newButton->isEnabled());
        bar.setButtonVisible("Exit", true);
        QVERIFY(bar.widgetForAction(bar.button("Exit"))->isEnabled());
    }

    // Alt+letter reaches the active window only: a menu title with the letter first, then the captions of
    // the active inner window; a main-window toolbar serving one inner window answers only while that one is
    // active; a hidden or inactive inner window never answers.
    void altLettersInTheActiveWindow_data() {
        // Each row names the inner window made active, the Alt letter pressed, and the
        // comma-joined list of what ran; an empty string means nothing answered.
        QTest::addColumn<QString>("active");
        QTest::addColumn<char>("letter");
        QTest::addColumn<QString>("expected");
        QTest::newRow("menu title before the served toolbar") << "listA" << 'R' << "menu";
        QTest::newRow("served toolbar, its window active") << "listA" << 'N' << "main:New";
        QTest::newRow("served toolbar, another window active") << "sheetB" << 'N' << "";
        QTest::newRow("menu title before the window's toolbar") << "sheetB" << 'R' << "menu";
        QTest::newRow("active window's toolbar") << "sheetB" << 'S' << "sheetB:Save";
        QTest::newRow("inactive window's toolbar") << "listA" << 'S' << "";
        QTest::newRow("active window's (V) button") << "sheetB" << 'V' << "sheetB:预览(V)";
        QTest::newRow("inactive window's (V) button") << "listA" << 'V' << "";
        QTest::newRow("hidden window's (P) button") << "listA" << 'P' << "";
    }
    // Builds a main window whose menu title and Retire button both carry R; listA is served by the
    // main toolbar, sheetB has its own toolbar and a V button, and hiddenC has a P button but its
    // subwindow is hidden.
    void altLettersInTheActiveWindow() {
        QFETCH(QString, active);
        QFETCH(char, letter);
        QFETCH(QString, expected);
        QStringList ran;
        QMainWindow main;
        QMenu* menu = main.menuBar()->addMenu("人员管理(&R)");
        menu->addAction("人事信息管理");
        auto* area = new QMdiArea(&main);
        main.setCentralWidget(area);
        QMap<QString, QWidget*> inner;
        for (const char* name : {"listA", "sheetB", "hiddenC"}) {
            auto* w = new QWidget;
            w->setObjectName(name);
            auto* layout = new QVBoxLayout(w);
            layout->addWidget(new QLineEdit(w));
            inner[name] = w;
            area->addSubWindow(w)->show();
        }
        auto* mainBar = new KeyedToolBar(&main);
        main.addToolBar(mainBar);
        mainBar->addButton("Retire", "离职(&R)");
        mainBar->addButton("New", "新增(&N)");
        // The callable is asked which window the toolbar acts for; the rows show its buttons
        // answer only while that window is active.
        mainBar->setServedWindow([&] { return inner["listA"]; });
        connect(mainBar, &KeyedToolBar::buttonClicked, this, [&](const QString& k) { ran << "main:" + k; });
        auto* sheetBar = new KeyedToolBar(inner["sheetB"]);
        inner["sheetB"]->layout()->addWidget(sheetBar);
        sheetBar->addButton("Save", "保存(&S)");
        connect(sheetBar, &KeyedToolBar::buttonClicked, this,
                [&](const QString& k) { ran << "sheetB:" + k; });
        for (const auto& [where, caption] :
             {std::pair{"sheetB", "预览(V)"}, std::pair{"hiddenC", "打印(P)"}}) {
            auto* b = new QPushButton(caption, inner[where]);
            inner[where]->layout()->addWidget(b);
            connect(b, &QPushButton::clicked, this,
                    [&, w = QString(where), c = QString(caption)] { ran << w + ":" + c; });
        }
        main.show();
        QVERIFY(QTest::qWaitForWindowActive(&main));
        // Hidden after main is shown, so hiddenC stays loaded but its P button must not answer.
        inner["hiddenC"]->parentWidget()->hide();
        area->setActiveSubWindow(qobject_cast<QMdiSubWindow*>(inner[active]->parentWidget()));
        QLineEdit* field = inner[active]->findChild<QLineEdit*>();
        field->setFocus();
        QCOMPARE(QApplication::focusWidget(), field);

        // Qt::Key_A to Key_Z are consecutive, so the letter's offset from 'A' gives its key code.
        QTest::keyClick(field, Qt::Key(Qt::Key_A + (letter - 'A')), Qt::AltModifier);
        // An opened menu shows as the active popup rather than as a signal; it is logged and
        // closed so it does not hold the keyboard for later rows.
        if (QApplication::activePopupWidget() == menu) {
            ran << "menu";
            menu->close();
        }
        QCOMPARE(ran.join(','), expected);
        // The Alt press must be consumed, not typed into the field.
        QVERIFY(field->text().isEmpty());
    }

    void windowKit() {
        QWidget window;
        QWidget* coolBar = nullptr;
        // makeCoolBar fills the coolBar out-parameter and returns the toolbar inside it; entries
        // give key, caption, tooltip and standard icon, and an empty entry becomes a separator.
        KeyedToolBar* bar = makeCoolBar(
            &window, coolBar, {{"New", "新增(&N)", "增加", QStyle::SP_FileIcon}, {}, {"Exit", "退出(&E)"}});
        QCOMPARE(coolBar->objectName(), QString("CoolBar1"));
        QCOMPARE(bar->objectName(), QString("Toolbar1"));
        QCOMPARE(bar->parentWidget(), coolBar);
        QCOMPARE(bar->buttonCount(), 3);
        QCOMPARE(KeyedToolBar::keyOf(bar->buttonAt(1)), QString()); // the empty entry is a separator
        QCOMPARE(bar->button("New")->toolTip(), QString("增加"));
        QVERIFY(!bar->button("New")->icon().isNull());

        // Esc presses Cancel; Enter on a field never commits the dialog through an auto default.
        OkCancel buttons = makeOkCancel(&window);
        // makeOkCancel returns the two buttons and a layout row holding them; autoDefault is off
        // on both, and Esc in a field clicks Cancel once.
        auto* field = new QLineEdit(&window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(coolBar);
        layout->addWidget(field);
        layout->addLayout(buttons.row);
        QCOMPARE(buttons.ok->objectName(), QString("cmdOK"));
        QCOMPARE(buttons.cancel->text(), QString("取消(&Q)"));
        QVERIFY(!buttons.ok->autoDefault() && !buttons.cancel->autoDefault());
        QSignalSpy cancelled(buttons.cancel, &QPushButton::clicked);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        field->setFocus();
        QTest::keyClick(field, Qt::Key_Escape);
        QCOMPARE(cancelled.size(), 1);

        {
            // WaitCursor sets the wait cursor as an override; release() restores it early, and
            // leaving the scope restores nothing more, leaving no override behind.
            WaitCursor wait;
            QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
            wait.release();
            QVERIFY(!QApplication::overrideCursor());
        } // released once only: a second restore would pop someone else's cursor
        QVERIFY(!QApplication::overrideCursor());
    }

    void orderedList_data() {
        // moveCurrentEntry moves the current row by step and returns false at either end or with
        // no current row; the current row follows the moved entry.
        QTest::addColumn<int>("current");
        QTest::addColumn<int>("step");
        QTest::addColumn<QString>("order"); // the keys after the move
        QTest::addColumn<int>("after");     // the current row after it
        QTest::addColumn<bool>("moved");
        QTest::newRow("up") << 1 << -1 << "BAC" << 0 << true;
        QTest::newRow("down") << 1 << 1 << "ACB" << 2 << true;
        QTest::newRow("top stays") << 0 << -1 << "ABC" << 0 << false;
        QTest::newRow("bottom stays") << 2 << 1 << "ABC" << 2 << false;
        QTest::newRow("nothing chosen") << -1 << 1 << "ABC" << -1 << false;
    }

    void orderedList() {
        QFETCH(int, current);
        QFETCH(int, step);
        QListWidget list;
        for (const char* key : {"A", "B", "C"}) {
            // The key lives in UserRole; after the move each text is checked against its key so
            // text and data are known to travel together.
            auto* item = new QListWidgetItem(QString("entry ") + key, &list);
            item->setData(Qt::UserRole, QString(key));
        }
        list.setCurrentRow(current);
        QTEST(moveCurrentEntry(&list, step), "moved");
        QString order;
        for (int i = 0; i < list.count(); ++i) {
            order += list.item(i)->data(Qt::UserRole).toString();
            QCOMPARE(list.item(i)->text(), "entry " + list.item(i)->data(Qt::UserRole).toString());
        }
        QTEST(order, "order");
        QTEST(list.currentRow(), "after");
    }

    void monthPicker() {
        // The clock is pinned so the picker's current year and month are fixed; the month box is
        // filled at construction with twelve entries whose data runs 1 to 12.
        setFixedNow(QDateTime(QDate(2026, 3, 10), QTime(9, 0)));
        QWidget owner;
        QComboBox year, month;
        MonthPicker picker(&year, &month, &owner);
        QStringList calls;
        picker.onYearChanged([&] { calls << "year"; });
        picker.onMonthChanged([&] { calls << "month"; });
        QCOMPARE(month.count(), 12);
        QCOMPARE(month.itemText(11), QString("12月份"));
        QCOMPARE(month.itemData(11).toInt(), 12);

        // fill lists years from the pinned year down to the argument, newest first, so three
        // entries, and selects the pinned year and month without calling either callback.
        picker.fill(2024);
        QVERIFY(calls.isEmpty()); // filling is not the operator's choice
        QCOMPARE(year.count(), 3);
        QCOMPARE(year.itemText(0), QString("2026"));
        QCOMPARE(year.itemText(2), QString("2024"));
        QCOMPARE(picker.year(), 2026);
        QCOMPARE(picker.month(), 3);

        // Only the operator's changes call back; picking the middle year and the last month yields
        // year then month.
        year.setCurrentIndex(1);
        month.setCurrentIndex(11);
        QCOMPARE(calls, (QStringList{"year", "month"}));
        QCOMPARE(picker.year(), 2025);
        QCOMPARE(picker.month(), 12);
        // Refilling reselects the pinned month and still calls nothing, so the count stays at 2.
        picker.fill(2024); // a second fill starts again from this year and month, still silently
        QCOMPARE(calls.size(), 2);
        QCOMPARE(year.count(), 3);
        QCOMPARE(picker.month(), 3);
        // An invalid QDateTime is passed at the end so the pinned time is not left set for later
        // tests.
        setFixedNow(QDateTime());
    }

    void enterMovesOnAndEscCancels() {
        frmProbeDialog* w = form<frmProbeDialog>();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* name = w->findChild<QLineEdit*>("txtName");
        name->setFocus();
        // Return moves focus on; Esc then runs cmdCancel through the shortcut, which unloads with
        // reason Code.
        QTest::keyClick(name, Qt::Key_Return);
        QCOMPARE(w->focusWidget(), w->findChild<QLineEdit*>("txtCode"));

        QTest::keyClick(w->focusWidget(), Qt::Key_Escape);
        QVERIFY(!isLoaded<frmProbeDialog>()); // Esc ran cmdCancel, which unloads
        QCOMPARE(dialogTrace.queries, QList<UnloadReason>{UnloadReason::Code});
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Without a cancel button Esc leaves the dialog as it is, with what was typed: not asked, not hidden.
        dialogTrace.reset();
        w = form<frmProbeDialog>();
        // The only QShortcut in the dialog is the Esc binding; with it gone Esc neither asks
        // query-unload nor hides, and typed text remains.
        delete w->findChild<QShortcut*>();
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        auto* typed = w->findChild<QLineEdit*>("txtName");
        typed->setFocus();
        QTest::keyClicks(typed, "abc");
        QTest::keyClick(typed, Qt::Key_Escape);
        QVERIFY(w->isVisible());
        QVERIFY(isLoaded<frmProbeDialog>());
        QCOMPARE(typed->text(), QStringLiteral("abc"));
        QVERIFY(dialogTrace.queries.isEmpty());
        QVERIFY(unloadForm(w));
        QCOMPARE(dialogTrace.unloads, 1);
    }

    void twipsToPixels_data() {
        // The rows imply 15 twips per pixel rounded to nearest: 22/15 ≈ 1.47 gives 1, 23/15 ≈ 1.53
        // gives 2, 11400/15 = 760, and -30 gives -2.
        QTest::addColumn<int>("twips");
        QTest::addColumn<int>("pixels");
        QTest::newRow("zero") << 0 << 0;
        QTest::newRow("one pixel") << 15 << 1;
        QTest::newRow("rounds down") << 22 << 1;
        QTest::newRow("rounds up") << 23 << 2;
        QTest::newRow("main window width") << 11400 << 760;
        QTest::newRow("negative") << -30 << -2;
    }
    void twipsToPixels() {
        QFETCH(int, twips);
        QFETCH(int, pixels);
        QCOMPARE(Platform::twips(twips), pixels);
    }

    void fileDialogsAreScripted() {
        // Each dialog call takes the next scripted answer and records its request; with none left
        // it returns an empty string, as a cancelled dialog would.
        FileDialogScript script;
        script.answer("/tmp/a.xlsx");
        QCOMPARE(getSaveFileName(nullptr, "导出", "/tmp", "*.xlsx"), QString("/tmp/a.xlsx"));
        QCOMPARE(getOpenFileName(nullptr, "打开"), QString()); // nothing left: cancelled
        QCOMPARE(script.requests().size(), 2);
        // Each request records whether it was a save dialog and the filter it was given.
        QVERIFY(script.requests().at(0).save);
        QCOMPARE(script.requests().at(0).filter, QString("*.xlsx"));
        QVERIFY(!script.requests().at(1).save);
    }

    // A note waits for a box of the window it was raised in (the hold's window, else the focus's): another
    // window's box never carries it, nor does a box saying an outcome is not known; once idle it goes alone.
    void notesGoWithTheirWindow_data() {
        // Columns: which window's box comes next, its text, whether the note is raised under a
        // hold given ownBox, and whether the note heads that box.
        QTest::addColumn<QString>("boxFrom");   // the window whose box comes next: "own", "other"
        QTest::addColumn<QString>("box");       // what that box says
        QTest::addColumn<bool>("heldByEditor"); // raised under a hold given the owning window's editor
        QTest::addColumn<bool>("carried");      // the note heads that box
        // A box with this text never carries a note, even from its own window.
        const QString unknown = kOutcomeUnknown;
        QTest::newRow("own window's box") << "own"
                                          << "失败" << false << true;
        QTest::newRow("another window's box") << "other"
                                              << "失败" << false << false;
        QTest::newRow("held, another window's box") << "other"
                                                    << "失败" << true << false;
        QTest::newRow("held, own window's box") << "own"
                                                << "失败" << true << true;
        QTest::newRow("own box saying the outcome is unknown") << "own" << unknown << false << false;
    }
    void notesGoWithTheirWindow() {
        QFETCH(QString, boxFrom);
        QFETCH(QString, box);
        QFETCH(bool, heldByEditor);
        QFETCH(bool, carried);
        QWidget own, other;
        auto* ownBox = new QLineEdit(&own);
        auto* otherBox = new QLineEdit(&other);
        (new QVBoxLayout(&own))->addWidget(ownBox);
        (new QVBoxLayout(&other))->addWidget(otherBox);
        own.show();
        other.show();
        QVERIFY(QTest::qWaitForWindowExposed(&own) && QTest::qWaitForWindowExposed(&other));
        // The recorder captures boxes in order instead of showing them, so their texts can be
        // compared.
        MsgBoxRecorder rec;
        const QString note = kEarlierSaveStored;
        {
            // While this hold is in scope no note is delivered alone; a second hold given ownBox
            // ties the note to own's window whatever has focus.
            NoteHold entry; // an entry under way: nothing goes alone meanwhile
            std::optional<NoteHold> hold;
            if (heldByEditor) {
                hold.emplace(ownBox);
                // The focus is elsewhere by now: the hold says whose the note is.
                other.activateWindow();
                otherBox->setFocus();
                QTRY_VERIFY(otherBox->hasFocus());
            } else {
                own.activateWindow();
                ownBox->setFocus();
                QTRY_VERIFY(ownBox->hasFocus());
            }
            // The note goes to the hold's window when one was given, otherwise to the window with
            // focus.
            addNote(note);
            QWidget* from = boxFrom == QLatin1String("own") ? &own : &other;
            from->activateWindow();
            (boxFrom == QLatin1String("own") ? ownBox : otherBox)->setFocus();
            QTRY_VERIFY(from->isActiveWindow());
            // Whether the box carries the note depends on the window it comes from, not the one
            // active when the note was raised.
            msgBox(box);
        }
        QCOMPARE(rec.count() >= 1, true);
        // A carried note is joined before the box text with a newline; otherwise the box shows
        // alone.
        QCOMPARE(rec.messages().first().text, carried ? note + QLatin1Char('\n') + box : box);
        // Not carried: it goes alone once the program is idle.
        if (!carried) QTRY_COMPARE(rec.lastText(), note);
        // The short wait lets any further delivery happen, so the final count is exact: one box
        // when carried, two otherwise.
        QTest::qWait(50);
        QCOMPARE(rec.count(), carried ? 1 : 2);
    }
};

QTEST_MAIN(tst_framework)
#include "tst_framework.moc"
