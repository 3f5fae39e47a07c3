// A clerk at the keyboard: each editing widget entered by click, Tab, Enter or an arrow key, typed into with
// real key events, and then what it shows against what the database holds.
#include "PeopleFixture.h"
#include "personnel/HumanCard.h"
#include "personnel/frmDateTotal.h"
#include "personnel/frmExchangeJKCJ.h"
#include "personnel/frmExchangeRylx.h"
#include "personnel/frmPeopleModify.h"
#include "personnel/frmRetire.h"
#include "personnel/frmTurn.h"
#include "reports/frmPeopleHmc.h"
#include "reports/frmPreview.h"
#include "reports/frmReportQkyb.h"
#include "reports/frmReportRsyb.h"
#include "reports/frmReportUpdateSelect.h"
#include "reports/frmReportYearSelect.h"
#include "salary/frmBxqkDetail.h"
#include "salary/frmMoney.h"
#include "salary/frmMoneyDetail.h"
#include "salary/frmMoneyStructDetail.h"
#include "salary/mdlGzkq.h"
#include "settings/frmCodesDetails.h"
#include "settings/frmMapFieldSturcture.h"
#include "settings/frmMonthDate.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDefineValue.h"

#include "DisplayGrid/DisplayGrid.h"
#include "NumberText/NumericText.h"
#include "RelationLink/cmbRelationLink.h"
#include "ui/Clock.h"
#include "ui/DateField.h"
#include "ui/Forms.h"
#include "ui/MsgBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCalendarWidget>
#include <QCheckBox>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QListWidget>
#include <QMenu>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QtTest>
#include <functional>

using namespace MirtManage;
using MirtDisplayGrid::DisplayGrid;
using Platform::MsgBoxRecorder;
using RightsFixture::exec;
using RightsFixture::rows;
using RightsFixture::Session;

namespace {

// Holds the program's clock at nine o'clock on the given day for as long as the object lives. The
// destructor hands Platform::setFixedNow an empty QDateTime, so the clock goes back to how it was
// when the test function returns, including an early return from a failed QVERIFY.
struct FixedToday {
    explicit FixedToday(const QDate& day) { Platform::setFixedNow(QDateTime(day, QTime(9, 0))); }
    ~FixedToday() { Platform::setFixedNow(QDateTime()); }
};

// Returns the value at column 0 of the recordset exactly as cnnMain.query hands it back, as text.
// Callers compare the result with strings such as "2026-06-15".
QString one(const QString& sql, const QVariantList& params = {}) {
    Platform::Recordset rs = cnnMain.query(sql, params);
    const QVariant v = rs.value(0);
    // A date value is formatted as ISO text, so it reads as "2026-06-15" whichever driver produced
    // it. Any other value goes through QVariant::toString.
    return v.typeId() == QMetaType::QDate ? v.toDate().toString(Qt::ISODate) : v.toString();
}

// r and c are 1-based, as in grid->Row(), grid->col() and getCellText. For example, clickCell(g,
// 1, 8) clicks model index (0, 7). The table view is looked up by its object name "grid" inside
// the DisplayGrid.
void clickCell(DisplayGrid* g, int r, int c) {
    auto* v = g->findChild<QTableView*>(QStringLiteral("grid"));
    // Mouse events for an item view go to its viewport, not to the view itself. The click lands on
    // the centre of the cell's visual rectangle.
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                      v->visualRect(v->model()->index(r - 1, c - 1)).center());
}

// Clicks a box as a clerk does: into its middle (for a combo, its text).
void clickBox(QWidget* w) {
    // The click lands on the text of a combo or a date box.
    if (qobject_cast<QComboBox*>(w) || qobject_cast<QAbstractSpinBox*>(w)) w = w->findChild<QLineEdit*>();
    // For a combo or spin box, w now names the inner line edit. A click at its centre therefore
    // reaches the text, not the arrow.
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
}

// Tab from the field before `w` in the tab order.
void tabInto(QWidget* w) {
    // Walks backwards round the focus chain from w to the nearest widget that Tab can reach. It
    // skips widgets that lack TabFocus, are hidden or disabled, or have a focus proxy, since
    // focusing such a widget would land somewhere else. The chain is a cycle, so if nothing
    // qualifies the walk stops at w itself.
    QWidget* before = w->previousInFocusChain();
    while (before != w && (!(before->focusPolicy() & Qt::TabFocus) || !before->isVisible() ||
                           !before->isEnabled() || before->focusProxy()))
        before = before->previousInFocusChain();
    // Focus goes to the widget before w, and a real Tab key then moves it on. This way w receives
    // focus with the reason and key handling a clerk's Tab would produce, rather than through a
    // direct setFocus.
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
}

// Key names used by press, by GridStep entries and by the words of editorBoxes' typed column.
// "Enter" sends Return, not the keypad Enter key.
const QHash<QString, Qt::Key> kKeys = {
    {"Up", Qt::Key_Up},       {"Down", Qt::Key_Down},    {"Left", Qt::Key_Left},
    {"Right", Qt::Key_Right}, {"Home", Qt::Key_Home},    {"End", Qt::Key_End},
    {"Tab", Qt::Key_Tab},     {"Enter", Qt::Key_Return}, {"Esc", Qt::Key_Escape}};

// Sends the keys named in `keys` (blank-separated) and types `text` ("\t" Tab, "\r" Enter) to whatever has
// the focus.
void press(const QString& keys, const QString& text = QString()) {
    // Names are split on blanks with empty parts skipped, so an empty or all-blank string sends no
    // key. Each key goes to whatever has the focus at that moment. A key that moves the focus
    // therefore redirects the keys and text that follow it.
    for (const QString& k : keys.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        // A name missing from kKeys fails with that name as the message. The failure returns from
        // press only, and the test that called it carries on.
        QVERIFY2(kKeys.contains(k), qPrintable(k));
        QVERIFY(QApplication::focusWidget());
        QTest::keyClick(QApplication::focusWidget(), kKeys.value(k));
    }
    // The text is sent one character at a time to the current focus widget. For example,
    // "2026-9-1\r" sends eight printable characters and then Return.
    for (const QChar c : text) {
        QVERIFY(QApplication::focusWidget());
        // Tab and Return inside the text become real key presses, so a step can leave a box in the
        // middle of its text.
        if (c == QLatin1Char('\t'))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
        else if (c == QLatin1Char('\r'))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
        else if (c.unicode() < 128)
            QTest::keyClicks(QApplication::focusWidget(), QString(c));
        else // a character of an input method: no key of its own
            QTest::sendKeyEvent(QTest::Click, QApplication::focusWidget(), Qt::Key_unknown, QString(c),
                                Qt::NoModifier);
    }
}

// One step of a clerk at a grid: "click r,c" (then keys) or keys alone, then the text typed; the cell
// the editor then stands on, what that cell shows and what its column holds. A message, when one is due.
struct GridStep {
    // entry is either "click r,c" followed by optional key names, or key names alone. typed is the
    // text given to press.
    const char* entry;
    const char* typed;
    // The 1-based cell where the grid's current cell must be after the step.
    int row, col;
    // shown is what getCellText must return for that cell, and stored is what the test's stored
    // callback must read back from the database for it.
    const char* shown;
    const char* stored;
    // The expected last message box text of the step. Steps that give none leave it empty, and
    // runGrid then requires rec.lastText() to equal that.
    const char* message = "";
};

