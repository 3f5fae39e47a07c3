#include "Dataspy/DataSpy.h"
#include "DisplayGrid/CellEditor.h"
#include "DisplayGrid/DisplayGrid.h"
#include "DisplayGrid/VScroll.h"
#include "TestSupport.h"
#include "data/DbError.h"
#include "ui/MsgBox.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QMetaProperty>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

using namespace Platform;
using MirtDataSpy::DataSpy;
using MirtDisplayGrid::DisplayGrid;
using MirtDisplayGrid::VScroll;

using TestSupport::errorOf;

namespace {

// A DataSpy over ready rows; the recordsets live as long as the view.
struct View {
    Recordset rs;
    Recordset related;
    DataSpy spy;
    View(const QStringList& names, const QVector<QMetaType::Type>& types,
         const QVector<QVector<QVariant>>& rows)
        : rs(Recordset::fromRows(names, types, rows)) {}
    View& read() {
        spy.SetMainRecordSet(rs);
        spy.GetRecordSet();
        return *this;
    }
};

// People: ID (the key), NAME, DEPT (a department code), BORN, PAY.
View people(int count) {
    QVector<QVector<QVariant>> rows;
    for (int i = 1; i <= count; ++i)
        rows << QVector<QVariant>{i, QStringLiteral("p%1").arg(i), 10 + i % 2, QDate(1980, 1, 1).addDays(i),
                                  1000.5 + i};
    return View({"ID", "NAME", "DEPT", "BORN", "PAY"},
                {QMetaType::Int, QMetaType::QString, QMetaType::Int, QMetaType::QDate, QMetaType::Double},
                rows);
}

QTableView* viewOf(DisplayGrid& g) {
    return g.findChild<QTableView*>(QStringLiteral("grid"));
}
VScroll* pagerOf(DisplayGrid& g) {
    return g.findChild<VScroll*>(QStringLiteral("V1"));
}

// Texts of one grid column over the data rows 1..last.
QStringList column(const DisplayGrid& g, int c, int last = -1) {
    QStringList out;
    for (int r = 1; r <= (last < 0 ? g.Rows() - 1 : last); ++r)
        out << g.getCellText(r, c);
    return out;
}

// Background as the view is told to paint it, in grid numbering (one fixed row and column).
QColor backColor(DisplayGrid& g, int r, int c) {
    QAbstractItemModel* m = viewOf(g)->model();
    if (r == 0) return m->headerData(c - 1, Qt::Horizontal, Qt::BackgroundRole).value<QColor>();
    if (c == 0) return m->headerData(r - 1, Qt::Vertical, Qt::BackgroundRole).value<QColor>();
    return m->data(m->index(r - 1, c - 1), Qt::BackgroundRole).value<QColor>();
}

// Every event the grid raises, in order, with its argument.
struct EventLog {
    QStringList events;
    explicit EventLog(DisplayGrid& g) {
        QObject::connect(&g, &DisplayGrid::ItemClick,
                         [this](const QString& k) { events << "ItemClick:" + k; });
        QObject::connect(&g, &DisplayGrid::Click, [this] { events << "Click"; });
        QObject::connect(&g, &DisplayGrid::DblClick, [this](const QString& k) { events << "DblClick:" + k; });
        QObject::connect(&g, &DisplayGrid::ScrollPage, [this] { events << "ScrollPage"; });
        QObject::connect(&g, &DisplayGrid::HeaderDbClick,
                         [this](int c) { events << "HeaderDbClick:" + QString::number(c); });
    }
};

void showGrid(DisplayGrid& g) {
    g.resize(800, 400);
    g.show();
    QVERIFY(QTest::qWaitForWindowExposed(&g));
}

void dblClickHeader(DisplayGrid& g, int c) {
    QHeaderView* h = viewOf(g)->horizontalHeader();
    const QPoint p(h->sectionViewportPosition(c - 1) + h->sectionSize(c - 1) / 2, h->height() / 2);
    QTest::mouseDClick(h->viewport(), Qt::LeftButton, {}, p);
}

QPoint cellCentre(DisplayGrid& g, int r, int c) {
    QTableView* v = viewOf(g);
    return v->visualRect(v->model()->index(r - 1, c - 1)).center();
}

// A grid filled with every record of the view, no paging.
void fillAll(DisplayGrid& g, View& v, const QString& key = QStringLiteral("ID")) {
    g.setBufferPage(false);
    g.FillContent(v.spy, key);
}

} // namespace

