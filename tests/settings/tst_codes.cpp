/*
 * Qt Test suite for the code dictionary window and its item dialog. It covers cancelling and
 * restoring items between the in-use and cancelled tabs, adding and editing items under the name
 * rules, texts with quotes and wildcards, length limits, the codes proposed on Enter, the closing
 * question, filtering, rebuilding the maps on unload, and rights. Helpers pick a type in the tree
 * with a real mouse click, switch tabs by their key, and read both the grid and the stored CODES
 * rows as joined strings, so each step is checked on screen and in the database. Dialogs are
 * driven inside ModalDriver callbacks, and MsgBoxRecorder hands queued answers to the message
 * boxes as they come up.
 */
#include "FirmQuestion.h"
#include "RightsFixture.h"
#include "WindowDriving.h"
#include "settings/frmCodes.h"
#include "settings/frmCodesDetails.h"
#include "shell/frmFrame.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDbProcess.h"
#include "shell/mdlInitApp.h"

#include "DisplayGrid/DisplayGrid.h"
#include "Filter/frmFilter.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"

#include <QGroupBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabBar>
#include <QTreeWidget>
#include <QtTest>

using namespace MirtManage;
using namespace RightsFixture;
using Platform::ModalDriver;
using Platform::MsgBoxRecorder;