// Drives a grid step by step as a clerk would, checking four things after every step: the cell the
// grid stands on, the text it shows, the value in the database and the last message. stored maps a
// 1-based row and column to the database value for that cell. Steps run in order on one window, so
// each step starts from wherever the previous one left the editor.
void runGrid(QWidget* window, DisplayGrid* grid, const QList<GridStep>& steps,
             const std::function<QString(int, int)>& stored) {
    window->show();
    QVERIFY(QTest::qWaitForWindowActive(window));
    MsgBoxRecorder rec;
    for (const GridStep& s : steps) {
        // A label such as "click 1,8 / 2000" that starts every failure message, so a failure
        // points at its step.
        const QString what =
            QStringLiteral("%1 / %2").arg(QLatin1String(s.entry), QString::fromUtf8(s.typed));
        // One recorder serves all steps. Clearing it at each step means the message check sees
        // only what this step produced.
        rec.clear();
        QString keys = QString::fromUtf8(s.entry);
        // In "click 8,2 Home Right Right Right", section 1 is "8,2" and sections 2 onward are the
        // keys "Home Right Right Right". In "click 1,8", section 2 does not exist, so the key
        // string becomes empty and press sends none.
        if (keys.startsWith(QLatin1String("click "))) {
            const QStringList cell = keys.section(QLatin1Char(' '), 1, 1).split(QLatin1Char(','));
            clickCell(grid, cell[0].toInt(), cell[1].toInt());
            keys = keys.section(QLatin1Char(' '), 2);
        }
        // The click comes first and the keys come before the text, so the keys act on the editor
        // the click opened.
        press(keys, QString::fromUtf8(s.typed));
        // The position check comes first because the text and database checks read the cell named
        // by the step, not necessarily the current one.
        QVERIFY2(grid->Row() == s.row && grid->col() == s.col,
                 qPrintable(what + QStringLiteral(" at %1,%2").arg(grid->Row()).arg(grid->col())));
        QVERIFY2(grid->getCellText(s.row, s.col) == QString::fromUtf8(s.shown),
                 qPrintable(what + QStringLiteral(" shows ") + grid->getCellText(s.row, s.col)));
        QVERIFY2(stored(s.row, s.col) == QString::fromUtf8(s.stored),
                 qPrintable(what + QStringLiteral(" stored ") + stored(s.row, s.col)));
        // Each failure message includes the value actually found, such as " said …" with the
        // recorder's last text.
        QVERIFY2(rec.lastText() == QString::fromUtf8(s.message),
                 qPrintable(what + QStringLiteral(" said ") + rec.lastText()));
    }
}

// The record editor on person 1, shown and active.
frmPeopleModify* editPerson() {
    // Any record editor still loaded is unloaded, and its deferred deletion is run at once. This
    // way the old editor is gone before the next one is asked for, and tests that call editPerson
    // twice get an editor showing what was just saved.
    Platform::unloadForm<frmPeopleModify>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    // The person id is set before the form is obtained and fnEditForm is called, because
    // fnEditForm is the step that loads that person.
    frmPeopleModify::setPeopleId(1);
    frmPeopleModify* w = Platform::form<frmPeopleModify>();
    w->fnEditForm();
    w->show();
    // Returns nullptr when the window does not become active; every caller checks the result with
    // QVERIFY.
    return QTest::qWaitForWindowActive(w) ? w : nullptr;
}

// The window of a dialog with a date, opened as its caller opens it (without blocking), shown and active.
QWidget* openDateDialog(const QString& name) {
    // Each branch sets the dialog's static inputs, such as person id, name, exchange key or total
    // type, before Platform::form creates or returns the dialog. It then calls that dialog's own
    // init function. A name not listed leaves w null and the function returns nullptr.
    QWidget* w = nullptr;
    if (name == "frmRetire") {
        frmRetire::setPeopleId(1);
        frmRetire::setPeopleName(QStringLiteral("人员1"));
        auto* d = Platform::form<frmRetire>();
        d->fnIintNew();
        w = d;
    } else if (name == "frmTurn") {
        frmTurn::setPeopleId(1);
        frmTurn::setPeopleName(QStringLiteral("人员1"));
        auto* d = Platform::form<frmTurn>();
        d->fnIintForm();
        w = d;
    } else if (name.startsWith("frmExchangeJKCJ")) {
        frmExchangeJKCJ::setPeopleId(1);
        frmExchangeJKCJ::setPeopleName(QStringLiteral("人员1"));
        // The part after the slash is the exchange key. For example, "frmExchangeJKCJ/CJTOJK"
        // passes "CJTOJK", so one dialog runs with both of its keys.
        frmExchangeJKCJ::setExchangeKey(name.section(QLatin1Char('/'), 1));
        auto* d = Platform::form<frmExchangeJKCJ>();
        d->fnInitForm();
        w = d;
    } else if (name == "frmExchangeRylx") {
        frmExchangeRylx::setPeopleId(1);
        frmExchangeRylx::setPeopleName(QStringLiteral("人员1"));
        frmExchangeRylx::setExchangeKey(QStringLiteral("SCTOFSC"));
        auto* d = Platform::form<frmExchangeRylx>();
        d->fnInitForm();
        w = d;
    } else if (name == "frmDateTotal") {
        frmDateTotal::setTOTALTYPE(0);
        auto* d = Platform::form<frmDateTotal>();
        d->fnInitForm();
        w = d;
    } else if (name == "frmMoney") {
        w = Platform::form<frmMoney>();
    } else if (name == "frmReportRsyb") {
        w = Platform::form<frmReportRsyb>();
    } else if (name == "frmReportQkyb") {
        w = Platform::form<frmReportQkyb>();
    } else if (name == "frmPeopleHmc") {
        auto* d = Platform::form<frmPeopleHmc>();
        d->Check_zcry->click(); // the period applies
        w = d;
    } else if (name == "frmReportUpdateSelect") {
        frmReportUpdateSelect::setSetReportType(3);
        w = Platform::form<frmReportUpdateSelect>();
    }
    // The dialog is shown without blocking, so the test keeps control and types into it while it
    // is open.
    if (!w) return nullptr;
    w->show();
    // raise and activateWindow bring the dialog to the front, because the wait below succeeds only
    // once the window is active.
    w->raise();
    w->activateWindow();
    return QTest::qWaitForWindowActive(w) ? w : nullptr;
}

// Clicks into the date box's text at the start of its `at`-th character.
void clickDateAt(QDateEdit* box, int at) {
    // A QDateEdit keeps its text in an inner QLineEdit, which is the widget that receives the
    // click.
    QLineEdit* line = box->findChild<QLineEdit*>();
    // An empty box is measured with sample text of the same shape, so the offset still falls on
    // the wanted character.
    const QString text = line->text().isEmpty() ? QStringLiteral("2026-03-15") : line->text();
    // x is the width of the first at characters plus 4 pixels. On "2024-06-07", at = 9 measures
    // "2024-06-0" and lands in the day, while at = 2 measures "20" and lands in the year.
    const int x = line->fontMetrics().horizontalAdvance(text.left(at)) + 4;
    QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(x, line->height() / 2));
}