class tst_displaygrid : public QObject {
    Q_OBJECT

private slots:
    void propertyLimits() {
        DisplayGrid g;
        QCOMPARE(g.Cols(), 6);
        QCOMPARE(g.Rows(), 20);
        for (int bad : {-1, 11}) {
            g.setFixCols(bad);
            QCOMPARE(g.FixCols(), 1);
            g.setFixRows(bad);
            QCOMPARE(g.FixRows(), 1);
        }
        g.setFixCols(7); // not below the grid's seven columns
        QCOMPARE(g.FixCols(), 6);
        g.setFixCols(1);
        g.setRows(5);
        g.setFixRows(5); // not below the grid's five rows
        QCOMPARE(g.FixRows(), 4);
        g.setFixRows(1);

        g.setCols(1);
        QCOMPARE(g.Cols(), 3);
        QCOMPARE(g.getCellText(0, 3), QString());
        QCOMPARE(errorOf([&] { g.getCellText(0, 4); }), 9);
        g.setRows(1);
        QCOMPARE(g.Rows(), 2);
        g.setDefaultColWidth(0);
        QCOMPARE(g.DefaultColWidth(), 20);
        g.setDefaultRowHeight(0);
        QCOMPARE(g.DefaultRowHeight(), 20);
    }

    void settingsRoundTrip() {
        // A host keeps the stored properties of its design and applies them to a new instance.
        DisplayGrid saved;
        saved.setBufferPage(false);
        saved.setCols(9);
        saved.setPageRows(15);
        saved.setSelectMode(DisplayGrid::Free);
        saved.setBackColor2(QColor(1, 2, 3));
        QStringList stored;
        DisplayGrid loaded;
        const QMetaObject* mo = &DisplayGrid::staticMetaObject;
        for (int i = mo->propertyOffset(); i < mo->propertyCount(); ++i) {
            const QMetaProperty p = mo->property(i);
            if (!p.isStored()) continue;
            stored << p.name();
            QVERIFY(loaded.setProperty(p.name(), saved.property(p.name())));
        }
        QCOMPARE(stored, QStringList({"FixCols", "FixRows", "Cols", "Rows", "DefaultColWidth",
                                      "DefaultRowHeight", "BackColor1", "BackColor2", "FixedBackColor1",
                                      "Font", "SelectMode", "BufferPage", "PageRows", "CouldSort"}));
        QCOMPARE(loaded.Cols(), 9);
        QCOMPARE(loaded.PageRows(), 15);
        QCOMPARE(loaded.SelectMode(), DisplayGrid::Free);
        QCOMPARE(loaded.BackColor2(), QColor(1, 2, 3));
        QVERIFY(pagerOf(loaded)->isHidden());

        // Only BufferPage false stored: everything else at its default, no page control.
        DisplayGrid onlyPaging;
        onlyPaging.setProperty("BufferPage", false);
        QCOMPARE(onlyPaging.Cols(), 6);
        QCOMPARE(onlyPaging.DefaultColWidth(), 1000);
        QCOMPARE(onlyPaging.SelectMode(), DisplayGrid::ByRow);
        QVERIFY(onlyPaging.CouldSort());
        QVERIFY(pagerOf(onlyPaging)->isHidden());
    }

    void columnWidthsAndColours() {
        DisplayGrid g;
        QCOMPARE(g.GetColWidth(1), 0); // the key column
        g.SetColWidth(3, 2500);
        QCOMPARE(g.GetColWidth(3), 2500);
        g.setCols(8);
        for (int c = 0; c <= 8; ++c)
            QCOMPARE(g.GetColWidth(c), c == 1 ? 0 : 1000);
        QVERIFY(viewOf(g)->isColumnHidden(0));

        const QColor face = g.FixedBackColor1();
        QCOMPARE(backColor(g, 2, 3), QColor(0xF7, 0xF7, 0xF7));
        QCOMPARE(backColor(g, 4, 2), QColor(0xF7, 0xF7, 0xF7));
        QCOMPARE(backColor(g, 1, 3), QColor(Qt::white));
        QCOMPARE(backColor(g, 0, 3), face);
        QCOMPARE(backColor(g, 5, 0), face);
        // A change after a fill recolours the drawn rows.
        View v = people(3);
        fillAll(g, v.read());
        g.setBackColor1(QColor(Qt::yellow));
        QCOMPARE(backColor(g, 2, 3), QColor(Qt::yellow));
    }

