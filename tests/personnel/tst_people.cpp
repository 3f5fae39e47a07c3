/*
 * Drives the personnel list window through an operator's paths: tabs, department nodes, simple and
 * combined searches, sorting, code display, the progress window, every toolbar command, delete and
 * restore, leaving, health and staff-type conversions, transfers and their history. Most cases run
 * once per engine row from addEngineRows. Each test opens a RightsFixture::Session, loads the code
 * maps, seeds people with addPerson or addRoster, records message boxes and then opens the list.
 * Modal dialogs are worked inside ModalDriver callbacks and the combined search through
 * FilterHook, so nothing waits for a user. Outcomes are read from grid ids, recorded messages and
 * database snapshots, and cleanup unloads every form so no window carries into the next test.
 */
#include "DisplayGrid/DisplayGrid.h"
#include "Filter/frmFilter.h"
#include "NumberText/NumericText.h"
#include "PeopleFixture.h"
#include "RelationLink/cmbRelationLink.h"
#include "personnel/frmDateTotal.h"
#include "personnel/frmExchangeJKCJ.h"
#include "personnel/frmExchangeRylx.h"
#include "personnel/frmPeople.h"
#include "personnel/frmPeopleModify.h"
#include "personnel/frmRetire.h"
#include "personnel/frmTurn.h"
#include "personnel/frmTurnInfo.h"
#include "personnel/mdlRatio.h"
#include "reports/frmPreview.h"
#include "reports/mdlTotalChart.h"
#include "sheet/SheetDocument.h"
#include "sheet/SheetPrint.h"
#include "sheet/SheetView.h"
#include "shell/frmFrame.h"
#include "shell/frmMain.h"
#include "shell/frmProcessBar.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDbProcess.h"
#include "shell/mdlInitApp.h"
#include "ui/Clock.h"
#include "ui/FileDialogs.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTabBar>
#include <QToolBar>
#include <QTreeWidget>
#include <QtTest>

using namespace MirtManage;
using namespace PeopleFixture;
using Platform::ModalDriver;
using Platform::MsgBoxRecorder;
using RightsFixture::allowWrites;
using RightsFixture::count;
using RightsFixture::exec;
using RightsFixture::refuseWrites;

namespace {
// Fixed as the application's current date in initTestCase; dialog defaults such as today and today
// minus 30 days are compared with it.
const QDate kToday(2004, 3, 15);

// Works the combined search's dialog instead of showing it.
struct FilterHook {
    // Installs the hook for as long as the object lives; the destructor clears it, so a hook made
    // inside a step only works the dialogs opened during that step.
    explicit FilterHook(MirtFilter::frmFilter::ShowHook hook) {
        MirtFilter::frmFilter::setShowHook(std::move(hook));
    }
    ~FilterHook() { MirtFilter::frmFilter::setShowHook({}); }
};

// Records which top-level windows were shown, by object name.
struct ShownWindows : QObject {
    QStringList names;
    ShownWindows() { qApp->installEventFilter(this); }
    ~ShownWindows() override { qApp->removeEventFilter(this); }
    // Returns false so every event still reaches its target; only Show events of top-level windows
    // are recorded, by object name.
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            names << o->objectName();
        return false;
    }
};

// The list as the dispatcher opens it, after its first fill.
frmPeople* openList() {
    // The main window and its toolbar strip are shown first, as the dispatcher does. The list is
    // held in a QPointer because a refused operator makes it unload while opening; then the wait
    // ends as soon as the pointer is null, and null is returned.
    frmMain* main = Platform::form<frmMain>();
    main->show();
    main->CoolBar1()->show();
    QPointer<frmPeople> w = Platform::form<frmPeople>();
    Platform::showMdiChild(w);
    QTest::qWaitForWindowActive(main);
    // Waits up to three seconds for the first fill, seen as a non-empty sql().
    QTest::qWaitFor([&] { return !w || !w->sql().isEmpty(); }, 3000);
    return w;
}

// Column 1 holds the person's id; row 0 is the header, and the blank rows that pad the grid are
// skipped.
QStringList ids(frmPeople* w) {
    QStringList out;
    for (int r = 1; r < w->GridDetail->Rows(); ++r)
        if (!w->GridDetail->getCellText(r, 1).isEmpty()) out << w->GridDetail->getCellText(r, 1);
    return out;
}

// Tabs are found by their data key. Setting the index of the tab that is already current emits no
// change, so tabBarClicked is emitted instead to make the list refill.
void selectTab(frmPeople* w, const QString& key) {
    for (int i = 0; i < w->Tab1->count(); ++i)
        if (w->Tab1->tabData(i).toString() == key) {
            if (w->Tab1->currentIndex() == i)
                emit w->Tab1->tabBarClicked(i);
            else
                w->Tab1->setCurrentIndex(i);
        }
}

// Nodes are matched on the key in Qt::UserRole. setCurrentItem alone does not emit itemClicked, so
// it is emitted by hand; an unknown key fails the test with that key as the message.
void clickNode(frmPeople* w, const QString& key) {
    for (QTreeWidgetItemIterator it(w->tvwCompany); *it; ++it)
        if ((*it)->data(0, Qt::UserRole).toString() == key) {
            w->tvwCompany->setCurrentItem(*it);
            emit w->tvwCompany->itemClicked(*it, 0);
            return;
        }
    QFAIL(qPrintable(key));
}

// field indexes cmbSearchField, whose entries follow strSearchFields as set in init (0 is XM, 1 is
// SFZH); op 0 is "contains" and 1 "does not contain", as the query steps use them.
void search(frmPeople* w, int field, int op, const QString& text) {
    w->cmbSearchField->setCurrentIndex(field);
    w->cmbOperator->setCurrentIndex(op);
    w->txtSearchValue->setText(text);
    w->cmdSearch->click();
}

// Selects the grid row holding the person (0: a blank row after the last one).
void selectPerson(frmPeople* w, int id) {
    // An id of 0 is matched against empty text, so it selects the first blank row after the
    // people.
    for (int r = 1; r < w->GridDetail->Rows(); ++r)
        if (w->GridDetail->getCellText(r, 1) == (id ? QString::number(id) : QString())) {
            w->GridDetail->setRow(r);
            return;
        }
    QFAIL("row not found");
}

// Gives the field's position in strShowFields, which is both its cmbSort index and, plus 2, its
// grid column; -1 when the field is not shown.
int sortIndex(frmPeople* w, const QString& field) {
    for (int i = 0; i < w->strShowFields().size(); ++i)
        if (w->strShowFields()[i][0] == field) return i;
    return -1;
}

// The roster of the query tests. ZGBM sorts by ID, JCRQ the other way round.
void addRoster() {
    // With JCRQ as January 10 minus the id, id 1 enters on the 9th and id 7 on the 3rd. By status
    // the roster splits into in service 1, 2 and 3, left 4, retired 5, and deleted 6 and 7 (YXX
    // 1).
    struct P {
        int id;
        const char* name;
        int bm, jkcj, ryzt, yxx;
    };
    const P people[] = {{1, "张三", 1, 1, 1, 0}, {2, "李四", 1, 0, 1, 0}, {3, "王五", 2, 1, 1, 0},
                        {4, "赵六", 1, 1, 2, 0}, {5, "钱七", 2, 0, 3, 0}, {6, "张八", 1, 1, 1, 1},
                        {7, "周九", 2, 1, 2, 1}};
    for (const P& p : people)
        addPerson(p.id, {{"XM", QString::fromUtf8(p.name)},
                         {"BM", p.bm},
                         {"JKCJ", p.jkcj},
                         {"RYZT", p.ryzt},
                         {"YXX", p.yxx},
                         {"JCRQ", QDate(2001, 1, 10 - p.id)}});
}
} // namespace