// Pastes `text` into the focused date box through its context menu.
bool pasteByMenu(QDateEdit* box, const QString& text) {
    // The clipboard is filled first; the check below needs the menu's paste action enabled, so it
    // relies on the clipboard already holding the text.
    QApplication::clipboard()->setText(text);
    QLineEdit* line = box->findChild<QLineEdit*>();
    const QPoint at(line->width() / 2, line->height() / 2);
    // A mouse-reason context menu event at the centre of the inner line edit makes QLineEdit open
    // its standard menu as the active popup.
    QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, at, line->mapToGlobal(at));
    QApplication::sendEvent(line, &menuEvent);
    auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
    // Returns false when no menu pops up, or when its action named "edit-paste" is missing or
    // disabled. The caller reports this with the step's label.
    if (!menu) return false;
    auto* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
    if (!paste || !paste->isEnabled()) return false;
    // The menu is closed before the paste, as choosing an item closes it before its action runs.
    menu->close();
    paste->trigger();
    return true;
}

// True when w is box itself or any widget inside it, and false for a null w. A date or combo box
// passes focus to an inner line edit, so comparing the box with the focus widget directly would
// fail.
bool inside(QWidget* box, QWidget* w) {
    return w && (w == box || box->isAncestorOf(w));
}

} // namespace

// Typing tests that use real key and mouse events on the program's forms. Each test opens its own
// Session on the engine of its data row.
class tst_typing : public QObject {
    Q_OBJECT

private slots:
    // Runs once before the first test so that the tests read and write their own settings.
    void initTestCase() { TestSupport::usePrivateSettings(); }

