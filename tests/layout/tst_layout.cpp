/*
 * Exercises the field-layout form and its sort dialog with real clicks and keys, on SQLite and on
 * PostgreSQL, and checks both the MAPFIELD rows that result and what the grid and editors show.
 * The anonymous-namespace helpers do four jobs: they seed a six-field set, log every MAPFIELD
 * update through a trigger, read the grid back as text, and click grid cells by their 1-based grid
 * coordinates. Most tests follow the same order: open a Session for the engine, seed with
 * useSmallSet, optionally start the log, open the form with openShown, then act and compare.
 * OtherClerk writes from outside the form to provoke conflicts. ModalDriver callbacks drive the
 * sort dialog while it is modal; the code after the cmdSort click sees only what the dialog has
 * already saved.
 */
#include "SalaryFixture.h"
#include "settings/frmMapFieldSort.h"
#include "settings/frmMapFieldSturcture.h"
#include "shell/frmFrame.h"
#include "shell/mdlRule.h"

#include "DisplayGrid/DisplayGrid.h"
#include "NumberText/NumericText.h"
#include "ui/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFrame>
#include <QHeaderView>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using namespace MirtManage;
using namespace RightsFixture;
using MirtDisplayGrid::DisplayGrid;
using Platform::MsgBoxRecorder;

namespace {

// Field set 1 replaced by six fields covering the flag and alignment values; set 2 stays as delivered.
//   ID CHNAME ISSHOW ALLIGNMENT WIDTH SORTID
void useSmallSet() {
    // Only set 1 is cleared, so the tests that switch cmbContent to index 1 still find set 2's
    // delivered rows.
    exec(QStringLiteral("DELETE FROM MAPFIELD WHERE INTTYPE=1"));
    const QString insert = QStringLiteral(
        "INSERT INTO MAPFIELD (ID,INTTYPE,FIELDNAME,CHNAME,ISSHOW,ALLIGNMENT,WIDTH,SORTID,TYPECODE) "
        "VALUES (?,1,?,?,?,?,?,?,0)");
    // A default QVariant binds SQL NULL, so E has no flag, alignment or width. The grid is
    // expected to show it as "否|右对齐|".
    const QVariant null;
    // Each list binds, in order, ID, FIELDNAME, CHNAME, ISSHOW, ALLIGNMENT, WIDTH and SORTID.
    // INTTYPE is fixed at 1 and TYPECODE at 0 in the statement.
    exec(insert, {1, "XM", "A", 1, 1, 1000, 30});
    exec(insert, {2, "XB", "B", 1, 4, 1200, 10});
    exec(insert, {3, "NL", "C", 0, 7, 900, 1});
    exec(insert, {4, "BM", "D", 1, 0, 800, 20});
    exec(insert, {5, "GZ", "E", null, null, null, 2});
    exec(insert, {6, "ZC", "F", 1, null, 1500, 40});
}

// Every later update of MAPFIELD, in order: "ID:CHNAME:ISSHOW:ALLIGNMENT:WIDTH".
void logUpdates() {
    // Only UPDATE fires the trigger, so useSmallSet's DELETE and INSERTs are never logged. An
    // UPDATE run before this call is not logged either, which emptySetClosesWithoutWriting relies
    // on.
    if (cnnMain.kind() == Platform::DbSqlite) {
        // INTEGER PRIMARY KEY numbers the rows automatically in SQLite, so N records the order in
        // which the updates ran.
        exec(QStringLiteral("CREATE TABLE MAPLOG (N INTEGER PRIMARY KEY, V VARCHAR(300))"));
        exec(QStringLiteral(
            "CREATE TRIGGER maplog AFTER UPDATE ON MAPFIELD BEGIN INSERT INTO MAPLOG (V) VALUES "
            "(NEW.ID||':'||IFNULL(NEW.CHNAME,'')||':'||IFNULL(NEW.ISSHOW,'')||':'||"
            "IFNULL(NEW.ALLIGNMENT,'')||':'||IFNULL(NEW.WIDTH,'')); END"));
    } else {
        // PostgreSQL needs a plpgsql function that returns NEW for the trigger to call. It also
        // needs text casts before numbers can be joined with ||, and SERIAL gives N its running
        // order.
        exec(QStringLiteral("CREATE TABLE MAPLOG (N SERIAL PRIMARY KEY, V VARCHAR(300))"));
        exec(QStringLiteral(
            "CREATE OR REPLACE FUNCTION maplog() RETURNS trigger AS $$ BEGIN INSERT INTO MAPLOG (V) VALUES "
            "(NEW.ID||':'||COALESCE(NEW.CHNAME,'')||':'||COALESCE(NEW.ISSHOW::text,'')||':'||"
            "COALESCE(NEW.ALLIGNMENT::text,'')||':'||COALESCE(NEW.WIDTH::text,'')); RETURN NEW; END $$ "
            "LANGUAGE plpgsql"));
        exec(QStringLiteral(
            "CREATE TRIGGER maplog AFTER UPDATE ON MAPFIELD FOR EACH ROW EXECUTE FUNCTION maplog()"));
    }
}

// Returns the logged updates in the order they ran. An empty list means nothing updated MAPFIELD
// since logUpdates.
QStringList logged() {
    Platform::Recordset rs = cnnMain.query(QStringLiteral("SELECT V FROM MAPLOG ORDER BY N"));
    QStringList out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext())
        out << rs.value(0).toString();
    return out;
}

// Each entry reads "ID|SORTID", as the sort tests compare it. The expected lists assume ID order.
QStringList sortIds() {
    return rows(QStringLiteral("SELECT ID,SORTID FROM MAPFIELD WHERE INTTYPE=1"));
}

// "CHNAME|shown|alignment|WIDTH" for each grid row, in grid order.
QStringList gridRows(DisplayGrid* g) {
    // Grid row 0 is the header, so data starts at row 1. Column 1 holds the key (ID), which is why
    // only columns 2 to 5 are joined here.
    QStringList out;
    for (int r = 1; r < g->Rows(); ++r)
        out << QStringList{g->getCellText(r, 2), g->getCellText(r, 3), g->getCellText(r, 4),
                           g->getCellText(r, 5)}
                   .join(QLatin1Char('|'));
    return out;
}