    void fillShowsEveryRecordWithCodeNames() {
        View v = people(45);
        v.related = Recordset::fromRows({"CODE_ID", "CODE_NAME"}, {QMetaType::Int, QMetaType::QString},
                                        {{10, QStringLiteral("车间")}, {11, QStringLiteral("仓库")}});
        MirtDataSpy::RecordsetRelation rel;
        rel.strFieldName = QStringLiteral("DEPT");
        rel.rsRelationRecordset = &v.related;
        rel.strRelationFieldName = QStringLiteral("CODE_ID");
        v.spy.SetRelationField(rel);
        v.read();

        DisplayGrid g;
        EventLog log(g);
        g.InitHeader(QStringLiteral("姓名,部门,出生日期,工资"));
        g.ColAlignment(5, 7);
        fillAll(g, v, QStringLiteral("id"));
        QCOMPARE(g.Rows(), 46);
        QCOMPARE(log.events, QStringList({"ItemClick:1", "ScrollPage"}));
        QCOMPARE(g.CurrentSelectRow(), 1);
        QCOMPARE(g.Key(), QStringLiteral("1"));
        QCOMPARE(g.getCellText(0, 0), QStringLiteral("序号"));
        QCOMPARE(g.getCellText(0, 2), QStringLiteral("姓名"));
        QCOMPARE(g.getCellText(45, 0), QStringLiteral("45"));
        QCOMPARE(g.getCellText(45, 1), QStringLiteral("45"));
        QCOMPARE(g.getCellText(45, 2), QStringLiteral("p45"));
        QCOMPARE(g.getCellText(45, 3), QStringLiteral("仓库"));
        QCOMPARE(g.getCellText(44, 3), QStringLiteral("车间"));
        QCOMPARE(g.getCellText(1, 4), QStringLiteral("1980-01-02"));
        QCOMPARE(g.getCellText(1, 5), QStringLiteral("1001.5"));
        QCOMPARE(g.GetCellAlligment(2, 7), 4); // filled cells are centred
        QCOMPARE(g.GetCellAlligment(5, 7), 7); // unless their column has an alignment
        QCOMPARE(g.Text(), QStringLiteral("p1"));

        // A shorter result leaves the grid at its size: blank rows, still numbered.
        View few = people(2);
        g.FillContent(few.read().spy, QStringLiteral("ID"));
        QCOMPARE(g.Rows(), 46);
        QCOMPARE(g.getCellText(3, 2), QString());
        QCOMPARE(g.getCellText(3, 1), QString());
        QCOMPARE(g.getCellText(45, 0), QStringLiteral("45"));

        // An empty result: cleared, numbered from 1, no event.
        log.events.clear();
        View none = people(0);
        g.FillContent(none.read().spy, QStringLiteral("ID"));
        QCOMPARE(g.getCellText(1, 2), QString());
        QCOMPARE(g.getCellText(1, 0), QStringLiteral("1"));
        QVERIFY(log.events.isEmpty());
    }

    void fillBeyondSixteenBits() {
        View v = people(40000);
        DisplayGrid g;
        fillAll(g, v.read());
        QCOMPARE(g.Rows(), 40001);
        QCOMPARE(g.getCellText(40000, 0), QStringLiteral("40000"));
        QCOMPARE(g.getCellText(40000, 1), QStringLiteral("40000"));
        g.setRow(33000);
        QCOMPARE(g.Key(), QStringLiteral("33000"));
    }

    // Filled rows show the grid's own copy of the records: the caller's may be gone. Writing a cell,
    // clearing, aligning a column and cutting a column off act on them as on rows written cell by cell.
    void filledRowsAfterTheirRecords() {
        DisplayGrid g;
        auto fillThree = [&] {
            View v = people(3);
            fillAll(g, v.read());
        };
        fillThree();
        QCOMPARE(column(g, 2, 3), QStringList({"p1", "p2", "p3"}));
        QCOMPARE(column(g, 0, 3), QStringList({"1", "2", "3"}));
        g.ColAlignment(3, 7);
        QCOMPARE(g.GetCellAlligment(3, 1), 7);
        g.ClearContent();
        QCOMPARE(g.getCellText(1, 2), QString());
        QCOMPARE(g.getCellText(1, 0), QString());
        QCOMPARE(g.GetCellAlligment(2, 1), 4); // a cleared cell keeps its alignment

        fillThree();
        g.SetCellText(2, 3, QStringLiteral("x"), 1);
        QCOMPARE(g.getCellText(2, 2), QStringLiteral("p2"));
        QCOMPARE(g.getCellText(2, 3), QStringLiteral("x"));
        QCOMPARE(g.getCellText(2, 0), QStringLiteral("2"));
        QCOMPARE(g.GetCellAlligment(3, 2), 1);
        QCOMPARE(g.GetCellAlligment(4, 2), 4);
        g.setCols(4); // the pay column cut off and added again comes back blank
        g.setCols(6);
        QCOMPARE(g.getCellText(1, 4), QStringLiteral("1980-01-02"));
        QCOMPARE(g.getCellText(1, 5), QString());
        QCOMPARE(g.GetCellAlligment(5, 1), 9);
        QCOMPARE(g.GetCellAlligment(3, 1), 7);
    }

    void keyFieldAndColumns() {
        // The key as the third field; the others fill the data columns without a gap.
        View v({"NAME", "SEX", "ID", "DEPT", "PAY", "MEMO", "EXTRA"},
               {QMetaType::QString, QMetaType::Int, QMetaType::Int, QMetaType::Int, QMetaType::Double,
                QMetaType::QString, QMetaType::QString},
               {{"a", 1, 7, 3, 2.5, "m", "x"}});
        DisplayGrid g;
        g.setCols(5); // data columns 2..5: the last two fields find no column
        fillAll(g, v.read());
        QCOMPARE(column(g, 1, 1), QStringList{"7"});
        QStringList row;
        for (int c = 2; c <= 5; ++c)
            row << g.getCellText(1, c);
        QCOMPARE(row, QStringList({"a", "1", "3", "2.5"}));

        // A key field that matches nothing leaves the key empty.
        g.FillContent(v.spy, QStringLiteral("NOPE"));
        QCOMPARE(g.getCellText(1, 1), QString());
        QCOMPARE(g.getCellText(1, 4), QStringLiteral("7"));
        // Columns run out before a late key field: its key stays empty.
        g.FillContent(v.spy, QStringLiteral("EXTRA"));
        QCOMPARE(g.getCellText(1, 1), QString());
    }