namespace {
// Title most message boxes here must carry; the dialog's own questions use a variant with a colon,
// and a failed save uses another title.
const QString kTitle = QStringLiteral("提示信息");

// Type 20 holds two items in use and a cancelled one, type 21 only its heading row, type 22 one item.
void addFixtureTypes() {
    // Each row is type, id, name and cancel flag. Id 0 is the heading row that names the type, and
    // flag 1 marks the cancelled item 甲二. Type 22's 甲三 lets the filter test show that another
    // type's item never matches.
    const QVariantList codes[] = {
        {20, 0, QStringLiteral("甲类别"), 0}, {20, 1, QStringLiteral("甲一"), 0},
        {20, 2, QStringLiteral("乙"), 0},     {20, 3, QStringLiteral("甲二"), 1},
        {21, 0, QStringLiteral("空类别"), 0}, {22, 0, QStringLiteral("其他类别"), 0},
        {22, 1, QStringLiteral("甲三"), 0}};
    // The type numbers 20 to 22 must not already exist in the session, or the inserts would add to
    // existing types.
    for (const QVariantList& row : codes)
        exec(QStringLiteral("INSERT INTO CODES(CODE_TYPE,CODE_ID,CODE_NAME,CANCELFLAG) VALUES (?,?,?,?)"),
             row);
}

// Shows the form as an MDI child and returns null if it never becomes active, which callers check
// with QVERIFY.
frmCodes* openWindow() {
    frmCodes* w = Platform::form<frmCodes>();
    Platform::showMdiChild(w);
    return QTest::qWaitForWindowActive(w) ? w : nullptr;
}

void selectType(frmCodes* w, int type) {
    // Tree items are found by the key "key_<type>", for example "key_20".
    QTreeWidgetItem* item = w->typeItem(QStringLiteral("key_%1").arg(type));
    QVERIFY(item);
    // Scrolling first keeps the click point inside the viewport; the real click runs the window's
    // own selection handling, which fills the grid and the frame title.
    w->lvwCodeSort->scrollToItem(item);
    QTest::mouseClick(w->lvwCodeSort->viewport(), Qt::LeftButton, {},
                      w->lvwCodeSort->visualItemRect(item).center());
    QVERIFY(item->isSelected());
}

void selectTab(frmCodes* w, const char* key) {
    // Tabs are found by their data key, "strUsed" or "strDeleted", not by their position; the
    // window's tabKey must then agree.
    for (int i = 0; i < w->Tab1->count(); ++i)
        if (w->Tab1->tabData(i).toString() == QLatin1String(key)) w->Tab1->setCurrentIndex(i);
    QCOMPARE(w->tabKey(), QLatin1String(key));
}

// The grid's item rows as "key|code|name|pinyin|wubi|other", in grid order.
QStringList gridRows(frmCodes* w) {
    QStringList out;
    MirtDisplayGrid::DisplayGrid* g = w->gridCode;
    // Row 0 is the grid's header; rows with an empty column 1 are blank and skipped.
    for (int r = 1; r < g->Rows(); ++r) {
        if (g->getCellText(r, 1).isEmpty()) continue;
        QStringList cells;
        // Columns 1 to 6 hold key, code, name, pinyin, wubi and other, so a bare item reads
        // "1|1|甲一|||".
        for (int c = 1; c <= 6; ++c)
            cells << g->getCellText(r, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

// Used where the order of the grid's rows is not part of what is checked.
QStringList sorted(QStringList list) {
    list.sort();
    return list;
}

void selectCode(frmCodes* w, const QString& name) {
    MirtDisplayGrid::DisplayGrid* g = w->gridCode;
    // Matches on column 3, the name, and selects the first such item row; no match fails the
    // current test.
    for (int r = 1; r < g->Rows(); ++r)
        if (!g->getCellText(r, 1).isEmpty() && g->getCellText(r, 3) == name) {
            g->SelectRow(r);
            return;
        }
    QFAIL(qPrintable(QStringLiteral("no item ") + name));
}

// The stored rows of a type as "id|name|pinyin|wubi|other|flag", heading row left out.
QStringList stored(int type) {
    // Null codes read as empty, so an item without codes reads "1|甲一||||0".
    return rows(
        QStringLiteral("SELECT CODE_ID,CODE_NAME,PY_CODE,WB_CODE,OTHER_CODE,CANCELFLAG FROM CODES WHERE "
                       "CODE_TYPE=? AND CODE_ID<>0"),
        {type});
}

// Every field is overwritten, so codes left out are cleared rather than kept.
void fill(frmCodesDetails* d, const QString& name, const QString& py = {}, const QString& wb = {},
          const QString& other = {}) {
    d->txtCodeName->setText(name);
    d->txtPYCode->setText(py);
    d->txtWBCode->setText(wb);
    d->txtOtherCode->setText(other);
}

// Same order as fill, so its result can be compared with the values typed.
QStringList fields(frmCodesDetails* d) {
    return {d->txtCodeName->text(), d->txtPYCode->text(), d->txtWBCode->text(), d->txtOtherCode->text()};
}
} // namespace

using TestSupport::texts;

class tst_codes : public QObject {
    Q_OBJECT

private slots:
    // Runs before each slot, so every test starts from its own private settings.
    void init() { TestSupport::usePrivateSettings(); }

    void cancelAndRestore_data() { TestSupport::addEngineRows(); }
    void cancelAndRestore() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addFixtureTypes();
        MsgBoxRecorder rec;
        frmCodes* w = openWindow();
        QVERIFY(w);
        QCOMPARE(w->windowTitle(), QStringLiteral("代码字典维护"));
        // Types with a heading row, in type order; the first one's items in use are shown.
        QCOMPARE(w->lvwCodeSort->topLevelItemCount(),
                 count(QStringLiteral("SELECT COUNT(*) FROM CODES WHERE CODE_ID=0")));
        QCOMPARE(frmCodes::itemKey(w->lvwCodeSort->topLevelItem(0)), QStringLiteral("key_1"));
        QCOMPARE(w->Frame2->title(), QStringLiteral("代码明细 --选择代码：（民族）"));
        // On opening, the first type's items in use are listed, with key and code both equal to
        // the item id.
        QVERIFY(gridRows(w).first().startsWith(QStringLiteral("1|1|汉族|")));

        selectType(w, 20);
        QCOMPARE(w->Frame2->title(), QStringLiteral("代码明细 --选择代码：（甲类别）"));
        QCOMPARE(gridRows(w), (QStringList{"1|1|甲一|||", "2|2|乙|||"}));

        // No keeps the item; Yes cancels it: it leaves the grid and waits under the other tab.
        selectCode(w, QStringLiteral("乙"));
        // Answer No to the first question; the second delete below has no answer queued and
        // cancels the item.
        rec.answer(Platform::MsgNo);
        QVERIFY(ModalDriver::click(w, QStringLiteral("DelCode")));
        QCOMPARE(texts(rec), QStringList{QStringLiteral("确定要删除代码（乙）吗?")});
        QCOMPARE(rec.messages().at(0).buttons, int(Platform::MsgYesNo));
        QCOMPARE(rec.messages().at(0).icon, int(Platform::MsgQuestion));
        QCOMPARE(rec.messages().at(0).title, kTitle);
        // After No the stored flags are unchanged and the grid still shows both items.
        QCOMPARE(stored(20), (QStringList{"1|甲一||||0", "2|乙||||0", "3|甲二||||1"}));
        QCOMPARE(gridRows(w).size(), 2);
        QVERIFY(ModalDriver::click(w, QStringLiteral("DelCode")));
        QCOMPARE(rec.count(), 2);
        // Cancelling sets CANCELFLAG to 1 and keeps the row, so the item can be restored later.
        QCOMPARE(stored(20), (QStringList{"1|甲一||||0", "2|乙||||1", "3|甲二||||1"}));
        QCOMPARE(gridRows(w), QStringList{"1|1|甲一|||"});

        // Restoring on the wrong tab, cancelling on the wrong tab: their messages, nothing changes.
        rec.clear();
        // Reset on the in-use tab and DelCode on the cancelled tab each refuse with an information
        // message of their own.
        QVERIFY(ModalDriver::click(w, QStringLiteral("Reset")));
        selectTab(w, "strDeleted");
        QCOMPARE(gridRows(w), (QStringList{"2|2|乙|||", "3|3|甲二|||"}));
        QVERIFY(ModalDriver::click(w, QStringLiteral("DelCode")));
        QCOMPARE(texts(rec), (QStringList{"请选择已删除代码!", "请选择未删除代码!"}));
        for (const Platform::MsgRecord& m : rec.messages()) {
            QCOMPARE(m.icon, int(Platform::MsgInformation));
            QCOMPARE(m.title, kTitle);
        }

        // Restoring asks nothing.
        rec.clear();
        selectCode(w, QStringLiteral("乙"));
        // Reset with a cancelled item selected clears its flag with no question and moves it back
        // to the in-use tab.
        QVERIFY(ModalDriver::click(w, QStringLiteral("Reset")));
        QCOMPARE(rec.count(), 0);
        QCOMPARE(gridRows(w), QStringList{"3|3|甲二|||"});
        QCOMPARE(stored(20), (QStringList{"1|甲一||||0", "2|乙||||0", "3|甲二||||1"}));
        selectTab(w, "strUsed");
        QCOMPARE(gridRows(w), (QStringList{"1|1|甲一|||", "2|2|乙|||"}));

        // An item gone behind the window is a failure with its reason, and the list shows what is stored.
        selectTab(w, "strDeleted");
        selectCode(w, QStringLiteral("甲二"));
        // The row is deleted behind the window, so the restore finds nothing to change; the grid
        // is then reloaded from what is stored, and the cancelled tab is empty.
        exec(QStringLiteral("DELETE FROM CODES WHERE CODE_TYPE=20 AND CODE_ID=3"));
        QVERIFY(ModalDriver::click(w, QStringLiteral("Reset")));
        QCOMPARE(texts(rec), QStringList{QStringLiteral("恢复代码失败！\n") + kListRowChanged});
        QCOMPARE(rec.messages().at(0).icon, int(Platform::MsgExclamation));
        QCOMPARE(gridRows(w), QStringList());
        selectTab(w, "strUsed");
        selectCode(w, QStringLiteral("乙"));
        // The same for cancelling: the question still comes first, then the failure with the same
        // reason.
        exec(QStringLiteral("DELETE FROM CODES WHERE CODE_TYPE=20 AND CODE_ID=2"));
        rec.clear();
        QVERIFY(ModalDriver::click(w, QStringLiteral("DelCode")));
        QCOMPARE(texts(rec), (QStringList{QStringLiteral("确定要删除代码（乙）吗?"),
                                          QStringLiteral("删除代码失败！\n") + kListRowChanged}));
        QCOMPARE(gridRows(w), QStringList{"1|1|甲一|||"});

        // A type without items: both tabs empty; the commands that need an item say so, editing is silent.
        selectType(w, 21);
        QCOMPARE(gridRows(w), QStringList());
        rec.clear();
        // Records any dialog shown, to prove that EditCode with no item opens none.
        ModalDriver none;
        QVERIFY(ModalDriver::click(w, QStringLiteral("DelCode")));
        QVERIFY(ModalDriver::click(w, QStringLiteral("EditCode")));
        selectTab(w, "strDeleted");
        QCOMPARE(gridRows(w), QStringList());
        QVERIFY(ModalDriver::click(w, QStringLiteral("Reset")));
        // DelCode and Reset each say that an item must be chosen first, while EditCode stays
        // silent, so two messages in all.
        QCOMPARE(texts(rec), (QStringList{"请先选择代码！", "请先选择代码！"}));
        QVERIFY(none.shown().isEmpty());
    }

    // After a delete the item that moved up is the current one: Edit without a click edits it and
    // rewrites its row alone.
    void editAfterDeleteEditsTheCurrentItem_data() { TestSupport::addEngineRows(); }
    void editAfterDeleteEditsTheCurrentItem() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        // Type 23 with a heading row and four items, kept apart from the fixture types.
        exec(QStringLiteral(
            "INSERT INTO CODES(CODE_TYPE,CODE_ID,CODE_NAME,CANCELFLAG) VALUES (23,0,'丁类别',0)"));
        for (int id = 1; id <= 4; ++id)
            exec(
                QStringLiteral("INSERT INTO CODES(CODE_TYPE,CODE_ID,CODE_NAME,CANCELFLAG) VALUES (23,?,?,0)"),
                {id, QStringLiteral("项%1").arg(id)});
        MsgBoxRecorder rec;
        frmCodes* w = openWindow();
        QVERIFY(w);
        selectType(w, 23);
        selectCode(w, QStringLiteral("项2"));
        // Deleting 项2 removes its row, so 项3 moves up and becomes the current item.
        QVERIFY(ModalDriver::click(w, QStringLiteral("DelCode")));
        QCOMPARE(gridRows(w), (QStringList{"1|1|项1|||", "3|3|项3|||", "4|4|项4|||"}));
        // Every stored row except the one expected to change, to prove that the edit rewrites only
        // 项3's row.
        const QString others = QStringLiteral("SELECT * FROM CODES WHERE NOT (CODE_TYPE=23 AND CODE_ID=3)");
        const QStringList before = rows(others);

        // The dialog must open on 项3 without any click after the delete.
        ModalDriver edit([&](QWidget* dlg) {
            auto* d = qobject_cast<frmCodesDetails*>(dlg);
            QCOMPARE(d->txtCodeName->text(), QStringLiteral("项3"));
            fill(d, QStringLiteral("改名"));
            ModalDriver::click(d, QStringLiteral("cmdOK"));
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("EditCode")));
        QCOMPARE(stored(23), (QStringList{"1|项1||||0", "2|项2||||1", "3|改名||||0", "4|项4||||0"}));
        QCOMPARE(rows(others), before);
        QCOMPARE(gridRows(w), (QStringList{"1|1|项1|||", "3|3|改名|||", "4|4|项4|||"}));
    }

    void addingItems_data() { TestSupport::addEngineRows(); }
    void addingItems() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addFixtureTypes();
        MsgBoxRecorder rec;
        frmCodes* w = openWindow();
        QVERIFY(w);
        selectType(w, 20);

        // Two in a row: consecutive numbers past the cancelled item, each row appended, fields emptied.
        // Names the type already holds (trimmed, the heading row, a cancelled item) are refused.
        QStringList refused;
        ModalDriver add([&](QWidget* dlg) {
            auto* d = qobject_cast<frmCodesDetails*>(dlg);
            QVERIFY(d);
            // The dialog is titled for adding, and shows the type's name in a disabled field.
            QCOMPARE(d->windowTitle(), QStringLiteral("新增代码"));
            QCOMPARE(d->txtCodeType->text(), QStringLiteral("甲类别"));
            QVERIFY(!d->txtCodeType->isEnabled());
            // Blanks around every field are trimmed when saved, so " 丙 ", " B " and "x1 " are
            // stored as 丙, B and x1.
            fill(d, QStringLiteral(" 丙 "), QStringLiteral(" B "), QStringLiteral("GS"),
                 QStringLiteral("x1 "));
            QVERIFY(ModalDriver::click(d, QStringLiteral("cmdOK")));
            // A successful save empties all four fields and clears the modified state, so the
            // dialog is ready for the next item.
            QCOMPARE(fields(d), QStringList(4, QString()));
            QVERIFY(!d->isModified());
            fill(d, QStringLiteral("丁"));
            QVERIFY(ModalDriver::click(d, QStringLiteral("cmdOK")));
            // Four refusals: " 甲一 " equals an item once trimmed, 甲类别 is the heading row, 甲二 is
            // cancelled, and 丙 was just added. Each keeps the typed name in the field.
            for (const char* name : {" 甲一 ", "甲类别", "甲二", "丙"}) {
                fill(d, QString::fromUtf8(name));
                ModalDriver::click(d, QStringLiteral("cmdOK"));
                refused << rec.lastText() + rec.messages().last().title;
                QCOMPARE(d->txtCodeName->text(), QString::fromUtf8(name));
            }
            QVERIFY(Platform::isLoaded<frmCodesDetails>());
            // A name is still typed, so Cancel asks whether to save; No discards it and closes the
            // dialog.
            rec.answer(Platform::MsgNo);
            ModalDriver::click(d, QStringLiteral("cmdCancel"));
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("NewCode")));
        QVERIFY(!Platform::isLoaded<frmCodesDetails>());
        QCOMPARE(refused, QStringList(4, QStringLiteral("该代码名称已存在！提示信息：")));
        QCOMPARE(rec.lastText(), QStringLiteral("数据已修改,是否保存退出?"));
        // New ids follow the highest id, the cancelled 3 included: 丙 gets 4 and 丁 gets 5. The grid
        // lists only items in use, so 3 is not shown.
        QCOMPARE(stored(20),
                 (QStringList{"1|甲一||||0", "2|乙||||0", "3|甲二||||1", "4|丙|B|GS|x1|0", "5|丁||||0"}));
        QCOMPARE(gridRows(w), (QStringList{"1|1|甲一|||", "2|2|乙|||", "4|4|丙|B|GS|x1", "5|5|丁|||"}));
        QVERIFY(!blnDataChanged);

        // The first item of a type that has only its heading row is 1.
        selectType(w, 21);
        // The first item of a type that has only its heading row gets id 1; OK empties the fields,
        // then Cancel closes the dialog.
        ModalDriver first([](QWidget* dlg) {
            fill(qobject_cast<frmCodesDetails*>(dlg), QStringLiteral("首项"));
            ModalDriver::click(dlg, QStringLiteral("cmdOK"));
            ModalDriver::click(dlg, QStringLiteral("cmdCancel"));
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("NewCode")));
        QCOMPARE(stored(21), QStringList{"1|首项||||0"});
        QCOMPARE(gridRows(w), QStringList{"1|1|首项|||"});

        // A check that cannot run stops the save: only its own message, nothing written.
        rec.clear();
        const QStringList before = rows(QStringLiteral("SELECT * FROM CODES"));
        ModalDriver broken([&](QWidget* dlg) {
            fill(qobject_cast<frmCodesDetails*>(dlg), QStringLiteral("新项"));
            // With the table renamed, the check for an existing name cannot run. The table is
            // renamed back before anything else reads it.
            exec(QStringLiteral("ALTER TABLE CODES RENAME TO CODES_AWAY"));
            ModalDriver::click(dlg, QStringLiteral("cmdOK"));
            exec(QStringLiteral("ALTER TABLE CODES_AWAY RENAME TO CODES"));
            QCOMPARE(qobject_cast<frmCodesDetails*>(dlg)->txtCodeName->text(), QStringLiteral("新项"));
            rec.answer(Platform::MsgNo);
            ModalDriver::click(dlg, QStringLiteral("cmdCancel"));
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("NewCode")));
        // Two messages: the failed check, then the closing question, which is answered No.
        QCOMPARE(rec.count(), 2);
        // The text, and the database's reason on the next line.
        QVERIFY2(rec.messages().at(0).text.startsWith(QStringLiteral("查询内容错误！\n")) &&
                     rec.messages().at(0).text.contains(QStringLiteral("codes"), Qt::CaseInsensitive),
                 qPrintable(rec.messages().at(0).text));
        QCOMPARE(rec.lastText(), QStringLiteral("数据已修改,是否保存退出?"));
        QCOMPARE(rec.messages().at(0).icon, int(Platform::MsgExclamation));
        QCOMPARE(rows(QStringLiteral("SELECT * FROM CODES")), before);

        // A failed insert: the message, nothing written, the input kept, the dialog open.
        refuseWrites(QStringLiteral("CODES"), QStringLiteral("INSERT"));
        rec.clear();
        bool stayed = false;
        ModalDriver failing([&](QWidget* dlg) {
            auto* d = qobject_cast<frmCodesDetails*>(dlg);
            fill(d, QStringLiteral("戊"), QStringLiteral("W"));
            ModalDriver::click(d, QStringLiteral("cmdOK"));
            stayed = Platform::isLoaded<frmCodesDetails>();
            QCOMPARE(fields(d), (QStringList{"戊", "W", "", ""}));
            // Answers queued in order: OK for the failure message, then No for the question that
            // Cancel asks.
            rec.answer(Platform::MsgOk);
            rec.answer(Platform::MsgNo);
            ModalDriver::click(d, QStringLiteral("cmdCancel"));
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("NewCode")));
        QVERIFY(stayed);
        QCOMPARE(texts(rec),
                 (QStringList{"数据保存失败，请重新保存！\nrefused by test", "数据已修改,是否保存退出?"}));
        QCOMPARE(rec.messages().at(0).icon, int(Platform::MsgExclamation));
        // The failed save uses its own title, not the one shared by the other messages.
        QCOMPARE(rec.messages().at(0).title, QStringLiteral("系统提示"));
        QCOMPARE(rows(QStringLiteral("SELECT * FROM CODES")), before);
        QCOMPARE(gridRows(w), QStringList{"1|1|首项|||"});
        // The failed insert leaves the connection outside any transaction.
        QVERIFY(!cnnMain.inTransaction());
    }

