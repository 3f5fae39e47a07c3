#include "Dataspy/DataSpy.h"
#include "RelationLink/cmbRelationLink.h"
#include "TestSupport.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "ui/MsgBox.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QComboBox>
#include <QHeaderView>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTreeView>
#include <QtTest>

using namespace Platform;
using MirtComboRelation::cmbRelationLink;

namespace {

// Departments (type 8): a heading row, 仓库 cancelled, 财务科 twice (codes 1 and 5, pinyin CWK and CWKE);
// one work type (type 9) whose pinyin also starts with C.
void makeCodes(Connection& c) {
    c.execute(QStringLiteral("CREATE TABLE CODES (CODE_TYPE INTEGER NOT NULL, CODE_ID INTEGER NOT NULL, "
                             "CODE_NAME VARCHAR(40) NOT NULL, PY_CODE VARCHAR(10), WB_CODE VARCHAR(10), "
                             "OTHER_CODE VARCHAR(10), CANCELFLAG INTEGER NOT NULL DEFAULT 0, "
                             "PRIMARY KEY (CODE_TYPE, CODE_ID))"));
    const QVariantList rows[] = {
        {8, 0, QStringLiteral("部门"), QVariant(), QVariant(), 0},
        {8, 1, QStringLiteral("财务科"), QStringLiteral("CWK"), QStringLiteral("MTTU"), 0},
        {8, 2, QStringLiteral("生产车间"), QStringLiteral("SCCJ"), QStringLiteral("TUAL"), 0},
        {8, 3, QStringLiteral("仓库"), QStringLiteral("CK"), QStringLiteral("WYYL"), 1},
        {8, 4, QStringLiteral("采购科"), QStringLiteral("CGK"), QStringLiteral("ESTU"), 0},
        {8, 5, QStringLiteral("财务科"), QStringLiteral("CWKE"), QStringLiteral("MTTU"), 0},
        {9, 1, QStringLiteral("车工"), QStringLiteral("CG"), QStringLiteral("LAAA"), 0},
    };
    for (const QVariantList& r : rows)
        c.execute(
            QStringLiteral("INSERT INTO CODES (CODE_TYPE, CODE_ID, CODE_NAME, PY_CODE, WB_CODE, CANCELFLAG) "
                           "VALUES (?, ?, ?, ?, ?, ?)"),
            r);
}

// A table with text keys for the Char hidden type; one key is Null.
void makeItems(Connection& c) {
    c.execute(
        QStringLiteral("CREATE TABLE ITEMS (NAME VARCHAR(20), KEYCOL VARCHAR(10), PY_CODE VARCHAR(10))"));
    const QVariantList rows[] = {
        {QStringLiteral("甲"), QStringLiteral("007"), QStringLiteral("J")},
        {QStringLiteral("乙"), QStringLiteral("12"), QStringLiteral("Y")},
        {QStringLiteral("丙"), QVariant(), QStringLiteral("B")},
    };
    for (const QVariantList& r : rows)
        c.execute(QStringLiteral("INSERT INTO ITEMS VALUES (?, ?, ?)"), r);
}

QStringList itemNames(const cmbRelationLink& combo) {
    QStringList names;
    for (int i = 0; i < combo.ListCount(); ++i)
        names << combo.cmbFatherCode()->itemText(i);
    return names;
}

QStringList listNames(const cmbRelationLink& combo) {
    QStringList names;
    const QAbstractItemModel* m = combo.ListView1()->model();
    for (int r = 0; r < m->rowCount(); ++r)
        names << m->index(r, 0).data().toString();
    return names;
}

bool listShown(const cmbRelationLink& combo) {
    return combo.ListView1()->isVisible();
}

// Types over the combo's whole text, as an operator does after selecting it.
void retype(cmbRelationLink& combo, const QString& text) {
    combo.cmbFatherCode()->lineEdit()->selectAll();
    QTest::keyClicks(combo.cmbFatherCode(), text);
}

// A window holding one department combo, shown so that the list and the focus behave as on screen.
struct Host {
    QWidget window;
    cmbRelationLink* combo;
    QLineEdit* other;
    Host() {
        window.resize(500, 400);
        combo = new cmbRelationLink(&window);
        combo->setSearchType(MirtComboRelation::SearchCodes);
        combo->setTypeCode(8);
        other = new QLineEdit(&window);
        other->move(0, 300);
        window.show();
        QApplication::setActiveWindow(&window);
    }
};

} // namespace