// findChild returns nullptr when the grid has no child QTableView named "grid".
QTableView* view(DisplayGrid* g) {
    return g->findChild<QTableView*>(QStringLiteral("grid"));
}

// The grid counts rows and columns from 1, with its header outside the model, while the view's
// model counts from 0. For example, clickCell(g, 1, 5) clicks the centre of model index (0, 4),
// which is B's width cell in the small set.
void clickCell(DisplayGrid* g, int r, int c) {
    QTableView* v = view(g);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                      v->visualRect(v->model()->index(r - 1, c - 1)).center());
}

// Returns nullptr if the window never becomes exposed, so every caller checks the result before
// using it.
frmMapFieldSturcture* openShown() {
    auto* w = Platform::form<frmMapFieldSturcture>();
    w->show();
    return QTest::qWaitForWindowExposed(w) ? w : nullptr;
}

// The width editor is a number box. Its inner QLineEdit lets the tests place the caret, click at a
// point and read the selection.
QLineEdit* widthBox(frmMapFieldSturcture* w) {
    return w->txtWidth->findChild<QLineEdit*>();
}

// Where the open editor stands: "objectName row,col", or "none".
QString editorAt(frmMapFieldSturcture* w) {
    // openEditor is null when no editor is placed, which gives "none". Otherwise the text reads,
    // for example, "txtWidth 3,5".
    QWidget* e = w->openEditor();
    return e ? QStringLiteral("%1 %2,%3").arg(e->objectName()).arg(w->editedRow()).arg(w->editedCol())
             : QStringLiteral("none");
}

// Keys as a person types them, to whatever holds the focus.
void type(const QString& keys, int pace = 60) {
    // Waiting before each key lets timers and queued events run between keys, as they would for a
    // person typing.
    for (const QChar ch : keys) {
        QTest::qWait(pace);
        // With a null widget QTest sends the key to the focused widget. toLatin1 limits the keys
        // to Latin-1, so the tests use only digits, letters and "\r", which arrives as Return.
        QTest::keyClick(static_cast<QWidget*>(nullptr), ch.toLatin1());
    }
}

} // namespace