    // Editing rewrites the current row; hostile texts are stored and shown as typed (trimmed).
    void hostileTextsRoundTrip_data() { TestSupport::addEngineRows(); }
    void hostileTextsRoundTrip() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addFixtureTypes();
        MsgBoxRecorder rec;
        frmCodes* w = openWindow();
        QVERIFY(w);
        selectType(w, 21);
        // Texts with quotes, an SQL fragment, LIKE wildcards, backslashes and commas must be
        // stored and shown exactly as typed.
        const QStringList names = {QStringLiteral("O'Brien's"), QStringLiteral("'; DROP TABLE CODES; --"),
                                   QStringLiteral("100%_x"), QStringLiteral("back\\slash\\"),
                                   QStringLiteral("甲,乙,丙")};
        ModalDriver add([&](QWidget* dlg) {
            auto* d = qobject_cast<frmCodesDetails*>(dlg);
            for (const QString& name : names) {
                // The same code texts go with every name, so only the name and the id differ
                // between rows.
                fill(d, name, QStringLiteral("a,b"), QStringLiteral("'\\%"), QStringLiteral("_;--"));
                QVERIFY(ModalDriver::click(d, QStringLiteral("cmdOK")));
            }
            ModalDriver::click(d, QStringLiteral("cmdCancel"));
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("NewCode")));
        QCOMPARE(rec.count(), 0);
        QStringList expectStored, expectGrid;
        for (int i = 0; i < names.size(); ++i) {
            // Ids 1 to 5 follow the order of the names; in the grid the key and the code both show
            // the id.
            expectStored << QStringLiteral("%1|%2|a,b|'\\%|_;--|0").arg(i + 1).arg(names[i]);
            expectGrid << QStringLiteral("%1|%1|%2|a,b|'\\%|_;--").arg(i + 1).arg(names[i]);
        }
        QCOMPARE(stored(21), expectStored);
        QCOMPARE(gridRows(w), expectGrid);