    // The salary sheet writes as the clerk types; every way into a cell starts from the whole text selected.
    void salarySheet_data() { TestSupport::addEngineRows(); }
    // Builds month 3 of 2008, from 2008-02-26 to 2008-03-25 with 22 days due, for two people.
    // fnInitGzkq(2008) runs before the UPDATE statements, which need its rows to change. The form
    // gets year, month, period, days due and its three field names before fnInitForm, since
    // fnInitForm is what fills the grid.
    void salarySheet() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        exec(QStringLiteral("INSERT INTO MONTHDATE (YD,YF,KSRQ,JSRQ,YCQ) VALUES (2008,3,?,?,22)"),
             {QDate(2008, 2, 26), QDate(2008, 3, 25)});
        for (int id : {1, 2})
            exec(QStringLiteral("INSERT INTO MIRTPEOPLE (ID,XM,XB,JKCJ,BM,JCRQ,LCRQ,YXX,RYZT) "
                                "VALUES (?,?,0,1,1,'2000-01-01','2999-12-12',0,1)"),
                 {id, QStringLiteral("人%1").arg(id)});
        fnSetCodesMap();
        fnInitGzkq(2008);
        exec(QStringLiteral("UPDATE GZKQ SET YCQ3=22,SJCQ3=22,MONEY3=3010 WHERE PEOPLEID=1"));
        exec(QStringLiteral("UPDATE GZKQ SET YCQ3=22,SJCQ3=22,MONEY3=3110 WHERE PEOPLEID=2"));
        auto* d = Platform::form<frmMoneyDetail>();
        d->setCurrentYear(2008);
        d->setCurrentMonth(3);
        d->setStartDate(QStringLiteral("2008-02-26"));
        d->setEndDate(QStringLiteral("2008-03-25"));
        d->setYcq(22);
        d->setYcqField(QStringLiteral("YCQ3"));
        d->setSjcqField(QStringLiteral("SJCQ3"));
        d->setYgzField(QStringLiteral("MONEY3"));
        d->fnInitForm();
        // Grid column 6 maps to YCQ3, column 7 to SJCQ3 and any other column to MONEY3. The person
        // is found through the id in column 1 of the same grid row, so the check follows the row
        // even if rows are sorted.
        const auto stored = [d](int row, int col) {
            const QString field = col == 6   ? QStringLiteral("YCQ3")
                                  : col == 7 ? QStringLiteral("SJCQ3")
                                             : QStringLiteral("MONEY3");
            return one(QStringLiteral("SELECT ") + field +
                           QStringLiteral(" FROM GZKQ WHERE MONEYYEAR=2008 AND PEOPLEID=?"),
                       {d->grid_Money->getCellText(row, 1).toInt()});
        };
        // The steps depend on each other's order. After "3000" typed into 1,8, "Left" puts the
        // cursor before the last 0 and "5" gives "30050". At 1,6, the first editable column, "Home
        // Left" stays in the cell, so "4" goes in front of "23".
        runGrid(d, d->grid_Money,
                {
                    {"click 1,8", "2000", 1, 8, "2000", "2000"},
                    {"Down", "12.5", 2, 8, "12.5", "12.5"},
                    {"Home Left", "21", 2, 7, "21", "21"}, // from the start of the text, to the cell before
                    {"Up", "20", 1, 7, "20", "20"},
                    {"Right", "3000", 1, 8, "3000", "3000"}, // from the end of "20"
                    {"Left", "5", 1, 8, "30050", "30050"},   // inside the text the cursor moves
                    {"Home Left", "19", 1, 7, "19", "19"},
                    {"Home Left", "23", 1, 6, "23", "23"},
                    {"Home Left", "4", 1, 6, "423", "423"}, // the first editable column: the cursor stays
                    {"click 2,6", "21.5", 2, 6, "21.5", "21.5"},
                },
                stored);
    }

    // Widths are whole numbers: a decimal point and digits past nine are refused in the box, so the cell
    // never shows what the column cannot hold. Captions are replaced, not appended to.
    void layoutGrid_data() { TestSupport::addEngineRows(); }
    // Every width is first set to 1200, so all rows start from one known width whatever the
    // fixture had.
    void layoutGrid() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        exec(QStringLiteral("UPDATE MAPFIELD SET WIDTH=1200"));
        auto* w = Platform::form<frmMapFieldSturcture>();
        // Grid column 2 maps to CHNAME, column 3 to ISSHOW and any other column, here 5, to WIDTH.
        // The row is found by the id in column 1.
        const auto stored = [w](int row, int col) {
            const QString field = col == 2   ? QStringLiteral("CHNAME")
                                  : col == 3 ? QStringLiteral("ISSHOW")
                                             : QStringLiteral("WIDTH");
            return one(QStringLiteral("SELECT ") + field + QStringLiteral(" FROM MAPFIELD WHERE ID=?"),
                       {w->gridContent->getCellText(row, 1).toInt()});
        };
        // Row 2's ISSHOW cell is read before any typing. The last step only enters that cell and
        // types nothing, so it must still show and hold these values.
        const QString shown2 = w->gridContent->getCellText(2, 3);
        const QString flag2 = stored(2, 3);
        // "12.5" ends as "125" because the point is refused and the digits are kept. Eleven nines
        // end as nine with the too-long message. "Left" then "x" in "AB" puts x between the
        // letters, giving "AxB".
        runGrid(w, w->gridContent,
                {
                    {"click 1,5", "800", 1, 5, "800", "800"},
                    {"Down", "12.5", 2, 5, "125", "125"},
                    {"Up", "99999999999", 1, 5, "999999999", "999999999",
                     "数据超出长度！此处最多可输入9个字符。"},
                    {"click 1,2", "名称甲", 1, 2, "名称甲", "名称甲"},
                    {"Down", "AB", 2, 2, "AB", "AB"},
                    {"Left", "x", 2, 2, "AxB", "AxB"},
                    {"Right", "", 2, 2, "AxB", "AxB"},
                    {"End Right", "", 2, 3, qPrintable(shown2), qPrintable(flag2)},
                },
                stored);
    }

    // Dates typed as shown, from any cursor position, with or without dashes; impossible or unfinished
    // dates are refused and the cell keeps its date.
    void monthsGrid_data() { TestSupport::addEngineRows(); }
    // The fixed day places the form in 2026, and the recorder named created takes the message the
    // form shows on opening. The grid row is the month: stored reads KSRQ for column 2 and JSRQ
    // for any other column of the 2026 row whose YF equals the row.
    void monthsGrid() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        FixedToday today(QDate(2026, 3, 15));
        intStartYear = 2003;
        MsgBoxRecorder created; // the new year's message
        auto* w = Platform::form<frmMonthDate>();
        const auto stored = [](int row, int col) {
            return one(QStringLiteral("SELECT ") +
                           (col == 2 ? QStringLiteral("KSRQ") : QStringLiteral("JSRQ")) +
                           QStringLiteral(" FROM MONTHDATE WHERE YD=2026 AND YF=?"),
                       {row});
        };
        // July's start and February's end are read before typing, because the two refused steps
        // expect those cells to keep these values.
        const QByteArray july = stored(7, 2).toLatin1();
        const QByteArray february = stored(2, 3).toLatin1();
        // The steps check several forms of input. "20260702" gains its dashes, "2026-9-1\r" is
        // padded to "2026-09-01" and "a" in "2026a1105" is dropped. "2026\t" leaves an unfinished
        // date, and "20260230" names a day February lacks; both are refused with the text as
        // typed, filled out with dashes.
        runGrid(w, w->gridMonth,
                {
                    {"click 6,2", "2026-06-15", 6, 2, "2026-06-15", "2026-06-15"},
                    {"click 10,2", "2026-10-15", 10, 2, "2026-10-15", "2026-10-15"},
                    {"click 6,3", "20260702", 6, 3, "2026-07-02", "2026-07-02"},
                    {"click 8,2 Home Right Right Right", "2026-08-03", 8, 2, "2026-08-03", "2026-08-03"},
                    {"click 9,2", "2026-9-1\r", 9, 2, "2026-09-01", "2026-09-01"},
                    {"click 11,2", "2026a1105", 11, 2, "2026-11-05", "2026-11-05"},
                    {"click 7,2", "2026\t", 7, 2, july.constData(), july.constData(), "日期输入有误：2026-"},
                    {"click 2,3", "20260230", 2, 3, february.constData(), february.constData(),
                     "日期输入有误：2026-02-30"},
                },
                stored);
        // The refused date is gone from the editor too, and Tab leaves it.
        QCOMPARE(w->dtDate->date().toString(Qt::ISODate), QString::fromLatin1(february));
        // A Tab sent straight to the date editor must move the focus out of it even after a
        // refusal.
        QTest::keyClick(w->dtDate, Qt::Key_Tab);
        QVERIFY(!w->dtDate->hasFocus());
    }

    // The boxes of the record editor, entered by click, Tab or Enter, and saved.
    void editorBoxes_data() {
        // One row for each engine and table entry. The typed column mixes text and key names
        // separated by blanks; each word that appears in kKeys is pressed as a key.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("entry");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::addColumn<QString>("column");
        QTest::addColumn<QString>("stored");
        struct Row {
            // For the paste rows, typed is put on the clipboard as a whole, blanks and dashes
            // included, and shown is what the card box makes of it.
            const char *box, *entry, *typed, *shown, *column, *stored;
        };
        const Row table[] = {
            {"txtNL", "click", "35", "35", "NL", "35"},
            {"txtNL", "Tab", "41", "41", "NL", "41"},
            {"dtCSRQ", "click", "1988-07-20", "1988-07-20", "CSRQ", "1988-07-20"},
            {"dtCSRQ", "Tab", "19880720 Tab", "1988-07-20", "CSRQ", "1988-07-20"},
            {"dtCSRQ", "click", "1988-02-30 Tab", "1980-01-01", "CSRQ", "1980-01-01"},
            // Refused, then typed again: only the date typed after the refusal is taken.
            {"dtCSRQ", "click", "1988-02-30 19880305 Tab", "1988-03-05", "CSRQ", "1988-03-05"},
            {"cmbMZ", "click", "h Enter", "汉族", "MZ", "1"},
            {"cmbMZ", "click", "h Down Enter", "汉族", "MZ", "1"},
            {"cmbMZ", "click", "zz Enter", "回族", "MZ", "3"},
            {"cmbMZ", "Tab", "zz Down Enter", "回族", "MZ", "3"},
            {"txtSFZH", "click", "11010519880720123X", "11010519880720123X", "SFZH", "11010519880720123X"},
            {"txtSFZH", "paste", "110105198807201234", "110105198807201234", "SFZH", "110105198807201234"},
            {"txtSFZH", "paste", "1101-0519 880720 1234 5", "110105198807201235", "SFZH",
             "110105198807201235"},
        };
        // Each table entry runs on SQLite and on PostgreSQL. The row name joins engine, box, entry
        // and typed with slashes.
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)})
            for (const Row& r : table)
                QTest::addRow("%s/%s/%s/%s", kind == Platform::DbSqlite ? "sqlite" : "postgres", r.box,
                              r.entry, r.typed)
                    << kind << QString::fromLatin1(r.box) << QString::fromLatin1(r.entry)
                    << QString::fromUtf8(r.typed) << QString::fromUtf8(r.shown)
                    << QString::fromLatin1(r.column) << QString::fromLatin1(r.stored);
    }
    // Person 1 starts with values that differ from what the rows type, such as MZ 3 and NL 24, so
    // a value that is not taken shows up as the old one. Saving must report success, and the
    // chosen column is then read back as text.
    void editorBoxes() {
        MIRT_FETCH_ENGINE(kind);
        QFETCH(QString, box);
        QFETCH(QString, entry);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        QFETCH(QString, column);
        QFETCH(QString, stored);
        Session s(kind);
        PeopleFixture::addPerson(1, {{QStringLiteral("MZ"), 3},
                                     {QStringLiteral("BM"), 2},
                                     {QStringLiteral("GZ"), 2},
                                     {QStringLiteral("NL"), 24},
                                     {QStringLiteral("SFZH"), QStringLiteral("110105198001011234")}});
        MsgBoxRecorder rec;
        frmPeopleModify* w = editPerson();
        QVERIFY(w);
        QWidget* target = w->findChild<QWidget*>(box);
        QVERIFY(target);
        QWidget* into = target;
        // A code combo is typed into through its cmbFatherCode(), and an identity card through its
        // first txtCard segment. Focus and keys go to that inner widget, while the value is read
        // from target.
        if (auto* combo = qobject_cast<MirtComboRelation::cmbRelationLink*>(target))
            into = combo->cmbFatherCode();
        if (auto* card = qobject_cast<HumanCard*>(target)) into = card->txtCard[0];

        if (entry == QLatin1String("click")) {
            clickBox(into);
        } else if (entry == QLatin1String("Tab")) {
            tabInto(into);
        } else if (entry == QLatin1String("paste")) {
            // A paste enters by click and then sends Ctrl+V to whatever took the focus; such a row
            // types nothing after that.
            clickBox(into);
            QApplication::clipboard()->setText(typed);
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
        }
        // Focus must be in the entered widget or inside it. For the identity card, focus may also
        // have moved on to another segment of the card.
        QVERIFY2(into->hasFocus() || into->isAncestorOf(QApplication::focusWidget()) ||
                     (box == QLatin1String("txtSFZH") && target->isAncestorOf(QApplication::focusWidget())),
                 qPrintable(entry));
        if (entry != QLatin1String("paste")) {
            // Words are keys, the rest typed characters.
            for (const QString& part : typed.split(QLatin1Char(' ')))
                if (kKeys.contains(part))
                    press(part);
                else
                    press(QString(), part);
        }

        QString now;
        // Each cast that matches reads the value in that widget's own way. A box of none of these
        // four kinds leaves now empty, and the compare then fails.
        if (auto* n = qobject_cast<MirtNumberText::NumericText*>(target)) now = n->Text();
        if (auto* d = qobject_cast<Platform::DateField*>(target)) now = d->text();
        if (auto* c = qobject_cast<MirtComboRelation::cmbRelationLink*>(target)) now = c->TEXT();
        if (auto* card = qobject_cast<HumanCard*>(target)) now = card->fnGetCardValue();
        QCOMPARE(now, shown);

        // Save is clicked through ModalDriver, and the last message must be the editor's success
        // message for person 1.
        QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("Save")));
        QCOMPARE(rec.lastText(), QStringLiteral("修改人员（人员1）信息成功！"));
        QCOMPARE(PeopleFixture::readPerson(1).value(column).toString(), stored);
        if (box == QLatin1String("dtCSRQ") && shown != stored) // refused: said so
            QCOMPARE(rec.messages().first().text, QStringLiteral("日期输入有误：1988-02-30"));
    }

    // Every dialog with a date takes it as typed, however the box was entered: at opening, by Tab, by a click
    // in the day or in the year, by pasting; an impossible date is refused with a message and the box keeps
    // its date; Tab then leaves the box.
    void datesInEveryDialog_data() {
        // One row per dialog; frmExchangeJKCJ appears once with each of its two exchange keys.
        QTest::addColumn<QString>("dialog");
        for (const char* d : {"frmRetire", "frmTurn", "frmExchangeJKCJ/JKTOCJ", "frmExchangeJKCJ/CJTOJK",
                              "frmExchangeRylx", "frmDateTotal", "frmMoney", "frmReportRsyb", "frmReportQkyb",
                              "frmPeopleHmc", "frmReportUpdateSelect"})
            QTest::newRow(d) << QString::fromLatin1(d);
    }
    // Runs on SQLite only, with the clock held on 2026-03-15. The three typings are a date with
    // dashes, one without dashes, and an impossible date whose QDate is left invalid to mark it as
    // refused.
    void datesInEveryDialog() {
        QFETCH(QString, dialog);
        Session s(Platform::DbSqlite);
        FixedToday today(QDate(2026, 3, 15));
        intStartYear = 2020;
        PeopleFixture::addPerson(1);
        fnSetCodesMap();
        MsgBoxRecorder rec;
        struct Typed {
            const char* text;
            QDate date; // invalid: refused
        };
        const Typed typings[] = {
            {"2026-11-15", QDate(2026, 11, 15)}, {"20251203", QDate(2025, 12, 3)}, {"2026-02-30", QDate()}};
        // Only date boxes that are visible within the dialog and enabled count. Boxes are taken in
        // the order Platform::formControls returns them, and the first is the one tested at
        // opening.
        const auto enabledBoxes = [](QWidget* w) {
            QList<QDateEdit*> boxes;
            for (QDateEdit* b : Platform::formControls<QDateEdit>(w))
                if (b->isVisibleTo(w) && b->isEnabled()) boxes << b;
            return boxes;
        };
        // Every check leaves the box with Tab first, so a refusal made on leaving is included. A
        // valid typing must be held as typed. A refused one must leave the date the box had
        // before, and produce a message made of the fixed prefix and the text as typed.
        const auto check = [&](QDateEdit* b, const QString& what, const Typed& t, const QDate& before) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Tab);
            QVERIFY2(!inside(b, QApplication::focusWidget()), qPrintable(what + " kept the focus"));
            const QDate expected = t.date.isValid() ? t.date : before;
            QVERIFY2(b->date() == expected, qPrintable(what + " holds " + b->date().toString(Qt::ISODate)));
            const QString message =
                t.date.isValid() ? QString() : QStringLiteral("日期输入有误：") + QLatin1String(t.text);
            QVERIFY2(rec.lastText() == message, qPrintable(what + " said " + rec.lastText()));
            // Cleared after each check, so the next typing's message check starts empty.
            rec.clear();
        };

        // Typed at once into the box the dialog opens on.
        QWidget* w = openDateDialog(dialog);
        QVERIFY(w);
        QList<QDateEdit*> boxes = enabledBoxes(w);
        QVERIFY(!boxes.isEmpty());
        // The opening case applies only when the dialog opens with the focus in its first box.
        // Each typing then needs a dialog freshly opened, so after each one the dialog is
        // unloaded, its deletion flushed and w set to null for the next pass to reopen it.
        if (inside(boxes.first(), QApplication::focusWidget())) {
            for (const Typed& t : typings) {
                if (!w) w = openDateDialog(dialog);
                QVERIFY(w);
                QDateEdit* b = enabledBoxes(w).first();
                const QDate before = b->date();
                QTest::keyClicks(QApplication::focusWidget(), QLatin1String(t.text));
                check(b, b->objectName() + " / open / " + t.text, t, before);
                Platform::unloadForm(w);
                QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
                w = nullptr;
            }
            // A fresh dialog for the remaining entries, since the last opening pass unloaded its
            // dialog.
            w = openDateDialog(dialog);
            QVERIFY(w);
            boxes = enabledBoxes(w);
        }
        // Drops whatever the opening passes or the dialog's opening produced.
        rec.clear();

        for (QDateEdit* b : boxes) {
            // Each box must be the program's own DateEdit; a plain QDateEdit fails with the box's
            // name.
            QVERIFY2(qobject_cast<Platform::DateEdit*>(b), qPrintable(b->objectName()));
            for (const char* entry : {"Tab", "click day", "click year", "paste", "menu paste"}) {
                for (const Typed& t : typings) {
                    const QString what = b->objectName() + " / " + entry + " / " + t.text;
                    // Every attempt starts from 2024-06-07, so a refused typing can be checked
                    // against a known date.
                    const QDate before(2024, 6, 7);
                    b->setDate(before);
                    const QString e = QLatin1String(entry);
                    // Only "Tab" enters with tabInto; the other four entries click. "click day"
                    // clicks at character 9, and "click year", "paste" and "menu paste" click at
                    // character 2.
                    if (e == "Tab")
                        tabInto(b);
                    else
                        clickDateAt(b, e == "click day" ? 9 : 2);
                    QVERIFY2(inside(b, QApplication::focusWidget()), qPrintable(what + " not entered"));
                    if (e == "paste") {
                        QApplication::clipboard()->setText(QLatin1String(t.text));
                        QTest::keyClick(QApplication::focusWidget(), Qt::Key_V, Qt::ControlModifier);
                    } else if (e == "menu paste") {
                        QVERIFY2(pasteByMenu(b, QLatin1String(t.text)), qPrintable(what));
                    } else {
                        QTest::keyClicks(QApplication::focusWidget(), QLatin1String(t.text));
                    }
                    check(b, what, t, before);
                }
            }
        }
    }

    // The leaving date typed is the one stored, on both engines; a refused one leaves the date shown.
    void typedDateIsStored_data() { TestSupport::addEngineRows(); }
    // Three people are added because each leaving needs a person still in service. The first
    // typing is impossible and is refused, so the date left in the box is saved, here the fixed
    // day 2026-03-15. The last typing has no Tab, so the date is taken when OK is clicked without
    // the box being left.
    void typedDateIsStored() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        FixedToday today(QDate(2026, 3, 15));
        for (int id = 1; id <= 3; ++id)
            PeopleFixture::addPerson(id);
        fnSetCodesMap();
        MsgBoxRecorder rec;
        int id = 0;
        // One person in service for each leaving: a person who has left cannot leave again.
        for (const auto& [typed, stored] :
             {std::pair{"2026-02-30\t", "2026-03-15"}, std::pair{"20260120\t", "2026-01-20"},
              std::pair{"2026-01-21", "2026-01-21"}}) {
            rec.clear();
            ++id;
            const QString name = QStringLiteral("人员%1").arg(id);
            frmRetire::setPeopleId(id);
            frmRetire::setPeopleName(name);
            frmRetire* w = Platform::form<frmRetire>();
            w->fnIintNew();
            // The handler runs once the modal dialog is up. It types into whatever has the focus
            // and then clicks cmdOK, so showModal below returns only after the dialog has
            // finished.
            Platform::ModalDriver driver([&](QWidget*) {
                press(QString(), QString::fromLatin1(typed));
                QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("cmdOK")));
            });
            Platform::showModal(w);
            QCOMPARE(PeopleFixture::readPerson(id).value(QStringLiteral("LCRQ")).toString(),
                     QString::fromLatin1(stored));
            QCOMPARE(rec.lastText(), QStringLiteral("人员（") + name + QStringLiteral("）离职成功！"));
            // Deletes the closed dialog before the next person's dialog is obtained.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The period typed in a month dialog is the period its report or sheet gets: the start by a click, the
    // end by Tab from the start.
    void typedPeriodReachesTheReport_data() {
        // One row per month dialog, named by what it produces.
        QTest::addColumn<QString>("dialog");
        QTest::newRow("personnel") << "frmReportRsyb";
        QTest::newRow("situation") << "frmReportQkyb";
        QTest::newRow("roster") << "frmPeopleHmc";
        QTest::newRow("salary") << "frmMoney";
    }
    // The preview's start and end are emptied first, so the values compared at the end can only
    // come from this run. The start date is entered by a click in its day, and the end by the Tab
    // typed at the end of the start date.
    void typedPeriodReachesTheReport() {
        QFETCH(QString, dialog);
        Session s(Platform::DbSqlite);
        FixedToday today(QDate(2026, 3, 15));
        intStartYear = 2020;
        PeopleFixture::addPerson(1);
        fnSetCodesMap();
        MsgBoxRecorder rec;
        frmPreview::setStartDate(QString());
        frmPreview::setEndDate(QString());
        QWidget* w = openDateDialog(dialog);
        QVERIFY(w);
        auto* start = w->findChild<QDateEdit*>(QStringLiteral("dtStartDate"));
        auto* end = w->findChild<QDateEdit*>(QStringLiteral("dtEndDate"));
        clickDateAt(start, 9);
        press(QString(), QStringLiteral("2026-02-03\t"));
        // After the Tab, focus must be inside the end box; otherwise the second typing would go
        // elsewhere.
        QVERIFY(inside(end, QApplication::focusWidget()));
        press(QString(), QStringLiteral("20260228\t"));
        if (auto* roster = qobject_cast<frmPeopleHmc*>(w)) roster->selectall->click(); // every department
        // The driver is given an empty handler for whatever modal window OK opens.
        Platform::ModalDriver driver([](QWidget*) {});
        QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("cmdOK")));
        // The salary dialog passes its period to a frmMoneyDetail window, which may open after OK
        // returns, hence the wait. The report dialogs pass it to frmPreview's StartDate and
        // EndDate.
        if (dialog == "frmMoney") {
            QTRY_VERIFY(Platform::isLoaded<frmMoneyDetail>());
            QCOMPARE(Platform::loadedForm<frmMoneyDetail>()->StartDate(), QStringLiteral("2026-02-03"));
            QCOMPARE(Platform::loadedForm<frmMoneyDetail>()->EndDate(), QStringLiteral("2026-02-28"));
        } else {
            QCOMPARE(frmPreview::StartDate(), QStringLiteral("2026-02-03"));
            QCOMPARE(frmPreview::EndDate(), QStringLiteral("2026-02-28"));
        }
    }

    // A click into a filled one-line box, then typing: the typed value replaces the old one. A second click
    // places the cursor.
    void clickThenTypeReplaces_data() {
        // Each row names a window, the object name of a box in it, the text typed and the text the
        // box must show afterwards.
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("shown");
        QTest::newRow("editor/code") << "frmPeopleModify"
                                     << "txtZGBM"
                                     << "E920"
                                     << "E920";
        QTest::newRow("editor/phone") << "frmPeopleModify"
                                      << "txtLXDH"
                                      << "139-5678"
                                      << "139-5678";
        QTest::newRow("editor/age") << "frmPeopleModify"
                                    << "txtNL"
                                    << "41"
                                    << "41";
        QTest::newRow("editor/code combo") << "frmPeopleModify"
                                           << "cmbMZ"
                                           << "ZZ"
                                           << "ZZ";
        QTest::newRow("codes/pinyin") << "frmCodesDetails"
                                      << "txtPYCode"
                                      << "ZLK"
                                      << "ZLK";
        QTest::newRow("codes/name") << "frmCodesDetails"
                                    << "txtCodeName"
                                    << "QA"
                                    << "QA";
        QTest::newRow("salary item") << "frmMoneyStructDetail"
                                     << "txtName"
                                     << "BONUS"
                                     << "BONUS";
        QTest::newRow("situation/attendance") << "frmReportQkyb"
                                              << "txtCQPecent"
                                              << "95"
                                              << "95";
        QTest::newRow("situation/posts") << "frmReportQkyb"
                                         << "txtSGPecent"
                                         << "9"
                                         << "9";
        QTest::newRow("yearly/year") << "frmReportYearSelect"
                                     << "txtYear"
                                     << "2025"
                                     << "2025";
        QTest::newRow("salary month/days") << "frmMoney"
                                           << "txtYcq"
                                           << "21"
                                           << "21";
    }
    // The record editor comes from editPerson, which shows and activates it. Every other window is
    // obtained and shown here and must become active.
    void clickThenTypeReplaces() {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(QString, typed);
        QFETCH(QString, shown);
        Session s(Platform::DbSqlite);
        FixedToday today(QDate(2026, 3, 15));
        intStartYear = 2020;
        PeopleFixture::addPerson(1);
        fnSetCodesMap();
        MsgBoxRecorder rec;
        QWidget* w = nullptr;
        if (window == "frmPeopleModify") {
            w = editPerson();
        } else {
            if (window == "frmCodesDetails")
                w = Platform::form<frmCodesDetails>();
            else if (window == "frmMoneyStructDetail")
                w = Platform::form<frmMoneyStructDetail>();
            else if (window == "frmReportQkyb")
                w = Platform::form<frmReportQkyb>();
            else if (window == "frmReportYearSelect")
                w = Platform::form<frmReportYearSelect>();
            else if (window == "frmMoney")
                w = Platform::form<frmMoney>();
            QVERIFY(w);
            w->show();
            w->activateWindow();
            QVERIFY(QTest::qWaitForWindowActive(w));
        }
        QVERIFY(w);
        QWidget* target = w->findChild<QWidget*>(box);
        QVERIFY(target);
        // The box itself when it is a line edit, otherwise its first line edit inside it.
        QLineEdit* line = qobject_cast<QLineEdit*>(target);
        if (!line) line = target->findChild<QLineEdit*>();
        QVERIFY(line);
        // A code combo's value is its TEXT(); any other box's value is its line edit's text.
        const auto text = [&] {
            if (auto* c = qobject_cast<MirtComboRelation::cmbRelationLink*>(target)) return c->TEXT();
            return line->text();
        };
        // Spin boxes are set to 12 and plain boxes to "OLD1"; code combos keep the value the form
        // gave them. In each case the box holds text that the click must select.
        if (auto* spin = qobject_cast<QSpinBox*>(target))
            spin->setValue(12);
        else if (!qobject_cast<MirtComboRelation::cmbRelationLink*>(target))
            line->setText(QStringLiteral("OLD1"));
        const QString old = text();
        QVERIFY(!old.isEmpty());
        // Somewhere else first, so that the click enters the box.
        w->setFocus(Qt::OtherFocusReason);
        // The click at a third of the width must enter the box with its whole text selected, so
        // the typing replaces it.
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() / 3, line->height() / 2));
        QVERIFY(inside(target, QApplication::focusWidget()));
        QCOMPARE(line->selectedText(), line->text());
        QTest::keyClicks(QApplication::focusWidget(), typed);
        // A code combo opens its list while typing, so Esc closes the list and its text is not
        // compared.
        if (qobject_cast<MirtComboRelation::cmbRelationLink*>(target))
            QTest::keyClick(line, Qt::Key_Escape);
        else
            QCOMPARE(text(), shown);
        // A second click places the cursor: what is typed then is added.
        QTest::mouseClick(line, Qt::LeftButton, {}, QPoint(line->width() - 3, line->height() / 2));
        // Clicking near the right end of a box that already has focus leaves nothing selected.
        QVERIFY(!line->hasSelectedText());
    }

    // Ctrl+A, Backspace and retyping replace the certificate number; it is stored as retyped.
    void certificateRetyped_data() { TestSupport::addEngineRows(); }
    // The certificate number box is on page 2 of Tab1, which is brought forward before the box is
    // used. Its inner line edit comes from txtNumeric().
    void certificateRetyped() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        PeopleFixture::addPerson(1, {{QStringLiteral("CJZH"), QStringLiteral("2101001")},
                                     {QStringLiteral("BM"), 2},
                                     {QStringLiteral("GZ"), 2},
                                     {QStringLiteral("SFZH"), QStringLiteral("110105198001011234")}});
        fnSetCodesMap();
        MsgBoxRecorder rec;
        frmPeopleModify* w = editPerson();
        QVERIFY(w);
        w->Tab1->setCurrentIndex(2);
        QLineEdit* inner = w->txtCJZH->txtNumeric();
        QCOMPARE(inner->text(), QStringLiteral("2101001"));
        clickBox(inner);
        // End first, so the select-all below has to come from Ctrl+A and not from the click that
        // entered the box.
        QTest::keyClick(inner, Qt::Key_End);
        QTest::keyClick(inner, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClick(inner, Qt::Key_Backspace);
        QCOMPARE(inner->text(), QString());
        QTest::keyClicks(inner, QStringLiteral("2101002"));
        QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("Save")));
        QCOMPARE(rec.lastText(), QStringLiteral("修改人员（人员1）信息成功！"));
        QCOMPARE(PeopleFixture::readPerson(1).value(QStringLiteral("CJZH")).toString(),
                 QStringLiteral("2101002"));
    }

    // Esc never throws typing away: the record editor, which has no cancel button, stays with what was typed;
    // Esc on an open code list closes the list only, here and in a dialog with a cancel button.
    void escKeepsTheInput() {
        // Each section checks that the editor stays loaded and visible and that the typed value
        // stays in place.
        Session s(Platform::DbSqlite);
        PeopleFixture::addPerson(1, {{QStringLiteral("SFZH"), QStringLiteral("110105198001011234")}});
        fnSetCodesMap();
        MsgBoxRecorder rec;
        frmPeopleModify* w = editPerson();
        QVERIFY(w);
        clickBox(w->txtZGBM);
        QTest::keyClicks(w->txtZGBM, QStringLiteral("E920"));
        // Esc goes to the box itself, and processEvents lets any close it started take place
        // before the checks.
        QTest::keyClick(w->txtZGBM, Qt::Key_Escape);
        QCoreApplication::processEvents();
        QVERIFY(w->isVisible());
        QVERIFY(Platform::isLoaded<frmPeopleModify>());
        QCOMPARE(w->txtZGBM->text(), QStringLiteral("E920"));

        // The code list open from typing; Esc closes it and keeps the editor.
        auto* combo = w->cmbMZ;
        // Typing "h" into the code combo's text opens its list, which Esc must then close.
        clickBox(combo->cmbFatherCode());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("h"));
        QVERIFY(combo->ListView1()->isVisible());
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!combo->ListView1()->isVisible());
        QVERIFY(w->isVisible());
        QCOMPARE(w->txtZGBM->text(), QStringLiteral("E920"));
        // And from inside the list.
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("h"));
        // Down moves the focus into the open list, so the next Esc is handled by the list itself.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Down);
        QVERIFY(combo->ListView1()->hasFocus());
        QTest::keyClick(combo->ListView1(), Qt::Key_Escape);
        QVERIFY(!combo->ListView1()->isVisible());
        QVERIFY(w->isVisible());
        // No message may have been shown in any of the Esc cases above.
        QCOMPARE(rec.count(), 0);

        // A dialog with a cancel button: Esc on its open code list closes the list; Esc again presses Cancel.
        frmTurn::setPeopleId(1);
        frmTurn::setPeopleName(QStringLiteral("人员1"));
        frmTurn* turn = Platform::form<frmTurn>();
        turn->fnIintForm();
        turn->show();
        turn->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(turn));
        auto* bm = turn->findChild<MirtComboRelation::cmbRelationLink*>(QStringLiteral("cmbBm"));
        QVERIFY(bm);
        // The list may not open for "b". Only when it is visible does the first Esc have to close
        // it and leave the dialog loaded.
        clickBox(bm->cmbFatherCode());
        QTest::keyClicks(QApplication::focusWidget(), QStringLiteral("b"));
        if (bm->ListView1()->isVisible()) {
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
            QVERIFY(!bm->ListView1()->isVisible());
            QVERIFY(Platform::isLoaded<frmTurn>());
        }
        // This Esc is the one that must close the dialog, and afterwards it is no longer loaded.
        QTest::keyClick(QApplication::focusWidget(), Qt::Key_Escape);
        QVERIFY(!Platform::isLoaded<frmTurn>());

        // The calendar's popup closes on Esc and leaves its dialog open.
        frmRetire::setPeopleId(1);
        frmRetire::setPeopleName(QStringLiteral("人员1"));
        frmRetire* retire = Platform::form<frmRetire>();
        retire->fnIintNew();
        retire->show();
        retire->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(retire));
        // The popup is the date box's calendar widget.
        QCalendarWidget* calendar = retire->dtLzDate->calendarWidget();
        // The drop-down button at the box's right end.
        QTest::mouseClick(retire->dtLzDate, Qt::LeftButton, {},
                          QPoint(retire->dtLzDate->width() - 6, retire->dtLzDate->height() / 2));
        QTRY_VERIFY(calendar->isVisible());
        // Esc goes to the active popup, which is the open calendar.
        QTest::keyClick(QApplication::activePopupWidget(), Qt::Key_Escape);
        QTRY_VERIFY(!calendar->isVisible());
        QVERIFY(Platform::isLoaded<frmRetire>());
        QVERIFY(retire->isVisible());
    }

    // The insurance amount box: a click or Tab selects the amount, so the new one replaces it.
    void amountBox_data() { TestSupport::addEngineRows(); }
    // Person 1 has one policy with amount 1200. The year is set before the form is obtained.
    // Selecting the first row of the people list loads that policy into the boxes.
    void amountBox() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        FixedToday today(QDate(2024, 6, 15));
        exec(QStringLiteral(
            "INSERT INTO MIRTPEOPLE (ID,XM,BM,RYLX,JKCJ,YXX,RYZT) VALUES (1,'张三',1,0,1,0,1)"));
        exec(QStringLiteral("INSERT INTO BXQK (ID,RY_ID,BD_BH,CB_ZL,CB_DATE,CB_YEAR,CB_JE,CB_COMPANY) "
                            "VALUES (1,1,'A-1',1,'2024-03-01',2024,1200,1)"));
        fnSetCodesMap();
        frmBxqkDetail::setCurrentYear(2024);
        MsgBoxRecorder rec;
        auto* d = Platform::form<frmBxqkDetail>();
        d->show();
        QVERIFY(QTest::qWaitForWindowActive(d));
        d->lstPeople->setCurrentRow(0);
        QCOMPARE(d->txtCbje->text(), QStringLiteral("1200"));
        clickBox(d->txtCbje);
        // The click selected "1200", so typing replaces it with "1500" rather than adding to it.
        QTest::keyClicks(d->txtCbje, QStringLiteral("1500"));
        QCOMPARE(d->txtCbje->text(), QStringLiteral("1500"));
        QVERIFY(Platform::ModalDriver::click(d, QStringLiteral("cmbSave")));
        QCOMPARE(rec.lastText(), QStringLiteral("修改保单成功!"));
        QCOMPARE(one(QStringLiteral("SELECT CB_JE FROM BXQK WHERE ID=1")).toDouble(), 1500.0);
        // The date typed without dashes, then Tab on to the amount.
        clickBox(d->dt_cbDate);
        QTest::keyClicks(d->dt_cbDate, QStringLiteral("20240701"));
        // Tab from the date box must land on the amount and select it, so "800" replaces "1500".
        QTest::keyClick(d->dt_cbDate, Qt::Key_Tab);
        QVERIFY(d->txtCbje->hasFocus());
        QTest::keyClicks(d->txtCbje, QStringLiteral("800"));
        QCOMPARE(d->txtCbje->text(), QStringLiteral("800"));
        QVERIFY(Platform::ModalDriver::click(d, QStringLiteral("cmbSave")));
        // rows() returns each row as one string; the expected value shows the date and the amount
        // joined by "|".
        QCOMPARE(rows(QStringLiteral("SELECT CB_DATE,CB_JE FROM BXQK")), QStringList{"2024-07-01|800"});
    }

    // An empty optional text is stored as one blank on SQLite; it shows empty, and typed text is stored
    // without it.
    void placeholderRoundTrip() {
        // LXDH, JTZZ and ZY start as a single blank. The editor must show these as empty boxes,
        // typed text must be stored without the blank, and the untouched ZY must keep its blank.
        // The address contains an apostrophe, which checks that a quote in typed text is stored as
        // typed.
        Session s(Platform::DbSqlite);
        PeopleFixture::addPerson(1, {{QStringLiteral("BM"), 2},
                                     {QStringLiteral("GZ"), 2},
                                     {QStringLiteral("LXDH"), QStringLiteral(" ")},
                                     {QStringLiteral("JTZZ"), QStringLiteral(" ")},
                                     {QStringLiteral("ZY"), QStringLiteral(" ")},
                                     {QStringLiteral("SFZH"), QStringLiteral("110105198001011234")}});
        MsgBoxRecorder rec;
        frmPeopleModify* w = editPerson();
        QVERIFY(w);
        QCOMPARE(w->txtLXDH->text(), QString());
        QCOMPARE(w->txtJTZZ->text(), QString());
        clickBox(w->txtLXDH);
        QTest::keyClicks(w->txtLXDH, QStringLiteral("13800001111"));
        tabInto(w->txtJTZZ);
        QTest::keyClicks(w->txtJTZZ, QStringLiteral("O'Brien St 1"));
        QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("Save")));
        QCOMPARE(rec.lastText(), QStringLiteral("修改人员（人员1）信息成功！"));
        QVariantMap row = PeopleFixture::readPerson(1);
        QCOMPARE(row.value(QStringLiteral("LXDH")).toString(), QStringLiteral("13800001111"));
        QCOMPARE(row.value(QStringLiteral("JTZZ")).toString(), QStringLiteral("O'Brien St 1"));
        QCOMPARE(row.value(QStringLiteral("ZY")).toString(), QStringLiteral(" ")); // left empty

        // A second editor reads back what was saved. Clearing the phone box and saving must store
        // the single blank again.
        w = editPerson();
        QCOMPARE(w->txtLXDH->text(), QStringLiteral("13800001111"));
        QCOMPARE(w->txtZY->text(), QString());
        w->txtLXDH->clear();
        QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("Save")));
        row = PeopleFixture::readPerson(1);
        QCOMPARE(row.value(QStringLiteral("LXDH")).toString(), QStringLiteral(" "));
        QCOMPARE(row.value(QStringLiteral("ZY")).toString(), QStringLiteral(" "));
    }
};

// QTEST_MAIN creates the application and runs the private slots in the order they are declared.
QTEST_MAIN(tst_typing)
#include "tst_typing.moc"