    void headerAndUsedRows() {
        DisplayGrid g;
        g.setCols(5);
        g.InitHeader(QStringLiteral("w,x,y,z"));
        g.InitHeader(QStringLiteral("A,B"));
        QStringList header;
        for (int c : {0, 2, 3, 4, 5})
            header << g.getCellText(0, c);
        QCOMPARE(header, QStringList({"序号", "A", "B", "y", "z"}));
        g.InitHeader(QString());
        QCOMPARE(g.getCellText(0, 2), QStringLiteral("A"));
        // A column with its own alignment keeps its header cell's alignment.
        g.ColAlignment(3, 7);
        g.SetCellText(0, 3, QStringLiteral("B"), 1);
        g.InitHeader(QStringLiteral("A,B"));
        QCOMPARE(g.GetCellAlligment(3, 0), 1);
        QCOMPARE(g.GetCellAlligment(2, 0), 4);

        for (int r : {1, 2, 3, 6})
            g.SetCellText(r, 2, QStringLiteral("r%1").arg(r));
        QCOMPARE(g.UsedRowsCount(), 3);
        QCOMPARE(g.CurrentSelectRow(), 3);
    }

    void updateRow() {
        View v = people(3);
        DisplayGrid g;
        fillAll(g, v.read());
        g.ColAlignment(4, 7);
        g.UpdateRow(QStringLiteral("a,b"), QString(), 2);
        QCOMPARE(QStringList({g.getCellText(2, 1), g.getCellText(2, 2), g.getCellText(2, 3),
                              g.getCellText(2, 4), g.getCellText(2, 5)}),
                 QStringList({"2", "a", "b", "1980-01-03", "1002.5"}));
        QCOMPARE(g.GetCellAlligment(3, 2), 4);
        QCOMPARE(g.GetCellAlligment(4, 2), 7); // an aligned column keeps its alignment
        QCOMPARE(g.Row(), 2);

        // Without a row: the selected row; values beyond the last column are dropped; a key replaces the key.
        g.setCurrentSelectRow(3);
        g.UpdateRow(QStringLiteral("n,d,b,p,q,extra"), QStringLiteral("K"));
        QCOMPARE(
            QStringList({g.getCellText(3, 1), g.getCellText(3, 2), g.getCellText(3, 5), g.getCellText(3, 6)}),
            QStringList({"K", "n", "p", "q"}));
        g.UpdateRow(QString(), QString(), 3); // changes nothing
        QCOMPARE(g.getCellText(3, 2), QStringLiteral("n"));

        // With no row selected the header is left alone.
        DisplayGrid fresh;
        fresh.InitHeader(QStringLiteral("A,B"));
        fresh.UpdateRow(QStringLiteral("x,y"));
        QCOMPARE(fresh.getCellText(0, 2), QStringLiteral("A"));
        QCOMPARE(errorOf([&] { fresh.UpdateRow(QStringLiteral("x"), QString(), 20); }), 9);
    }

    void insertRow() {
        View v = people(5);
        DisplayGrid g;
        fillAll(g, v.read());
        QCOMPARE(g.InsertRow(QStringLiteral("new,d"), QStringLiteral("99")), 6);
        QCOMPARE(QStringList({g.getCellText(6, 0), g.getCellText(6, 1), g.getCellText(6, 2)}),
                 QStringList({"6", "99", "new"}));
        QCOMPARE(g.Row(), 6);

        // At row 3: rows 3 onwards move down, the new row holds only what was given.
        g.setCurrentSelectRow(4);
        QCOMPARE(g.InsertRow(QStringLiteral("ins"), QString(), 3), 3);
        QCOMPARE(g.Rows(), 21);
        QCOMPARE(column(g, 1, 7), QStringList({"1", "2", "", "3", "4", "5", "99"}));
        QCOMPARE(column(g, 2, 4), QStringList({"p1", "p2", "ins", "p3"}));
        QCOMPARE(g.getCellText(3, 3), QString());
        QCOMPARE(column(g, 0, 7), QStringList({"1", "2", "3", "4", "5", "6", "7"}));
        QCOMPARE(g.CurrentSelectRow(), 5); // still on the record it was on
        QCOMPARE(g.Text(), QStringLiteral("p4"));

        // A full grid gets two blank rows and the first of them.
        DisplayGrid full;
        full.setRows(4);
        for (int r = 1; r <= 3; ++r)
            full.SetCellText(r, 2, QStringLiteral("x"));
        QCOMPARE(full.InsertRow(QStringLiteral("y"), QStringLiteral("k")), 4);
        QCOMPARE(full.Rows(), 6);
        QCOMPARE(full.getCellText(4, 2), QStringLiteral("y"));
        QCOMPARE(errorOf([&] { full.InsertRow(QStringLiteral("z"), QString(), 6); }), 9);
        QCOMPARE(full.Rows(), 6);

        // Without a header row the first blank row is row 0: it is written, not the selected row.
        DisplayGrid headless;
        headless.setFixRows(0);
        headless.SetCellText(1, 2, QStringLiteral("used"));
        headless.setCurrentSelectRow(1);
        QCOMPARE(headless.InsertRow(QStringLiteral("new"), QStringLiteral("k")), 0);
        QCOMPARE(headless.getCellText(0, 2), QStringLiteral("new"));
        QCOMPARE(headless.getCellText(1, 2), QStringLiteral("used"));
    }

