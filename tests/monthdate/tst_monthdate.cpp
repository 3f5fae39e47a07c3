/*
 * Qt tests for the month-date window frmMonthDate and the salary-module functions fnGetMonthDate,
 * fnInitGzkq, fnSaveGzkq and fnGzkqField, run against SQLite and Postgres sessions. Most tests
 * follow the same order: open a Session for an engine, pin the clock with FixedToday, set
 * intStartYear, start a MsgBoxRecorder, and only then open the form. The order matters because
 * opening the form can already create the current year and show a message. Each test drives the
 * form through the helpers below, then checks what was stored in MONTHDATE or GZKQ, what the grid
 * shows and which messages were raised.
 */
#include "RightsFixture.h"
#include "salary/mdlGzkq.h"
#include "settings/frmMonthDate.h"
#include "shell/frmFrame.h"
#include "shell/mdlRule.h"

#include "DisplayGrid/CellEditor.h"
#include "DisplayGrid/DisplayGrid.h"
#include "ui/Behaviours.h"
#include "ui/Clock.h"
#include "ui/MsgBox.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

using namespace MirtManage;
using namespace RightsFixture;
using MirtDisplayGrid::DisplayGrid;
using Platform::MsgBoxRecorder;

namespace {

// Pins Platform's clock to 09:00 on 15 June of the given year for the object's lifetime, so the
// form treats that year as the current one. The destructor passes a null QDateTime, which unpins
// the clock again.
struct FixedToday {
    explicit FixedToday(int year) { Platform::setFixedNow(QDateTime(QDate(year, 6, 15), QTime(9, 0))); }
    ~FixedToday() { Platform::setFixedNow(QDateTime()); }
};

// DisplayGrid coordinates count a fixed header row and column, but model indexes do not, so both
// are shifted by one. For example, grid cell (3,2) is model index (2,1); grid row 0 is the header,
// whose cell (0,0) reads "月份".
QPoint cellCentre(DisplayGrid* g, int r, int c) {
    auto* v = g->findChild<QTableView*>(QStringLiteral("grid"));
    return v->visualRect(v->model()->index(r - 1, c - 1)).center();
}

// Clicks the viewport the way a user would, so the form's own click handling places and fills the
// date editor.
void clickCell(DisplayGrid* g, int r, int c) {
    auto* v = g->findChild<QTableView*>(QStringLiteral("grid"));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {}, cellCentre(g, r, c));
}

// Returns null when the window never becomes exposed; callers QVERIFY the result before they
// depend on visibility or click geometry.
frmMonthDate* openShown() {
    frmMonthDate* w = Platform::form<frmMonthDate>();
    w->show();
    return QTest::qWaitForWindowExposed(w) ? w : nullptr;
}

QStringList years() {
    return rows(QStringLiteral("SELECT DISTINCT YD FROM MONTHDATE"));
}

// Each row reads "YF|KSRQ|JSRQ|YCQ"; newYearIsMadeFromTheTemplate compares the result against a
// sorted list.
QStringList months(int year) {
    return rows(QStringLiteral("SELECT YF,KSRQ,JSRQ,YCQ FROM MONTHDATE WHERE YD=?"), {year});
}

// "YF|start|end" for every data row the grid shows.
QStringList gridRows(DisplayGrid* g) {
    // Starts at row 1 to skip the header. Rows whose month cell is empty are left out, so only
    // months that have data are listed.
    QStringList out;
    for (int r = 1; r < g->Rows(); ++r)
        if (!g->getCellText(r, 1).isEmpty())
            out << g->getCellText(r, 1) + QLatin1Char('|') + g->getCellText(r, 2) + QLatin1Char('|') +
                       g->getCellText(r, 3);
    return out;
}

// YXX defaults to 0; the test that passes 1 calls such a record deleted. JKCJ and RYZT are always
// 1, and the name is "人" followed by the id.
void addPerson(int id, int yxx = 0) {
    exec(QStringLiteral("INSERT INTO MIRTPEOPLE (ID,XM,YXX,JKCJ,RYZT) VALUES (?,?,?,1,1)"),
         {id, QStringLiteral("人%1").arg(id), yxx});
}

// Keys as a person types them, to whatever holds the focus.
void type(const QString& keys, int pace = 60) {
    // Waits pace milliseconds before each key. A null widget makes QTest deliver each key to the
    // focus widget, and a "\r" in keys arrives as Return, which ends a date entry.
    for (const QChar ch : keys) {
        QTest::qWait(pace);
        QTest::keyClick(static_cast<QWidget*>(nullptr), ch.toLatin1());
    }
}

} // namespace