        // Edit the second item to another hostile text, by double click; its row changes in place.
        selectCode(w, names[1]);
        ModalDriver edit([&](QWidget* dlg) {
            auto* d = qobject_cast<frmCodesDetails*>(dlg);
            QCOMPARE(d->windowTitle(), QStringLiteral("编辑代码"));
            QCOMPARE(fields(d), (QStringList{names[1], "a,b", "'\\%", "_;--"}));
            QCOMPARE(d->txtCodeID->text(), QStringLiteral("2"));
            // Editing does not check uniqueness.
            fill(d, QStringLiteral(" ") + names[0] + QStringLiteral(" "), QStringLiteral("x,y"));
            ModalDriver::click(d, QStringLiteral("cmdOK"));
        });
        // The double click edits the current item, passing its key as the row does.
        emit w->gridCode->DblClick(w->gridCode->Key());
        QVERIFY(!Platform::isLoaded<frmCodesDetails>());
        QCOMPARE(rec.count(), 0);
        expectStored[1] = QStringLiteral("2|%1|x,y|||0").arg(names[0]);
        expectGrid[1] = QStringLiteral("2|2|%1|x,y||").arg(names[0]);
        QCOMPARE(stored(21), expectStored);
        QCOMPARE(gridRows(w), expectGrid);
        // Type 1's rows are counted again after the SQL-like text was stored, checking that the
        // table's other data is still there.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM CODES WHERE CODE_TYPE=1")), 57);