class tst_relationlink : public QObject {
    Q_OBJECT

private slots:
    void defaults() {
        cmbRelationLink c;
        QCOMPARE(c.ComboWidth(), 1300);
        QCOMPARE(c.SearchField(), QStringLiteral("PY_CODE"));
        QCOMPARE(c.SearchType(), MirtComboRelation::SearchFatherCodes);
        QCOMPARE(c.HiddenType(), MirtComboRelation::Numeric);
        QCOMPARE(c.ListViewHeader(), QStringLiteral("名称"));
        QCOMPARE(c.ListCount(), 0);
        QCOMPARE(c.HiddenValue(), QVariant(0)); // nothing selected reads as 0
        QCOMPARE(c.width(), 87);                // 1300 twips

        c.setSearchType(MirtComboRelation::SearchCodes);
        QCOMPARE(c.TableName(), QStringLiteral("CODES"));
        QCOMPARE(c.FillFieldName(), QStringLiteral("CODE_NAME"));
        QCOMPARE(c.HiddenFieldName(), QStringLiteral("CODE_ID"));
        c.setLargeIcon(5); // above the images held
        QCOMPARE(c.LargeIcon(), 1);

        QCOMPARE(cmbRelationLink::fnExchangeNull(QVariant()), QVariant(QString()));
        QCOMPARE(cmbRelationLink::fnExchangeNull(QVariant(), 0), QVariant(0));
        QCOMPARE(cmbRelationLink::fnExchangeNull(7, 0), QVariant(7));
    }

    void fill_data() { TestSupport::addEngineRows(); }
    void fill() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::ScratchDb db(kind);
        Connection cnn;
        MIRT_NOTHROW(cnn.open(db.info()); makeCodes(cnn));
        MsgBoxRecorder msgs;
        Host h;
        cmbRelationLink& c = *h.combo;
        QSignalSpy change(&c, &cmbRelationLink::Change);

        // Without a condition cancelled codes are offered too; the heading row and other types never are.
        c.fnFillCodeName(cnn, 2);
        QCOMPARE(itemNames(c), (QStringList{"", "财务科", "生产车间", "仓库", "采购科", "财务科"}));
        QCOMPARE(c.TEXT(), QStringLiteral("生产车间"));
        QCOMPARE(c.HiddenValue(), QVariant(2.0));
        QCOMPARE(change.count(), 1);
        QVERIFY(c.HasFillData());

        c.fnFillCodeName(cnn, 2, QStringLiteral("CANCELFLAG=0"));
        QCOMPARE(itemNames(c), (QStringList{"", "财务科", "生产车间", "采购科", "财务科"}));
        QCOMPARE(c.Condition(), QStringLiteral("CANCELFLAG=0"));

        // An unknown code selects the blank item; a caption for it still reads as nothing chosen.
        c.fnFillCodeName(cnn, 99, QString(), false, QStringLiteral("所有部门"));
        QCOMPARE(c.cmbFatherCode()->currentIndex(), 0);
        QCOMPARE(c.TEXT(), QStringLiteral("所有部门"));
        QCOMPARE(c.HiddenValue(), QVariant(0.0));
        QCOMPARE(c.ListCount(), 6);

        // Only the codes of the inclusion list are loaded.
        c.setModalityFilter(QStringLiteral("1,3"));
        c.fnFillCodeName(cnn, 3);
        QCOMPARE(itemNames(c), (QStringList{"", "财务科", "仓库"}));
        QCOMPARE(c.HiddenValue(), QVariant(3.0));
        c.setModalityFilter(QString());
        c.fnFillCodeName(cnn, 2);

