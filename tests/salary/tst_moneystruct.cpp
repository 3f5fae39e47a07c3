/*
 * Qt Test suite that drives the salary item list window, its add and edit dialog and its ordering
 * dialog against every database engine row, and checks the GZ_STRUCT table, the grid and each
 * recorded message box. Each test opens a Session for its engine, seeds rows with addItem, starts
 * a MsgBoxRecorder and only then opens the window with openList, so the grid reads the seeded
 * rows. A ModalDriver built with a handler runs that handler on the modal dialog the next click
 * opens, and the handler fills in fields and presses named buttons. The helpers turn grid rows,
 * table rows and list entries into "a|b|c" strings, so each check is one list comparison.
 */
#include "SalaryFixture.h"
#include "salary/frmMoneyStruct.h"
#include "salary/frmMoneyStructDetail.h"
#include "salary/frmMoneyStructSort.h"
#include "shell/mdlDbProcess.h"

#include "DisplayGrid/DisplayGrid.h"
#include "ui/KeyedToolBar.h"

#include <QLineEdit>
#include <QListWidget>
#include <QSpinBox>
#include <QtTest>

using namespace MirtManage;
using namespace RightsFixture;
using namespace SalaryFixture;
using Platform::ModalDriver;
using Platform::MsgBoxRecorder;