        // Loaded anew, the grid shows the same.
        selectType(w, 20);
        selectType(w, 21);
        QCOMPARE(gridRows(w), expectGrid);

        // An item gone behind the dialog: the edit is a failure and the dialog keeps its input.
        selectCode(w, names[2]);
        bool stayed = false;
        ModalDriver gone([&](QWidget* dlg) {
            auto* d = qobject_cast<frmCodesDetails*>(dlg);
            // The row is deleted while the dialog is open, so the update finds nothing to change.
            exec(QStringLiteral("DELETE FROM CODES WHERE CODE_TYPE=21 AND CODE_ID=3"));
            d->txtOtherCode->setText(QStringLiteral("z"));
            ModalDriver::click(d, QStringLiteral("cmdOK"));
            stayed = Platform::isLoaded<frmCodesDetails>() && d->txtOtherCode->text() == QStringLiteral("z");
            // OK for the message saying the item was deleted by another operator, then No for the
            // closing question.
            rec.answer(Platform::MsgOk);
            rec.answer(Platform::MsgNo);
            ModalDriver::click(d, QStringLiteral("cmdCancel"));
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("EditCode")));
        QVERIFY(stayed);
        QCOMPARE(
            texts(rec),
            (QStringList{QStringLiteral("代码（%1）已被其他操作员删除，您所做的更改未保存！").arg(names[2]),
                         "数据已修改,是否保存退出?"}));
        // The grid is not reloaded after the failed edit and still lists item 3.
        QCOMPARE(gridRows(w), expectGrid);
    }

    void lengthLimits_data() {
        // The name field takes 40 characters and each code field 10; typed rows use key clicks,
        // pasted rows use setText and insert.
        QTest::addColumn<QString>("field");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("typed");
        QTest::addRow("name typed") << "txtCodeName" << 40 << true;
        QTest::addRow("name pasted") << "txtCodeName" << 40 << false;
        QTest::addRow("pinyin typed") << "txtPYCode" << 10 << true;
        QTest::addRow("wubi pasted") << "txtWBCode" << 10 << false;
        QTest::addRow("other pasted") << "txtOtherCode" << 10 << false;
    }
    void lengthLimits() {
        QFETCH(QString, field);
        QFETCH(int, limit);
        QFETCH(bool, typed);
        Session s(Platform::DbSqlite);
        // The dialog reads the edit mode when it is created, so the mode is set before the form is
        // fetched.
        strEditMode = QStringLiteral("新增");
        frmCodesDetails* d = Platform::form<frmCodesDetails>();
        auto* box = d->findChild<QLineEdit*>(field);
        QVERIFY(box);
        MsgBoxRecorder rec;
        if (typed) {
            // One character too many is typed; the field keeps the first limit characters and
            // shows one message.
            QTest::keyClicks(box, QString(limit + 1, QLatin1Char('k')));
            QCOMPARE(box->text(), QString(limit, QLatin1Char('k')));
        } else {
            // Characters count, not bytes; blanks around the text do not.
            box->setText(QStringLiteral(" ") + QString(limit, QChar(0x7532)) + QStringLiteral(" "));
            QCOMPARE(rec.count(), 0);
            box->clear();
            box->insert(QString(limit + 1, QChar(0x7532)));
            QCOMPARE(box->text(), QString(limit, QChar(0x7532)));
        }
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(), QStringLiteral("长度超出!"));
        QCOMPARE(rec.messages().at(0).buttons, int(Platform::MsgOkOnly));
        QCOMPARE(rec.messages().at(0).icon, int(Platform::MsgNoIcon));
        // The message has OK only, no icon, and a title ending in an ASCII colon.
        QCOMPARE(rec.messages().at(0).title, QStringLiteral("提示信息:"));
    }

    void enterProposesCodes() {
        Session s(Platform::DbSqlite);
        const QStringList before = rows(QStringLiteral("SELECT * FROM CODES"));
        strEditMode = QStringLiteral("新增");
        // The type name the dialog shows while adding.
        strEditName = QStringLiteral("部门");
        frmCodesDetails* d = Platform::form<frmCodesDetails>();
        d->show();
        QVERIFY(QTest::qWaitForWindowActive(d));
        QCOMPARE(QApplication::focusWidget(), d->txtCodeName);
        // An empty name moves on without proposing.
        d->txtPYCode->setText(QStringLiteral("mine"));
        // With an empty name, Enter moves focus to the pinyin field and leaves what was typed
        // there.
        QTest::keyClick(d->txtCodeName, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d->txtPYCode);
        QCOMPARE(d->txtPYCode->text(), QStringLiteral("mine"));
        // Each Enter in the name proposes both codes over what was typed; a long name proposes one letter
        // per character, cut at 10.
        d->txtCodeName->setText(QStringLiteral(" 中国 "));
        // Both codes are proposed from the trimmed name, replacing what was typed, and focus skips
        // to the other-code field.
        QTest::keyClick(d->txtCodeName, Qt::Key_Enter);
        QCOMPARE(d->txtPYCode->text(), QStringLiteral("ZHGU"));
        QCOMPARE(d->txtWBCode->text(), QStringLiteral("KHLG"));
        QCOMPARE(QApplication::focusWidget(), d->txtOtherCode);
        MsgBoxRecorder rec;
        d->txtCodeName->setText(QStringLiteral("中国人民解放军总后勤部卫生部"));
        QTest::keyClick(d->txtCodeName, Qt::Key_Return);
        // The fourteen-character name yields one pinyin letter per character cut at 10, so the
        // last four letters are dropped.
        QCOMPARE(d->txtPYCode->text(), QStringLiteral("ZGRMJFJZHQ"));
        // Two messages are recorded, the last of them the length message.
        QCOMPARE(rec.count(), 2);
        QCOMPARE(rec.lastText(), QStringLiteral("长度超出!"));
        // Enter walks the codes to OK without saving.
        QTest::keyClick(d->txtOtherCode, Qt::Key_Return);
        QCOMPARE(QApplication::focusWidget(), d->cmdOK);
        QCOMPARE(rows(QStringLiteral("SELECT * FROM CODES")), before);
        QVERIFY(Platform::isLoaded<frmCodesDetails>());
    }

    // Cancel, Esc and the close box all ask; No discards, Yes saves and closes only when the save succeeds.
    void closeQuestion_data() {
        QTest::addColumn<QString>("how");
        QTest::addRow("cancel") << "cancel";
        QTest::addRow("esc") << "esc";
        QTest::addRow("close box") << "close";
    }
    void closeQuestion() {
        QFETCH(QString, how);
        Session s(Platform::DbSqlite);
        addFixtureTypes();
        MsgBoxRecorder rec;
        frmCodes* w = openWindow();
        QVERIFY(w);
        selectType(w, 20);
        const QStringList before = stored(20);
        // Leaves the dialog by the way of the current data row: the cancel button, Esc in the name
        // field, or closing the window.
        auto leave = [&](QWidget* dlg) {
            if (how == QLatin1String("cancel"))
                ModalDriver::click(dlg, QStringLiteral("cmdCancel"));
            else if (how == QLatin1String("esc"))
                QTest::keyClick(qobject_cast<frmCodesDetails*>(dlg)->txtCodeName, Qt::Key_Escape);
            else
                dlg->close();
        };
        QStringList afterYes;
        bool stayed = false;
        ModalDriver add([&](QWidget* dlg) {
            auto* d = qobject_cast<frmCodesDetails*>(dlg);
            // Nothing typed: no question.
            fill(d, QStringLiteral("  "), QStringLiteral("p"));
            rec.answer(Platform::MsgYes);
            leave(dlg);
            // After that failure the dialog must still be loaded, with its fields as typed.
            stayed = Platform::isLoaded<frmCodesDetails>();
            afterYes = fields(d);
            // No on the second question discards the input and closes the dialog.
            rec.answer(Platform::MsgNo);
            leave(dlg);
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("NewCode")));
        QVERIFY(stayed);
        QCOMPARE(afterYes, (QStringList{"  ", "p", "", ""}));
        QVERIFY(!Platform::isLoaded<frmCodesDetails>());
        // Question, empty-name message, question: three messages and nothing stored.
        QCOMPARE(texts(rec),
                 (QStringList{"数据已修改,是否保存退出?", "代码名称不能为空！", "数据已修改,是否保存退出?"}));
        QCOMPARE(rec.messages().at(0).buttons, int(Platform::MsgYesNo));
        QCOMPARE(rec.messages().at(0).icon, int(Platform::MsgQuestion));
        QCOMPARE(rec.messages().at(0).title, QStringLiteral("提示信息:"));
        QCOMPARE(stored(20), before);

        // Editing: Yes saves, closes and the row follows.
        rec.clear();
        selectCode(w, QStringLiteral("乙"));
        ModalDriver edit([&](QWidget* dlg) {
            // No answer is queued; the row is saved and the dialog closes, so the question went
            // through as Yes.
            qobject_cast<frmCodesDetails*>(dlg)->txtCodeName->setText(QStringLiteral("乙改"));
            leave(dlg);
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("EditCode")));
        QVERIFY(!Platform::isLoaded<frmCodesDetails>());
        QCOMPARE(texts(rec), QStringList{"数据已修改,是否保存退出?"});
        QCOMPARE(rows(QStringLiteral("SELECT CODE_NAME FROM CODES WHERE CODE_TYPE=20 AND CODE_ID=2")),
                 QStringList{"乙改"});
        QCOMPARE(gridRows(w), (QStringList{"1|1|甲一|||", "2|2|乙改|||"}));
    }

    void filterWithinTheType_data() { TestSupport::addEngineRows(); }
    void filterWithinTheType() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addFixtureTypes();
        MsgBoxRecorder rec;
        frmCodes* w = openWindow();
        QVERIFY(w);
        selectType(w, 20);
        const QString title = w->Frame2->title();

        // Items of the type in use and cancelled, never the heading row, never another type's item.
        QString condition;
        {
            // Scripts the filter dialog while it is shown, and clears the hook when the scope ends
            // so later filters are not scripted.
            struct Hook {
                explicit Hook(MirtFilter::frmFilter::ShowHook h) {
                    MirtFilter::frmFilter::setShowHook(std::move(h));
                }
                ~Hook() { MirtFilter::frmFilter::setShowHook({}); }
            } hook([](MirtFilter::frmFilter& f) {
                // A condition on the code name with the value 甲, then OK.
                f.setTextMatrix(1, 0, QStringLiteral("代码名称"));
                f.setTextMatrix(1, 1, QStringLiteral("等于"));
                f.setTextMatrix(1, 2, QStringLiteral("甲"));
                f.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
            });
            QVERIFY(ModalDriver::click(w, QStringLiteral("Filter")));
        }
        // Both the in-use 甲一 and the cancelled 甲二 match; the heading row 甲类别 and type 22's 甲三 do
        // not.
        QCOMPARE(sorted(gridRows(w)), (QStringList{"1|1|甲一|||", "3|3|甲二|||"}));
        // The filter leaves the in-use tab current and the frame title unchanged.
        QCOMPARE(w->tabKey(), QStringLiteral("strUsed"));
        QCOMPARE(w->Frame2->title(), title);

        // A cancelled filter leaves the grid as it was.
        {
            struct Hook {
                explicit Hook(MirtFilter::frmFilter::ShowHook h) {
                    MirtFilter::frmFilter::setShowHook(std::move(h));
                }
                ~Hook() { MirtFilter::frmFilter::setShowHook({}); }
            } hook([](MirtFilter::frmFilter& f) {
                f.setTextMatrix(1, 0, QStringLiteral("代码名称"));
                f.setTextMatrix(1, 2, QStringLiteral("乙"));
                // Cancel in the filter dialog must leave the filtered grid as it was and show no
                // message.
                f.findChild<QPushButton*>(QStringLiteral("cmdCancel"))->click();
            });
            QVERIFY(ModalDriver::click(w, QStringLiteral("Filter")));
        }
        QCOMPARE(sorted(gridRows(w)), (QStringList{"1|1|甲一|||", "3|3|甲二|||"}));
        QCOMPARE(rec.count(), 0);
    }

    // The close box and Exit rebuild the maps, only Exit registers; the shutdown rebuilds nothing.
    void unloadRebuildsTheMaps_data() { TestSupport::addEngineRows(); }
    void unloadRebuildsTheMaps() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        MsgBoxRecorder rec;
        // Fills the maps from the current data, so colBM starts with department 2's stored name.
        fnSetCodesMap();
        // Clears the window's registered functions, so only a later registration can bring rows
        // back.
        exec(QStringLiteral("DELETE FROM FUNCTIONS WHERE MODULE_CODE='frmCodes'"));
        // Renames department 2 through the window, which stays open; the maps keep the old name meanwhile.
        auto rename = [&](const QString& from, const QString& to) {
            frmCodes* w = openWindow();
            QVERIFY(w);
            selectType(w, 8);
            selectCode(w, from);
            ModalDriver edit([&](QWidget* dlg) {
                fill(qobject_cast<frmCodesDetails*>(dlg), to);
                ModalDriver::click(dlg, QStringLiteral("cmdOK"));
            });
            QVERIFY(ModalDriver::click(w, QStringLiteral("EditCode")));
            QCOMPARE(rows(QStringLiteral("SELECT CODE_NAME FROM CODES WHERE CODE_TYPE=8 AND CODE_ID=2")),
                     QStringList{to});
            QCOMPARE(colBM.value(QStringLiteral("2")), from);
        };

        rename(QStringLiteral("财务科"), QStringLiteral("财务处"));
        // The close box rebuilds the maps but registers no functions.
        Platform::loadedForm<frmCodes>()->close();
        QVERIFY(!Platform::isLoaded<frmCodes>());
        QCOMPARE(colBM.value(QStringLiteral("2")), QStringLiteral("财务处"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FUNCTIONS WHERE MODULE_CODE='frmCodes'")), 0);
        // Destroys the unloaded form, so the next openWindow creates a new one.
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        rename(QStringLiteral("财务处"), QStringLiteral("财务部"));
        // Exit rebuilds the maps and registers the five toolbar keys; Exit itself is not among
        // them.
        QVERIFY(ModalDriver::click(Platform::loadedForm<frmCodes>(), QStringLiteral("Exit")));
        QVERIFY(!Platform::isLoaded<frmCodes>());
        QCOMPARE(colBM.value(QStringLiteral("2")), QStringLiteral("财务部"));
        QCOMPARE(
            rows(QStringLiteral("SELECT FUNC_TYPE,FUNC_CODE FROM FUNCTIONS WHERE MODULE_CODE='frmCodes'")),
            (QStringList{"TOOLBAR|DelCode", "TOOLBAR|EditCode", "TOOLBAR|Filter", "TOOLBAR|NewCode",
                         "TOOLBAR|Reset"}));
        QCOMPARE(rec.count(), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // The shutdown unloads the window without reading the maps again.
        QVERIFY(openWindow());
        // Changes the stored name behind the window; a rebuild would show it in colBM.
        exec(QStringLiteral("UPDATE CODES SET CODE_NAME='财务科' WHERE CODE_TYPE=8 AND CODE_ID=2"));
        bool ended = false;
        // Replaces the end-of-program action, so fnExitSystem unloads the forms without ending the
        // test process; the replacement is restored right after.
        fnSetEndProgram([&ended] { ended = true; });
        fnExitSystem();
        fnSetEndProgram([] {});
        QVERIFY(ended);
        QVERIFY(!Platform::isLoaded<frmCodes>());
        // colBM still holds the name set through Exit, so the shutdown did not read the maps
        // again.
        QCOMPARE(colBM.value(QStringLiteral("2")), QStringLiteral("财务部"));
        QCOMPARE(rec.count(), 0);
    }

    void dispatcherAndRights() {
        Session s(Platform::DbSqlite);
        MsgBoxRecorder rec;
        // The frame's dispatcher opens the window for the module code "dmsz"; a refusal's text is
        // shown if it does not.
        Platform::form<frmFrame>()->fnExecuteModule(QStringLiteral("dmsz"));
        frmCodes* w = Platform::loadedForm<frmCodes>();
        QVERIFY2(w, qPrintable(rec.lastText()));
        QVERIFY(QTest::qWaitForWindowActive(w));
        QCOMPARE(rec.count(), 0);
        Platform::unloadForm(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        // A group without the grant is refused and the window unloads; one with a single grant gets that
        // button.
        addGroup3();
        // User 2 has no grant for the window, so it unloads after showing the refusal; QTRY_VERIFY
        // waits for that.
        RightsFixture::loginAs(2);
        Platform::showMdiChild(Platform::form<frmCodes>());
        QTRY_VERIFY(!Platform::isLoaded<frmCodes>());
        QCOMPARE(rec.lastText(), QStringLiteral("对不起，你没有使用该窗口的权限!"));
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        // Grants only NewCode to group 3; the next opening enables NewCode and Exit and no other
        // button.
        grant(3, QStringLiteral("frmCodes"), QStringLiteral("NewCode"));
        w = openWindow();
        QVERIFY(w);
        for (const char* key : {"EditCode", "DelCode", "Reset", "Filter"})
            QVERIFY2(!w->Toolbar1->isButtonEnabled(QString::fromLatin1(key)), key);
        QVERIFY(w->Toolbar1->isButtonEnabled(QStringLiteral("NewCode")));
        QVERIFY(w->Toolbar1->isButtonEnabled(QStringLiteral("Exit")));
        // The double click edits only with the edit grant.
        ModalDriver none;
        // Without the edit grant the double click opens no dialog.
        emit w->gridCode->DblClick(w->gridCode->Key());
        QVERIFY(none.shown().isEmpty());
    }

    // Esc on the question that guards the typed code, and the box's close button, answer nothing: the
    // dialog and its input stay until the clerk clicks 否.
    void escTwiceKeepsInput() {
        Session s(Platform::DbSqlite);
        addFixtureTypes();
        frmCodes* w = openWindow();
        QVERIFY(w);
        selectType(w, 20);
        const QStringList codes = rows(QStringLiteral("SELECT * FROM CODES"));
        // Collects what happens to the question: its text, whether Esc and the close button left
        // it open, whether the dialog stayed, and the input at that point.
        TestSupport::FirmQuestion seen;
        ModalDriver driver([&](QWidget* dlg) {
            QVERIFY(QTest::qWaitForWindowActive(dlg));
            QLineEdit* line = qobject_cast<frmCodesDetails*>(dlg)->txtCodeName;
            TestSupport::typeInto(line, QStringLiteral("Code 7"));
            // Esc and the close button must leave the question open; the answer No then keeps the
            // dialog and its "Code 7".
            TestSupport::escThenCloseThenAnswer(
                seen, dlg, [line] { return line->text(); }, QMessageBox::No);
            // Esc in the name field then leaves the dialog, which must be unloaded at the end with
            // nothing stored.
            QTest::keyClick(line, Qt::Key_Escape);
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("NewCode")));
        QCOMPARE(seen.text, QStringLiteral("数据已修改,是否保存退出?"));
        QVERIFY(seen.stayedOnEsc);
        QVERIFY(!seen.closeButton);
        QVERIFY(seen.stayedOnClose);
        QVERIFY(seen.windowStayed);
        QCOMPARE(seen.input, QStringLiteral("Code 7"));
        QVERIFY(!Platform::isLoaded<frmCodesDetails>());
        QCOMPARE(rows(QStringLiteral("SELECT * FROM CODES")), codes);
    }
};

QTEST_MAIN(tst_codes)
#include "tst_codes.moc"