        // A reselect works on the loaded items only and leaves the selection alone when the code is absent.
        change.clear();
        c.fnFillCodeName(cnn, 4, QString(), true);
        QCOMPARE(c.HiddenValue(), QVariant(4.0));
        c.fnFillCodeName(cnn, 99, QString(), true);
        QCOMPARE(c.HiddenValue(), QVariant(4.0));
        QCOMPARE(change.count(), 1);
        QCOMPARE(msgs.count(), 0);
    }

    // Statements that cannot be opened are shown as they were built; the items stay as they were.
    void fillFailures_data() { TestSupport::addEngineRows(); }
    void fillFailures() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::ScratchDb db(kind);
        Connection cnn;
        MIRT_NOTHROW(cnn.open(db.info()); makeCodes(cnn); makeItems(cnn));
        MsgBoxRecorder msgs;
        Host h;
        cmbRelationLink& c = *h.combo;
        c.fnFillCodeName(cnn, 1);
        const QStringList loaded = itemNames(c);

        c.fnFillCodeName(cnn, 1, QStringLiteral("NOSUCH=0"));
        QCOMPARE(msgs.count(), 1);
        QCOMPARE(
            msgs.messages()[0].text.section(QLatin1Char('\n'), 0, 0),
            QStringLiteral("fnFillCodeName:SQL=SELECT CODE_NAME,CODE_ID FROM CODES WHERE CODE_TYPE=8 AND "
                           "CODE_ID<>0 AND NOSUCH=0 ORDER BY CODE_ID"));
        QVERIFY(msgs.messages()[0].text.contains(QStringLiteral("\n"))); // with the database's reason
        QCOMPARE(msgs.messages()[0].icon, int(MsgExclamation));
        QCOMPARE(msgs.messages()[0].title, QStringLiteral("提示信息"));
        QCOMPARE(itemNames(c), loaded);
        QCOMPARE(c.HiddenValue(), QVariant(1.0));

        cmbRelationLink other;
        other.setTableName(QStringLiteral("NO_TABLE"));
        other.setFillFieldName(QStringLiteral("REPORTNAME"));
        other.setHiddenFieldName(QStringLiteral("ID"));
        other.fnFillCodeName(cnn);
        QCOMPARE(msgs.lastText().section(QLatin1Char('\n'), 0, 0),
                 QStringLiteral("fnFillCodeName:SQL=SELECT REPORTNAME,ID FROM NO_TABLE"));

        // Names that are not plain, and conditions carrying a second statement, are refused whole: the fill
        // and the search each report it, and the table keeps its rows.
        const qint64 before =
            cnn.query(QStringLiteral("SELECT COUNT(*) FROM CODES")).valueAt(0, 0).toLongLong();
        struct Hostile {
            const char* what;
            QString table, fill, condition;
        };
        const Hostile hostile[] = {
            {"table", QStringLiteral("CODES; DELETE FROM CODES"), QStringLiteral("CODE_NAME"), QString()},
            {"fill field", QStringLiteral("CODES"),
             QStringLiteral("CODE_NAME FROM CODES; DELETE FROM CODES; --"), QString()},
            {"condition", QStringLiteral("CODES"), QStringLiteral("CODE_NAME"),
             QStringLiteral("1=1; DELETE FROM CODES; SELECT CODE_NAME, CODE_ID FROM CODES WHERE 1=1")},
        };
        for (const Hostile& h : hostile) {
            Host host;
            cmbRelationLink& bad = *host.combo;
            bad.setSearchType(MirtComboRelation::SearchFatherCodes);
            bad.setTableName(h.table);
            bad.setFillFieldName(h.fill);
            bad.setHiddenFieldName(QStringLiteral("CODE_ID"));
            bad.setSearchField(h.fill);
            msgs.clear();
            bad.fnFillCodeName(cnn, 1, h.condition);
            QVERIFY2(msgs.count() == 1 && msgs.lastText().startsWith(QStringLiteral("fnFillCodeName:SQL=")),
                     h.what);
            retype(bad, QStringLiteral("c"));
            QVERIFY2(msgs.count() == 2 && msgs.lastText().startsWith(QStringLiteral("fnSearchCode:SQL=")),
                     h.what);
        }
        cmbRelationLink badOrder;
        badOrder.setTableName(QStringLiteral("CODES"));
        badOrder.setFillFieldName(QStringLiteral("CODE_NAME"));
        badOrder.setHiddenFieldName(QStringLiteral("CODE_ID"));
        badOrder.setOrderFieldName(QStringLiteral("CODE_ID; DELETE FROM CODES"));
        msgs.clear();
        badOrder.fnFillCodeName(cnn, 1);
        QVERIFY(msgs.count() == 1 && msgs.lastText().startsWith(QStringLiteral("fnFillCodeName:SQL=")));
        QCOMPARE(cnn.query(QStringLiteral("SELECT COUNT(*) FROM CODES")).valueAt(0, 0).toLongLong(), before);

        // A search that fails shows its statement, with the typed text as a literal, then the reason.
        {
            Host host;
            cmbRelationLink& bad = *host.combo;
            bad.fnFillCodeName(cnn, 1);
            bad.setSearchField(QStringLiteral("NOSUCH"));
            msgs.clear();
            retype(bad, QStringLiteral("c"));
            QCOMPARE(msgs.count(), 1);
            QCOMPARE(
                msgs.lastText().section(QLatin1Char('\n'), 0, 0),
                QStringLiteral("fnSearchCode:SQL=SELECT CODE_NAME,NOSUCH FROM CODES WHERE CODE_TYPE=8 AND "
                               "CODE_ID<>0 AND NOSUCH LIKE 'C%'"));
            QVERIFY(!msgs.lastText().section(QLatin1Char('\n'), 1).isEmpty());
            QCOMPARE(msgs.messages().last().icon, int(MsgInformation));
            QCOMPARE(msgs.messages().last().title, QStringLiteral("提示信息"));
        }

        // A filter entry that is not a code: the reason is shown, the blank item is all that was loaded.
        c.setModalityFilter(QStringLiteral("1,x"));
        c.fnFillCodeName(cnn, 1);
        QVERIFY(msgs.lastText().startsWith(
            QStringLiteral("fnFillCodeName:SQL=SELECT CODE_NAME,CODE_ID FROM CODES WHERE CODE_TYPE=8 AND "
                           "CODE_ID<>0 ORDER BY CODE_ID\n错误原因：")));
        QCOMPARE(msgs.messages().last().icon, int(MsgInformation));
        QCOMPARE(itemNames(c), QStringList{""});

        // A Null key stops the fill; the names and keys loaded so far stay paired.
        other.setTableName(QStringLiteral("ITEMS"));
        other.setFillFieldName(QStringLiteral("NAME"));
        other.setHiddenFieldName(QStringLiteral("KEYCOL"));
        other.setHiddenType(MirtComboRelation::Char);
        other.fnFillCodeName(cnn, QStringLiteral("12"));
        QVERIFY(msgs.lastText().contains(QStringLiteral("\n错误原因：")));
        QCOMPARE(itemNames(other), (QStringList{"", "甲", "乙"}));
        other.SelectItem(2);
        QCOMPARE(other.HiddenValue(), QVariant(QStringLiteral("12")));
    }

    // Text keys: leading zeros kept, and a numeric code never equals a text key.
    void charKeys_data() { TestSupport::addEngineRows(); }
    void charKeys() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::ScratchDb db(kind);
        Connection cnn;
        MIRT_NOTHROW(cnn.open(db.info()); makeItems(cnn));
        MsgBoxRecorder msgs;
        cmbRelationLink c;
        c.setTableName(QStringLiteral("ITEMS"));
        c.setFillFieldName(QStringLiteral("NAME"));
        c.setHiddenFieldName(QStringLiteral("KEYCOL"));
        c.setHiddenType(MirtComboRelation::Char);
        c.fnFillCodeName(cnn, QStringLiteral("007"), QStringLiteral("KEYCOL IS NOT NULL"));
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(c.HiddenValue(), QVariant(QStringLiteral("007")));
        c.fnFillCodeName(cnn, 7, QStringLiteral("KEYCOL IS NOT NULL"));
        QCOMPARE(c.cmbFatherCode()->currentIndex(), 0);

        c.setHiddenType(MirtComboRelation::Numeric);
        c.fnFillCodeName(cnn, 7, QStringLiteral("KEYCOL IS NOT NULL"));
        QCOMPARE(c.TEXT(), QStringLiteral("甲"));
        QCOMPARE(c.HiddenValue(), QVariant(7.0));
    }

    // What the operator types is upper-cased and looked up as a value: quotes and wildcards find nothing.
    void search_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("condition");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QStringList>("found");
        const struct {
            const char* name;
            const char* field;
            const char* condition;
            const char* typed;
            QStringList found;
        } cases[] = {
            {"pinyin", "PY_CODE", "", "cw", {"财务科", "财务科"}},
            {"pinyin, cancelled too", "PY_CODE", "", "c", {"财务科", "仓库", "采购科", "财务科"}},
            {"pinyin, in use", "PY_CODE", "CANCELFLAG=0", "c", {"财务科", "采购科", "财务科"}},
            {"wubi", "WB_CODE", "", "tu", {"生产车间"}},
            {"no match", "PY_CODE", "", "zz", {}},
            {"apostrophe", "PY_CODE", "", "c'", {}},
            {"quote and condition", "PY_CODE", "", "x' or py_code like '", {}},
            {"percent", "PY_CODE", "", "%", {}},
            {"underscore", "PY_CODE", "", "_k", {}},
        };
        for (int kind : {int(DbSqlite), int(DbPostgres)}) {
            for (const auto& cs : cases) {
                QTest::addRow("%s %s", kind == DbSqlite ? "sqlite" : "postgres", cs.name)
                    << kind << QString::fromUtf8(cs.field) << QString::fromUtf8(cs.condition)
                    << QString::fromUtf8(cs.typed) << cs.found;
            }
        }
    }
    void search() {
        MIRT_FETCH_ENGINE(kind);
        QFETCH(QString, field);
        QFETCH(QString, condition);
        QFETCH(QString, typed);
        QFETCH(QStringList, found);
        TestSupport::ScratchDb db(kind);
        Connection cnn;
        MIRT_NOTHROW(cnn.open(db.info()); makeCodes(cnn));
        MsgBoxRecorder msgs;
        Host h;
        cmbRelationLink& c = *h.combo;
        c.setSearchField(field);
        c.fnFillCodeName(cnn, 2, condition);
        QCOMPARE(c.HiddenValue(), QVariant(2.0));
        QVERIFY(!listShown(c));
        QSignalSpy change(&c, &cmbRelationLink::Change);

        retype(c, typed);
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(c.cmbFatherCode()->currentText(), typed.toUpper());
        QCOMPARE(c.cmbFatherCode()->lineEdit()->cursorPosition(), int(typed.size()));
        QCOMPARE(change.count(), int(typed.size()));
        QVERIFY(listShown(c));
        QCOMPARE(listNames(c), found);
        // The first match is offered; nothing is chosen until it is picked.
        QCOMPARE(c.ListView1()->currentIndex().row(), found.isEmpty() ? -1 : 0);
        QCOMPARE(c.HiddenValue(), QVariant(0));
        int rows = 0;
        MIRT_NOTHROW(rows = cnn.query(QStringLiteral("SELECT * FROM CODES")).recordCount());
        QCOMPARE(rows, 7);
    }

    void pick_data() { TestSupport::addEngineRows(); }
    void pick() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::ScratchDb db(kind);
        Connection cnn;
        MIRT_NOTHROW(cnn.open(db.info()); makeCodes(cnn));
        MsgBoxRecorder msgs;
        Host h;
        cmbRelationLink& c = *h.combo;
        QSignalSpy change(&c, &cmbRelationLink::Change);
        QSignalSpy keys(&c, &cmbRelationLink::KeyDown);
        c.fnFillCodeName(cnn, 2);
        c.cmbFatherCode()->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&h.window));

        // Down moves into the list; Enter there picks. The second 财务科 (code 5) is chosen in the list,
        // but the name's first item wins.
        retype(c, QStringLiteral("cw"));
        QTest::keyClick(c.cmbFatherCode(), Qt::Key_Down);
        QVERIFY(c.ListView1()->hasFocus());
        QTest::keyClick(c.ListView1(), Qt::Key_Down);
        QCOMPARE(c.ListView1()->currentIndex().row(), 1);
        change.clear();
        keys.clear();
        QTest::keyClick(c.ListView1(), Qt::Key_Return);
        QVERIFY(!listShown(c));
        QVERIFY(c.cmbFatherCode()->hasFocus());
        QCOMPARE(c.TEXT(), QStringLiteral("财务科"));
        QCOMPARE(c.HiddenValue(), QVariant(1.0));
        QCOMPARE(change.count(), 1);
        QCOMPARE(keys.count(), 1);
        QCOMPARE(keys[0][0].toInt(), 13);

        // Letters typed in the list go on searching; Backspace takes one back without a KeyDown.
        retype(c, QStringLiteral("c"));
        QTest::keyClick(c.cmbFatherCode(), Qt::Key_Down);
        QTest::keyClick(c.ListView1(), Qt::Key_G);
        QCOMPARE(c.TEXT(), QStringLiteral("CG"));
        QCOMPARE(listNames(c), QStringList{"采购科"});
        keys.clear();
        QTest::keyClick(c.ListView1(), Qt::Key_Backspace);
        QCOMPARE(c.TEXT(), QStringLiteral("C"));
        QCOMPARE(listNames(c).size(), 4);
        QCOMPARE(keys.count(), 0);

        // Escape brings back the item accepted before the typing.
        QTest::keyClick(c.ListView1(), Qt::Key_Escape);
        QVERIFY(!listShown(c));
        QCOMPARE(c.TEXT(), QStringLiteral("财务科"));
        QCOMPARE(c.HiddenValue(), QVariant(1.0));

        // Enter on an empty list keeps the item accepted before.
        retype(c, QStringLiteral("zz"));
        QVERIFY(listShown(c));
        QTest::keyClick(c.cmbFatherCode(), Qt::Key_Return);
        QVERIFY(!listShown(c));
        QCOMPARE(c.TEXT(), QStringLiteral("财务科"));
        QCOMPARE(c.HiddenValue(), QVariant(1.0));

        // A double click picks too.
        retype(c, QStringLiteral("sc"));
        QAbstractItemView* list = c.ListView1();
        const QRect cell = list->visualRect(list->model()->index(0, 0));
        QTest::mouseClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QVERIFY(listShown(c)); // a single click only selects
        QTest::mouseDClick(list->viewport(), Qt::LeftButton, {}, cell.center());
        QCOMPARE(c.HiddenValue(), QVariant(2.0));

        // Leaving the list for another field restores the last accepted item and keeps the operator's field.
        retype(c, QStringLiteral("c"));
        QTest::keyClick(c.cmbFatherCode(), Qt::Key_Down);
        QVERIFY(c.ListView1()->hasFocus());
        h.other->setFocus(Qt::MouseFocusReason);
        QVERIFY(!listShown(c));
        QCOMPARE(c.TEXT(), QStringLiteral("生产车间"));
        QCOMPARE(c.HiddenValue(), QVariant(2.0));
        QVERIFY(h.other->hasFocus());
        QCOMPARE(msgs.count(), 0);
    }

    // Text set by the host behaves like typing: no item stays chosen.
    void textWithoutPick_data() { TestSupport::addEngineRows(); }
    void textWithoutPick() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::ScratchDb db(kind);
        Connection cnn;
        MIRT_NOTHROW(cnn.open(db.info()); makeCodes(cnn));
        MsgBoxRecorder msgs;
        Host h;
        cmbRelationLink& c = *h.combo;
        c.fnFillCodeName(cnn, 4);
        QSignalSpy change(&c, &cmbRelationLink::Change);

        // Without a search field typing only raises Change: no list, no upper-casing.
        c.setSearchField(QString());
        QTest::keyClicks(c.cmbFatherCode(), QStringLiteral("x"));
        QVERIFY(!listShown(c));
        QCOMPARE(c.TEXT(), QStringLiteral("采购科x"));
        QCOMPARE(c.HiddenValue(), QVariant(0));
        QCOMPARE(change.count(), 1);

        c.setSearchField(QStringLiteral("PY_CODE"));
        c.setTEXT(QStringLiteral("cg"));
        QCOMPARE(c.TEXT(), QStringLiteral("CG"));
        QCOMPARE(listNames(c), QStringList{"采购科"});
        QCOMPARE(c.HiddenValue(), QVariant(0));
        QCOMPARE(change.count(), 2);
        c.SelectItem(4);
        QCOMPARE(c.HiddenValue(), QVariant(4.0));
        QCOMPARE(change.count(), 3);

        // A name typed out in full is no pick either: neither Enter nor leaving the combo chooses its item.
        QTest::keyClick(c.ListView1(), Qt::Key_Escape);
        QVERIFY(!listShown(c));
        c.setSearchField(QString());
        c.cmbFatherCode()->setFocus();
        QVERIFY(QTest::qWaitForWindowActive(&h.window));
        c.cmbFatherCode()->lineEdit()->selectAll();
        change.clear();
        for (const QChar ch : QStringLiteral("生产车间")) {
            QTest::sendKeyEvent(QTest::Press, c.cmbFatherCode(), Qt::Key_unknown, QString(ch), {});
            QTest::sendKeyEvent(QTest::Release, c.cmbFatherCode(), Qt::Key_unknown, QString(ch), {});
        }
        QTest::keyClick(c.cmbFatherCode(), Qt::Key_Return);
        h.other->setFocus(Qt::MouseFocusReason);
        QCOMPARE(c.TEXT(), QStringLiteral("生产车间"));
        QCOMPARE(c.HiddenValue(), QVariant(0));
        QCOMPARE(change.count(), 4);
        QCOMPARE(msgs.count(), 0);
    }

    // Extra list columns come from ListField; captions and widths must pair up.
    void listColumns() {
        TestSupport::ScratchDb db(DbSqlite);
        Connection cnn;
        MIRT_NOTHROW(cnn.open(db.info()); makeCodes(cnn));
        MsgBoxRecorder msgs;
        Host h;
        cmbRelationLink& c = *h.combo;
        c.setListViewHeader(QStringLiteral("名称,五笔"));
        c.setListColumnWidth(QStringLiteral("60,40"));
        c.setListField(QStringLiteral("WB_CODE"));
        c.fnFillCodeName(cnn, 0);
        retype(c, QStringLiteral("sc"));
        QCOMPARE(msgs.count(), 0);
        const QAbstractItemModel* m = c.ListView1()->model();
        QCOMPARE(m->headerData(1, Qt::Horizontal).toString(), QStringLiteral("五笔"));
        QCOMPARE(m->index(0, 1).data().toString(), QStringLiteral("TUAL"));
        auto* report = qobject_cast<QTreeView*>(c.ListView1());
        QVERIFY(report);
        QCOMPARE(report->header()->sectionSize(0), 72); // 60 % of 1800 twips

        c.setListColumnWidth(QStringLiteral("50,50,0"));
        c.fnFillCodeName(cnn, 0);
        QCOMPARE(msgs.lastText(), QStringLiteral("fnSetListView:"));
        QCOMPARE(msgs.messages().last().icon, int(MsgExclamation));
    }

    // With a view given, rows come from it: the typed text may stand anywhere in the search field.
    void searchInView() {
        TestSupport::ScratchDb db(DbSqlite);
        Connection cnn;
        MIRT_NOTHROW(cnn.open(db.info()); makeCodes(cnn));
        MsgBoxRecorder msgs;
        Host h;
        cmbRelationLink& c = *h.combo;
        Recordset rs = Recordset::fromRows({"CODE_NAME", "PY_CODE"}, {QMetaType::QString, QMetaType::QString},
                                           {{"财务科", "CWK"}, {"仓库", "CK"}, {"生产车间", "SCCJ"}});
        MirtDataSpy::DataSpy view;
        view.SetMainRecordSet(rs);
        view.GetRecordSet();
        c.setDataSpy(&view);
        c.fnFillCodeName(cnn, 0);
        retype(c, QStringLiteral("k"));
        QCOMPARE(listNames(c), (QStringList{"财务科", "仓库"}));
        QVERIFY(c.ListView1()->selectionModel()->selectedIndexes().isEmpty());
        QCOMPARE(msgs.count(), 0);
    }
};

QTEST_MAIN(tst_relationlink)
#include "tst_relationlink.moc"