    void deleteRow() {
        View v = people(45);
        DisplayGrid g;
        fillAll(g, v.read());
        g.setRow(10);
        g.DeleteRow();
        QCOMPARE(g.Rows(), 45);
        QCOMPARE(column(g, 1, 11).mid(8), QStringList({"9", "11", "12"}));
        QCOMPARE(g.getCellText(44, 1), QStringLiteral("45"));
        QCOMPARE(g.getCellText(44, 0), QStringLiteral("44"));
        // The record that moved up is current and selected, not the last one.
        QCOMPARE(g.Row(), 10);
        QCOMPARE(g.CurrentSelectRow(), 10);
        QCOMPARE(g.Key(), QStringLiteral("11"));
        g.setRow(44);
        g.DeleteRow();
        QCOMPARE(g.Row(), 0); // the blank row that moved up holds nobody
        QCOMPARE(g.CurrentSelectRow(), 0);
        QCOMPARE(g.Key(), QString());
        g.DeleteRow(1);
        QCOMPARE(g.getCellText(1, 1), QStringLiteral("2"));

        DisplayGrid small;
        View three = people(3);
        fillAll(small, three.read());
        small.DeleteRow(2);
        QCOMPARE(small.Key(), QStringLiteral("3"));
        QCOMPARE(small.Rows(), 20);
        QCOMPARE(column(small, 1, 3), QStringList({"1", "3", ""}));
        QCOMPARE(small.getCellText(19, 0), QStringLiteral("19"));

        MsgBoxRecorder boxes;
        small.DeleteRow(20);
        QCOMPARE(boxes.count(), 1);
        QCOMPARE(boxes.messages()[0].text, QStringLiteral("删除行超过最大行数！"));
        QCOMPARE(boxes.messages()[0].title, QStringLiteral("提示信息"));
        QCOMPARE(boxes.messages()[0].icon, int(MsgExclamation));
        QCOMPARE(small.Rows(), 20);
        QCOMPARE(column(small, 1, 2), QStringList({"1", "3"}));

        // Deleting until nothing is used leaves the header row current: one more delete keeps the header.
        small.InitHeader(QStringLiteral("姓名"));
        small.DeleteRow(1);
        small.DeleteRow(1);
        QCOMPARE(small.Row(), 0);
        small.DeleteRow();
        QCOMPARE(small.getCellText(0, 2), QStringLiteral("姓名"));
        QCOMPARE(boxes.count(), 1);
    }

    void headerSort_data() {
        QTest::addColumn<int>("type");
        QTest::addColumn<QVariantList>("values");
        QTest::addColumn<QStringList>("ascending");
        QTest::addColumn<QStringList>("descending");
        QTest::newRow("numbers") << int(QMetaType::Int) << QVariantList{10, 9, 100}
                                 << QStringList{"9", "10", "100"} << QStringList{"100", "10", "9"};
        QTest::newRow("decimals and empty")
            << int(QMetaType::Double) << QVariantList{2.5, QVariant(), -1, 10.25}
            << QStringList{"-1", "", "2.5", "10.25"} << QStringList{"10.25", "2.5", "", "-1"};
        QTest::newRow("text") << int(QMetaType::QString) << QVariantList{"10", "9", "b", "B"}
                              << QStringList{"10", "9", "B", "b"} << QStringList{"b", "B", "9", "10"};
        QTest::newRow("dates") << int(QMetaType::QDate)
                               << QVariantList{QDate(2004, 10, 1), QDate(2004, 9, 30), QVariant(),
                                               QDate(1999, 12, 31)}
                               << QStringList{"", "1999-12-31", "2004-09-30", "2004-10-01"}
                               << QStringList{"2004-10-01", "2004-09-30", "1999-12-31", ""};
    }