class tst_people : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        TestSupport::usePrivateSettings();
        Platform::setFixedNow(QDateTime(kToday, QTime(9, 0)));
    }
    void init() {
        // Reset before each test because some tests change them: display raises intFscRybl to 100.
        // The reminder test passes the same 20 to fnComputeRatio.
        intGroupId = 2;
        intFscRybl = 20;
        strSearchFields = {"XM", "SFZH", "JTZZ", "SGZH", "CJZH", "", ""};
    }
    void cleanup() {
        // Unloads every form and runs the deferred deletes now, so no window or pending deletion
        // reaches the next test.
        Platform::destroyAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Tab, node, simple search, combined search and sort, one after the other as an operator goes.
    void query_data() { TestSupport::addEngineRows(); }
    // The steps share one list and run in order, each starting from the state the previous left.
    // The searches and sorts apply to in-service people 1 to 3 unless a tab says otherwise: 张
    // among them matches only 1, since 张八 (6) is deleted, and on the deleted tab the kept search
    // finds 6 and not 7. Sorted by entry date, "does not contain 张" gives 3 then 2, because 3
    // entered later.
    void query() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        fnSetCodesMap();
        addRoster();
        MsgBoxRecorder msgs;
        frmPeople* w = openList();
        QVERIFY(w);
        QCOMPARE(w->fnTabKey(), QStringLiteral("strUsed"));
        // ZGBM is the default sort; JCRQ is used for the newest-entry-first step.
        const int byCode = sortIndex(w, "ZGBM"), byEntry = sortIndex(w, "JCRQ");
        QCOMPARE(w->cmbSort->currentIndex(), byCode);

        struct Step {
            const char* name;
            std::function<void()> act;
            QStringList expected;
        };
        const QList<Step> steps = {
            {"first fill: in service, every department", [] {}, {"1", "2", "3"}},
            {"left", [&] { selectTab(w, "strLz"); }, {"4"}},
            {"retired", [&] { selectTab(w, "strTx"); }, {"5"}},
            {"deleted, whatever the status", [&] { selectTab(w, "strDeleted"); }, {"6", "7"}},
            {"department 1", [&] { selectTab(w, "strUsed"), clickNode(w, "Department_1"); }, {"1", "2"}},
            {"its healthy staff", [&] { clickNode(w, "Department_1_1"); }, {"1"}},
            {"its disabled staff", [&] { clickNode(w, "Department_1_0"); }, {"2"}},
            {"root again", [&] { clickNode(w, "RootKey_"); }, {"1", "2", "3"}},
            {"name contains 张", [&] { search(w, 0, 0, "张"); }, {"1"}},
            {"search kept on another tab", [&] { selectTab(w, "strDeleted"); }, {"6"}},
            {"and on a sort", [&] { selectTab(w, "strUsed"), w->cmbSort->setCurrentIndex(byEntry); }, {"1"}},
            {"does not contain 张, newest entry first", [&] { search(w, 0, 1, "张"); }, {"3", "2"}},
            {"a node click drops the search", [&] { clickNode(w, "Department_2"); }, {"3"}},
            {"combined: one OR reaching a deleted person",
             [&] {
                 // The node and sort are set back first, so the combined search starts from the
                 // root in code order.
                 clickNode(w, "RootKey_");
                 w->cmbSort->setCurrentIndex(byCode);
                 // Fills filter rows 1 and 2 with field, operator, value and connector; the first
                 // row's "或者" joins them with OR. Of the two people named, only 3 is in service.
                 FilterHook hook([](MirtFilter::frmFilter& f) {
                     const QStringList rows[] = {{"姓名", "等于", "王五", "或者"},
                                                 {"姓名", "等于", "张八", ""}};
                     for (int r = 0; r < 2; ++r)
                         for (int c = 0; c < 4; ++c)
                             f.setTextMatrix(r + 1, c, rows[r][c]);
                     f.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
                 });
                 // Opens the filter through the toolbar; the hook runs in place of showing it.
                 w->fnClickToolBar(QStringLiteral("Search"));
             },
             {"3"}},
            {"a cancelled combined search changes nothing",
             [&] {
                 // A hook that never presses OK leaves the filter without a result, and the list
                 // keeps its rows.
                 FilterHook hook([](MirtFilter::frmFilter&) {});
                 w->fnClickToolBar(QStringLiteral("Search"));
             },
             {"3"}},
            {"combined only for its own fill", [&] { selectTab(w, "strUsed"); }, {"1", "2", "3"}},
            {"identity number, not found", [&] { search(w, 1, 0, "99999"); }, {}},
        };
        for (const Step& step : steps) {
            step.act();
            QVERIFY2(ids(w) == step.expected,
                     qPrintable(QString::fromUtf8(step.name) + ": " + ids(w).join(',')));
            // The label shows the number of people found, so an empty result reads 0 records.
            QCOMPARE(w->lblRecordCount->text(), QStringLiteral("共检索到%1条记录").arg(step.expected.size()));
        }
        QCOMPARE(msgs.count(), 1); // the reminder only
        // The combined condition text stays in MultiWhere even after the fills that no longer
        // apply it.
        QVERIFY2(w->MultiWhere().contains(QStringLiteral(" OR ")), qPrintable(w->MultiWhere()));
    }

    // An empty sort value comes first on both engines, equal ones in record order.
    void sortPutsEmptyValuesFirst_data() { TestSupport::addEngineRows(); }
    // Person 3 gets a Null code and persons 1 and 2 the same code Z, so the expected order 3, 1, 2
    // puts the empty value first and keeps the equal pair in id order.
    void sortPutsEmptyValuesFirst() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        fnSetCodesMap();
        addRoster();
        RightsFixture::exec(QStringLiteral("UPDATE MIRTPEOPLE SET ZGBM=NULL WHERE ID=3"));
        RightsFixture::exec(QStringLiteral("UPDATE MIRTPEOPLE SET ZGBM='Z' WHERE ID IN (1,2)"));
        RightsFixture::exec(QStringLiteral("UPDATE MIRTPEOPLE SET XM='张三' WHERE ID=1"));
        MsgBoxRecorder msgs;
        frmPeople* w = openList();
        QVERIFY(w);
        QCOMPARE(w->cmbSort->currentIndex(), sortIndex(w, "ZGBM"));
        QCOMPARE(ids(w), (QStringList{"3", "1", "2"}));
    }

    // Hostile and odd search texts are matched as text; % and _ stay wildcards.
    void searchTexts_data() { TestSupport::addEngineRows(); }
    // The names hold a quote, a backslash and a percent sign. The two injection texts match
    // nobody. "O'B" and the backslash match literally. "%" and "_" match everyone as wildcards,
    // and "0%" reaches only "50%". An empty text matches everyone. The unchanged snapshot shows no
    // search text wrote anything.
    void searchTexts() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        fnSetCodesMap();
        addPerson(1, {{"XM", "O'Brien"}});
        addPerson(2, {{"XM", "a\\b"}});
        addPerson(3, {{"XM", "50%"}});
        const QStringList before = snapshot();
        MsgBoxRecorder msgs;
        frmPeople* w = openList();
        const QList<std::pair<QString, QStringList>> cases = {
            {"'; DROP TABLE MIRTPEOPLE; --", {}},
            {"%' OR '1'='1", {}},
            {"O'B", {"1"}},
            {"\\", {"2"}},
            {"a\\b", {"2"}},
            {"%", {"1", "2", "3"}},
            {"0%", {"3"}},
            {"_", {"1", "2", "3"}},
            {"", {"1", "2", "3"}},
        };
        for (const auto& [text, expected] : cases) {
            search(w, 0, 0, text);
            QVERIFY2(ids(w) == expected, qPrintable(text + ": " + ids(w).join(',')));
        }
        QCOMPARE(snapshot(), before);
        QCOMPARE(msgs.count(), 1);
    }

    // Codes as names, YGQX raw, Null and unknown codes empty, dates and the row count.
    void display_data() { TestSupport::addEngineRows(); }
    // Raising intFscRybl to 100 keeps this roster under the ratio, so the only message is the
    // reminder. The MAPFIELD update shows YGQX with sort id 0, so it becomes the first shown
    // field. Person 2 has an unknown department 99 and Null work type, entry date and phone, which
    // must show as empty cells, while an age of 0 shows as 0.
    void display() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        fnSetCodesMap();
        intFscRybl = 100;
        exec("UPDATE MAPFIELD SET ISSHOW=1, SORTID=0 WHERE INTTYPE=1 AND FIELDNAME='YGQX'");
        addPerson(1, {{"BM", 2}, {"GZ", 1}, {"XB", 0}, {"RYLX", 1}, {"JKCJ", 0}, {"RYZT", 1}, {"YGQX", 2}});
        addPerson(2, {{"BM", 99}, {"GZ", QVariant()}, {"JCRQ", QVariant()}, {"LXDH", QVariant()}, {"NL", 0}});
        MsgBoxRecorder msgs;
        frmPeople* w = openList();
        QCOMPARE(w->strShowFields().first()[0], QStringLiteral("YGQX"));
        // strShowFields ends with an all-empty entry, and the shared strPeopleColumns must hold
        // the same list.
        QCOMPARE(w->strShowFields().last(), (std::array<QString, 4>{}));
        QCOMPARE(strPeopleColumns, w->strShowFields());
        auto cell = [&](int row, const char* field) {
            // Shown fields start at grid column 2.
            return w->GridDetail->getCellText(row, sortIndex(w, field) + 2);
        };
        QCOMPARE(cell(1, "YGQX"), QStringLiteral("2"));
        QCOMPARE(cell(1, "BM"), QStringLiteral("财务科"));
        QCOMPARE(cell(1, "GZ"), QStringLiteral("普工"));
        QCOMPARE(cell(1, "XB"), QStringLiteral("男"));
        QCOMPARE(cell(1, "RYLX"), QStringLiteral("非生产人员"));
        QCOMPARE(cell(1, "JKCJ"), QStringLiteral("残疾"));
        QCOMPARE(cell(1, "RYZT"), QStringLiteral("在职"));
        QCOMPARE(cell(1, "JCRQ"), QStringLiteral("2001-02-01"));
        QCOMPARE(cell(1, "XM"), QStringLiteral("人员1"));
        QCOMPARE(cell(2, "BM"), QString());
        QCOMPARE(cell(2, "GZ"), QString());
        QCOMPARE(cell(2, "JCRQ"), QString());
        QCOMPARE(cell(2, "LXDH"), QString());
        QCOMPARE(cell(2, "NL"), QStringLiteral("0"));
        QCOMPARE(w->GridDetail->getCellText(2, 0), QStringLiteral("2"));
        // Two people still give 20 rows, the grid's minimum.
        QCOMPARE(w->GridDetail->Rows(), 20);
        QCOMPARE(w->GridDetail->Cols(), w->strShowFields().size());
        QVERIFY2(msgs.count() == 1, qPrintable(msgs.lastText())); // nothing but the reminder
    }

    // The grid keeps at least 20 rows and otherwise has one per person plus the header: 19 people
    // give 20, 20 give 21. The progress window appears only above 100 people: 100 do not show it,
    // 101 do.
    void rowsAndProgress_data() {
        QTest::addColumn<int>("people");
        QTest::addColumn<int>("rows");
        QTest::addColumn<bool>("progress");
        QTest::newRow("5") << 5 << 20 << false;
        QTest::newRow("19") << 19 << 20 << false;
        QTest::newRow("20") << 20 << 21 << false;
        QTest::newRow("100") << 100 << 101 << false;
        QTest::newRow("101") << 101 << 102 << true;
    }
    void rowsAndProgress() {
        QFETCH(int, people);
        QFETCH(int, rows);
        QFETCH(bool, progress);
        RightsFixture::Session s(Platform::DbSqlite);
        fnSetCodesMap();
        for (int id = 1; id <= people; ++id)
            addPerson(id);
        MsgBoxRecorder msgs;
        ShownWindows shown;
        frmPeople* w = openList();
        QCOMPARE(w->GridDetail->Rows(), rows);
        QCOMPARE(shown.names.contains(QStringLiteral("frmProcessBar")), progress);
        // The progress window is deleted through deferred deletion, so those events are run before
        // checking that it is unloaded.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!Platform::isLoaded<frmProcessBar>());
        QVERIFY(w->GridDetail->isVisible());
    }

    // A failed fill reports, shows the grid again and closes the progress window.
    void failedFill() {
        RightsFixture::Session s(Platform::DbSqlite);
        fnSetCodesMap();
        for (int id = 1; id <= 101; ++id)
            addPerson(id);
        MsgBoxRecorder msgs;
        frmPeople* w = openList();
        w->setSqlCondition({QStringLiteral(" AND NOSUCHCOLUMN=?"), {1}});
        selectTab(w, "strLz");
        QVERIFY(msgs.lastText().startsWith(QStringLiteral("显示人员信息错误，错误原因：")));
        QCOMPARE(msgs.messages().last().icon, int(Platform::MsgExclamation));
        QVERIFY(w->GridDetail->isVisible());
        // No busy cursor may be left behind after the failure.
        QVERIFY(QApplication::overrideCursor() == nullptr);
        // A MAPFIELD column MIRTPEOPLE does not have is refused before any query.
        Platform::destroyAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // A field name holding a second statement is written into MAPFIELD, and a new list must
        // reject it while loading.
        exec("UPDATE MAPFIELD SET FIELDNAME='XM; DELETE FROM MIRTPEOPLE' WHERE INTTYPE=1 AND FIELDNAME='NL'");
        msgs.clear();
        frmPeople* again = Platform::form<frmPeople>();
        QCOMPARE(msgs.lastText(),
                 QStringLiteral("显示人员信息字段错误，错误原因：\n无效的字段名 XM; DELETE FROM MIRTPEOPLE"));
        // With NL no longer shown, the sort list must hold every shown field except the trailing
        // empty entry; if NL were still shown, -1 is expected, which no count can equal.
        QCOMPARE(again->cmbSort->count(),
                 sortIndex(again, "NL") < 0 ? again->strShowFields().size() - 1 : -1);
        // All 101 rows are still there, so the DELETE inside the field name never ran.
        QCOMPARE(count("SELECT COUNT(*) FROM MIRTPEOPLE"), 101);
    }

    // key × tab × selection: the refusal message, or the window the command opens.
    void commands_data() {
        // Person 0 selects a blank row and -1 a person deleted after the fill. The outcome joins,
        // with '|', the modal windows opened, then the prints, then the messages. Questions are
        // answered No, so "Deleted" on person 6 yields only the question. Close and the unknown
        // lowercase "edit" yield nothing. New opens a healthy new editor whatever the tab, and a
        // Retrive outside the deleted tab is refused.
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<int>("person");
        QTest::addColumn<QString>("outcome");
        auto row = [](const char* key, const char* tab, int person, const char* outcome) {
            QTest::newRow(qPrintable(QStringLiteral("%1 %2 %3").arg(key, tab).arg(person)))
                << QString::fromLatin1(key) << QString::fromLatin1(tab) << person
                << QString::fromUtf8(outcome);
        };
        row("New", "strDeleted", 0, "frmPeopleModify new healthy");
        row("NewJk", "strUsed", 0, "frmPeopleModify new healthy");
        row("NewCj", "strLz", 0, "frmPeopleModify new disabled");
        row("Edit", "strUsed", 0, "编辑人员信息前请先选择人员！");
        row("Edit", "strDeleted", 6, "已删除人不能修改个人信息！");
        row("Edit", "strLz", 4, "frmPeopleModify edit 4");
        row("Deleted", "strUsed", 0, "请先选择人员信息");
        row("Deleted", "strDeleted", 6, "确实要删除人员（张八）吗？");
        row("Retrive", "strUsed", 1, "请选择删除人员！");
        row("Retrive", "strDeleted", 0, "请先选择人员信息");
        row("Retire", "strUsed", 0, "请先选择人员信息");
        row("Retire", "strDeleted", 6, "删除人员不能离职！");
        row("Retire", "strUsed", 1, "frmRetire new");
        row("Retire", "strTx", 5, "frmRetire edit");
        row("Turn", "strUsed", 2, "frmTurn 李四");
        row("TurnInfo", "strDeleted", 7, "frmTurnInfo 7");
        row("Exchange", "strUsed", 2, "frmExchangeJKCJ CJTOJK 李四");
        row("Exchange_JKCJ", "strUsed", 1, "frmExchangeJKCJ JKTOCJ 张三");
        row("Exchange_SCFSC", "strUsed", 3, "frmExchangeRylx SCTOFSC 王五");
        row("Turn", "strUsed", 0, "转换前请先选择人员！");
        row("Turn", "strLz", 4, "只有在职人员才能进行人员调动！");
        row("TurnInfo", "strUsed", 0, "请先选择人员！");
        row("Exchange", "strUsed", 0, "转换前请先选择人员！");
        row("Exchange", "strTx", 5, "只有在职人员才能进行人员转换！");
        row("Exchange_JKCJ", "strDeleted", 6, "只有在职人员才能进行人员转换！");
        row("Exchange_SCFSC", "strUsed", 0, "转换前请先选择人员！");
        row("Exchange_SCFSC", "strLz", 4, "只有在职人员才能进行人员转换！");
        row("Exchange_JKCJ", "strUsed", -1, "取健康残疾信息失败！");
        row("Exchange_SCFSC", "strUsed", -1, "取人员类型失败！");
        row("Total", "strUsed", 0, "frmDateTotal 0 合同统计查询");
        row("HTTotal", "strLz", 4, "frmDateTotal 0 合同统计查询");
        row("SYTotal", "strUsed", 0, "frmDateTotal 1 试用统计查询");
        row("TXTotal", "strTx", 0, "frmDateTotal 2 退休统计查询");
        row("LZTotal", "strLz", 0, "frmDateTotal 3 离职统计查询");
        row("Search", "strUsed", 0, "frmFilter");
        row("Print", "strUsed", 0, "print 1 Dialog");
        row("Preview", "strLz", 4, "print 1 Preview");
        row("PriviewEdit", "strUsed", 1, "frmPreview 人员信息查询打印");
        row("Close", "strUsed", 1, "");
        row("edit", "strUsed", 1, "");
    }
    void commands() {
        QFETCH(QString, key);
        QFETCH(QString, tab);
        QFETCH(int, person);
        QFETCH(QString, outcome);
        RightsFixture::Session s(Platform::DbSqlite);
        fnSetCodesMap();
        addRoster();
        // The print template is copied into the session home's report folder, where the print
        // commands find it.
        QDir().mkpath(s.home.file(QStringLiteral("report")));
        QVERIFY(QFile::copy(TestSupport::deliveredDir() + QStringLiteral("/report/print.cll"),
                            s.home.file(QStringLiteral("report/print.cll"))));
        QTemporaryDir printFolder;
        // Prints and previews are recorded into the temporary folder instead of reaching a
        // printer.
        Platform::SheetPrintRecorder printed(printFolder.path());
        MsgBoxRecorder msgs;
        frmPeople* w = openList();
        selectTab(w, tab);
        // -1: a person who vanished after the fill.
        selectPerson(w, person == -1 ? 1 : person);
        if (person == -1) exec("DELETE FROM MIRTPEOPLE WHERE ID=1");
        msgs.clear();
        // Every question in the command is answered No.
        msgs.answer(Platform::MsgNo);
        const QStringList before = snapshot();
        QStringList seen;
        // The filter is recorded by name and never shown, so "Search" gives "frmFilter".
        FilterHook filter([&](MirtFilter::frmFilter& f) { seen << f.objectName(); });
        // Each modal window is described by its object name plus the static state the list set for
        // it, such as new or edit, the person's id or name, the conversion key or the report type
        // and title.
        ModalDriver driver([&](QWidget* window) {
            QString what = window->objectName();
            if (auto* editor = qobject_cast<frmPeopleModify*>(window))
                what += frmPeopleModify::IsNew()
                            ? (frmPeopleModify::IsNewJk() ? QStringLiteral(" new healthy")
                                                          : QStringLiteral(" new disabled"))
                            : QStringLiteral(" edit %1").arg(frmPeopleModify::PeopleId());
            if (auto* total = qobject_cast<frmDateTotal*>(window))
                what += QStringLiteral(" %1 ").arg(frmDateTotal::TOTALTYPE()) + total->windowTitle();
            if (qobject_cast<frmRetire*>(window)) what += frmRetire::IsNew() ? " new" : " edit";
            if (qobject_cast<frmTurn*>(window)) what += QLatin1Char(' ') + frmTurn::PeopleName();
            if (qobject_cast<frmTurnInfo*>(window))
                what += QStringLiteral(" %1").arg(frmTurnInfo::PeopleId());
            if (qobject_cast<frmExchangeJKCJ*>(window))
                what += QLatin1Char(' ') + frmExchangeJKCJ::ExchangeKey() + QLatin1Char(' ') +
                        frmExchangeJKCJ::PeopleName();
            if (qobject_cast<frmExchangeRylx*>(window))
                what += QLatin1Char(' ') + frmExchangeRylx::ExchangeKey() + QLatin1Char(' ') +
                        frmExchangeRylx::PeopleName();
            if (auto* preview = qobject_cast<frmPreview*>(window))
                what += QLatin1Char(' ') + preview->Cell1->document().SheetGetText(0, 1);
            seen << what;
        });
        w->fnClickToolBar(key);
        QStringList outcomes = seen;
        // Printed or previewed: the whole list, title, header and rows, on one page.
        for (const Platform::SheetPrintRecord& r : printed.records())
            outcomes << QStringLiteral("print %1 %2")
                            .arg(r.pages)
                            .arg(r.kind == Platform::SheetPrintRecord::Dialog ? "Dialog" : "Preview");
        for (const Platform::MsgRecord& m : msgs.messages())
            outcomes << m.text;
        QCOMPARE(outcomes.join(QLatin1Char('|')), outcome);
        // No command, refused or answered No, may change the database.
        QCOMPARE(snapshot(), before);
    }

    // The list's prints propose its own title, also right after another report was previewed.
    void listPrintsProposeTheirTitle() {
        // Another report's title is set as the current module before printing. Print and then the
        // preview's Excel button must still propose the list's own title, both as the PDF name and
        // as the folder of the file dialog, inside the remembered folder.
        RightsFixture::Session s(Platform::DbSqlite);
        fnSetCodesMap();
        addRoster();
        QDir().mkpath(s.home.file(QStringLiteral("report")));
        QVERIFY(QFile::copy(TestSupport::deliveredDir() + QStringLiteral("/report/print.cll"),
                            s.home.file(QStringLiteral("report/print.cll"))));
        QTemporaryDir printFolder;
        Platform::SheetPrintRecorder printed(printFolder.path());
        // A script with no answers cancels every file dialog it is asked for.
        Platform::FileDialogScript files; // cancelled
        MsgBoxRecorder msgs;
        frmPeople* w = openList();
        frmPreview::setCurrentModule(QStringLiteral("2026参保情况表"));
        w->fnClickToolBar(QStringLiteral("Print"));
        ModalDriver driver([&](QWidget* window) {
            if (auto* preview = qobject_cast<frmPreview*>(window))
                emit preview->Toolbar1->buttonClicked(QStringLiteral("Excel"));
        });
        w->fnClickToolBar(QStringLiteral("PriviewEdit"));
        const QString proposed =
            QDir(Platform::rememberedFolder()).filePath(QStringLiteral("人员信息查询打印"));
        QCOMPARE(printed.records().size(), 1);
        QCOMPARE(printed.records().at(0).proposedPdf, proposed + QStringLiteral(".pdf"));
        QCOMPARE(files.requests().size(), 1);
        QCOMPARE(files.requests().at(0).dir, proposed);
    }

    // A double click on a blank row asks for a person; one while Edit is disabled does nothing.
    void doubleClick() {
        // On a blank row the double click gives the same message as Edit; on person 2 it opens the
        // editor. Then group 3 is given only New, the login changes, and with Edit disabled a
        // double click opens nothing and shows nothing.
        RightsFixture::Session s(Platform::DbSqlite);
        fnSetCodesMap();
        addRoster();
        RightsFixture::addGroup3();
        RightsFixture::grant(3, QStringLiteral("frmPeople"), QStringLiteral("New"));
        MsgBoxRecorder msgs;
        frmPeople* w = openList();
        selectPerson(w, 0);
        msgs.clear();
        emit w->GridDetail->DblClick(w->GridDetail->Key());
        QCOMPARE(msgs.lastText(), QStringLiteral("编辑人员信息前请先选择人员！"));
        selectPerson(w, 2);
        {
            ModalDriver driver;
            emit w->GridDetail->DblClick(w->GridDetail->Key());
            QCOMPARE(driver.shown(), QStringList({"MirtManage::frmPeopleModify"}));
        }
        // Group 3 may only add people.
        Platform::destroyAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        RightsFixture::loginAs(2);
        w = openList();
        QVERIFY(w);
        QVERIFY(!Platform::form<frmMain>()->Toolbar1()->isButtonEnabled(QStringLiteral("Edit")));
        QVERIFY(Platform::form<frmMain>()->Toolbar1()->isButtonEnabled(QStringLiteral("New")));
        selectPerson(w, 2);
        msgs.clear();
        ModalDriver driver;
        emit w->GridDetail->DblClick(w->GridDetail->Key());
        QVERIFY(driver.shown().isEmpty());
        QCOMPARE(msgs.count(), 0);
    }

    // Delete and restore change YXX only, take the row away and leave the next person (or nobody) current.
    void deleteAndRestore_data() { TestSupport::addEngineRows(); }
    // Deleting person 2 sets only YXX, checked against the whole record read before. The row
    // leaves the list and the next person, 3, becomes current. Deleting 3, the last row, leaves
    // nobody current, so the next Deleted asks for a person.
    void deleteAndRestore() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        fnSetCodesMap();
        addRoster();
        MsgBoxRecorder msgs;
        frmPeople* w = openList();
        const QVariantMap person2 = readPerson(2);
        selectPerson(w, 2);
        msgs.clear();
        w->fnClickToolBar(QStringLiteral("Deleted"));
        QCOMPARE(msgs.messages()[0].text, QStringLiteral("确实要删除人员（李四）吗？"));
        QCOMPARE(msgs.messages()[0].icon, int(Platform::MsgQuestion));
        QCOMPARE(msgs.lastText(), QStringLiteral("删除人员（李四）成功！"));
        QVariantMap expected = person2;
        expected["YXX"] = QStringLiteral("1");
        QCOMPARE(readPerson(2), expected);
        QCOMPARE(ids(w), QStringList({"1", "3"}));
        QCOMPARE(w->GridDetail->Key(), QStringLiteral("3"));
        w->fnClickToolBar(QStringLiteral("Deleted"));
        QCOMPARE(ids(w), QStringList({"1"}));
        QCOMPARE(w->GridDetail->Key(), QString());
        // Nobody is current now: the next command asks for a person.
        msgs.clear();
        w->fnClickToolBar(QStringLiteral("Deleted"));
        QCOMPARE(msgs.lastText(), QStringLiteral("请先选择人员信息"));

        // "No" changes nothing.
        selectPerson(w, 1);
        const QStringList before = snapshot();
        // With No, neither the database nor the list changes.
        msgs.answer(Platform::MsgNo);
        w->fnClickToolBar(QStringLiteral("Deleted"));
        QCOMPARE(snapshot(), before);
        QCOMPARE(ids(w), QStringList({"1"}));

        // Restore on the deleted tab: the person goes back to the status the record has.
        selectTab(w, "strDeleted");
        // The deleted tab now shows 2 and 3 besides the roster's 6 and 7.
        QCOMPARE(ids(w), QStringList({"2", "3", "6", "7"}));
        selectPerson(w, 2);
        msgs.clear();
        w->fnClickToolBar(QStringLiteral("Retrive"));
        QCOMPARE(msgs.messages()[0].text, QStringLiteral("确实要恢复人员（李四）吗？"));
        QCOMPARE(msgs.lastText(), QStringLiteral("恢复人员（李四）成功！"));
        // Restoring clears YXX, so the record matches the one read before the delete.
        QCOMPARE(readPerson(2), person2);
        QCOMPARE(w->GridDetail->Key(), QStringLiteral("3"));

        // A refused statement: the failure message with its reason, the row stays. A person who is gone:
        // the failure with the reason, and the tab shows what is stored.
        refuseWrites(QStringLiteral("MIRTPEOPLE"), QStringLiteral("UPDATE"));
        msgs.clear();
        w->fnClickToolBar(QStringLiteral("Retrive"));
        QCOMPARE(msgs.lastText(), QStringLiteral("恢复人员（王五）失败！\nrefused by test"));
        QCOMPARE(msgs.messages().last().icon, int(Platform::MsgExclamation));
        QCOMPARE(ids(w), QStringList({"3", "6", "7"}));
        allowWrites(QStringLiteral("MIRTPEOPLE"), QStringLiteral("UPDATE"));
        exec("DELETE FROM MIRTPEOPLE WHERE ID=3");
        msgs.clear();
        w->fnClickToolBar(QStringLiteral("Retrive"));
        QCOMPARE(msgs.lastText(), QStringLiteral("恢复人员（）失败！\n") + kListRowChanged);
        QCOMPARE(ids(w), QStringList({"6", "7"}));
    }

    // The reminder once per loading, after the rights check; a refused operator sees only the refusal.
    void reminderAndRights_data() { TestSupport::addEngineRows(); }
    // Ten people make the ratio exceed the limit of 20 set in init, so loading shows the reminder
    // and then the exclamation warning. Both texts must equal what fnComputeRatio gives for the
    // stored counts.
    void reminderAndRights() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        fnSetCodesMap();
        for (int id = 1; id <= 10; ++id)
            addPerson(id, {{"RYLX", id <= 4 ? 1 : 0}, {"JKCJ", id <= 3 ? 0 : 1}});
        MsgBoxRecorder msgs;
        frmPeople* w = openList();
        const RatioOutcome r = fnComputeRatio(fnReadRatioCounts(), 20);
        QVERIFY(r.blnExceeded);
        QCOMPARE(msgs.count(), 2);
        QCOMPARE(msgs.messages()[0].text, r.strReminder);
        QCOMPARE(
            msgs.messages()[0].text,
            QStringLiteral("提醒：公司现有残疾人员3人，健康人员7人，生产人员8人，残疾人员占生产人员的37.5%"));
        QCOMPARE(msgs.messages()[1].text, r.strWarning);
        QCOMPARE(msgs.messages()[1].icon, int(Platform::MsgExclamation));
        // Activated again: no second reminder, no refill needed.
        Platform::form<frmFrame>();
        Platform::showMdiChild(Platform::form<frmFrame>());
        Platform::showMdiChild(w);
        QTest::qWait(50);
        QCOMPARE(msgs.count(), 2);

        // The close box hides the toolbar too.
        QVERIFY(Platform::form<frmMain>()->CoolBar1()->isVisible());
        // Closing the MDI window around the list unloads it and hides the main window's toolbar
        // strip.
        w->parentWidget()->close();
        QTRY_VERIFY(!Platform::isLoaded<frmPeople>());
        QVERIFY(!Platform::form<frmMain>()->CoolBar1()->isVisible());
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // Refused: the refusal only, the toolbar hidden, the list unloaded; its keys then do nothing.
        RightsFixture::addGroup3();
        RightsFixture::loginAs(2);
        msgs.clear();
        QPointer<frmPeople> refused = openList();
        QTRY_VERIFY(!Platform::isLoaded<frmPeople>());
        QCOMPARE(msgs.count(), 1);
        QCOMPARE(msgs.lastText(), QStringLiteral("对不起，你没有使用该窗口的权限!"));
        QVERIFY(!Platform::form<frmMain>()->CoolBar1()->isVisible());
        ModalDriver driver;
        // With the list unloaded, its toolbar key opens no dialog.
        Platform::form<frmMain>()->Toolbar1()->button(QStringLiteral("New"))->trigger();
        QVERIFY(driver.shown().isEmpty());
    }

    // Exit registers the list with the main window's toolbar, unloads it and hides the toolbar; shutdown
    // unloads it as well.
    void exitAndShutdown() {
        // Deleting the list's FUNCTIONS rows first makes Exit register them again; the expected
        // rows are its buttons and toolbar keys.
        RightsFixture::Session s(Platform::DbSqlite);
        fnSetCodesMap();
        MsgBoxRecorder msgs;
        exec("DELETE FROM FUNCTIONS WHERE MODULE_CODE='frmPeople'");
        openList();
        Platform::form<frmMain>()->Toolbar1()->button(QStringLiteral("Exit"))->trigger();
        QVERIFY(!Platform::isLoaded<frmPeople>());
        QVERIFY(!Platform::form<frmMain>()->CoolBar1()->isVisible());
        QCOMPARE(
            RightsFixture::rows("SELECT FUNC_TYPE,FUNC_CODE FROM FUNCTIONS WHERE MODULE_CODE='frmPeople'"),
            QStringList({"BUTTON|cmdSearch", "TOOLBAR|Deleted", "TOOLBAR|Edit", "TOOLBAR|Exchange",
                         "TOOLBAR|New", "TOOLBAR|Preview", "TOOLBAR|Retire", "TOOLBAR|Retrive",
                         "TOOLBAR|Search", "TOOLBAR|Total", "TOOLBAR|Turn"}));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        openList();
        bool ended = false;
        // The end-of-program action is replaced by a flag so fnExitSystem does not end the test
        // process, and it is reset afterwards.
        fnSetEndProgram([&] { ended = true; });
        fnExitSystem();
        fnSetEndProgram({});
        QVERIFY(ended);
        QVERIFY(!Platform::isLoaded<frmPeople>());
    }

    // The date query narrows the tab's list; a second OK replaces the first condition.
    void dateQuery_data() { TestSupport::addEngineRows(); }
    // Contract end dates are March 1, March 15 and April 1; person 4 has left. The dialog opens
    // with "before" on today and "after" 30 days earlier. Before today gives 1 and 2, March 15
    // included; after March 15 gives 2 and 3; between March 1 and April 1 gives 1 and 2. Each OK
    // replaces the previous condition.
    void dateQuery() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        fnSetCodesMap();
        addPerson(1, {{"HTJSRQ", QDate(2004, 3, 1)}});
        addPerson(2, {{"HTJSRQ", QDate(2004, 3, 15)}});
        addPerson(3, {{"HTJSRQ", QDate(2004, 4, 1)}});
        addPerson(4, {{"RYZT", 2}, {"LCRQ", QDate(2003, 6, 1)}});
        MsgBoxRecorder msgs;
        frmPeople* w = openList();
        QStringList seen;
        ModalDriver driver([&](QWidget* window) {
            auto* d = qobject_cast<frmDateTotal*>(window);
            QVERIFY(d);
            QCOMPARE(d->dtBefore->date(), kToday);
            QCOMPARE(d->dtAfter->date(), kToday.addDays(-30));
            QVERIFY(d->optBefore->isChecked());
            d->cmdOK->click(); // contract ends on or before today
            seen << ids(w).join(',');
            d->optAfter->setChecked(true);
            d->dtAfter->setDate(QDate(2004, 3, 15));
            d->cmdOK->click();
            seen << ids(w).join(',');
            d->optBeside->setChecked(true);
            d->dtStart->setDate(QDate(2004, 3, 1));
            d->dtEnd->setDate(QDate(2004, 4, 1));
            d->cmdOK->click();
            seen << ids(w).join(',');
            d->cmdCancel->click();
        });
        w->fnClickToolBar(QStringLiteral("HTTotal"));
        QCOMPARE(seen, QStringList({"1,2", "2,3", "1,2"}));
        QVERIFY(!Platform::isLoaded<frmDateTotal>());
        // After Cancel the last condition still filters the list.
        QCOMPARE(ids(w), QStringList({"1", "2"})); // the condition stays in the list

        // Leaving dates: "after" today finds everybody still in service.
        ModalDriver leaving([&](QWidget* window) {
            auto* d = qobject_cast<frmDateTotal*>(window);
            d->optAfter->setChecked(true);
            d->cmdOK->click();
            seen << ids(w).join(',');
            selectTab(w, "strLz");
            d->optBefore->setChecked(true);
            d->cmdOK->click();
            seen << ids(w).join(',');
        });
        selectTab(w, "strUsed");
        w->fnClickToolBar(QStringLiteral("LZTotal"));
        // The strings seen are appended to those of the first dialog, so the leaving results start
        // at index 3.
        QCOMPARE(seen.mid(3), QStringList({"1,2,3", "4"}));
        // A node click drops it.
        clickNode(w, "RootKey_");
        selectTab(w, "strUsed");
        QCOMPARE(ids(w), QStringList({"1", "2", "3"}));
    }

    // --- the dialogs the list opens ---

    // Leaving dates: today and the entry date pass, tomorrow and the day before entry do not, no entry date
    // skips that check.
    void leavingDates_data() {
        // Today and a date equal to the entry date are accepted; tomorrow and the day before entry
        // are refused; with no entry date only the "not after today" check applies.
        QTest::addColumn<QDate>("entry");
        QTest::addColumn<QDate>("left");
        QTest::addColumn<QString>("message");
        QTest::newRow("today") << QDate(2001, 2, 1) << kToday << "人员（人员1）离职成功！";
        QTest::newRow("tomorrow") << QDate(2001, 2, 1) << kToday.addDays(1) << "离职日期不能大于当前日期！";
        QTest::newRow("entry date") << QDate(2003, 5, 6) << QDate(2003, 5, 6) << "人员（人员1）离职成功！";
        QTest::newRow("day before entry")
            << QDate(2003, 5, 6) << QDate(2003, 5, 5) << "离职日期不能小于进厂日期！";
        QTest::newRow("no entry date") << QDate() << QDate(1990, 1, 1) << "人员（人员1）离职成功！";
    }
    // The dialog stays open only when the date is refused. On success RYZT becomes 2 and the
    // person leaves the in-service list.
    void leavingDates() {
        QFETCH(QDate, entry);
        QFETCH(QDate, left);
        QFETCH(QString, message);
        RightsFixture::Session s(Platform::DbSqlite);
        fnSetCodesMap();
        addPerson(1, {{"JCRQ", entry.isValid() ? QVariant(entry) : QVariant()}});
        MsgBoxRecorder msgs;
        frmPeople* w = openList();
        selectPerson(w, 1);
        bool stayed = false;
        ModalDriver driver([&](QWidget* window) {
            auto* d = qobject_cast<frmRetire*>(window);
            QCOMPARE(d->dtLzDate->date(), kToday);
            d->dtLzDate->setDate(left);
            msgs.clear();
            d->cmdOK->click();
            stayed = Platform::isLoaded<frmRetire>();
        });
        w->fnClickToolBar(QStringLiteral("Retire"));
        QCOMPARE(msgs.lastText(), message);
        const bool ok = message.endsWith(QStringLiteral("离职成功！"));
        QCOMPARE(stayed, !ok);
        QCOMPARE(readPerson(1)["RYZT"], ok ? QStringLiteral("2") : QStringLiteral("1"));
        QCOMPARE(ids(w), ok ? QStringList() : QStringList({"1"}));
    }

    // Which rows go: tab × tick, with the status written; the reason trimmed and stored as typed.
    void leavingRows_data() {
        // Each tab seeds its own status: 1 in service, 2 left, 3 retired. The tick picks retired
        // (3), otherwise left (2). The row leaves the tab only when the status changes, so a left
        // person left unticked stays.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("tab");
        QTest::addColumn<bool>("retired");
        QTest::addColumn<bool>("removed");
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)}) {
            const char* engine = kind == Platform::DbSqlite ? "sqlite" : "postgres";
            QTest::addRow("%s in service, retired", engine) << kind << "strUsed" << true << true;
            QTest::addRow("%s in service, left", engine) << kind << "strUsed" << false << true;
            QTest::addRow("%s left, now retired", engine) << kind << "strLz" << true << true;
            QTest::addRow("%s left, still left", engine) << kind << "strLz" << false << false;
            QTest::addRow("%s retired, now left", engine) << kind << "strTx" << false << true;
            QTest::addRow("%s retired, still retired", engine) << kind << "strTx" << true << false;
        }
    }
    void leavingRows() {
        MIRT_FETCH_ENGINE(kind);
        QFETCH(QString, tab);
        QFETCH(bool, retired);
        QFETCH(bool, removed);
        RightsFixture::Session s(kind);
        fnSetCodesMap();
        const int status = tab == "strUsed" ? 1 : tab == "strLz" ? 2 : 3;
        for (int id = 1; id <= 3; ++id)
            addPerson(id, {{"RYZT", status}, {"LZYY", QVariant()}, {"LCRQ", QVariant()}});
        MsgBoxRecorder msgs;
        frmPeople* w = openList();
        selectTab(w, tab);
        selectPerson(w, 2);
        // A reason padded with spaces and holding quotes and statement text; it must be stored
        // trimmed and otherwise unchanged.
        const QString reason = QStringLiteral("  '; DROP TABLE MIRTPEOPLE; -- O'Brien  ");
        ModalDriver driver([&](QWidget* window) {
            auto* d = qobject_cast<frmRetire*>(window);
            // The dialog is new only from the in-service tab; elsewhere it edits the existing
            // leaving record.
            QCOMPARE(frmRetire::IsNew(), tab == "strUsed");
            QCOMPARE(d->txtName->text(), QStringLiteral("人员2"));
            QCOMPARE(d->txtLzCause->text(), QString()); // a Null reason and date show empty and today
            QCOMPARE(d->dtLzDate->date(), kToday);
            d->txtLzCause->setText(reason);
            d->chkTx->setChecked(retired);
            d->cmdOK->click();
        });
        w->fnClickToolBar(QStringLiteral("Retire"));
        QCOMPARE(msgs.lastText(), tab == "strUsed" ? QStringLiteral("人员（人员2）离职成功！")
                                                   : QStringLiteral("人员（人员2）修改离职信息成功！"));
        QCOMPARE(msgs.messages().last().icon, int(Platform::MsgInformation));
        const QVariantMap row = readPerson(2);
        QCOMPARE(row["RYZT"], retired ? QStringLiteral("3") : QStringLiteral("2"));
        QCOMPARE(row["LZYY"], QStringLiteral("'; DROP TABLE MIRTPEOPLE; -- O'Brien"));
        // The leaving date is stored as today's ISO date.
        QCOMPARE(row["LCRQ"], kToday.toString(Qt::ISODate));
        QCOMPARE(ids(w), removed ? QStringList({"1", "3"}) : QStringList({"1", "2", "3"}));
        if (removed) QCOMPARE(w->GridDetail->Key(), QStringLiteral("3"));
        // Person 1 keeps the tab's status; only the selected person is written.
        QCOMPARE(readPerson(1)["RYZT"], QString::number(status));
    }

    // A person who vanished since the dialog opened: the changed-record message, and the dialog stays with
    // its input.
    void leavingVanished() {
        // The person is deleted while the dialog is open. OK then reports the deletion, keeps the
        // dialog open with its input and leaves the list unrefilled.
        RightsFixture::Session s(Platform::DbSqlite);
        fnSetCodesMap();
        addPerson(1);
        MsgBoxRecorder msgs;
        frmPeople* w = openList();
        selectPerson(w, 1);
        QString kept;
        ModalDriver driver([&](QWidget* window) {
            auto* d = qobject_cast<frmRetire*>(window);
            exec("DELETE FROM MIRTPEOPLE");
            d->txtLzCause->setText(QStringLiteral("搬家"));
            d->cmdOK->click();
            QVERIFY(Platform::isLoaded<frmRetire>());
            kept = d->txtLzCause->text();
            d->cmdCancel->click();
        });
        w->fnClickToolBar(QStringLiteral("Retire"));
        QCOMPARE(msgs.lastText(), QStringLiteral("人员（人员1）已被其他操作员删除，您所做的更改未保存！"));
        QCOMPARE(kept, QStringLiteral("搬家"));
        QCOMPARE(ids(w), QStringList({"1"}));
    }

    // Healthy to disabled: the checks in order; the person's own and same-name rows pass, another name's
    // deleted row is refused with its name. Disabled to healthy checks nothing.
    void healthConversion_data() { TestSupport::addEngineRows(); }
    // Person 1 is healthy, person 2 a deleted row with the same name and certificate 0088, person
    // 3 a deleted 赵六 with 0099, person 4 disabled and person 5 healthy. Blank or space-only text
    // counts as empty; 0099 is refused naming 赵六; 0088 passes because it belongs to the same name.
    // Person 1 then leaves the list and 4 becomes current.
    void healthConversion() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        fnSetCodesMap();
        addPerson(1, {{"XM", "王五"}, {"CJZH", "0077"}});
        addPerson(2, {{"XM", "王五"}, {"YXX", 1}, {"CJZH", "0088"}});
        addPerson(3, {{"XM", "赵六"}, {"YXX", 1}, {"CJZH", "0099"}});
        addPerson(4, {{"XM", "钱七"}, {"JKCJ", 0}});
        addPerson(5, {{"XM", "孙八"}});
        MsgBoxRecorder msgs;
        frmPeople* w = openList();
        selectPerson(w, 1);
        QStringList seen;
        ModalDriver driver([&](QWidget* window) {
            auto* d = qobject_cast<frmExchangeJKCJ*>(window);
            QVERIFY(d->frmJKtoCJ->isVisible());
            QVERIFY(!d->frmCJtoJK->isVisible());
            QCOMPARE(d->lblJKtoCJ->text(), QStringLiteral("王五"));
            const QList<std::pair<QString, QString>> tries = {
                {"  ", "0099"}, {"肢体", " "}, {"肢体", "0099"}, {"肢体", "0088"}};
            for (const auto& [cjqk, cjzh] : tries) {
                d->txtCJQK->setText(cjqk);
                d->txtCJZH->setText(cjzh);
                msgs.clear();
                d->cmdOK->click();
                seen << msgs.lastText();
            }
        });
        w->fnClickToolBar(QStringLiteral("Exchange"));
        QCOMPARE(seen, QStringList({"残疾情况不能为空", "残疾证号不能为空",
                                    "残疾证号已经存在，姓名为（赵六）", "人员转换成功！"}));
        QCOMPARE(ids(w), QStringList({"4", "5"}));
        QCOMPARE(w->GridDetail->Key(), QStringLiteral("4"));
        QCOMPARE(
            count("SELECT COUNT(*) FROM MIRTPEOPLE WHERE XM='王五' AND JKCJ=0 AND CJZH='0088' AND YXX=0"), 1);

        // Disabled to healthy: the other frame, no field checked.
        seen.clear();
        ModalDriver back([&](QWidget* window) {
            auto* d = qobject_cast<frmExchangeJKCJ*>(window);
            QVERIFY(d->frmCJtoJK->isVisible());
            QVERIFY(!d->frmJKtoCJ->isVisible());
            d->cmdOK->click();
            seen << msgs.lastText();
        });
        // Person 4 is current, so this converts the disabled person back; that frame has no
        // fields, and OK succeeds at once.
        w->fnClickToolBar(QStringLiteral("Exchange_JKCJ"));
        QCOMPARE(seen, QStringList({"人员转换成功！"}));
        QCOMPARE(ids(w), QStringList({"5"}));
    }

    // Staff type: success takes the row away (the last one: nobody current); a person converted meanwhile
    // through another connection fails and nothing is written.
    void typeConversion_data() { TestSupport::addEngineRows(); }
    // Person 2 is non-production, so the tip asks to make them production staff. Success removes
    // the only converted row, and as it was the last row nobody stays current.
    void typeConversion() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        fnSetCodesMap();
        addPerson(1);
        addPerson(2, {{"RYLX", 1}});
        MsgBoxRecorder msgs;
        frmPeople* w = openList();
        selectPerson(w, 2);
        QString tip;
        ModalDriver driver([&](QWidget* window) {
            auto* d = qobject_cast<frmExchangeRylx*>(window);
            tip = d->lblTip->text();
            d->cmdOK->click();
        });
        w->fnClickToolBar(QStringLiteral("Exchange_SCFSC"));
        QCOMPARE(tip, QStringLiteral("将此非生产人员转换成生产人员吗？"));
        QCOMPARE(msgs.lastText(), QStringLiteral("人员转换成功！"));
        QCOMPARE(ids(w), QStringList({"1"}));
        QCOMPARE(w->GridDetail->Key(), QString());

        selectPerson(w, 1);
        bool stayed = false;
        ModalDriver meanwhile([&](QWidget* window) {
            auto* d = qobject_cast<frmExchangeRylx*>(window);
            {
                Platform::Connection other;
                other.open(strConnection);
                other.execute(QStringLiteral("UPDATE MIRTPEOPLE SET RYZT=2 WHERE ID=1"));
            }
            const QStringList before = snapshot();
            d->cmdOK->click();
            stayed = Platform::isLoaded<frmExchangeRylx>();
            // A failed conversion writes nothing, and the dialog stays open.
            QCOMPARE(snapshot(), before);
            d->cmdCancel->click();
        });
        w->fnClickToolBar(QStringLiteral("Exchange_SCFSC"));
        // The reason on a second line: the person is no longer in service.
        QCOMPARE(msgs.lastText(), QStringLiteral("人员状态失败！\n人员不在职或不存在"));
        QVERIFY(stayed);
        QCOMPARE(ids(w), QStringList({"1"}));
    }

    // Transfer: the question first, the missing work type alone, "No", a forced failure, then success with
    // the row updated in place and the history written.
    void transfer_data() { TestSupport::addEngineRows(); }
    // Empty department and work type give the question, then both messages. After a department is
    // chosen, only the work-type part remains, still starting with its line break. No asks once
    // and changes nothing. A refused history insert reports the database's reason, leaves every
    // table unchanged and keeps the dialog. Then the transfer succeeds.
    void transfer() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        fnSetCodesMap();
        addPerson(1, {{"BM", 1}, {"GZ", 1}, {"XM", "王五"}});
        addPerson(2, {{"BM", 1}, {"GZ", 1}});
        MsgBoxRecorder msgs;
        frmPeople* w = openList();
        selectPerson(w, 1);
        const int bmCol = sortIndex(w, "BM") + 2, gzCol = sortIndex(w, "GZ") + 2;
        QCOMPARE(w->GridDetail->getCellText(1, bmCol), QStringLiteral("厂部办公室"));
        QStringList seen;
        ModalDriver driver([&](QWidget* window) {
            auto* d = qobject_cast<frmTurn*>(window);
            QCOMPARE(frmTurn::SourceBm(), 1);
            // The department list starts on its blank item, whose value is 0.
            QCOMPARE(d->cmbBm->HiddenValue().toInt(), 0);
            // Nothing chosen: the question with an empty department, then the department message.
            msgs.clear();
            d->cmdOK->click();
            seen << msgs.messages().first().text << msgs.lastText();
            d->cmbBm->SelectItem(3); // 二车间? the third item after the blank one
            const int bm = d->cmbBm->HiddenValue().toInt();
            QVERIFY(bm != 0);
            msgs.clear();
            d->cmdOK->click();
            seen << msgs.lastText();
            d->cmbGZ->SelectItem(2);
            msgs.clear();
            msgs.answer(Platform::MsgNo);
            QStringList before = snapshot();
            d->cmdOK->click();
            QCOMPARE(msgs.count(), 1);
            QCOMPARE(snapshot(), before);
            refuseWrites(QStringLiteral("PEOPLETURN"), QStringLiteral("INSERT"));
            msgs.clear();
            d->cmdOK->click();
            seen << msgs.lastText();
            QCOMPARE(snapshot(), before);
            QVERIFY(Platform::isLoaded<frmTurn>());
            allowWrites(QStringLiteral("PEOPLETURN"), QStringLiteral("INSERT"));
            d->cmdOK->click();
            seen << msgs.lastText();
        });
        w->fnClickToolBar(QStringLiteral("Turn"));
        QCOMPARE(seen.mid(0, 2),
                 QStringList({"确定要将（王五）调动到（）吗？", "部门不能为空！\r\n工种不能为空！"}));
        QCOMPARE(seen.size(), 5);
        QCOMPARE(seen.at(2), QStringLiteral("\r\n工种不能为空！"));
        // The database's reason on a second line.
        QVERIFY2(seen.at(3).startsWith(QStringLiteral("人员调动失败！\n")) &&
                     seen.at(3).contains(QStringLiteral("refused by test")),
                 qPrintable(seen.at(3)));
        QCOMPARE(seen.at(4), QStringLiteral("人员调动成功！"));
        const QVariantMap row = readPerson(1);
        QCOMPARE(ids(w), QStringList({"1", "2"}));
        QCOMPARE(w->GridDetail->Key(), QStringLiteral("1"));
        // The row is updated in place and shows the names of the new codes.
        QCOMPARE(w->GridDetail->getCellText(1, bmCol), colBM.value(row["BM"].toString()));
        QCOMPARE(w->GridDetail->getCellText(1, gzCol), colGZ.value(row["GZ"].toString()));
        QVERIFY(row["BM"].toString() != QStringLiteral("1"));
        // The history row records the department and work type the person had before the transfer:
        // 1 and 1, not cancelled.
        QCOMPARE(RightsFixture::rows("SELECT PEOPLE_ID,DEPARTMENT_ID,WORK_ID,CANCELFLAG FROM PEOPLETURN"),
                 QStringList({"1|1|1|0"}));
    }

    // History: this person's valid entries in date order; deleting one cancels only that entry.
    // A transfer is of the person as the dialog showed them: another clerk's transfer, change of
    // department or conversion since it opened is refused naming what changed, and nothing is stored; a
    // change elsewhere in the row does not stop it.
    void transferOverAnotherClerk_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("change");
        // The change runs after the dialog has loaded the person and taken its choices.
        QTest::addColumn<QString>("named"); // empty: the transfer goes on
        const struct {
            const char* what;
            const char* change;
            const char* named;
        } cases[] = {
            {"another field", "UPDATE MIRTPEOPLE SET JTZZ='他处' WHERE ID=1", ""},
            {"department", "UPDATE MIRTPEOPLE SET BM=4 WHERE ID=1", "“部门”"},
            {"transferred", "UPDATE MIRTPEOPLE SET BM=4,GZ=4 WHERE ID=1", "“部门”、“工种”"},
            {"converted", "UPDATE MIRTPEOPLE SET RYZT=2 WHERE ID=1", "“人员状态”"},
        };
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)})
            for (const auto& c : cases)
                QTest::addRow("%s, %s", kind == Platform::DbSqlite ? "sqlite" : "postgres", c.what)
                    << kind << QString::fromUtf8(c.change) << QString::fromUtf8(c.named);
    }
    void transferOverAnotherClerk() {
        QFETCH(int, kind);
        QFETCH(QString, change);
        QFETCH(QString, named);
        MIRT_REQUIRE_ENGINE(kind);
        RightsFixture::Session s(kind);
        fnSetCodesMap();
        addPerson(1, {{"BM", 1}, {"GZ", 1}, {"XM", "王五"}});
        MsgBoxRecorder msgs;
        // The dialog is set up directly, the way the list would, without opening the list.
        frmTurn::setPeopleId(1);
        frmTurn::setPeopleName(QStringLiteral("王五"));
        frmTurn* d = Platform::form<frmTurn>();
        QVERIFY(d);
        d->fnIintForm();
        d->cmbBm->SelectItem(3);
        d->cmbGZ->SelectItem(2);
        exec(change);
        const QStringList before = snapshot();
        msgs.clear();
        d->cmdOK->click();
        if (named.isEmpty()) {
            QCOMPARE(msgs.lastText(), QStringLiteral("人员调动成功！"));
            // A change in another field does not stop the transfer, and history records the
            // department the dialog showed.
            QCOMPARE(count("SELECT COUNT(*) FROM PEOPLETURN WHERE PEOPLE_ID=1 AND DEPARTMENT_ID=1"), 1);
            return;
        }
        QCOMPARE(msgs.lastText(), QStringLiteral("人员调动失败！\n人员（王五）的") + named +
                                      QStringLiteral("在打开之后已被其他操作员修改，您所做的更改未保存，"
                                                     "请关闭窗口后重新打开！"));
        QCOMPARE(snapshot(), before);
        QVERIFY(Platform::isLoaded<frmTurn>());
    }

    void transferHistory_data() { TestSupport::addEngineRows(); }
    // Entries 1, 2 and 5 are person 1's valid ones, entry 3 is cancelled and entry 4 is someone
    // else's. They list in date order as 2, 1, 5; department 99 has no name and shows empty. The
    // grid keeps its 10-row minimum, and row 4 is blank.
    void transferHistory() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        fnSetCodesMap();
        addPerson(1);
        addPerson(2);
        auto turn = [](int id, int person, int bm, int gz, QDate date, int cancelled) {
            exec("INSERT INTO PEOPLETURN (ID,PEOPLE_ID,DEPARTMENT_ID,WORK_ID,TURN_DATE,CANCELFLAG) VALUES "
                 "(?,?,?,?,?,?)",
                 {id, person, bm, gz, date, cancelled});
        };
        turn(1, 1, 2, 1, QDate(2003, 5, 1), 0);
        turn(2, 1, 3, 2, QDate(2002, 1, 1), 0);
        turn(3, 1, 4, 3, QDate(2002, 6, 1), 1);
        turn(4, 2, 1, 1, QDate(2001, 1, 1), 0);
        turn(5, 1, 99, 2, QDate(2004, 1, 1), 0);
        MsgBoxRecorder msgs;
        frmPeople* w = openList();
        selectPerson(w, 1);
        QStringList listed;
        ModalDriver driver([&](QWidget* window) {
            auto* d = qobject_cast<frmTurnInfo*>(window);
            QCOMPARE(d->Grid->Rows(), 10);
            for (int r = 1; r <= 4; ++r) {
                QStringList cells;
                for (int c = 0; c <= 5; ++c)
                    cells << d->Grid->getCellText(r, c);
                listed << cells.join('|');
            }
            // Row 2 is entry 1; deleting it with Yes sets only its cancel flag, and after the
            // refill row 2 holds entry 5.
            d->Grid->setRow(2);
            msgs.answer(Platform::MsgYes);
            d->cmdDelete->click();
            QCOMPARE(msgs.lastText(), QStringLiteral("确定要删除人员（人员1）的信息吗？"));
            QCOMPARE(d->Grid->getCellText(2, 1), QStringLiteral("5"));
            // A blank row asks for a record instead of deleting.
            d->Grid->setRow(4);
            msgs.clear();
            d->cmdDelete->click();
            QCOMPARE(msgs.lastText(), QStringLiteral("请先选择记录！"));
            d->cmdCancel->click();
        });
        w->fnClickToolBar(QStringLiteral("TurnInfo"));
        QCOMPARE(listed, QStringList({"1|2|人员1|一车间|技工|2002-01-01", "2|1|人员1|财务科|普工|2003-05-01",
                                      "3|5|人员1||技工|2004-01-01", "|||||"}));
        QCOMPARE(RightsFixture::rows("SELECT ID,CANCELFLAG FROM PEOPLETURN"),
                 QStringList({"1|1", "2|0", "3|1", "4|0", "5|0"}));
    }

    // With no history the grid has its 10-row minimum; with 12 entries it has 13, the header plus
    // one per entry.
    void historySizes() {
        RightsFixture::Session s(Platform::DbSqlite);
        fnSetCodesMap();
        addPerson(1);
        MsgBoxRecorder msgs;
        frmPeople* w = openList();
        selectPerson(w, 1);
        QList<int> rows;
        ModalDriver driver(
            [&](QWidget* window) { rows << qobject_cast<frmTurnInfo*>(window)->Grid->Rows(); });
        msgs.clear();
        w->fnClickToolBar(QStringLiteral("TurnInfo"));
        for (int id = 1; id <= 12; ++id)
            exec("INSERT INTO PEOPLETURN (ID,PEOPLE_ID,DEPARTMENT_ID,WORK_ID,TURN_DATE,CANCELFLAG) VALUES "
                 "(?,1,1,1,?,0)",
                 {id, QDate(2000, 1, id)});
        w->fnClickToolBar(QStringLiteral("TurnInfo"));
        // Both openings must pass without a message.
        QCOMPARE(rows, QList<int>({10, 13}));
        QCOMPARE(msgs.count(), 0);
    }

    // From the control panel: the toolbar, the reminder, the tree, the tabs and the rows; Exit hides it.
    void fromThePanel() {
        // Opening the module through the control panel must give the same state as the dispatcher:
        // the toolbar strip shown, the reminder, a root with five departments, each with
        // sub-nodes, four tabs and the in-service people.
        RightsFixture::Session s(Platform::DbSqlite);
        fnSetCodesMap();
        addRoster();
        MsgBoxRecorder msgs;
        frmMain* main = Platform::form<frmMain>();
        main->show();
        QVERIFY(QTest::qWaitForWindowExposed(main));
        Platform::form<frmFrame>()->fnExecuteModule(QStringLiteral("rsxxgl"));
        frmPeople* w = Platform::loadedForm<frmPeople>();
        QVERIFY(w);
        QTRY_VERIFY(!w->sql().isEmpty());
        QVERIFY(main->CoolBar1()->isVisible());
        QVERIFY(msgs.lastText().startsWith(QStringLiteral("提醒：")));
        QTreeWidgetItem* root = w->tvwCompany->topLevelItem(0);
        QCOMPARE(root->text(0), QStringLiteral("所有人员"));
        QCOMPARE(root->childCount(), 5);
        QCOMPARE(root->child(0)->text(0), QStringLiteral("厂部办公室"));
        QCOMPARE(root->child(0)->child(1)->text(0), QStringLiteral("残疾人员"));
        QCOMPARE(w->Tab1->count(), 4);
        QCOMPARE(ids(w), QStringList({"1", "2", "3"}));
        main->Toolbar1()->button(QStringLiteral("Exit"))->trigger();
        QVERIFY(!main->CoolBar1()->isVisible());
        QVERIFY(!Platform::isLoaded<frmPeople>());
    }
};

QTEST_MAIN(tst_people)
#include "tst_people.moc"