namespace {
// Prompt the window shows when Edit, Deleted or a double click finds no selected item; the
// empty-table case expects it three times.
const QString kChoose = QStringLiteral("请先选择工资项目！");

// Unloads any open list window and delivers pending deferred deletes before asking for a window
// again, so each call starts from a newly built window that reads the table. Returns nullptr if
// the window never becomes active, which each caller checks with QVERIFY.
frmMoneyStruct* openList() {
    Platform::unloadForm<frmMoneyStruct>();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    frmMoneyStruct* w = Platform::form<frmMoneyStruct>();
    w->show();
    return QTest::qWaitForWindowActive(w) ? w : nullptr;
}

// ADD_SUB is always 1. isChange "2" seeds a user item and "1" a built-in one; state "1" is active
// and "0" inactive, and the list shows only active items.
void addItem(int id, const QString& name, int width, int sort, const QString& isChange = QStringLiteral("2"),
             const QString& state = QStringLiteral("1")) {
    exec(QStringLiteral("INSERT INTO GZ_STRUCT (ID,S_NAME,COL_WIDTH,SORT_ID,ADD_SUB,IS_CHANGE,STATE) "
                        "VALUES (?,?,?,?,1,?,?)"),
         {id, name, width, sort, isChange, state});
}

// The listed items as "key|name|width", in grid order.
QStringList gridRows(frmMoneyStruct* w) {
    // Row 0 is the header and column 0 holds a row counter, so the scan starts at row 1 and reads
    // columns 1 to 3. Rows with an empty key are skipped, so an empty table gives an empty list.
    QStringList out;
    MirtDisplayGrid::DisplayGrid* g = w->gridContent;
    for (int r = 1; r < g->Rows(); ++r)
        if (!g->getCellText(r, 1).isEmpty())
            out << QStringList{g->getCellText(r, 1), g->getCellText(r, 2), g->getCellText(r, 3)}.join('|');
    return out;
}

// Matches the key as text in column 1. If no row holds it, the helper records a failure naming the
// key.
void selectKey(frmMoneyStruct* w, int id) {
    MirtDisplayGrid::DisplayGrid* g = w->gridContent;
    for (int r = 1; r < g->Rows(); ++r)
        if (g->getCellText(r, 1) == QString::number(id)) {
            g->SelectRow(r);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no item %1").arg(id)));
}

// ID|S_NAME|COL_WIDTH|SORT_ID|ADD_SUB|IS_CHANGE|STATE of every item.
QStringList items() {
    // Table contents independent of the grid, used to prove a refused or cancelled action wrote
    // nothing.
    return rows(QStringLiteral("SELECT ID,S_NAME,COL_WIDTH,SORT_ID,ADD_SUB,IS_CHANGE,STATE FROM GZ_STRUCT"));
}

// Gives "ID|SORT_ID" pairs. Tests take these before and after an ordering attempt, so any
// renumbering shows up.
QStringList sortNumbers() {
    return rows(QStringLiteral("SELECT ID,SORT_ID FROM GZ_STRUCT"));
}

// Entry texts of the ordering dialog's list, top to bottom. These are names only, so two items
// with the same name look alike.
QStringList listed(frmMoneyStructSort* d) {
    QStringList out;
    for (int i = 0; i < d->list_struct->count(); ++i)
        out << d->list_struct->item(i)->text();
    return out;
}
} // namespace

// Each private slot is one test case, and each _data slot repeats its test once for every engine
// row.
class tst_moneystruct : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::usePrivateSettings(); }

    // MIRT_FETCH_ENGINE in the test body reads the engine kind of the current row, and the Session
    // is opened on it.
    void listShowsActiveItemsInOrderAndDeletes_data() { TestSupport::addEngineRows(); }
    void listShowsActiveItemsInOrderAndDeletes() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addItem(5, QStringLiteral("乙"), 3, 4);
        addItem(3, QStringLiteral("甲"), 3, 3);
        addItem(4, QStringLiteral("停用"), 3, 5, QStringLiteral("2"), QStringLiteral("0"));
        addItem(6, QStringLiteral("丙"), 5, 10);
        MsgBoxRecorder rec;
        frmMoneyStruct* w = openList();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("工资项目定义"));
        QCOMPARE(w->gridContent->getCellText(0, 2), QStringLiteral("工资项名称"));
        // Items 1 and 2 are the built-in items the session's table already holds. User items
        // follow by SORT_ID: 3 (3), 5 (4), 6 (10). Item 4 has STATE 0 and is left out.
        QCOMPARE(gridRows(w), (QStringList{"1|姓名|4", "2|银行帐号|8", "3|甲|3", "5|乙|3", "6|丙|5"}));
        // Column 0 is a row counter, not the key: grid row 5 holds item 6 but reads "5".
        QCOMPARE(w->gridContent->getCellText(5, 0), QStringLiteral("5"));

        // A built-in item is refused by name, without the question.
        selectKey(w, 2);
        // click triggers the toolbar action with that name and returns false if it cannot find
        // one.
        QVERIFY(ModalDriver::click(w, QStringLiteral("Deleted")));
        QCOMPARE(texts(rec), QStringList{QStringLiteral("工资项（银行帐号）不能删除！")});
        // A built-in item gets a single information box, and no Yes/No question is asked.
        QCOMPARE(rec.messages().at(0).icon, int(Platform::MsgInformation));

        // A user item: No keeps it, Yes removes it from table and grid.
        selectKey(w, 5);
        rec.clear();
        // The queued No answers the delete question, so item 5 must still be in the table
        // afterwards.
        rec.answer(Platform::MsgNo);
        QVERIFY(ModalDriver::click(w, QStringLiteral("Deleted")));
        QCOMPARE(texts(rec), QStringList{QStringLiteral("确定要删除工资项（乙）吗？")});
        QCOMPARE(rec.messages().at(0).buttons, int(Platform::MsgYesNo));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GZ_STRUCT WHERE ID=5")), 1);
        rec.clear();
        // The second click asks again (one message), and this time the row goes from both the
        // table and the grid.
        QVERIFY(ModalDriver::click(w, QStringLiteral("Deleted")));
        QCOMPARE(rec.count(), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GZ_STRUCT WHERE ID=5")), 0);
        QCOMPARE(gridRows(w), (QStringList{"1|姓名|4", "2|银行帐号|8", "3|甲|3", "6|丙|5"}));

        // An item deleted behind the window is reported, nothing is asked, and the list is read again.
        exec(QStringLiteral("DELETE FROM GZ_STRUCT WHERE ID=6"));
        selectKey(w, 6);
        rec.clear();
        QVERIFY(ModalDriver::click(w, QStringLiteral("Deleted")));
        QCOMPARE(texts(rec), QStringList{QStringLiteral("工资项（丙）已不存在！")});
        QCOMPARE(gridRows(w), (QStringList{"1|姓名|4", "2|银行帐号|8", "3|甲|3"}));

        // An empty table: the header only; Edit, Deleted and a double click ask for a selection.
        exec(QStringLiteral("DELETE FROM GZ_STRUCT"));
        // Reopened so the grid reflects the now empty table; the header row must still be drawn.
        w = openList();
        QVERIFY(w);
        QCOMPARE(gridRows(w), QStringList());
        QCOMPARE(w->gridContent->getCellText(0, 3), QStringLiteral("宽度"));
        rec.clear();
        // Any dialog opening during these three actions fails the test, so each action must stop
        // at the prompt.
        ModalDriver none([](QWidget* dlg) { QFAIL(dlg->metaObject()->className()); });
        QVERIFY(ModalDriver::click(w, QStringLiteral("Edit")));
        QVERIFY(ModalDriver::click(w, QStringLiteral("Deleted")));
        // An empty key stands for a double click with nothing under it.
        emit w->gridContent->DblClick(QString());
        QCOMPARE(texts(rec), (QStringList{kChoose, kChoose, kChoose}));
    }

    void dialogAddsAndEdits_data() { TestSupport::addEngineRows(); }
    void dialogAddsAndEdits() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        // Items 3 to 29 are 27 user items. With the 2 built-ins that makes 29 active, and the
        // inactive item 40 does not count toward the limit.
        for (int id = 3; id <= 29; ++id) // with the two built-in items: 29 active
            addItem(id, QStringLiteral("项%1").arg(id), 2, id);
        addItem(40, QStringLiteral("停用"), 2, 40, QStringLiteral("2"), QStringLiteral("0"));
        MsgBoxRecorder rec;
        frmMoneyStruct* w = openList();
        QVERIFY(w);

        // A blank name is refused; then the 30th item is added with the width stepped within 1-20.
        bool stayed = false;
        // Runs inside the New dialog. A blank name must leave the dialog open; then the width
        // spinner is clamped to 1..20 and stepped from 1 up to 2 before a padded name is
        // confirmed.
        ModalDriver add([&](QWidget* dlg) {
            auto* d = qobject_cast<frmMoneyStructDetail*>(dlg);
            QVERIFY(d);
            // The add dialog carries the same title as the edit dialog, and starts with an empty
            // name and a width of 3.
            QCOMPARE(d->windowTitle(), QStringLiteral("工资项修改"));
            QCOMPARE(d->txtName->text(), QString());
            QCOMPARE(d->txtWidth->text(), QStringLiteral("3"));
            d->txtName->setText(QStringLiteral("   "));
            ModalDriver::click(d, QStringLiteral("cmdOK"));
            // Read right after the refused OK, while the handler is still running, to prove the
            // dialog stayed open.
            stayed = Platform::isLoaded<frmMoneyStructDetail>();
            d->UpDown1->setValue(25);
            QCOMPARE(d->txtWidth->text(), QStringLiteral("20"));
            d->UpDown1->setValue(0);
            QCOMPARE(d->txtWidth->text(), QStringLiteral("1"));
            d->UpDown1->stepUp();
            d->txtName->setText(QStringLiteral(" 奖金,补贴 "));
            ModalDriver::click(d, QStringLiteral("cmdOK"));
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("New")));
        QVERIFY(stayed);
        QCOMPARE(texts(rec), QStringList{QStringLiteral("工资项名称不能为空！")});
        QVERIFY(!Platform::isLoaded<frmMoneyStructDetail>());
        // The new key is 41, one past the highest ID, even though item 40 is inactive; SORT_ID
        // takes the same number. The name is stored trimmed, comma included.
        QCOMPARE(
            rows(QStringLiteral("SELECT ID,S_NAME,COL_WIDTH,SORT_ID,ADD_SUB,IS_CHANGE,STATE FROM GZ_STRUCT "
                                "WHERE ID=41")),
            QStringList{QStringLiteral("41|奖金,补贴|2|41|1|2|1")});
        // The grid row keeps the name exactly as typed, spaces included, while the table holds it
        // trimmed.
        QCOMPARE(gridRows(w).last(), QStringLiteral("41| 奖金,补贴 |2"));
        QCOMPARE(gridRows(w).size(), 30);

        // At 30 nothing more is added; the dialog stays open until cancelled.
        rec.clear();
        const QStringList before = items();
        // At 30 active items OK is refused and the dialog stays open, so the handler has to cancel
        // it itself.
        ModalDriver full([&](QWidget* dlg) {
            auto* d = qobject_cast<frmMoneyStructDetail*>(dlg);
            d->txtName->setText(QStringLiteral("多余"));
            ModalDriver::click(d, QStringLiteral("cmdOK"));
            QVERIFY(Platform::isLoaded<frmMoneyStructDetail>());
            ModalDriver::click(d, QStringLiteral("cmdCancel"));
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("New")));
        QCOMPARE(texts(rec), QStringList{QStringLiteral("工资结构表记录不能超出30项！")});
        // The failed add writes nothing.
        QCOMPARE(items(), before);

        // Editing works at 30, built-in items included, and rewrites the selected row.
        rec.clear();
        // The edit is opened below by a double click carrying key "2", the built-in bank account
        // item.
        selectKey(w, 2);
        ModalDriver edit([&](QWidget* dlg) {
            auto* d = qobject_cast<frmMoneyStructDetail*>(dlg);
            QCOMPARE(d->txtName->text(), QStringLiteral("银行帐号"));
            QCOMPARE(d->txtWidth->text(), QStringLiteral("8"));
            d->txtName->setText(QStringLiteral("账号 "));
            d->UpDown1->stepUp();
            ModalDriver::click(d, QStringLiteral("cmdOK"));
        });
        emit w->gridContent->DblClick(QStringLiteral("2"));
        QCOMPARE(texts(rec), QStringList());
        // The name is saved trimmed and the width goes from 8 to 9, and IS_CHANGE stays "1", so
        // editing keeps the item built-in.
        QCOMPARE(rows(QStringLiteral("SELECT S_NAME,COL_WIDTH,IS_CHANGE FROM GZ_STRUCT WHERE ID=2")),
                 QStringList{QStringLiteral("账号|9|1")});
        // at(1) is the second grid row, which holds item 2; it keeps the untrimmed name.
        QCOMPARE(gridRows(w).at(1), QStringLiteral("2|账号 |9"));
        QCOMPARE(gridRows(w).size(), 30);
    }

    void namesAreStoredExactly_data() { TestSupport::addEngineRows(); }
    void namesAreStoredExactly() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        exec(QStringLiteral("DELETE FROM GZ_STRUCT"));
        MsgBoxRecorder rec;
        frmMoneyStruct* w = openList();
        QVERIFY(w);
        // Quotes, SQL text, backslashes and LIKE wildcards all have to reach the table and the
        // grid unchanged.
        const QStringList names{QStringLiteral("O'Brien's"), QStringLiteral("'; DROP TABLE GZ_STRUCT; --"),
                                QStringLiteral("C:\\工资\\'x'\\"), QStringLiteral("50%_'')")};
        for (const QString& name : names) {
            ModalDriver add([&](QWidget* dlg) {
                auto* d = qobject_cast<frmMoneyStructDetail*>(dlg);
                d->txtName->setText(name);
                ModalDriver::click(d, QStringLiteral("cmdOK"));
            });
            QVERIFY(ModalDriver::click(w, QStringLiteral("New")));
        }
        QCOMPARE(texts(rec), QStringList());
        // The first item of an empty table is number 1, printed first.
        QStringList expected;
        for (int i = 0; i < names.size(); ++i)
            expected << QStringLiteral("%1|%2|3|%1|1|2|1").arg(i + 1).arg(names.at(i));
        expected.sort();
        QCOMPARE(items(), expected);
        QStringList shown;
        for (int i = 0; i < names.size(); ++i)
            shown << QStringLiteral("%1|%2|3").arg(i + 1).arg(names.at(i));
        QCOMPARE(gridRows(w), shown);
        // A fresh window reads the names back from the table exactly as the first window showed
        // them.
        QCOMPARE(gridRows(openList()), shown);
    }

    // A name longer than its column (100 characters) is cut with the code dialog's message, so neither
    // engine stores it whole or refuses it; up to 100 all that was typed is kept; a stored name is shown
    // whole.
    void longNamesAreCut_data() { TestSupport::addEngineRows(); }
    void longNamesAreCut() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        exec(QStringLiteral("DELETE FROM GZ_STRUCT"));
        // 99 characters plus "x" make exactly 100, the column's limit.
        const QString full = QString(99, QChar(0x5DE5)) + QStringLiteral("x");
        // 95 characters plus "+more" fill the column (100), inserted directly so the dialog's
        // cutting plays no part.
        const QString stored = QString(95, QChar(0x8D44)) + QStringLiteral("+more"); // the column full
        addItem(1, stored, 3, 1);
        MsgBoxRecorder rec;
        frmMoneyStruct* w = openList();
        QVERIFY(w);
        const QString tenThousand(10000, QLatin1Char('N'));
        QString smiles; // characters of two UTF-16 units each: 101 of them are cut to 100, not to 50
        for (int i = 0; i < 101; ++i)
            smiles += QString::fromUcs4(U"\U0001F600", 1);
        // typed is what is put into the name field, cut says whether the length message appears,
        // and stored is what the table ends up holding.
        const struct {
            QString typed;
            bool cut;
            QString stored;
        } cases[] = {
            {QString(41, QChar(0x5DE5)), false, QString(41, QChar(0x5DE5))}, // over the old limit of 40
            {QStringLiteral("  ") + full + QStringLiteral("  "), false, full},
            {full + QStringLiteral("y"), true, full},
            {tenThousand, true, tenThousand.left(100)},
            {smiles, true, smiles.left(200)},
        };
        // Item 1 already exists, so ++id makes the first case's row 2, matching the key each add
        // receives.
        int id = 1;
        for (const auto& c : cases) {
            rec.clear();
            ModalDriver add([&](QWidget* dlg) {
                auto* d = qobject_cast<frmMoneyStructDetail*>(dlg);
                d->txtName->setText(c.typed);
                // A cut name shows up in the field at once, already shortened. The padded
                // 100-character name is left alone, because the limit applies to the trimmed text.
                QCOMPARE(d->txtName->text(), c.cut ? c.stored : c.typed);
                ModalDriver::click(d, QStringLiteral("cmdOK"));
            });
            QVERIFY(ModalDriver::click(w, QStringLiteral("New")));
            QCOMPARE(rec.count(), c.cut ? 1 : 0);
            if (c.cut) {
                QCOMPARE(rec.lastText(), QStringLiteral("长度超出!"));
                // The length message has no icon, and its title ends in a colon, unlike the other
                // messages in this suite.
                QCOMPARE(rec.messages().last().icon, int(Platform::MsgNoIcon));
                QCOMPARE(rec.messages().last().title, QStringLiteral("提示信息:"));
            }
            QCOMPARE(rows(QStringLiteral("SELECT S_NAME FROM GZ_STRUCT WHERE ID=?"), {++id}),
                     QStringList{c.stored});
        }

        // The stored longer name opens whole and unremarked, and is kept when only the width changes.
        rec.clear();
        selectKey(w, 1);
        ModalDriver edit([&](QWidget* dlg) {
            auto* d = qobject_cast<frmMoneyStructDetail*>(dlg);
            QCOMPARE(d->txtName->text(), stored);
            d->UpDown1->stepUp();
            ModalDriver::click(d, QStringLiteral("cmdOK"));
        });
        // Only the width is stepped (3 to 4), so the stored 100-character name must come back
        // unchanged and without a length message.
        QVERIFY(ModalDriver::click(w, QStringLiteral("Edit")));
        QCOMPARE(rec.count(), 0);
        QCOMPARE(rows(QStringLiteral("SELECT S_NAME,COL_WIDTH FROM GZ_STRUCT WHERE ID=1")),
                 QStringList{stored + QStringLiteral("|4")});
    }

    void failedSavesKeepTheInput_data() { TestSupport::addEngineRows(); }
    void failedSavesKeepTheInput() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addItem(3, QStringLiteral("甲"), 3, 3);
        // From here every INSERT on GZ_STRUCT fails, while UPDATE and DELETE still work.
        refuseWrites(QStringLiteral("GZ_STRUCT"), QStringLiteral("INSERT"));
        MsgBoxRecorder rec;
        frmMoneyStruct* w = openList();
        QVERIFY(w);
        const QStringList before = items();
        const QStringList shown = gridRows(w);

        ModalDriver add([&](QWidget* dlg) {
            auto* d = qobject_cast<frmMoneyStructDetail*>(dlg);
            d->txtName->setText(QStringLiteral("奖金"));
            ModalDriver::click(d, QStringLiteral("cmdOK"));
            // After the refused save the dialog is still open and the typed name is still there,
            // so the user can retry or cancel.
            QVERIFY(Platform::isLoaded<frmMoneyStructDetail>());
            QCOMPARE(d->txtName->text(), QStringLiteral("奖金"));
            ModalDriver::click(d, QStringLiteral("cmdCancel"));
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("New")));
        QCOMPARE(rec.count(), 1);
        QVERIFY(rec.lastText().startsWith(QStringLiteral("保存数据失败！")));
        // The message starts with the save-failed text and ends with the database's own refusal
        // reason.
        QVERIFY(rec.lastText().contains(QStringLiteral("refused")));
        QCOMPARE(rec.messages().at(0).icon, int(Platform::MsgExclamation));

        // An item deleted while its dialog is open is not saved as if it were there.
        rec.clear();
        selectKey(w, 3);
        ModalDriver edit([&](QWidget* dlg) {
            auto* d = qobject_cast<frmMoneyStructDetail*>(dlg);
            // Deleted while the edit dialog is open, so the save finds no row to update.
            exec(QStringLiteral("DELETE FROM GZ_STRUCT WHERE ID=3"));
            d->txtName->setText(QStringLiteral("乙"));
            ModalDriver::click(d, QStringLiteral("cmdOK"));
            QVERIFY(Platform::isLoaded<frmMoneyStructDetail>());
            ModalDriver::click(d, QStringLiteral("cmdCancel"));
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("Edit")));
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(), QStringLiteral("工资项（甲）已被其他操作员删除，您所做的更改未保存！"));
        // Unlike Deleted, this refusal does not reread the grid, so item 3 is still listed.
        QCOMPARE(gridRows(w), shown);
        QCOMPARE(items().size(), before.size() - 1);
    }

    void orderRenumbersUserItems_data() { TestSupport::addEngineRows(); }
    void orderRenumbersUserItems() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addItem(3, QStringLiteral("甲"), 3, 10);
        addItem(4, QStringLiteral("乙"), 3, 7);
        addItem(5, QStringLiteral("丙"), 3, 20);
        addItem(6, QStringLiteral("乙"), 3, 8);
        // Items 8 and 9 share names with listed items but are inactive or built-in. The ordering
        // dialog must neither list nor renumber them.
        addItem(8, QStringLiteral("甲"), 3, 50, QStringLiteral("2"),
                QStringLiteral("0"));                                // inactive namesake
        addItem(9, QStringLiteral("丙"), 3, 0, QStringLiteral("1")); // built-in namesake
        MsgBoxRecorder rec;
        frmMoneyStruct* w = openList();
        QVERIFY(w);
        const QStringList before = sortNumbers();

        // Cancel writes nothing; the list is read again all the same.
        exec(QStringLiteral("UPDATE GZ_STRUCT SET SORT_ID=30 WHERE ID=4"));
        ModalDriver cancel([&](QWidget* dlg) {
            auto* d = qobject_cast<frmMoneyStructSort*>(dlg);
            QVERIFY(d);
            QCOMPARE(d->windowTitle(), QStringLiteral("工资结构表排序"));
            QCOMPARE(listed(d), (QStringList{"乙", "甲", "丙", "乙"}));
            ModalDriver::click(d, QStringLiteral("bt_down"));
            ModalDriver::click(d, QStringLiteral("cmdCancel"));
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("Sort")));
        // mid(3) skips items 9, 1 and 2 (SORT_ID 0, 1, 2). The grid shows the changed order even
        // though Cancel wrote nothing.
        QCOMPARE(gridRows(w).mid(3), (QStringList{"6|乙|3", "3|甲|3", "5|丙|3", "4|乙|3"}));
        exec(QStringLiteral("UPDATE GZ_STRUCT SET SORT_ID=7 WHERE ID=4"));

        // A failure on the second number leaves every number as it was and the dialog open.
        refuseWrites(QStringLiteral("GZ_STRUCT"), QStringLiteral("UPDATE"), QStringLiteral("NEW.SORT_ID=4"));
        ModalDriver failing([&](QWidget* dlg) {
            ModalDriver::click(dlg, QStringLiteral("cmdOK"));
            QVERIFY(Platform::isLoaded<frmMoneyStructSort>());
            ModalDriver::click(dlg, QStringLiteral("cmdCancel"));
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("Sort")));
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(), QStringLiteral("设置失败，失败原因：\nrefused by test"));
        // Even though the first update (item 4 set to 3) was accepted, every number is back as
        // before.
        QCOMPARE(sortNumbers(), before);
        allowWrites(QStringLiteral("GZ_STRUCT"), QStringLiteral("UPDATE"));

        // Another clerk's change while the dialog was open: nothing is numbered, the dialog stays open and
        // lists what is stored, and the refusal says what happened. Only an item that is gone is "deleted".
        Platform::Connection other;
        other.open(strConnection);
        const auto changedItem = [](const QString& item, const QString& fields) {
            return QStringLiteral("工资项（") + item + QStringLiteral("）的“") + fields +
                   QStringLiteral(
                       "”在打开之后已被其他操作员修改，您所做的更改未保存，请关闭窗口后重新打开！");
        };
        const QString unnamed = QStringLiteral("此记录在打开之后已被其他操作员修改，请关闭窗口后重新打开！");
        struct Case {
            const char* what;
            const char* elsewhere;
            QString refusal;
            QStringList listedAfter;
        };
        // Reordering or renaming a listed item names the item and the changed fields. An item that
        // turns built-in or is added gets the generic message, and only a removed item gets the
        // deleted message.
        const Case cases[] = {
            {"reordered",
             "UPDATE GZ_STRUCT SET SORT_ID=99 WHERE ID=3",
             changedItem("甲", "顺序"),
             {"乙", "乙", "丙", "甲"}},
            {"renamed",
             "UPDATE GZ_STRUCT SET S_NAME='丁' WHERE ID=3",
             changedItem("甲", "名称"),
             {"乙", "乙", "丁", "丙"}},
            {"renamed and reordered",
             "UPDATE GZ_STRUCT SET S_NAME='丁',SORT_ID=99 WHERE ID=3",
             changedItem("甲", "名称”、“顺序"),
             {"乙", "乙", "丙", "丁"}},
            {"made built-in", "UPDATE GZ_STRUCT SET IS_CHANGE='1' WHERE ID=5", unnamed, {"乙", "乙", "甲"}},
            {"added",
             "INSERT INTO GZ_STRUCT (ID,S_NAME,COL_WIDTH,SORT_ID,ADD_SUB,IS_CHANGE,STATE) VALUES "
             "(7,'戊',3,1,1,'2','1')",
             unnamed,
             {"戊", "乙", "乙", "甲", "丙"}},
            {"deleted",
             "DELETE FROM GZ_STRUCT WHERE ID=5",
             QStringLiteral("工资项（丙）已被其他操作员删除，您所做的更改未保存！"),
             {"乙", "乙", "甲"}},
        };
        for (const Case& c : cases) {
            const QString what = QString::fromUtf8(c.what);
            rec.clear();
            // Each case reseeds items 3 to 7 from scratch, so one case's foreign change cannot
            // leak into the next.
            exec(QStringLiteral("DELETE FROM GZ_STRUCT WHERE ID IN (3,4,5,6,7)"));
            addItem(3, QStringLiteral("甲"), 3, 10);
            addItem(4, QStringLiteral("乙"), 3, 7);
            addItem(5, QStringLiteral("丙"), 3, 20);
            addItem(6, QStringLiteral("乙"), 3, 8);
            QStringList stored;
            QStringList listedAfter;
            ModalDriver changed([&](QWidget* dlg) {
                auto* d = qobject_cast<frmMoneyStructSort*>(dlg);
                other.execute(QString::fromUtf8(c.elsewhere));
                // Captured right after the foreign change; after the refusal the numbers must
                // equal this snapshot, not the seeded ones.
                stored = sortNumbers();
                // Moving an entry first gives OK a real renumbering to refuse.
                ModalDriver::click(d, QStringLiteral("bt_down"));
                ModalDriver::click(d, QStringLiteral("cmdOK"));
                QVERIFY2(Platform::isLoaded<frmMoneyStructSort>(), c.what);
                // Read while the refused dialog is still open: the list now shows the stored
                // order, for example 4, 6, 5, 3 after item 3 moved to 99.
                listedAfter = listed(d);
                ModalDriver::click(d, QStringLiteral("cmdCancel"));
            });
            QVERIFY(ModalDriver::click(w, QStringLiteral("Sort")));
            QVERIFY2(texts(rec) == QStringList{c.refusal}, qPrintable(what + ": " + texts(rec).join('|')));
            QCOMPARE(rec.messages().last().icon, int(Platform::MsgExclamation));
            QCOMPARE(rec.messages().last().title, QStringLiteral("提示信息"));
            QVERIFY2(sortNumbers() == stored, c.what);
            QVERIFY2(listedAfter == c.listedAfter, qPrintable(what + ": " + listedAfter.join('|')));
        }
        exec(QStringLiteral("DELETE FROM GZ_STRUCT WHERE ID IN (3,4,5,6,7)"));
        addItem(3, QStringLiteral("甲"), 3, 10);
        addItem(4, QStringLiteral("乙"), 3, 7);
        addItem(5, QStringLiteral("丙"), 3, 20);
        addItem(6, QStringLiteral("乙"), 3, 8);
        // The reseeded numbers match the snapshot taken before any ordering attempt.
        QCOMPARE(sortNumbers(), before);

        // Up on the first and Down on the last entry do nothing; OK numbers the shown order from 3.
        rec.clear();
        ModalDriver order([&](QWidget* dlg) {
            auto* d = qobject_cast<frmMoneyStructSort*>(dlg);
            // The first row is current, so Up changes nothing; at row 3, Down changes nothing
            // either.
            ModalDriver::click(d, QStringLiteral("bt_up"));
            QCOMPARE(listed(d), (QStringList{"乙", "乙", "甲", "丙"}));
            d->list_struct->setCurrentRow(3);
            ModalDriver::click(d, QStringLiteral("bt_down"));
            QCOMPARE(listed(d), (QStringList{"乙", "乙", "甲", "丙"}));
            // Up on row 3 swaps 丙 and 甲, and the current row follows the moved entry to 2.
            ModalDriver::click(d, QStringLiteral("bt_up"));
            QCOMPARE(listed(d), (QStringList{"乙", "乙", "丙", "甲"}));
            QCOMPARE(d->list_struct->currentRow(), 2);
            d->list_struct->setCurrentRow(0);
            ModalDriver::click(d, QStringLiteral("bt_down"));
            // Down from row 0 gives the order 6, 4, 5, 3, and OK numbers them 3, 4, 5, 6 and
            // closes the dialog.
            ModalDriver::click(d, QStringLiteral("cmdOK"));
            QVERIFY(!Platform::isLoaded<frmMoneyStructSort>());
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("Sort")));
        QCOMPARE(texts(rec), QStringList());
        // Both items named 乙 keep numbers of their own; the namesakes that were not listed keep theirs.
        QCOMPARE(sortNumbers(), (QStringList{"1|1", "2|2", "3|6", "4|4", "5|5", "6|3", "8|50", "9|0"}));
        QCOMPARE(gridRows(w),
                 (QStringList{"9|丙|3", "1|姓名|4", "2|银行帐号|8", "6|乙|3", "4|乙|3", "5|丙|3", "3|甲|3"}));
    }
};

// Builds the application object the widgets need and runs every private slot. The moc include
// supplies the Q_OBJECT code for this file's class.
QTEST_MAIN(tst_moneystruct)
#include "tst_moneystruct.moc"