    void headerSort() {
        QFETCH(int, type);
        QFETCH(QVariantList, values);
        QFETCH(QStringList, ascending);
        QFETCH(QStringList, descending);
        QVector<QVector<QVariant>> rows;
        for (int i = 0; i < values.size(); ++i)
            rows << QVector<QVariant>{i + 1, values[i]};
        View v({"ID", "VALUE"}, {QMetaType::Int, QMetaType::Type(type)}, rows);
        DisplayGrid g;
        showGrid(g);
        fillAll(g, v.read());
        const int n = int(values.size());
        EventLog log(g);

        dblClickHeader(g, 2);
        QCOMPARE(g.SortType(), DisplayGrid::Small);
        QCOMPARE(column(g, 2, n), ascending);
        QCOMPARE(log.events.last(), QStringLiteral("HeaderDbClick:1"));
        QVERIFY(!log.events.join(',').contains("DblClick:"));
        // Keys travel with their values.
        for (int r = 1; r <= n; ++r)
            QCOMPARE(g.getCellText(r, 2), v.spy.GetFields(g.getCellText(r, 1).toInt() - 1, 1));
        QCOMPARE(column(g, 0, n).join(','), QStringLiteral("1,2,3,4").left(2 * n - 1));

        dblClickHeader(g, 2);
        QCOMPARE(g.SortType(), DisplayGrid::Big);
        QCOMPARE(column(g, 2, n), descending);
    }

    void sortKeepsTheRowsTheGridHolds() {
        View v = people(4);
        DisplayGrid g;
        showGrid(g);
        fillAll(g, v.read());
        g.UpdateRow(QStringLiteral("zz"), QString(), 1);
        g.DeleteRow(2);
        g.InsertRow(QStringLiteral("aa"), QStringLiteral("77"));
        dblClickHeader(g, 2); // ascending by name
        QCOMPARE(column(g, 2, 5), QStringList({"aa", "p3", "p4", "zz", ""}));
        QCOMPARE(column(g, 1, 4), QStringList({"77", "3", "4", "1"}));

        // The key as the third field: a column sorts by its own values.
        View late({"NAME", "PAY", "ID"}, {QMetaType::QString, QMetaType::Int, QMetaType::Int},
                  {{"a", 30, 1}, {"b", 4, 2}, {"c", 200, 3}});
        g.FillContent(late.read().spy, QStringLiteral("ID"));
        g.setSortType(DisplayGrid::Big);
        dblClickHeader(g, 3);
        QCOMPARE(column(g, 3, 3), QStringList({"4", "30", "200"}));

        // A grid built cell by cell is sorted, not wiped; its numbers sort as numbers.
        DisplayGrid cells;
        showGrid(cells);
        const QStringList amounts{"10", "9", "100"};
        for (int r = 1; r <= 3; ++r) {
            cells.SetCellText(r, 2, amounts[r - 1]);
            cells.setKey(r, QString::number(r));
        }
        cells.setSortType(DisplayGrid::Big);
        dblClickHeader(cells, 2);
        QCOMPARE(column(cells, 2, 4), QStringList({"9", "10", "100", ""}));
        QCOMPARE(column(cells, 1, 3), QStringList({"2", "1", "3"}));

        // Rows written after a paged fill was cleared are the ones sorted, not the records of that fill.
        View paged = people(3);
        cells.setBufferPage(true);
        cells.FillContent(paged.read().spy, QStringLiteral("ID"));
        cells.ClearContent();
        for (int r = 1; r <= 3; ++r)
            cells.SetCellText(r, 2, amounts[r - 1]);
        cells.setSortType(DisplayGrid::Big);
        dblClickHeader(cells, 2);
        QCOMPARE(column(cells, 2, 3), QStringList({"9", "10", "100"}));
    }

    void selectionModes() {
        View v = people(3);
        DisplayGrid g;
        showGrid(g);
        fillAll(g, v.read());
        QTableView* view = viewOf(g);
        QCOMPARE(view->selectionModel()->selectedRows().size(), 1);
        QCOMPARE(view->selectionModel()->selectedRows().first().row(), 0);

        g.setSelectMode(DisplayGrid::Free);
        EventLog log(g);
        g.SelectRow(3);
        QVERIFY(log.events.isEmpty());
        QCOMPARE(g.Row(), 1);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(g, 2, 3));
        QCOMPARE(view->selectionModel()->selectedIndexes().size(), 1);
        QCOMPARE(g.Row(), 2);
        QCOMPARE(g.col(), 3);