// Slots with a _data twin run once per row of that twin. The hand-written twins show the engine
// kind as the first column.
class tst_layout : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any test slot.
    void initTestCase() { TestSupport::usePrivateSettings(); }

    void opensEveryDeliveredFieldFromTheDispatcher_data() { TestSupport::addEngineRows(); }
    // Opens the form the way the shell does, through the module code. It then checks that exactly
    // one modal window opened, that it was this form, and that no message box appeared.
    void opensEveryDeliveredFieldFromTheDispatcher() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        MsgBoxRecorder rec;
        Platform::ModalDriver driver;
        Platform::form<frmFrame>()->fnExecuteModule(QStringLiteral("xsnlsz"));
        QCOMPARE(driver.shown().size(), 1);
        QVERIFY(driver.shown().first().endsWith(QStringLiteral("frmMapFieldSturcture")));
        QCOMPARE(rec.count(), 0);
        auto* w = Platform::form<frmMapFieldSturcture>();
        QCOMPARE(w->cmbContent->currentText(), QStringLiteral("人员信息内容"));
        const int fields = count(QStringLiteral("SELECT COUNT(*) FROM MAPFIELD WHERE INTTYPE=1"));
        // With more than a page of fields, the last-row and first-visible-row checks below are
        // meaningful.
        QVERIFY(fields > 20); // more than one page of the grid
        // Rows counts the header, so a set of N fields gives N + 1 rows.
        QCOMPARE(w->gridContent->Rows(), fields + 1);
        QVERIFY(!w->gridContent->getCellText(fields, 1).isEmpty()); // the last row is drawn, key and all
        QCOMPARE(view(w->gridContent)->rowAt(0), 0);                // shown from the first row
    }

    void fillOrdersAndReadsTheValues_data() { TestSupport::addEngineRows(); }
    void fillOrdersAndReadsTheValues() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        useSmallSet();
        logUpdates();
        frmMapFieldSturcture* w = openShown();
        QVERIFY(w);
        // Shown fields come first in SORTID order (B 10, D 20, A 30, F 40), followed by the hidden
        // C and E. The alignment labels trace back to the seed: 4 shows 距中对齐, 1 shows 左对齐, and 0,
        // 7 and NULL all show 右对齐.
        QCOMPARE(gridRows(w->gridContent),
                 (QStringList{"B|是|距中对齐|1200", "D|是|右对齐|800", "A|是|左对齐|1000", "F|是|右对齐|1500",
                              "C|否|右对齐|900", "E|否|右对齐|"}));

        // Each editor opens on its cell's value; placing them writes nothing.
        clickCell(w->gridContent, 2, 2);
        // A click on a caption cell places txtCaption over it with the stored text, and gives it
        // the focus.
        QCOMPARE(editorAt(w), QStringLiteral("txtCaption 2,2"));
        QCOMPARE(w->txtCaption->text(), QStringLiteral("D"));
        QVERIFY(w->txtCaption->hasFocus());
        // Row 5 is the hidden C. The flag editor is w->chkShow, which editorAt reports by its
        // object name chkPicture.
        clickCell(w->gridContent, 5, 3);
        QCOMPARE(editorAt(w), QStringLiteral("chkPicture 5,3"));
        QVERIFY(!w->chkShow->isChecked());
        clickCell(w->gridContent, 2, 4);
        QCOMPARE(editorAt(w), QStringLiteral("cmdAllignment 2,4"));
        // Row 2 is D, whose stored ALLIGNMENT is 0.
        QCOMPARE(w->cmdAllignment->currentText(), QStringLiteral("右对齐")); // ALLIGNMENT 0
        clickCell(w->gridContent, 1, 4);
        // Moving to B's alignment cell in the same column reloads the combo with B's value, 4.
        QCOMPARE(w->cmdAllignment->currentText(), QStringLiteral("距中对齐"));
        clickCell(w->gridContent, 3, 5);
        QCOMPARE(editorAt(w), QStringLiteral("txtWidth 3,5"));
        QCOMPARE(w->txtWidth->Text(), QStringLiteral("1000"));
        // Placing and reloading editors must not issue any UPDATE.
        QVERIFY(logged().isEmpty());

        // The other set hides the editor and shows its own fields.
        w->cmbContent->setCurrentIndex(1);
        QCOMPARE(editorAt(w), QStringLiteral("none"));
        // Set 2 shows one grid row per field, so its row count matches the database count.
        QCOMPARE(w->gridContent->Rows() - 1,
                 count(QStringLiteral("SELECT COUNT(*) FROM MAPFIELD WHERE INTTYPE=2")));
        // Set 2 also starts with its shown field of lowest SORTID.
        QCOMPARE(
            w->gridContent->getCellText(1, 2),
            rows(QStringLiteral("SELECT CHNAME FROM MAPFIELD WHERE INTTYPE=2 AND SORTID=(SELECT MIN(SORTID) "
                                "FROM MAPFIELD WHERE INTTYPE=2 AND ISSHOW=1) AND ISSHOW=1"))
                .value(0));
        QVERIFY(logged().isEmpty());
    }

    // Each row edits one column of grid row 1, which is field B.
    void editorsWriteTheirOwnColumn_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("input");
        // Each update is written in the trigger's "ID:CHNAME:ISSHOW:ALLIGNMENT:WIDTH" form.
        QTest::addColumn<QStringList>("writes"); // the updates, in order
        QTest::addColumn<QString>("cell");       // the cell afterwards
        QTest::addColumn<QString>("refilled");   // the same field's cell after a refill
        // Quotes, a backslash, a statement separator and a comment marker. The row expects them
        // stored exactly as typed, in a single update.
        const QString hostile = QStringLiteral("O'Brien \\ '; DELETE FROM MAPFIELD; --");
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)}) {
            const char* e = kind == Platform::DbSqlite ? "sqlite" : "postgres";
            auto row = [&](const char* name, int col, const QString& input, const QStringList& writes,
                           const QString& cell, const QString& refilled) {
                // Row names read, for example, "sqlite caption typed".
                QTest::addRow("%s %s", e, name) << kind << col << input << writes << cell << refilled;
            };
            // Row 1 is B: ID 2, shown, centred, 1200.
            row("caption typed", 2, "AB", {"2:A:1:4:1200", "2:AB:1:4:1200"}, "AB", "AB");
            // The stored caption is trimmed to "X", but the cell keeps " X " until a refill shows
            // what was stored.
            row("caption trimmed", 2, " X ", {"2:X:1:4:1200"}, " X ", "X");
            row("caption hostile", 2, hostile, {"2:" + hostile + ":1:4:1200"}, hostile, hostile);
            // Unticking the flag writes ISSHOW 0. The grid row does not move until the refill.
            row("flag", 3, "click", {"2:B:0:4:1200"}, "否", "否"); // B stays in place until the refill...
            // The combo index maps to the stored code: index 0 stores 1, index 1 stores 4 and
            // index 2 stores 7.
            row("left", 4, "0", {"2:B:1:1:1200"}, "左对齐", "左对齐");
            row("right", 4, "2", {"2:B:1:7:1200"}, "右对齐", "右对齐");
            row("width", 5, "2500", {"2:B:1:4:2500"}, "2500", "2500");
            // Neither an empty width nor an oversized one is written. The cell keeps the text
            // until the refill shows 1200 again.
            row("width empty", 5, "", {}, "", "1200");
            row("width too large", 5, "99999999999", {}, "99999999999", "1200");
        }
    }
    void editorsWriteTheirOwnColumn() {
        MIRT_FETCH_ENGINE(kind);
        QFETCH(int, col);
        QFETCH(QString, input);
        QFETCH(QStringList, writes);
        QFETCH(QString, cell);
        QFETCH(QString, refilled);
        Session s(kind);
        useSmallSet();
        logUpdates();
        frmMapFieldSturcture* w = openShown();
        QVERIFY(w);
        MsgBoxRecorder rec;
        clickCell(w->gridContent, 1, col);
        QVERIFY(w->openEditor());
        // Each column is driven through its own editor.
        if (col == 2) {
            // Selecting all first makes the first keystroke replace "B" rather than add to it.
            w->txtCaption->selectAll(); // the first keystroke replaces the caption
            // Only "AB" is typed key by key, which gives one write per key. The other inputs
            // arrive in a single insert, which gives at most one write.
            if (input == QLatin1String("AB"))
                QTest::keyClicks(w->txtCaption, input);
            else
                w->txtCaption->insert(input);
        } else if (col == 3) {
            // B starts shown, so this click unticks it.
            QTest::mouseClick(w->chkShow, Qt::LeftButton);
        } else if (col == 4) {
            w->cmdAllignment->setCurrentIndex(input.toInt());
        } else {
            w->txtWidth->setText(input);
        }
        // The log shows whether each change wrote exactly its own column, and nothing else.
        QCOMPARE(logged(), writes);
        QCOMPARE(rec.count(), 0);
        QCOMPARE(w->gridContent->getCellText(1, col), cell);
        // Refilling shows what was stored; a field whose flag changed moves only now.
        w->cmbContent->setCurrentIndex(1);
        w->cmbContent->setCurrentIndex(0);
        // After the refill, B, now hidden, is expected at row 5. Every other case leaves it shown
        // and first.
        const int row = col == 3 ? 5 : 1;
        // Column 1 holds the key, which confirms that the row is still field B (ID 2).
        QCOMPARE(w->gridContent->getCellText(row, 1), QStringLiteral("2"));
        QCOMPARE(w->gridContent->getCellText(row, col), refilled);
    }

    void failedWriteShowsTheStoredCell_data() { TestSupport::addEngineRows(); }
    // While MAPFIELD updates are refused, the width entry reports its failure once, when it ends
    // with Return, and not once for each keystroke.
    void failedWriteShowsTheStoredCell() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        useSmallSet();
        frmMapFieldSturcture* w = openShown();
        QVERIFY(w);
        // Makes UPDATEs on MAPFIELD fail until allowWrites is called.
        refuseWrites(QStringLiteral("MAPFIELD"), QStringLiteral("UPDATE"));
        MsgBoxRecorder rec;
        clickCell(w->gridContent, 1, 5);
        QTest::keyClicks(w->txtWidth->txtNumeric(), QStringLiteral("700"));
        QTest::qWait(20);
        // Each keystroke may try to write, but no message is shown before Return.
        QCOMPARE(rec.count(), 0); // until the entry ends
        QTest::keyClick(w->txtWidth->txtNumeric(), Qt::Key_Return);
        QCOMPARE(rec.count(), 1); // one failure for the whole entry
        QVERIFY(rec.lastText().startsWith(QStringLiteral("修改数据失败!错误号:")));
        // The first line names the field, the column and the rejected input. The text after the
        // newline gives the reason.
        QVERIFY2(rec.lastText()
                     .section(QLatin1Char('\n'), 0, 0)
                     .endsWith(QStringLiteral(" 字段（B）的“宽度”：您输入的“700”未保存！")),
                 qPrintable(rec.lastText()));
        QVERIFY2(rec.lastText().contains(QLatin1Char('\n')), qPrintable(rec.lastText())); // and why
        // The failed entry left the stored width, the cell and the editor all at 1200.
        QCOMPARE(count(QStringLiteral("SELECT WIDTH FROM MAPFIELD WHERE ID=2")), 1200);
        QCOMPARE(w->gridContent->getCellText(1, 5), QStringLiteral("1200"));
        QCOMPARE(w->txtWidth->Text(), QStringLiteral("1200"));
        // Once writes go through, the next keys replace the stored width.
        allowWrites(QStringLiteral("MAPFIELD"), QStringLiteral("UPDATE"));
        rec.clear();
        // After the refusal, typed keys replace the shown 1200 instead of adding to it, and each
        // key writes at once without Return.
        QTest::keyClicks(w->txtWidth->txtNumeric(), QStringLiteral("900"));
        QTest::qWait(20);
        QCOMPARE(rec.count(), 0);
        QCOMPARE(count(QStringLiteral("SELECT WIDTH FROM MAPFIELD WHERE ID=2")), 900);
        QCOMPARE(w->gridContent->getCellText(1, 5), QStringLiteral("900"));
    }

    // The width cell (a number box) after a click on it while current, a click on another cell, a
    // double-click, then typed at a person's pace: a click replaces the value, a double-click edits it. After
    // a refusal (another clerk's width) the entry is told once when it ends and the next key alone is stored.
    void clickThenTypeReplacesOrEdits_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("meant");
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)}) {
            const char* e = kind == Platform::DbSqlite ? "sqlite" : "postgres";
            QTest::addRow("%s click on the current cell", e) << kind << "current"
                                                             << "900";
            QTest::addRow("%s click on another cell", e) << kind << "another"
                                                         << "900";
            QTest::addRow("%s double-click at the end", e) << kind << "double"
                                                           << "1200900";
            QTest::addRow("%s refused, then one key", e) << kind << "refused"
                                                         << "7";
            QTest::addRow("%s operator gone", e) << kind << "operator"
                                                 << "1200";
        }
    }
    void clickThenTypeReplacesOrEdits() {
        QFETCH(int, kind);
        QFETCH(QString, how);
        QFETCH(QString, meant);
        // This test's _data adds the kind column itself, so kind is fetched with QFETCH and the
        // engine is then required.
        MIRT_REQUIRE_ENGINE(kind)
        Session s(kind);
        useSmallSet();
        frmMapFieldSturcture* w = openShown();
        QVERIFY(w);
        MsgBoxRecorder rec;
        QLineEdit* box = widthBox(w);
        // The "another" case starts on row 2 and then clicks row 1 below. Every other case starts
        // on row 1.
        clickCell(w->gridContent, how == QLatin1String("another") ? 2 : 1, 5);
        QTest::qWait(50);
        // A point near the right edge of the number box, where a click leaves the caret at the end
        // of the text.
        const QPoint end(box->width() - 2, box->height() / 2);
        if (how == QLatin1String("another")) {
            clickCell(w->gridContent, 1, 5);
        } else if (how == QLatin1String("refused")) {
            OtherClerk other;
            // Changes the width behind the form's back before typing, so the form still holds 1200
            // as the shown value.
            other.run(QStringLiteral("UPDATE MAPFIELD SET WIDTH=1300 WHERE ID=2"));
            type(QStringLiteral("2500"));
            QTest::qWait(100);
            QCOMPARE(rec.count(), 0);
            // The conflict is reported only when the entry ends with Return.
            type(QStringLiteral("\r"));
            QCOMPARE(rec.count(), 1);
            QCOMPARE(rec.lastText(),
                     QStringLiteral("字段（B）的“宽度”在打开之后已被其他操作员修改，您输入的“2500”"
                                    "未保存，现在显示的是修改后的值！"));
            // The box now shows the stored 1300, fully selected, so the next key "7" replaces it
            // and stores 7.
            QCOMPARE(box->text(), QStringLiteral("1300"));
            QCOMPARE(box->selectedText(), QStringLiteral("1300"));
            QCOMPARE(count(QStringLiteral("SELECT WIDTH FROM MAPFIELD WHERE ID=2")), 1300);
            rec.clear();
        } else if (how == QLatin1String("operator")) {
            // The logged-in operator deleted meanwhile: the entry is refused with the rights message.
            OtherClerk other;
            // Deleting the operator's user row makes the next write fail the operator check.
            // Nothing is stored, and the cell and box stay at 1200.
            other.run(QStringLiteral("DELETE FROM USERS WHERE USER_ID=1"));
            type(QStringLiteral("900\r"));
            QCOMPARE(rec.count(), 1);
            QCOMPARE(rec.lastText(), kOperatorChanged);
            QCOMPARE(rec.messages().last().title, QStringLiteral("系统提示"));
            QCOMPARE(count(QStringLiteral("SELECT WIDTH FROM MAPFIELD WHERE ID=2")), 1200);
            QCOMPARE(w->gridContent->getCellText(1, 5), meant);
            QCOMPARE(box->text(), meant);
            return;
        } else {
            // The selection is cleared and the caret moved so that a single click must itself
            // select the value for typing to replace it. Otherwise "900" would be added to 1200.
            box->deselect();
            box->setCursorPosition(1);
            if (how == QLatin1String("current"))
                QTest::mouseClick(box, Qt::LeftButton, {}, end);
            else
                QTest::mouseDClick(box, Qt::LeftButton, {}, end);
        }
        QTest::qWait(50);
        type(how == QLatin1String("refused") ? QStringLiteral("7") : QStringLiteral("900"));
        // QTRY_COMPARE polls until the paced writes land. "double" expects 1200900 because a
        // double-click at the end edits rather than replaces.
        QTRY_COMPARE(count(QStringLiteral("SELECT WIDTH FROM MAPFIELD WHERE ID=2")), meant.toInt());
        QCOMPARE(w->gridContent->getCellText(1, 5), meant);
        QCOMPARE(box->text(), meant);
        QCOMPARE(rec.count(), 0);
    }

    // A cell is written only over the value the grid showed: another clerk's value in the same cell
    // refuses the write, names the cell and shows the stored value, after which the next change writes;
    // a field gone is said so and the grid shows what is left; changes elsewhere let it write.
    void cellWritesMeetAnotherClerk_data() { TestSupport::addEngineRows(); }
    // Each case changes MAPFIELD from outside after the editor opens and before the input. A
    // change to the same cell refuses the write, while a change anywhere else lets it through.
    void cellWritesMeetAnotherClerk() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        // %1 is the column label, %2 the verb for typing or choosing, and %3 the rejected input.
        const QString changed = QStringLiteral(
            "字段（B）的“%1”在打开之后已被其他操作员修改，您%2的“%3”未保存，现在显示的是修改后的值！");
        struct Case {
            const char* what;
            int col; // of row 1, field B (ID 2)
            const char* elsewhere;
            QString input;      // a caption or width; for the alignment the item's index
            QString message;    // empty: written
            const char* stored; // B's column afterwards
            QString shown;      // its cell and editor
            QString next;       // the next change, written
            const char* check;  // another value the write must leave
            const char* kept;
        };
        // In the alignment case the input "2" is the right-alignment item. The refused cell then
        // shows the other clerk's 1, which is 左对齐.
        const Case cases[] = {
            {"width, same cell", 5, "UPDATE MAPFIELD SET WIDTH=1300 WHERE ID=2", "2500",
             changed.arg(QStringLiteral("宽度"), QStringLiteral("输入"), QStringLiteral("2500")), "1300",
             "1300", "2600", "SELECT WIDTH FROM MAPFIELD WHERE ID=4", "800"},
            {"caption, same cell", 2, "UPDATE MAPFIELD SET CHNAME='姓名' WHERE ID=2", "X",
             changed.arg(QStringLiteral("名称"), QStringLiteral("输入"), QStringLiteral("X")), "姓名", "姓名",
             "Y", "SELECT CHNAME FROM MAPFIELD WHERE ID=4", "D"},
            {"alignment, same cell", 4, "UPDATE MAPFIELD SET ALLIGNMENT=1 WHERE ID=2", "2",
             changed.arg(QStringLiteral("对齐方式"), QStringLiteral("选择"), QStringLiteral("右对齐")), "1",
             "左对齐", "1", "SELECT ALLIGNMENT FROM MAPFIELD WHERE ID=4", "0"},
            {"width, other cell", 5, "UPDATE MAPFIELD SET CHNAME='BB' WHERE ID=2", "2500", QString(), "2500",
             "2500", "2600", "SELECT CHNAME FROM MAPFIELD WHERE ID=2", "BB"},
            {"width, other field", 5, "UPDATE MAPFIELD SET WIDTH=999 WHERE ID=4", "2500", QString(), "2500",
             "2500", "2600", "SELECT WIDTH FROM MAPFIELD WHERE ID=4", "999"},
        };
        // Every pass reseeds and opens a fresh form. The last lines of the loop destroy it so the
        // next openShown starts clean.
        for (const Case& c : cases) {
            useSmallSet();
            frmMapFieldSturcture* w = openShown();
            QVERIFY(w);
            MsgBoxRecorder rec;
            // Maps the grid column to the MAPFIELD column it stores: 2 to CHNAME, 4 to ALLIGNMENT
            // and 5 to WIDTH.
            const QString column = c.col == 2   ? QStringLiteral("CHNAME")
                                   : c.col == 4 ? QStringLiteral("ALLIGNMENT")
                                                : QStringLiteral("WIDTH");
            const QString mine =
                QStringLiteral("SELECT ") + column + QStringLiteral(" FROM MAPFIELD WHERE ID=2");
            // Caption and width are set as whole text. The alignment is chosen by its item index.
            auto enter = [&](const QString& input) {
                if (c.col == 2)
                    w->txtCaption->setText(input);
                else if (c.col == 4)
                    w->cmdAllignment->setCurrentIndex(input.toInt());
                else
                    w->txtWidth->setText(input);
            };
            auto editorText = [&] {
                return c.col == 2   ? w->txtCaption->text()
                       : c.col == 4 ? w->cmdAllignment->currentText()
                                    : w->txtWidth->Text();
            };
            clickCell(w->gridContent, 1, c.col);
            OtherClerk other;
            MIRT_NOTHROW(other.run(QString::fromUtf8(c.elsewhere)));
            enter(c.input);
            QTest::qWait(20);
            // Caption and width report a conflict only when their entry ends with Return. The
            // alignment combo reports as soon as an item is chosen.
            if (!c.message.isEmpty() && c.col != 4) { // a typed entry is told when it ends
                QCOMPARE(rec.count(), 0);
                QTest::keyClick(QApplication::focusWidget(), Qt::Key_Return);
            }
            // After a refusal, B's column holds the other clerk's value. Otherwise it holds the
            // input.
            QVERIFY2(rows(mine) == QStringList{QString::fromUtf8(c.stored)}, c.what);
            QVERIFY2(w->gridContent->getCellText(1, c.col) == c.shown, c.what);
            QCOMPARE(editorText(), c.shown);
            // The editor stays open on the same cell, showing the stored value, whether or not the
            // write was refused.
            QCOMPARE(editorAt(w), QStringLiteral("%1 1,%2")
                                      .arg(c.col == 2   ? QStringLiteral("txtCaption")
                                           : c.col == 4 ? QStringLiteral("cmdAllignment")
                                                        : QStringLiteral("txtWidth"))
                                      .arg(c.col));
            if (c.message.isEmpty()) {
                QVERIFY2(rec.count() == 0, qPrintable(QString::fromUtf8(c.what) + rec.lastText()));
            } else {
                QCOMPARE(rec.count(), 1);
                QCOMPARE(rec.lastText(), c.message);
                QCOMPARE(rec.messages().last().title, QStringLiteral("提示信息"));
            }
            // Confirms that the write touched only B's own column. For example, in "width, other
            // cell" B's caption stays BB while its width becomes 2500.
            QVERIFY2(rows(QLatin1String(c.check)) == QStringList{QString::fromUtf8(c.kept)}, c.what);

            // The next change in the same cell writes over what the grid now shows.
            rec.clear();
            // The next change compares against the value the grid now shows, so it writes.
            // Alignment index 1 stores 4.
            enter(c.next);
            QTest::qWait(20);
            QCOMPARE(rec.count(), 0);
            QVERIFY2(rows(mine) == QStringList{c.col == 4 ? QStringLiteral("4") : c.next}, c.what);
            Platform::destroyAllForms();
            // Runs the pending deleteLater calls so that the destroyed form is gone before the
            // next pass.
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }

        // A field gone: nothing written, said so, and the grid shows the fields that are left.
        useSmallSet();
        frmMapFieldSturcture* w = openShown();
        QVERIFY(w);
        MsgBoxRecorder rec;
        clickCell(w->gridContent, 1, 5);
        OtherClerk other;
        MIRT_NOTHROW(other.run(QStringLiteral("DELETE FROM MAPFIELD WHERE ID=2")));
        w->txtWidth->setText(QStringLiteral("2500"));
        QTest::qWait(20);
        QTest::keyClick(w->txtWidth->txtNumeric(), Qt::Key_Return);
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(),
                 QStringLiteral("字段（B）已不存在，可能已被其他操作员删除，您输入的“2500”未保存！"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MAPFIELD WHERE ID=2")), 0);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MAPFIELD WHERE WIDTH=2500")), 0);
        QCOMPARE(editorAt(w), QStringLiteral("none"));
        QCOMPARE(gridRows(w->gridContent),
                 (QStringList{"D|是|右对齐|800", "A|是|左对齐|1000", "F|是|右对齐|1500", "C|否|右对齐|900",
                              "E|否|右对齐|"}));
    }

    void arrowsMoveTheCaptionAndWidthBoxes_data() { TestSupport::addEngineRows(); }
    // Arrow keys in the caption and width boxes move the editor to the neighbouring cell. At the
    // edges of the grid, they leave it where it is.
    void arrowsMoveTheCaptionAndWidthBoxes() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        useSmallSet();
        logUpdates();
        frmMapFieldSturcture* w = openShown();
        QVERIFY(w);
        struct Case {
            int row, col;
            Qt::Key key;
            const char* after;
        };
        // Rows run 1 to 6 and the last column is the width, 5. Left from the width goes to the
        // alignment, and Right from the caption goes to the flag editor.
        const Case cases[] = {
            {6, 5, Qt::Key_Down, "txtWidth 6,5"},  // the last row
            {6, 5, Qt::Key_Right, "txtWidth 6,5"}, // the last column
            {3, 5, Qt::Key_Down, "txtWidth 4,5"},
            {3, 5, Qt::Key_Up, "txtWidth 2,5"},
            {3, 5, Qt::Key_Left, "cmdAllignment 3,4"},
            {1, 2, Qt::Key_Up, "txtCaption 1,2"},    // the first row
            {1, 2, Qt::Key_Right, "chkPicture 1,3"}, // the flag editor of the same row
            {1, 2, Qt::Key_Down, "txtCaption 2,2"},
            {4, 2, Qt::Key_Left, "txtCaption 4,2"}, // moves the caret instead
        };
        for (const Case& c : cases) {
            clickCell(w->gridContent, c.row, c.col);
            QWidget* box = c.col == 2 ? static_cast<QWidget*>(w->txtCaption) : widthBox(w);
            // The caret starts at 1, so Left has room to move inside the caption instead of
            // leaving the cell.
            if (c.col == 2) w->txtCaption->setCursorPosition(1);
            QTest::keyClick(box, c.key);
            QCOMPARE(editorAt(w), QString::fromLatin1(c.after));
            if (c.col == 2 && c.key == Qt::Key_Left) QCOMPARE(w->txtCaption->cursorPosition(), 0);
        }
        // The flag and alignment editors leave the arrows to themselves.
        clickCell(w->gridContent, 2, 4);
        QTest::keyClick(w->cmdAllignment, Qt::Key_Right);
        QCOMPARE(editorAt(w), QStringLiteral("cmdAllignment 2,4"));
        QVERIFY(logged().isEmpty());
    }

    void clicksOutsideTheDataOpenNoEditor_data() { TestSupport::addEngineRows(); }
    // Clicks on the row numbers, on the header and on the key column must not place any editor.
    void clicksOutsideTheDataOpenNoEditor() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        useSmallSet();
        frmMapFieldSturcture* w = openShown();
        QVERIFY(w);
        QTableView* v = view(w->gridContent);
        // The row number.
        QTest::mouseClick(v->verticalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(v->verticalHeader()->width() / 2, v->rowViewportPosition(1) + 3));
        QCOMPARE(editorAt(w), QStringLiteral("none"));
        // The header row.
        QTest::mouseClick(v->horizontalHeader()->viewport(), Qt::LeftButton, {},
                          QPoint(v->columnViewportPosition(1) + 5, v->horizontalHeader()->height() / 2));
        QCOMPARE(editorAt(w), QStringLiteral("none"));
        // The key column, hidden from the mouse: a click there as the grid would report it.
        w->gridContent->setRow(2);
        w->gridContent->setCol(1);
        emit w->gridContent->ItemClick(w->gridContent->Key());
        QCOMPARE(editorAt(w), QStringLiteral("none"));
    }

    // --- the order ---

    void sortRenumbersTheShownFields_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QStringList>("script");   // list clicks ("row 2") and buttons
        QTest::addColumn<QStringList>("expected"); // ID|SORTID
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)}) {
            const char* e = kind == Platform::DbSqlite ? "sqlite" : "postgres";
            // The list opens as B, D, A, F.
            QTest::addRow("%s up", e) << kind << QStringList{"row 2", "bt_up"}
                                      << QStringList{"1|2", "2|1", "3|1", "4|3", "5|2", "6|4"};
            // The list starts with row 0 current, so bt_down moves B below D: D 1, B 2, A 3, F 4.
            QTest::addRow("%s down at once", e)
                << kind << QStringList{"bt_down"} << QStringList{"1|3", "2|2", "3|1", "4|1", "5|2", "6|4"};
            // OK with no moves still renumbers the shown fields' 10, 20, 30, 40 as 1 to 4.
            QTest::addRow("%s no move", e)
                << kind << QStringList{} << QStringList{"1|3", "2|1", "3|1", "4|2", "5|2", "6|4"};
            // Up on the first row and down on the last row (F, row 3) change nothing.
            QTest::addRow("%s up at the top", e) << kind << QStringList{"bt_up", "row 3", "bt_down"}
                                                 << QStringList{"1|3", "2|1", "3|1", "4|2", "5|2", "6|4"};
        }
    }
    void sortRenumbersTheShownFields() {
        MIRT_FETCH_ENGINE(kind);
        QFETCH(QStringList, script);
        QFETCH(QStringList, expected);
        Session s(kind);
        useSmallSet();
        frmMapFieldSturcture* w = openShown();
        QVERIFY(w);
        // Opens an editor first, so the later "none" shows the grid was refilled after the save.
        clickCell(w->gridContent, 1, 2);
        QStringList shown;
        // The callback runs while the dialog is modal. It records the listed captions, plays the
        // script, then presses OK, after which the dialog must be unloaded.
        Platform::ModalDriver driver([&](QWidget* dlg) {
            auto* sort = qobject_cast<frmMapFieldSort*>(dlg);
            for (int i = 0; i < sort->list_struct->count(); ++i)
                shown << sort->list_struct->item(i)->text();
            for (const QString& step : script) {
                if (step.startsWith(QLatin1String("row ")))
                    sort->list_struct->setCurrentRow(step.mid(4).toInt());
                else
                    QVERIFY(Platform::ModalDriver::click(sort, step));
            }
            QVERIFY(Platform::ModalDriver::click(sort, QStringLiteral("cmdOk")));
            QVERIFY(!Platform::isLoaded<frmMapFieldSort>());
        });
        QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("cmdSort")));
        QCOMPARE(shown, (QStringList{"B", "D", "A", "F"}));
        QCOMPARE(sortIds(), expected); // the hidden C (3) and E (5) keep theirs
        // IsSort is true only after a saved order. The failed and refused sorts expect it false.
        QVERIFY(w->IsSort());
        QCOMPARE(editorAt(w), QStringLiteral("none")); // refilled
        QStringList inGrid;
        for (int r = 1; r <= 4; ++r)
            inGrid << w->gridContent->getCellText(r, 2);
        QStringList bySortId;
        Platform::Recordset rs = cnnMain.query(
            QStringLiteral("SELECT CHNAME FROM MAPFIELD WHERE INTTYPE=1 AND ISSHOW=1 ORDER BY SORTID"));
        for (rs.moveFirst(); !rs.eof(); rs.moveNext())
            bySortId << rs.value(0).toString();
        // After the save, the grid's order of shown fields matches SORTID order in the database.
        QCOMPARE(inGrid, bySortId);
    }

    void failedSortChangesNothing_data() { TestSupport::addEngineRows(); }
    // Saving is all or nothing: one refused row undoes the whole order, keeps the dialog open with
    // the clerk's order, and leaves the form as it was.
    void failedSortChangesNothing() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        useSmallSet();
        frmMapFieldSturcture* w = openShown();
        QVERIFY(w);
        const QStringList before = sortIds();
        // Refuses only the update of A's row, ID 1, so B's update in the same save must be undone
        // too.
        refuseWrites(QStringLiteral("MAPFIELD"), QStringLiteral("UPDATE"), QStringLiteral("NEW.ID=1"));
        clickCell(w->gridContent, 1, 2);
        MsgBoxRecorder rec;
        QStringList after;
        Platform::ModalDriver driver([&](QWidget* dlg) {
            auto* sort = qobject_cast<frmMapFieldSort*>(dlg);
            sort->list_struct->setCurrentRow(2); // A, written second after the move
            QVERIFY(Platform::ModalDriver::click(sort, QStringLiteral("bt_up")));
            QVERIFY(Platform::ModalDriver::click(sort, QStringLiteral("cmdOk")));
            QVERIFY(Platform::isLoaded<frmMapFieldSort>()); // stays open with its order
            for (int i = 0; i < sort->list_struct->count(); ++i)
                after << sort->list_struct->item(i)->text();
            QVERIFY(Platform::ModalDriver::click(sort, QStringLiteral("cmdCancel")));
        });
        QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("cmdSort")));
        QCOMPARE(after, (QStringList{"B", "A", "D", "F"}));
        QCOMPARE(rec.count(), 1);
        QVERIFY(rec.lastText().startsWith(QStringLiteral("保存设置失败，失败原因：")));
        // The failure is shown as an information box, once.
        QCOMPARE(rec.messages().first().icon, int(Platform::MsgInformation));
        QCOMPARE(sortIds(), before);
        QVERIFY(!w->IsSort());
        // No refill happened, so the caption editor is still open on 1,2.
        QCOMPARE(editorAt(w), QStringLiteral("txtCaption 1,2")); // no refill
    }

    // The order is saved only while the set's shown fields and their positions are those the list was
    // loaded from; a change elsewhere (a caption, a hidden field's position, the other set) does not stop it.
    void sortMeetsAnotherClerk_data() { TestSupport::addEngineRows(); }
    // The other clerk acts after the move and before OK. before is taken after that change, so a
    // refusal must leave exactly the other clerk's order.
    void sortMeetsAnotherClerk() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        struct Case {
            const char* what;
            const char* elsewhere;
            bool refused;
            const char* named = ""; // what the refusal names as changed
        };
        // The save is refused when a shown field's position changes or the set of shown fields
        // changes. It goes ahead for a caption, a hidden field's position or the other set.
        const Case cases[] = {
            {"order changed", "UPDATE MAPFIELD SET SORTID=50 WHERE ID=1", true, "排序"},
            {"field hidden", "UPDATE MAPFIELD SET ISSHOW=0 WHERE ID=6", true, "显示"},
            {"field shown", "UPDATE MAPFIELD SET ISSHOW=1 WHERE ID=3", true, "显示"},
            {"caption renamed", "UPDATE MAPFIELD SET CHNAME='AA' WHERE ID=1", false},
            {"hidden field moved", "UPDATE MAPFIELD SET SORTID=9 WHERE ID=3", false},
            {"other set reordered", "UPDATE MAPFIELD SET SORTID=SORTID+1 WHERE INTTYPE=2", false},
        };
        for (const Case& c : cases) {
            useSmallSet();
            frmMapFieldSturcture* w = openShown();
            QVERIFY(w);
            QStringList before;
            MsgBoxRecorder rec;
            QStringList after;
            Platform::ModalDriver driver([&](QWidget* dlg) {
                auto* sort = qobject_cast<frmMapFieldSort*>(dlg);
                sort->list_struct->setCurrentRow(2); // A above D
                QVERIFY(Platform::ModalDriver::click(sort, QStringLiteral("bt_up")));
                OtherClerk other;
                MIRT_NOTHROW(other.run(QString::fromUtf8(c.elsewhere)));
                before = sortIds();
                QVERIFY(Platform::ModalDriver::click(sort, QStringLiteral("cmdOk")));
                QVERIFY2(Platform::isLoaded<frmMapFieldSort>() == c.refused, c.what);
                if (!c.refused) return;
                for (int i = 0; i < sort->list_struct->count(); ++i)
                    after << sort->list_struct->item(i)->text();
                QVERIFY(Platform::ModalDriver::click(sort, QStringLiteral("cmdCancel")));
            });
            QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("cmdSort")));
            if (c.refused) {
                QCOMPARE(rec.count(), 1);
                QCOMPARE(rec.lastText(),
                         QStringLiteral("显示内容（人员信息内容）的“%1”在打开之后已被其他操作员"
                                        "修改，您所做的更改未保存，请关闭窗口后重新打开！")
                             .arg(QString::fromUtf8(c.named)));
                QCOMPARE(sortIds(), before);                        // the other clerk's order stays
                QCOMPARE(after, (QStringList{"B", "A", "D", "F"})); // the clerk's order too, until closed
                QVERIFY(!w->IsSort());
            } else {
                QVERIFY2(rec.count() == 0, qPrintable(QString::fromUtf8(c.what) + rec.lastText()));
                const QStringList saved = sortIds();
                // A accepted save stores B 1, A 2 and D 3, even after another clerk's harmless
                // change. saved.at(3) is ID 4 because the list runs in ID order 1 to 6.
                QCOMPARE(saved.mid(0, 2), (QStringList{"1|2", "2|1"})); // A second, B first
                QCOMPARE(saved.at(3), QStringLiteral("4|3"));
                QVERIFY(w->IsSort());
            }
            Platform::destroyAllForms();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    void emptySetClosesWithoutWriting_data() { TestSupport::addEngineRows(); }
    // With every field of the set hidden, the dialog lists nothing. Moving and OK then write
    // nothing, and the grid is not marked sorted.
    void emptySetClosesWithoutWriting() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        useSmallSet();
        exec(QStringLiteral("UPDATE MAPFIELD SET ISSHOW=0 WHERE INTTYPE=1"));
        frmMapFieldSturcture* w = openShown();
        QVERIFY(w);
        // Started after the UPDATE above, so only writes made by the form would appear in the log.
        logUpdates();
        int listed = -1;
        Platform::ModalDriver driver([&](QWidget* dlg) {
            auto* sort = qobject_cast<frmMapFieldSort*>(dlg);
            listed = sort->list_struct->count();
            QVERIFY(Platform::ModalDriver::click(sort, QStringLiteral("bt_down")));
            QVERIFY(Platform::ModalDriver::click(sort, QStringLiteral("cmdOk")));
            QVERIFY(!Platform::isLoaded<frmMapFieldSort>());
        });
        QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("cmdSort")));
        QCOMPARE(listed, 0);
        QVERIFY(logged().isEmpty());
        QVERIFY(!w->IsSort());
    }

    // --- rights ---

    void cancelRegistersTheCloseBoxDoesNot_data() { TestSupport::addEngineRows(); }
    // Clearing the module's FUNCTIONS rows first lets the test see which way of closing the form
    // records them.
    void cancelRegistersTheCloseBoxDoesNot() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        exec(QStringLiteral("DELETE FROM FUNCTIONS WHERE MODULE_CODE='frmMapFieldSturcture'"));
        auto* w = Platform::form<frmMapFieldSturcture>();
        // The close box leaves FUNCTIONS empty, even after the deferred deletion runs.
        w->close();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QCOMPARE(
            count(QStringLiteral("SELECT COUNT(*) FROM FUNCTIONS WHERE MODULE_CODE='frmMapFieldSturcture'")),
            0);
        w = Platform::form<frmMapFieldSturcture>();
        // The cancel button closes the form and records the module's function codes cmdCancel and
        // cmdSort.
        QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("cmdCancel")));
        QVERIFY(!Platform::isLoaded<frmMapFieldSturcture>());
        QCOMPARE(
            rows(QStringLiteral("SELECT FUNC_CODE FROM FUNCTIONS WHERE MODULE_CODE='frmMapFieldSturcture'")),
            (QStringList{"cmdCancel", "cmdSort"}));
    }
};

// QTEST_MAIN creates the application and runs every private slot. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp file.
QTEST_MAIN(tst_layout)
#include "tst_layout.moc"