// Tests run in declaration order: the window tests first, then the module functions.
class tst_monthdate : public QObject {
    Q_OBJECT

private slots:
    // Switches to private settings once, before any test opens a form.
    void initTestCase() { TestSupport::usePrivateSettings(); }

    // --- the window ---

    void newYearIsMadeFromTheTemplate_data() { TestSupport::addEngineRows(); }
    // Opening the form when 2008 has no months builds all twelve from the year-2003 template. Each
    // KSRQ is the 1st, each JSRQ is the month's last day and each YCQ is 24. February, for
    // example, is 2008-02-01 plus one month minus one day, which gives 2008-02-29. The grid shows
    // only month, start and end.
    void newYearIsMadeFromTheTemplate() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        FixedToday today(2008); // a leap year: February ends on the 29th
        intStartYear = 2000;
        MsgBoxRecorder rec;
        frmMonthDate* w = Platform::form<frmMonthDate>();
        QCOMPARE(rec.lastText(), QStringLiteral("新增年度成功！"));
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.messages().first().icon, int(Platform::MsgInformation));
        QVERIFY(Platform::isLoaded<frmMonthDate>()); // stays open on the new year
        QCOMPARE(w->txt_year->text(), QStringLiteral("2008"));
        QCOMPARE(w->shownYear(), 2008);
        QStringList expected, shown;
        for (int m = 1; m <= 12; ++m) {
            const QDate first(2008, m, 1);
            const QString end = first.addMonths(1).addDays(-1).toString(QStringLiteral("yyyy-MM-dd"));
            expected << QStringLiteral("%1|%2|%3|24")
                            .arg(m)
                            .arg(first.toString(QStringLiteral("yyyy-MM-dd")), end);
            shown << QStringLiteral("%1|%2|%3").arg(m).arg(first.toString(QStringLiteral("yyyy-MM-dd")), end);
        }
        expected.sort();
        QCOMPARE(months(2008), expected);
        QCOMPARE(gridRows(w->gridMonth), shown);
        QCOMPARE(w->gridMonth->getCellText(0, 0), QStringLiteral("月份"));
        QCOMPARE(w->gridMonth->getCellText(12, 0), QStringLiteral("12"));
        // Flushing deferred deletes destroys the unloaded window, so the next form<frmMonthDate>()
        // builds a fresh one that runs its year check again.
        Platform::unloadForm(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // A template without its twelfth month makes nothing.
        exec(QStringLiteral("DELETE FROM MONTHDATE WHERE YD=2003 AND YF=12"));
        // With the clock moved to 2009 the form tries to create 2009. Because template month 12 is
        // missing, it reports failure and writes none of the twelve rows.
        Platform::setFixedNow(QDateTime(QDate(2009, 3, 1), QTime(9, 0)));
        rec.clear();
        w = Platform::form<frmMonthDate>();
        QCOMPARE(rec.lastText(), QStringLiteral("新增年度失败！"));
        QVERIFY(months(2009).isEmpty());
        QVERIFY(gridRows(w->gridMonth).isEmpty());
    }

    // Each row lists the text typed into txt_year and the year the grid should show. With
    // intStartYear 2004 and today in 2008, only a complete year of ASCII digits from 2004 to 2008
    // switches the grid. Partial input, letters, a quote, full-width digits and 2003 (which has
    // rows) all leave it on 2008.
    void onlyWholeYearsInRangeAct_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<int>("shown"); // the year the grid shows afterwards
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)}) {
            const char* e = kind == Platform::DbSqlite ? "sqlite" : "postgres";
            auto row = [&](const char* name, const QString& typed, int shown) {
                QTest::addRow("%s %s", e, name) << kind << typed << shown;
            };
            row("partial", QStringLiteral("200"), 2008);
            row("letter", QStringLiteral("20a5"), 2008);
            row("quote", QStringLiteral("2'--"), 2008);
            row("wide digits", QStringLiteral("２００５"), 2008);
            row("before the first year", QStringLiteral("2003"), 2008);
            row("after this year", QStringLiteral("2009"), 2008);
            row("whole year", QStringLiteral("2005"), 2005);
        }
    }
    void onlyWholeYearsInRangeAct() {
        MIRT_FETCH_ENGINE(kind);
        QFETCH(QString, typed);
        QFETCH(int, shown);
        Session s(kind);
        FixedToday today(2008);
        intStartYear = 2004;
        MsgBoxRecorder rec;
        frmMonthDate* w = Platform::form<frmMonthDate>();
        rec.clear();
        w->txt_year->clear();
        // Each character is inserted separately, so every partial text ("2", "20", "200", ...)
        // reaches the form's change handling and must not create a year.
        for (QChar ch : typed) // "2", "20", "200", ...: one keystroke at a time
            w->txt_year->insert(ch);
        QCOMPARE(w->shownYear(), shown);
        // 2003 is the template and 2008 was created on open. An accepted year adds its own rows
        // and exactly one message.
        QStringList expected{QStringLiteral("2003"), QStringLiteral("2008")};
        if (shown != 2008) expected << QString::number(shown);
        expected.sort();
        QCOMPARE(years(), expected);
        QCOMPARE(rec.count(), shown != 2008 ? 1 : 0);
        // The button follows the same rule.
        w->bt_ok->click();
        QCOMPARE(years(), expected);
    }

    // UpDown1 is bounded by intStartYear and the current year: stepping up from 2008 stays at
    // 2008, and stepping down by 5 from 2007 stops at 2006. Every year the stepper lands on is
    // created, so 2007 and 2006 are added.
    void stepperStaysWithinItsBounds() {
        Session s(Platform::DbSqlite);
        FixedToday today(2008);
        intStartYear = 2006;
        MsgBoxRecorder rec;
        frmMonthDate* w = Platform::form<frmMonthDate>();
        QCOMPARE(w->UpDown1->value(), 2008);
        w->UpDown1->stepBy(1);
        QCOMPARE(w->UpDown1->value(), 2008);
        w->UpDown1->stepBy(-1);
        QCOMPARE(w->txt_year->text(), QStringLiteral("2007"));
        QCOMPARE(w->shownYear(), 2007);
        w->UpDown1->stepBy(-5);
        QCOMPARE(w->UpDown1->value(), 2006);
        QCOMPARE(w->shownYear(), 2006);
        QCOMPARE(years(), (QStringList{"2003", "2006", "2007", "2008"}));
    }

    void dateEditWritesTheShownYearsMonth_data() { TestSupport::addEngineRows(); }
    // A date change is written as soon as the editor's date changes, with no Return needed. It
    // goes to the column that was clicked, for the month in that row of the shown year; the
    // matching month in other years and the month's other column are left alone.
    void dateEditWritesTheShownYearsMonth() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        FixedToday today(2008);
        intStartYear = 2000;
        // 2005 holds months 1, 2 and 4 only: its row 3 is April.
        for (int m : {1, 2, 4})
            exec(QStringLiteral("INSERT INTO MONTHDATE (YD,YF,KSRQ,JSRQ,YCQ) VALUES (2005,?,?,?,24)"),
                 {m, QDate(2005, m, 1), QDate(2005, m, 28)});
        MsgBoxRecorder rec;
        frmMonthDate* w = openShown();
        QVERIFY(w);
        rec.clear();

        // Row 3 of 2008: KSRQ of March 2008 only, shown as yyyy-MM-dd.
        clickCell(w->gridMonth, 3, 2);
        QVERIFY(w->dtDate->isVisible());
        QCOMPARE(w->dtDate->date(), QDate(2008, 3, 1));
        QVERIFY(months(2008).contains(QStringLiteral("3|2008-03-01|2008-03-31|24")));
        w->dtDate->setDate(QDate(2008, 2, 26));
        QCOMPARE(w->gridMonth->getCellText(3, 2), QStringLiteral("2008-02-26"));
        QVERIFY(months(2008).contains(QStringLiteral("3|2008-02-26|2008-03-31|24")));
        QVERIFY(months(2008).contains(QStringLiteral("2|2008-02-01|2008-02-29|24")));
        QCOMPARE(rows(QStringLiteral("SELECT KSRQ FROM MONTHDATE WHERE YF=3 AND YD=2003")),
                 QStringList{"2003-03-01"});

        // Row 3 of 2005 is April.
        w->txt_year->setText(QStringLiteral("2005"));
        QVERIFY(!w->dtDate->isVisible()); // the refill hides the editor
        // Column 3 is JSRQ, so this changes April's end date and leaves its start as it was.
        clickCell(w->gridMonth, 3, 3);
        w->dtDate->setDate(QDate(2005, 4, 27));
        QCOMPARE(months(2005), (QStringList{"1|2005-01-01|2005-01-28|24", "2|2005-02-01|2005-02-28|24",
                                            "4|2005-04-01|2005-04-27|24"}));

        // A click on the month number leaves the editor on its cell; the next change still goes there.
        w->gridMonth->setRow(1);
        w->gridMonth->setCol(0);
        emit w->gridMonth->Click();
        QVERIFY(w->dtDate->isVisible());
        w->dtDate->setDate(QDate(2005, 4, 26));
        QVERIFY(months(2005).contains(QStringLiteral("4|2005-04-01|2005-04-26|24")));
        QCOMPARE(rec.count(), 0);

        // A row without a month (no key) changes nothing and says so.
        clickCell(w->gridMonth, 5, 2);
        QCOMPARE(w->dtDate->date(), QDate(2005, 5, 1)); // the first day of its month, nothing written
        QCOMPARE(rec.count(), 0);
        w->dtDate->setDate(QDate(2005, 5, 2));
        QTest::qWait(20);
        QCOMPARE(rec.count(), 0); // said when the entry ends
        QTest::keyClick(w->dtDate, Qt::Key_Return);
        QCOMPARE(rec.lastText(), QStringLiteral("设置日期失败！5月的“开始日期”：您设置的2005-05-02未保存！"));
        QVERIFY(w->gridMonth->getCellText(5, 2).isEmpty()); // as stored: nothing
        QCOMPARE(months(2005).size(), 3);
    }

    // A date typed at a person's pace after a click on the current cell or on another replaces the date
    // shown; after another clerk's date the entry is told once, when it ends, naming the date typed, and
    // the next date typed is stored.
    void clickThenTypeReplacesTheDate_data() {
        // Five ways to start typing: "current" clicks inside the already open editor, "another"
        // moves from row 4 to row 3, "double" double-clicks the editor, "refused" has another
        // clerk change the date first, and "operator" has the logged-in operator deleted first.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("how");
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)})
            for (const char* how : {"current", "another", "double", "refused", "operator"})
                QTest::addRow("%s %s", kind == Platform::DbSqlite ? "sqlite" : "postgres", how)
                    << kind << QString::fromLatin1(how);
    }
    void clickThenTypeReplacesTheDate() {
        QFETCH(int, kind);
        QFETCH(QString, how);
        MIRT_REQUIRE_ENGINE(kind)
        Session s(kind);
        FixedToday today(2008);
        intStartYear = 2000;
        MsgBoxRecorder rec;
        frmMonthDate* w = openShown();
        QVERIFY(w);
        rec.clear();
        QLineEdit* box = w->dtDate->findChild<QLineEdit*>();
        const QString march = QStringLiteral("SELECT KSRQ FROM MONTHDATE WHERE YD=2008 AND YF=3");
        // Only "another" first opens the editor on row 4, so the click on row 3 has to move it.
        clickCell(w->gridMonth, how == QLatin1String("another") ? 4 : 3, 2);
        QTest::qWait(50);
        if (how == QLatin1String("another")) {
            clickCell(w->gridMonth, 3, 2);
        } else if (how == QLatin1String("current")) {
            // Clears any selection before clicking near the right edge. The check below expects
            // the whole date to be selected again, so a single click selects it all.
            box->deselect();
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() - 2, box->height() / 2));
        } else if (how == QLatin1String("double")) {
            // The caret goes into the date for editing: nothing selected, nothing written.
            QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(box->width() - 2, box->height() / 2));
            QTest::qWait(50);
            QVERIFY(!box->hasSelectedText());
            QCOMPARE(box->text(), QStringLiteral("2008-03-01"));
            QCOMPARE(rows(march), QStringList{"2008-03-01"});
            QCOMPARE(rec.count(), 0);
            return;
        } else if (how == QLatin1String("refused")) {
            // OtherClerk writes through its own connection after the form has read March. The
            // typed 2008-02-27 is refused; the message appears once, on Return; and the grid and
            // editor take on the other clerk's date. The flow then falls through, and the next
            // typed date is stored.
            OtherClerk other;
            other.run(QStringLiteral("UPDATE MONTHDATE SET KSRQ=? WHERE YD=2008 AND YF=3"),
                      {QDate(2008, 2, 26)});
            type(QStringLiteral("20080227"));
            QTest::qWait(100);
            QCOMPARE(rec.count(), 0);
            type(QStringLiteral("\r"));
            QCOMPARE(rec.count(), 1);
            QCOMPARE(rec.lastText(),
                     QStringLiteral("3月的“开始日期”在打开之后已被其他操作员修改，您设置的2008-02-27未保存，"
                                    "现在显示的是修改后的日期！"));
            QCOMPARE(rows(march), QStringList{"2008-02-26"});
            QCOMPARE(w->gridMonth->getCellText(3, 2), QStringLiteral("2008-02-26"));
            QCOMPARE(w->dtDate->date(), QDate(2008, 2, 26));
            rec.clear();
        } else {
            // The logged-in operator deleted meanwhile: the entry is refused with the rights message.
            OtherClerk other;
            // With the operator gone, the whole typed date is refused with the fixture's
            // kOperatorChanged text, and the stored, shown and edited values stay 2008-03-01.
            other.run(QStringLiteral("DELETE FROM USERS WHERE USER_ID=1"));
            type(QStringLiteral("20080315\r"));
            QCOMPARE(rec.count(), 1);
            QCOMPARE(rec.lastText(), kOperatorChanged);
            QCOMPARE(rows(march), QStringList{"2008-03-01"});
            QCOMPARE(w->gridMonth->getCellText(3, 2), QStringLiteral("2008-03-01"));
            QCOMPARE(w->dtDate->date(), QDate(2008, 3, 1));
            return;
        }
        QTest::qWait(50);
        // The whole date must be selected so the typed digits replace it rather than being
        // inserted into it.
        QCOMPARE(box->selectedText(), box->text()); // the whole date: typing replaces it
        type(QStringLiteral("20080315"));
        // Polls until the stored value settles on the full typed date, because keystrokes arrive
        // one at a time.
        QTRY_COMPARE(rows(march), QStringList{"2008-03-15"});
        QCOMPARE(w->gridMonth->getCellText(3, 2), QStringLiteral("2008-03-15"));
        QCOMPARE(w->dtDate->date(), QDate(2008, 3, 15));
        QCOMPARE(rec.count(), 0);
    }

    // The editor's top-left must be within one pixel of the clicked cell's top-left, mapped into
    // the window. Its width must be the cell width minus 10 twips, converted back to pixels,
    // within one pixel for rounding.
    void editorSitsOverTheClickedCellAndHides() {
        Session s(Platform::DbSqlite);
        FixedToday today(2008);
        intStartYear = 2000;
        MsgBoxRecorder rec;
        frmMonthDate* w = openShown();
        QVERIFY(w);
        // The window shows all twelve months; let it shrink below that so the grid scrolls.
        w->gridMonth->setMinimumHeight(0);
        w->setMinimumHeight(0);
        w->resize(w->width(), 200);
        QTest::qWait(20);
        w->resize(w->width(), 200);
        QTest::qWait(20);
        DisplayGrid* g = w->gridMonth;
        auto* view = g->findChild<QTableView*>(QStringLiteral("grid"));
        for (auto [r, c] : {std::pair{2, 2}, std::pair{1, 3}}) {
            clickCell(g, r, c);
            QVERIFY(w->dtDate->isVisible());
            const QRect cell = view->visualRect(view->model()->index(r - 1, c - 1));
            const QPoint cellTopLeft = view->viewport()->mapTo(w, cell.topLeft());
            QVERIFY2(qAbs(w->dtDate->x() - cellTopLeft.x()) <= 1 &&
                         qAbs(w->dtDate->y() - cellTopLeft.y()) <= 1,
                     qPrintable(QStringLiteral("%1,%2 vs %3,%4")
                                    .arg(w->dtDate->x())
                                    .arg(w->dtDate->y())
                                    .arg(cellTopLeft.x())
                                    .arg(cellTopLeft.y())));
            QVERIFY(qAbs(w->dtDate->width() - Platform::twips(Platform::pixelsToTwips(cell.width()) - 10)) <=
                    1);
            QCOMPARE(w->cellEditor()->row(), r);
            QCOMPARE(w->cellEditor()->col(), c);
        }
        QScrollBar* bar = view->verticalScrollBar();
        QVERIFY(bar->maximum() > 0);
        // Scrolling moves the cell away from under the editor, which must then hide.
        bar->setValue(bar->value() + 1);
        QVERIFY(!w->dtDate->isVisible());
        clickCell(g, 2, 2);
        QVERIFY(w->dtDate->isVisible());
        // The OK button refills the grid, and a refill hides the editor.
        w->bt_ok->click(); // refill
        QVERIFY(!w->dtDate->isVisible());
    }

    // The frame's dispatcher key "yfsz" must open frmMonthDate as the only modal form recorded by
    // ModalDriver. The year-creation message comes first, because opening the form creates the
    // current year.
    void theDispatcherOpensIt() {
        Session s(Platform::DbSqlite);
        FixedToday today(2008);
        intStartYear = 2000;
        MsgBoxRecorder rec;
        Platform::ModalDriver driver;
        Platform::form<frmFrame>()->fnExecuteModule(QStringLiteral("yfsz"));
        QCOMPARE(driver.shown().size(), 1);
        QVERIFY(driver.shown().first().endsWith(QStringLiteral("frmMonthDate")));
        QVERIFY(!rec.messages().isEmpty());
        QCOMPARE(rec.messages().first().text, QStringLiteral("新增年度成功！"));
    }

    // --- the module ---

    void monthDate_data() { TestSupport::addEngineRows(); }
    // fnGetMonthDate fills start, end and ycq from the row. A NULL column gives an empty string or
    // 0, and a missing row leaves the caller's values ("keep", 7) untouched. A query failure
    // propagates to the caller as an error instead of being swallowed.
    void monthDate() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        exec(QStringLiteral("INSERT INTO MONTHDATE (YD,YF,KSRQ,JSRQ,YCQ) VALUES (2006,1,?,?,22)"),
             {QDate(2005, 12, 26), QDate(2006, 1, 25)});
        exec(QStringLiteral("INSERT INTO MONTHDATE (YD,YF,KSRQ,JSRQ,YCQ) VALUES (2006,2,NULL,NULL,NULL)"));
        struct Case {
            int month;
            QString start, end;
            int ycq;
        };
        const Case cases[] = {
            {1, "2005-12-26", "2006-01-25", 22}, // a row
            {2, "", "", 0},                      // NULL dates and days
            {3, "keep", "keep", 7},              // no row: the caller's values stay
        };
        for (const Case& c : cases) {
            QString start = QStringLiteral("keep"), end = QStringLiteral("keep");
            int ycq = 7;
            MIRT_NOTHROW(fnGetMonthDate(2006, c.month, start, end, ycq));
            QCOMPARE(start, c.start);
            QCOMPARE(end, c.end);
            QCOMPARE(ycq, c.ycq);
        }
        // A failing query reaches the caller.
        exec(QStringLiteral("ALTER TABLE MONTHDATE RENAME TO MONTHDATE_OLD"));
        QString start, end;
        int ycq = 0;
        QVERIFY(TestSupport::errorOf([&] { fnGetMonthDate(2006, 1, start, end, ycq); }) != 0);
    }

    void initGzkqGivesEveryRecordWithoutARowOne_data() { TestSupport::addEngineRows(); }
    // fnInitGzkq inserts a row with empty MONEY1 for the given year for every MIRTPEOPLE record
    // that lacks one, including YXX=1 and RYZT=2 records. Rows for other years, such as 1|2007|5,
    // are kept. Running it again adds nothing and shows no message.
    void initGzkqGivesEveryRecordWithoutARowOne() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addPerson(1);
        addPerson(2, 1); // deleted
        exec(QStringLiteral("INSERT INTO MIRTPEOPLE (ID,XM,YXX,RYZT) VALUES (3,'离职',0,2)"));
        exec(QStringLiteral("INSERT INTO GZKQ (PEOPLEID,MONEYYEAR,MONEY1) VALUES (1,2007,5)"));
        MsgBoxRecorder rec;
        const QString q = QStringLiteral("SELECT PEOPLEID,MONEYYEAR,MONEY1 FROM GZKQ");
        fnInitGzkq(2006);
        QCOMPARE(rows(q), (QStringList{"1|2006|", "1|2007|5", "2|2006|", "3|2006|"}));
        fnInitGzkq(2006);
        QCOMPARE(rows(q).size(), 4);
        QCOMPARE(rec.count(), 0);
        addPerson(4);
        // 2007 has a row for 1 only: 2 and 3 lie below nothing, 4 above; all three get theirs.
        fnInitGzkq(2007);
        fnInitGzkq(2006);
        QCOMPARE(rows(q), (QStringList{"1|2006|", "1|2007|5", "2|2006|", "2|2007|", "3|2006|", "3|2007|",
                                       "4|2006|", "4|2007|"}));
        // A record below the year's highest without a row gets one too.
        exec(QStringLiteral("DELETE FROM GZKQ WHERE PEOPLEID=2 AND MONEYYEAR=2006"));
        fnInitGzkq(2006);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GZKQ WHERE PEOPLEID=2 AND MONEYYEAR=2006")), 1);
        QCOMPARE(rec.count(), 0);
        // A failure is reported with its reason, never with the statement.
        exec(QStringLiteral("ALTER TABLE GZKQ RENAME TO GZKQ_OLD"));
        fnInitGzkq(2006);
        // On failure the message's first line is the fixed text and its second line names the gzkq
        // table. The SQL statement never appears, and the icon is the exclamation.
        const QStringList lines = rec.lastText().split(QLatin1Char('\n'));
        QVERIFY2(lines.size() >= 2 && lines.first() == QStringLiteral("初始化工资表失败!") &&
                     lines.at(1).contains(QStringLiteral("gzkq"), Qt::CaseInsensitive) &&
                     !rec.lastText().contains(QStringLiteral("INSERT INTO")),
                 qPrintable(rec.lastText()));
        QCOMPARE(rec.messages().last().icon, int(Platform::MsgExclamation));
    }

    void saveGzkqKeepsTheValueAndRefusesOtherNames_data() { TestSupport::addEngineRows(); }
    // fnSaveGzkq returns GzkqSaved and leaves known holding the value just stored. A value of 0.0
    // is stored as 0, not NULL, and the person keeps a single row.
    void saveGzkqKeepsTheValueAndRefusesOtherNames() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addPerson(1);
        fnInitGzkq(2006);
        MsgBoxRecorder rec;
        QVariant known; // the new row's Null
        for (double v : {22.0, 1234.5, 0.0, 123456.78}) {
            QCOMPARE(fnSaveGzkq(QStringLiteral("MONEY3"), v, known, 2006, 1), GzkqSaved);
            QCOMPARE(known.toDouble(), v);
            Platform::Recordset rs =
                cnnMain.query(QStringLiteral("SELECT MONEY3 FROM GZKQ WHERE PEOPLEID=1"));
            QCOMPARE(rs.recordCount(), 1);
            QCOMPARE(rs.value(0).toDouble(), v);
            QVERIFY(!rs.value(0).isNull());
        }
        QCOMPARE(rec.count(), 0);
        // A missing row changes nothing and is no success; the sheet words it.
        QVariant none;
        // An unknown person id returns GzkqGone, inserts no row and raises no message; wording it
        // is left to the caller.
        QCOMPARE(fnSaveGzkq(QStringLiteral("SJCQ12"), 5, none, 2006, 99), GzkqGone);
        QCOMPARE(rec.count(), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GZKQ")), 1);

        const QString before = rows(QStringLiteral("SELECT * FROM GZKQ")).join(QLatin1Char(';'));
        // Out-of-range month numbers, a non-GZKQ column, lower case and injected SQL are all
        // refused with GzkqFailed, with no message and no change to the table.
        for (const char* name :
             {"MONEY0", "MONEY13", "XM", "money3", "MONEY1;DROP TABLE GZKQ", "MONEY1=0,YCQ1"}) {
            rec.clear();
            QVariant any;
            QCOMPARE(fnSaveGzkq(QString::fromLatin1(name), 1, any, 2006, 1), GzkqFailed);
            QCOMPARE(rec.count(), 0); // the sheet words it
        }
        QCOMPARE(rows(QStringLiteral("SELECT * FROM GZKQ")).join(QLatin1Char(';')), before);
        // fnGzkqField appends the month number to a known prefix. An unknown prefix or month 0
        // gives an empty name.
        QCOMPARE(fnGzkqField(QStringLiteral("SJCQ"), 12), QStringLiteral("SJCQ12"));
        QVERIFY(fnGzkqField(QStringLiteral("XM"), 1).isEmpty());
        QVERIFY(fnGzkqField(QStringLiteral("YCQ"), 0).isEmpty());
    }
};

// QTEST_MAIN builds the application and runs the slots; the moc include is needed because the
// Q_OBJECT class lives in this .cpp file.
QTEST_MAIN(tst_monthdate)
#include "tst_monthdate.moc"