        g.setSelectMode(DisplayGrid::ByCol);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(g, 1, 4));
        QCOMPARE(view->selectionModel()->selectedColumns().size(), 1);

        g.setSelectMode(DisplayGrid::ByRow);
        log.events.clear();
        g.SelectRow(3);
        QCOMPARE(log.events, QStringList{"ItemClick:3"});
        QCOMPARE(g.CurrentSelectRow(), 3);
        QCOMPARE(view->selectionModel()->selectedRows().first().row(), 2);
    }

    void hostEvents() {
        View v = people(3);
        DisplayGrid g;
        showGrid(g);
        fillAll(g, v.read());
        QTableView* view = viewOf(g);
        EventLog log(g);

        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(g, 2, 3));
        QCOMPARE(log.events, QStringList({"ItemClick:2", "Click"}));
        QCOMPARE(g.CurrentSelectRow(), 2);

        log.events.clear();
        QTest::mouseDClick(view->viewport(), Qt::LeftButton, {}, cellCentre(g, 2, 3));
        QTest::mouseRelease(view->viewport(), Qt::LeftButton, {}, cellCentre(g, 2, 3));
        QCOMPARE(log.events, QStringList{"DblClick:2"});

        // A blank row: Click only, the selected row stays.
        log.events.clear();
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(g, 5, 3));
        QCOMPARE(log.events, QStringList{"Click"});
        QCOMPARE(g.CurrentSelectRow(), 2);

        // Arrow keys report the row they arrive at.
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(g, 1, 3));
        log.events.clear();
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(log.events, QStringList{"ItemClick:2"});
        QCOMPARE(g.CurrentSelectRow(), 2);
        QTest::keyClick(view, Qt::Key_Down);
        QTest::keyClick(view, Qt::Key_Down);
        QCOMPARE(log.events.last(), QStringLiteral("Click"));
        QCOMPARE(g.CurrentSelectRow(), 3);
        // Other keys move the current cell silently; Row and Key follow it.
        log.events.clear();
        QTest::keyClick(view, Qt::Key_PageUp);
        QCOMPARE(g.Row(), 1);
        QCOMPARE(g.Key(), QStringLiteral("1"));
        QVERIFY(log.events.isEmpty());

        // Without sorting a header double click is a double click.
        g.setCouldSort(false);
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {}, cellCentre(g, 3, 3));
        log.events.clear();
        dblClickHeader(g, 2);
        QCOMPARE(log.events, QStringList{"DblClick:3"});
        QCOMPARE(column(g, 2, 3), QStringList({"p1", "p2", "p3"}));
    }

    // TopRow brings a row to the top; every scroll of the grid, by TopRow or by the operator, raises Scroll.
    // The font reaches the cells.
    void scrollTopRowAndFont() {
        View v = people(60);
        DisplayGrid g;
        showGrid(g);
        fillAll(g, v.read());
        QTableView* view = viewOf(g);
        QSignalSpy scroll(&g, &DisplayGrid::Scroll);
        auto topText = [&] { return view->model()->index(view->rowAt(0), 1).data().toString(); };
        QCOMPARE(topText(), QStringLiteral("p1"));
        g.TopRow(30);
        QCOMPARE(topText(), QStringLiteral("p30"));
        QVERIFY(scroll.count() >= 1);
        scroll.clear();
        view->verticalScrollBar()->triggerAction(QAbstractSlider::SliderToMinimum); // the operator's scroll
        QCOMPARE(topText(), QStringLiteral("p1"));
        QVERIFY(scroll.count() >= 1);
        scroll.clear();
        view->horizontalScrollBar()->setValue(view->horizontalScrollBar()->maximum());
        QCOMPARE(scroll.count() >= 1, view->horizontalScrollBar()->maximum() > 0);

        QFont font = g.Font();
        font.setPointSize(font.pointSize() + 6);
        font.setBold(true);
        g.setFont(font);
        QCOMPARE(g.Font(), font);
        QCOMPARE(view->font().pointSize(), font.pointSize());
        QVERIFY(view->font().bold());
        QVERIFY(view->fontMetrics().height() > QFontMetrics(QApplication::font()).height());
    }

    void cellGeometry() {
        DisplayGrid g;
        g.setBufferPage(false);
        g.setDefaultColWidth(1500);
        showGrid(g);
        g.SetCellText(2, 3, QStringLiteral("x"));
        const int left3 = g.CellLeft(), top2 = g.CellTop();
        QCOMPARE(g.CellWidth(), 1500);
        QCOMPARE(g.CellHeight(), 345); // 350 twips is 23 pixels
        g.SetCellText(3, 2, QStringLiteral("y"));
        QCOMPARE(left3 - g.CellLeft(), 1500);
        QCOMPARE(g.CellTop() - top2, 345);
        g.setCol(0);
        QCOMPARE(g.CellWidth(), 1500);
        QCOMPARE(g.CellLeft() + 1500, left3 - 1500); // row numbers, hidden key, column 2
    }

    void merging() {
        DisplayGrid g;
        const QStringList texts{"a", "a", "b", "b", "b"};
        for (int r = 1; r <= 5; ++r)
            g.SetCellText(r, 2, texts[r - 1]);
        g.SetCellText(1, 3, QStringLiteral("a"));
        g.MergeCol(2);
        g.MergeRow(1);
        QCoreApplication::processEvents();
        QTableView* view = viewOf(g);
        QCOMPARE(view->rowSpan(0, 1), 2);
        QCOMPARE(view->rowSpan(2, 1), 3);
        QCOMPARE(view->columnSpan(0, 1), 1); // a cell is in one merge only
        g.ClearContent();
        QCoreApplication::processEvents();
        QCOMPARE(view->rowSpan(2, 1), 1);
    }

    void pageRowsFromHeight() {
        // Without PageRows a page is the rows the grid's height holds, also when the host fills it before
        // it is shown; without a header row the first data row is row 0.
        View v = people(45);
        v.read();
        for (int fixRows : {1, 0}) {
            QWidget host;
            DisplayGrid g(&host);
            g.setFixRows(fixRows);
            g.setGeometry(0, 0, 400, 10 * 23); // ten rows of 350 twips
            g.FillContent(v.spy, QStringLiteral("ID"));
            const int perPage = 10 - fixRows;
            QCOMPARE(g.Rows(), 10);
            QCOMPARE(pagerOf(g)->PageMaxValue(), (45 + perPage - 1) / perPage);
            QCOMPARE(g.getCellText(9, 1), QString::number(perPage));
        }
    }

    void paging() {
        View v = people(45);
        DisplayGrid g;
        g.setPageRows(20);
        showGrid(g);
        EventLog log(g);
        g.FillContent(v.read().spy, QStringLiteral("ID"));
        VScroll* bar = pagerOf(g);
        QVERIFY(!bar->isHidden());
        QCOMPARE(bar->PageMaxValue(), 3);
        QCOMPARE(bar->RowMaxValue(), 45);
        QCOMPARE(column(g, 1, 20).last(), QStringLiteral("20"));
        QCOMPARE(g.Rows(), 21);
        QCOMPARE(log.events, QStringList({"ItemClick:1", "ScrollPage"}));
        QVERIFY(viewOf(g)->geometry().right() < bar->geometry().left());

        bar->setPageCurrentValue(3);
        QCOMPARE(column(g, 1, 6), QStringList({"41", "42", "43", "44", "45", ""}));
        QCOMPARE(column(g, 0, 6), QStringList({"41", "42", "43", "44", "45", "46"}));
        QCOMPARE(bar->RowCurrentValue(), 41);
        bar->setPageCurrentValue(1);
        QCOMPARE(g.getCellText(1, 1), QStringLiteral("1"));

        bar->setRowCurrentValue(25);
        QCOMPARE(bar->PageCurrentValue(), 2);
        QCOMPARE(g.getCellText(1, 1), QStringLiteral("25"));
        QCOMPARE(g.getCellText(20, 1), QStringLiteral("44"));
        QCOMPARE(g.getCellText(20, 0), QStringLiteral("44"));

        // A sort orders every record; the next page goes on in that order.
        bar->setPageCurrentValue(1);
        g.setSortType(DisplayGrid::Small);
        dblClickHeader(g, 2); // descending by name: p9, p8, ..., p45, p44, ...
        QCOMPARE(g.getCellText(1, 2), QStringLiteral("p9"));
        bar->setPageCurrentValue(2);
        const QStringList page2 = column(g, 2, 20);
        QStringList all;
        for (int i = 45; i >= 1; --i)
            all << QStringLiteral("p%1").arg(i);
        std::sort(all.begin(), all.end(), std::greater<QString>());
        QCOMPARE(page2, all.mid(20, 20));

        for (auto [count, pages] : {std::pair{40, 2}, std::pair{20, 1}}) {
            View w = people(count);
            g.FillContent(w.read().spy, QStringLiteral("ID"));
            QCOMPARE(bar->PageMaxValue(), pages);
            QCOMPARE(bar->isHidden(), pages == 1);
        }
    }

    // An editor made of parts (a box inside a frame, as the number box is) destroyed while it stands over its
    // cell with the focus, an entry held: its event filter asks nothing of the half-destroyed parts (the
    // sanitizer build checks), and the held entry goes with the window, unsaid.
    void cellEditorLetsItsEditorGo() {
        struct Composite : QWidget {
            explicit Composite(QWidget* parent) : QWidget(parent), box(new QLineEdit(this)) {}
            QLineEdit* box;
        };
        QWidget host;
        host.resize(800, 400);
        auto* g = new DisplayGrid(&host);
        g->resize(800, 400);
        View v = people(5);
        fillAll(*g, v);
        host.show();
        QVERIFY(QTest::qWaitForWindowExposed(&host));
        auto* editor = new Composite(&host);
        auto* cells = new MirtDisplayGrid::CellEditor(g, editor);
        cells->place(1, 2);
        editor->box->setText(QStringLiteral("p1"));
        editor->box->setFocus();
        QTRY_COMPARE(editor->box->selectedText(), QStringLiteral("p1"));
        int settled = 0;
        QTest::keyClick(editor->box, 'x');
        cells->holdUntilSettled([&] { ++settled; });
        QTest::keyClicks(editor->box, QStringLiteral("yz"), Qt::NoModifier, 20);
        QCOMPARE(editor->box->text(), QStringLiteral("xyz")); // the entry's keys stay in the editor
        QCOMPARE(settled, 0);
        delete editor; // with the focus, and the CellEditor with it
        QCoreApplication::processEvents();
        QCOMPARE(settled, 0);
        QTest::mouseClick(viewOf(*g)->viewport(), Qt::LeftButton, {}, cellCentre(*g, 2, 2));
        QCOMPARE(settled, 0);
    }
};

QTEST_MAIN(tst_displaygrid)
#include "tst_displaygrid.moc"
