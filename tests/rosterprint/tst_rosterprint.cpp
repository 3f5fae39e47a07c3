/*
 * Checks the staff roster that frmPreview::fnPrintPeopleHmc builds from field set 2, and the
 * frmPeopleHmc dialog that gathers its choices. Each test makes a Fixture: a session with the
 * clock fixed at 20 May 2026, the roster template copied in and no person records. The test then
 * writes set 2 with setFields and people with add, prints the roster, and reads the sheet back
 * through sheet() and printed(). Data-driven tests run once per engine, SQLite and PostgreSQL.
 * Messages are captured with MsgBoxRecorder, and dialog buttons are pressed through ModalDriver,
 * whose shown() lists the windows opened.
 */
#include "RightsFixture.h"
#include "reports/frmPeopleHmc.h"
#include "reports/frmPreview.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDefineValue.h"

#include "sheet/SheetView.h"
#include "ui/Clock.h"
#include "ui/MsgBox.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QDir>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>

using namespace MirtManage;
using namespace RightsFixture;
using Platform::MsgBoxRecorder;
using Filter = frmPreview::HmcFilter;

namespace {
// The leaving date of anyone still on the books; Person.out defaults to it.
const QDate kOnBooks(2999, 12, 12);

// Today is 20 May 2026; departments 1..5 of the delivered codes; no person records.
struct Fixture : Session {
    // The fixed clock makes the roster's date heading and the dialog's default dates predictable.
    // The preview form's state is reset to its default so values set by an earlier test are gone.
    // 26 is the row height that dialogOpensWithDefaults expects in its box.
    explicit Fixture(int kind) : Session(kind) {
        Platform::setFixedNow(QDateTime(QDate(2026, 5, 20), QTime(10, 0)));
        strCompanyName = QStringLiteral("福利示范厂");
        QDir().mkpath(home.file(QStringLiteral("report")));
        QFile::copy(TestSupport::deliveredDir() + QStringLiteral("/report/hmc_gl.cll"),
                    home.file(QStringLiteral("report/hmc_gl.cll")));
        exec(QStringLiteral("DELETE FROM MIRTPEOPLE"));
        fnSetCodesMap();
        Platform::formState<frmPreview>() = {};
        frmPreview::setDefaultRowHeight(26);
    }
    // Clears the fixed clock by setting an invalid QDateTime.
    ~Fixture() { Platform::setFixedNow(QDateTime()); }
};

// One MAPFIELD row of set 2. Width and align are QVariants so a test can store NULL through kNull;
// shown 0 writes ISSHOW=0.
struct Field {
    const char* name;
    const char* caption;
    QVariant width;
    QVariant align;
    int shown = 1;
};

// Field set 2 made of the given fields, in this order.
void setFields(const QList<Field>& fields) {
    // Set 2 is emptied first so only the given fields exist. IDs start at 900 and SORTID equals
    // ID, so the roster's SORTID order is the list order.
    exec(QStringLiteral("DELETE FROM MAPFIELD WHERE INTTYPE=2"));
    int id = 900;
    for (const Field& f : fields) {
        exec(QStringLiteral(
                 "INSERT INTO MAPFIELD (ID,INTTYPE,FIELDNAME,CHNAME,ISSHOW,ALLIGNMENT,WIDTH,SORTID) "
                 "VALUES (?,2,?,?,?,?,?,?)"),
             {id, QString::fromUtf8(f.name), QString::fromUtf8(f.caption), f.shown, f.align, f.width, id});
        ++id;
    }
}

// One MIRTPEOPLE record as add writes it. Out defaults to kOnBooks and yxx to 0; person 7 in
// filters has yxx 1 and never appears in any expected list.
struct Person {
    int id;
    const char* name;
    int bm;
    const char* zgbm;
    int nl;
    int jkcj;
    int rylx;
    int ryzt;
    QDate in;
    QDate out = kOnBooks;
    int yxx = 0;
};

void add(const Person& p) {
    exec(QStringLiteral("INSERT INTO MIRTPEOPLE (ID,XM,BM,ZGBM,NL,JKCJ,RYLX,RYZT,JCRQ,LCRQ,YXX) "
                        "VALUES (?,?,?,?,?,?,?,?,?,?,?)"),
         {p.id, QString::fromUtf8(p.name), p.bm, QString::fromUtf8(p.zgbm), p.nl, p.jkcj, p.rylx, p.ryzt,
          p.in, p.out, p.yxx});
}

// The preview form's sheet, read after fnPrintPeopleHmc has filled it.
const Platform::SheetView* sheet() {
    return Platform::form<frmPreview>()->Cell1;
}

// Column `c` of the person rows, until the first empty serial number.
QStringList printed(int c) {
    // Person rows start at row 5, below the header on row 4, and column 1 holds their serial
    // numbers. The first empty serial therefore ends the list, and a roster with no person gives
    // an empty list.
    QStringList out;
    for (int r = 5; !sheet()->SheetGetText(1, r).isEmpty(); ++r)
        out << sheet()->SheetGetText(c, r);
    return out;
}

// A Null of type Int, which binds as SQL NULL for a width or an alignment.
const QVariant kNull = QVariant(QMetaType(QMetaType::Int));
} // namespace

class tst_rosterprint : public QObject {
    Q_OBJECT

private slots:
    // --- which staff, in which order ---

    void filters_data() {
        // Filter inputs are the health combo's position, the scFsc combo's position, the two ticks
        // and the chosen departments; names is the expected column 2, top to bottom.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("jkcjPos");
        QTest::addColumn<int>("scFscPos");
        QTest::addColumn<bool>("zcry");
        QTest::addColumn<bool>("ylzry");
        QTest::addColumn<QList<int>>("departments");
        QTest::addColumn<QStringList>("names");
        // Every case is added for both engines, with the row name prefixed by the engine.
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)}) {
            const QString e =
                kind == Platform::DbSqlite ? QStringLiteral("sqlite ") : QStringLiteral("postgres ");
            auto row = [&](const char* name) { return &QTest::newRow(qPrintable(e + QLatin1String(name))); };
            // In the expected lists, department 1 comes first: 丙 and 乙 (staff number "10") come
            // before 甲 ("9"), and 丙 comes before 乙 by age, 25 against 40.
            const QList<int> all{1, 2, 3};
            *row("both ticks") << kind << 0 << 0 << true << true << all
                               << QStringList{"丙", "乙", "甲", "丁", "戊", "己"};
            *row("in service") << kind << 0 << 0 << true << false << all
                               << QStringList{"丙", "乙", "甲", "己"};
            *row("period") << kind << 0 << 0 << false << true << all
                           << QStringList{"丙", "乙", "甲", "戊", "己"};
            *row("healthy") << kind << 2 << 0 << true << true << all << QStringList{"丙", "甲", "丁", "己"};
            *row("disabled") << kind << 1 << 0 << true << true << all << QStringList{"乙", "戊"};
            *row("non-production") << kind << 0 << 2 << true << true << all << QStringList{"乙", "己"};
            *row("production") << kind << 0 << 1 << true << true << all
                               << QStringList{"丙", "甲", "丁", "戊"};
            *row("departments") << kind << 0 << 0 << true << true << QList<int>{3, 1}
                                << QStringList{"丙", "乙", "甲", "己"};
        }
    }
    void filters() {
        QFETCH(int, kind);
        QFETCH(int, jkcjPos);
        QFETCH(int, scFscPos);
        QFETCH(bool, zcry);
        QFETCH(bool, ylzry);
        QFETCH(QList<int>, departments);
        QFETCH(QStringList, names);
        MIRT_REQUIRE_ENGINE(kind);
        Fixture s(kind);
        setFields({{"XM", "姓名", 80, 1}});
        // The period is 1 January to 31 March 2026.
        add({1, "甲", 1, "9", 30, 1, 0, 1, QDate(2020, 1, 1)});
        add({2, "乙", 1, "10", 40, 0, 1, 1, QDate(2020, 1, 1)});
        add({3, "丙", 1, "10", 25, 1, 0, 1, QDate(2026, 3, 31)});                   // entered on the last day
        add({4, "丁", 2, "1", 50, 1, 0, 2, QDate(2018, 1, 1), QDate(2026, 1, 1)});  // left on the first day
        add({5, "戊", 2, "2", 20, 0, 0, 2, QDate(2018, 1, 1), QDate(2026, 3, 31)}); // left on the last day
        add({6, "己", 3, "3", 33, 1, 1, 1, QDate(2026, 1, 1)});              // entered on the first day
        add({7, "庚", 1, "1", 20, 1, 0, 1, QDate(2020, 1, 1), kOnBooks, 1}); // deleted
        frmPreview::setStartDate(QStringLiteral("2026-01-01"));
        frmPreview::setEndDate(QStringLiteral("2026-03-31"));
        // Each combo position maps to the value passed with it: position 0 gives 2, 1 gives 0, and
        // 2 gives 1. So "healthy" (position 2) passes JKCJ 1 and keeps 丙, 甲, 丁 and 己, while
        // "non-production" (position 2) passes RYLX 1 and keeps 乙 and 己.
        const int jkcjData[] = {2, 0, 1};
        const int rylxData[] = {2, 0, 1};
        // Departments are passed in the order chosen. The "departments" case gives {3, 1} and
        // still expects department 1's people before 己 of department 3.
        Filter f{jkcjPos, jkcjData[jkcjPos], scFscPos, rylxData[scFscPos], zcry, ylzry, departments};
        MsgBoxRecorder msgs;
        QVERIFY(Platform::form<frmPreview>()->fnPrintPeopleHmc(f));
        QCOMPARE(msgs.count(), 0);
        // Column 1 holds the serial number, so the names are in column 2.
        QCOMPARE(printed(2), names);
    }

    // --- the sheet from field set 2 ---

    void layout_data() { TestSupport::addEngineRows(); }
    void layout() {
        MIRT_FETCH_ENGINE(kind);
        Fixture s(kind);
        // ZGBM is stored but not shown, so the sheet has the serial column plus seven fields. XM
        // has a Null width and alignment; BM has width 0 and alignment 0.
        setFields({{"XM", "姓名", kNull, kNull},
                   {"BM", "部门", 0, 0},
                   {"XB", "性别", 80, 4},
                   {"ZGBM", "隐藏", 50, 1, 0},
                   {"YGQX", "用工期限", 70, 9},
                   {"jkcj", "健康", 60, 1},
                   {"PXF", "培训费", 70, 7},
                   {"CSRQ", "出生日期", 90, 4}});
        add({1, "甲", 0, "1", 30, 0, 0, 1, QDate(2020, 1, 1)});
        add({2, "乙", 99, "2", 30, 1, 0, 1, QDate(2020, 1, 1)}); // a department code that does not exist
        // PXF is given more decimals than the sheet shows: 12345678.905 is expected as 12345678.9,
        // while 0.5 stays 0.5.
        exec(QStringLiteral("UPDATE MIRTPEOPLE SET XB=1,YGQX=3,PXF=12345678.905,CSRQ=? WHERE ID=1"),
             {QDate(1990, 7, 5)});
        exec(QStringLiteral("UPDATE MIRTPEOPLE SET XB=NULL,PXF=0.5 WHERE ID=2"));
        frmPreview::setDefaultRowHeight(31);
        MsgBoxRecorder msgs;
        QVERIFY(Platform::form<frmPreview>()->fnPrintPeopleHmc(Filter{0, 2, 0, 2, true, true, {0, 99}}));
        QCOMPARE(msgs.count(), 0);
        const Platform::SheetView* v = sheet();
        QCOMPARE(v->SheetColCount(), 8);
        // With no person the sheet has 6 rows (see emptyCases), so two persons give 6 + 2 = 8.
        QCOMPARE(v->SheetRowCount(), 8); // two persons and one row more
        QCOMPARE(v->SheetGetText(1, 1), QStringLiteral("福利示范厂职工名册"));
        QCOMPARE(v->SheetGetText(1, 2), QStringLiteral("日期：2026年5月20日"));
        QCOMPARE(v->mergeAt(1, 1), QRect(QPoint(1, 1), QPoint(7, 1)));
        QCOMPARE(v->mergeAt(1, 2), QRect(QPoint(1, 2), QPoint(7, 2)));
        // setDefaultRowHeight(31), set after the Fixture's 26, applies to row 3 and to each person
        // row.
        QCOMPARE(v->rowHeight(3), 31);
        QCOMPARE(v->rowHeight(5), 31);
        QCOMPARE(v->rowHeight(6), 31);
        const QStringList header{"序号", "姓名", "部门", "性别", "用工期限", "健康", "培训费", "出生日期"};
        // The serial column is expected at 60, a Null width at 100, and 0 is kept as 0. Stored
        // alignments 1, 9 and 0 expect code 33, 4 expects 36, and 7 and Null expect 34. Each is
        // checked on the header row and on both person rows.
        const int widths[] = {60, 100, 0, 80, 70, 60, 70, 90};
        const int aligns[] = {36, 34, 33, 36, 33, 33, 34, 36};
        for (int c = 1; c <= 8; ++c) {
            QCOMPARE(v->SheetGetText(c, 4), header.at(c - 1));
            QCOMPARE(v->colWidth(c), widths[c - 1]);
            for (int r : {4, 5, 6})
                QVERIFY2(v->cell(c, r).alignment == Platform::SheetDocument::alignmentOfCode(aligns[c - 1]),
                         qPrintable(QStringLiteral("(%1,%2)").arg(c).arg(r)));
        }
        // Code 0 prints the heading name; YGQX and a lower-case name print stored codes; an unknown or
        // Null code prints empty and the rest of the line follows.
        QCOMPARE(printed(1), (QStringList{"1", "2"}));
        QCOMPARE(printed(3), (QStringList{"部门", ""}));
        QCOMPARE(printed(4), (QStringList{"女", ""}));
        QCOMPARE(printed(5), (QStringList{"3", ""}));
        QCOMPARE(printed(6), (QStringList{"0", "1"}));
        QCOMPARE(printed(7), (QStringList{"12345678.9", "0.5"}));
        QCOMPARE(printed(8), (QStringList{"1990-07-05", ""}));
        // The grid from the header to the last person, over every column.
        QCOMPARE(v->cell(8, 4).borders, int(Platform::SheetEdgeAll));
        QCOMPARE(v->cell(8, 6).borders, int(Platform::SheetEdgeAll));
        QCOMPARE(v->cell(8, 7).borders, 0);
        QCOMPARE(v->cell(1, 3).borders, 0);
    }

    // Equal and empty staff numbers and ages come out alike on both engines: an empty one first, ties in
    // record order, also after the server has moved an edited row to the end of its storage.
    void tiesAndEmptyValues_data() { TestSupport::addEngineRows(); }
    void tiesAndEmptyValues() {
        MIRT_FETCH_ENGINE(kind);
        Fixture s(kind);
        setFields({{"XM", "姓名", 80, 1}});
        add({1, "甲", 1, "2", 30, 1, 0, 1, QDate(2020, 1, 1)});
        add({2, "乙", 1, "2", 30, 1, 0, 1, QDate(2020, 1, 1)});
        add({3, "丙", 1, "1", 40, 1, 0, 1, QDate(2020, 1, 1)});
        add({4, "丁", 1, "9", 50, 1, 0, 1, QDate(2020, 1, 1)});
        add({5, "戊", 1, "2", 60, 1, 0, 1, QDate(2020, 1, 1)});
        add({6, "己", 2, "0", 20, 1, 0, 1, QDate(2020, 1, 1)});
        // The Null staff number and Null age are set after insertion, on persons 4 and 5.
        exec(QStringLiteral("UPDATE MIRTPEOPLE SET ZGBM=NULL WHERE ID=4"));
        exec(QStringLiteral("UPDATE MIRTPEOPLE SET NL=NULL WHERE ID=5"));
        // Rewrites record 1 without changing its name, so 甲 and 乙 stay tied on staff number "2"
        // and age 30.
        exec(QStringLiteral("UPDATE MIRTPEOPLE SET XM='甲' WHERE ID=1"));
        MsgBoxRecorder msgs;
        QVERIFY(Platform::form<frmPreview>()->fnPrintPeopleHmc(Filter{0, 2, 0, 2, true, true, {1, 2}}));
        QCOMPARE(msgs.count(), 0);
        // Traced: department 1 comes before 2. Within department 1, 丁's Null staff number comes
        // first, then 丙's "1", then the "2"s: 戊 with a Null age, then 甲 and 乙 at age 30 in ID
        // order. 己 of department 2 comes last even though its staff number is "0".
        QCOMPARE(printed(2), (QStringList{"丁", "丙", "戊", "甲", "乙", "己"}));
    }

    // The operator's widths go to the sheet as set, however wide a caption is: a roster fitted to the
    // page stays on it.
    void operatorWidthsPrintedAsSet() {
        Fixture s(Platform::DbSqlite);
        setFields({{"XM", "姓名姓名姓名姓名姓名姓名", 10, 1},
                   {"BM", "一个很长很长很长的部门标题", 0, 1},
                   {"CSRQ", "出生日期出生日期出生日期出生日期", kNull, 1},
                   {"ZGBM", "职工编码", 400, 1}});
        add({1, "甲", 1, "1", 30, 1, 0, 1, QDate(2020, 1, 1)});
        MsgBoxRecorder msgs;
        QVERIFY(Platform::form<frmPreview>()->fnPrintPeopleHmc(Filter{0, 2, 0, 2, true, true, {1}}));
        QCOMPARE(msgs.count(), 0);
        // The serial column is 60, then 10, 0 and 400 as stored, and the Null width is 100 as in
        // layout, however long the caption.
        const int widths[] = {60, 10, 0, 100, 400};
        for (int c = 1; c <= 5; ++c)
            QCOMPARE(sheet()->colWidth(c), widths[c - 1]);
    }

    // The numbers of a printed roster extract from its PDF as they show: searching or copying them works.
    void pdfTextHoldsTheNumbers() {
        Fixture s(Platform::DbSqlite);
        setFields({{"XM", "姓名", 80, 1}, {"SFZH", "身份证号", 160, 1}, {"BXJH", "保险金号", 120, 4}});
        add({1, "甲", 1, "1", 30, 0, 0, 1, QDate(2020, 1, 1)});
        add({2, "乙", 1, "2", 30, 1, 0, 1, QDate(2020, 1, 1)});
        exec(QStringLiteral("UPDATE MIRTPEOPLE SET SFZH='11010519491231002X',BXJH='BX2023-0001' WHERE ID=1"));
        exec(QStringLiteral("UPDATE MIRTPEOPLE SET SFZH='420106198807155331',BXJH='2019-7788' WHERE ID=2"));
        QVERIFY(Platform::form<frmPreview>()->fnPrintPeopleHmc(Filter{0, 2, 0, 2, true, true, {1}}));
        const QString pdf = s.home.file(QStringLiteral("roster.pdf"));
        QCOMPARE(sheet()->SheetExportPdf(pdf), 1);
        QProcess text;
        // Given - as the output file, pdftotext writes the PDF's text to standard output; the test
        // waits up to 60 seconds for it.
        text.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
        QVERIFY2(text.waitForFinished(60000) && text.exitCode() == 0, "pdftotext (poppler-utils) is needed");
        const QString words = QString::fromUtf8(text.readAllStandardOutput());
        // Digits, and ideographs whose glyphs a radical shares (身, 工).
        for (const char* shown : {"11010519491231002X", "420106198807155331", "BX2023-0001", "2019-7788",
                                  "身份证号", "福利示范厂职工名册"})
            QVERIFY2(words.contains(QString::fromUtf8(shown)),
                     qPrintable(shown + (QLatin1Char('\n') + words)));
    }

    void emptyCases() {
        Fixture s(Platform::DbSqlite);
        add({1, "甲", 1, "1", 30, 1, 0, 1, QDate(2020, 1, 1)});
        MsgBoxRecorder msgs;
        frmPreview* w = Platform::form<frmPreview>();
        // No matching person: one row appended, the grid on the header row only.
        setFields({{"XM", "姓名", 80, 1}});
        // Person 1 is in department 1, so choosing department 2 matches no one.
        QVERIFY(w->fnPrintPeopleHmc(Filter{0, 2, 0, 2, true, true, {2}}));
        QCOMPARE(sheet()->SheetRowCount(), 6);
        QCOMPARE(sheet()->cell(2, 4).borders, int(Platform::SheetEdgeAll));
        QCOMPARE(sheet()->cell(2, 5).borders, 0);
        // No shown field: the serial numbers alone.
        setFields({{"XM", "姓名", 80, 1, 0}});
        QVERIFY(w->fnPrintPeopleHmc(Filter{0, 2, 0, 2, true, true, {1}}));
        QCOMPARE(sheet()->SheetColCount(), 1);
        QCOMPARE(printed(1), QStringList{"1"});
        QCOMPARE(msgs.count(), 0);
        // No template.
        QFile::remove(s.home.file(QStringLiteral("report/hmc_gl.cll")));
        QVERIFY(!w->fnPrintPeopleHmc(Filter{0, 2, 0, 2, true, true, {1}}));
        QVERIFY(msgs.lastText().startsWith(QStringLiteral("打开报表模板hmc_gl.cll失败")));
    }

    // Each name is stored as a FIELDNAME of set 2 and is expected to stop the roster with one
    // message instead of running.
    void hostileFieldNames_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("field");
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)})
            for (const char* f : {"XM FROM USERS --", "XM;DELETE FROM MIRTPEOPLE", "USER_PASS"})
                QTest::newRow(qPrintable(QStringLiteral("%1 %2").arg(kind).arg(QLatin1String(f))))
                    << kind << QString::fromLatin1(f);
    }
    void hostileFieldNames() {
        QFETCH(int, kind);
        QFETCH(QString, field);
        MIRT_REQUIRE_ENGINE(kind);
        Fixture s(kind);
        add({1, "甲", 1, "1", 30, 1, 0, 1, QDate(2020, 1, 1)});
        const QByteArray name = field.toLatin1();
        setFields({{"XM", "姓名", 80, 1}, {name.constData(), "坏", 80, 1}});
        // The USERS rows before printing; they are compared afterwards to show the table
        // unchanged.
        const QStringList users = rows(QStringLiteral("SELECT * FROM USERS"));
        MsgBoxRecorder msgs;
        // Every condition, to see the whole statement.
        frmPreview::setStartDate(QStringLiteral("2000-01-01"));
        frmPreview::setEndDate(QStringLiteral("2030-01-01"));
        // Positions 1 and 2 with values 1 and 0, both ticks off and two departments. The call
        // still returns true; the failure shows only as the message.
        QVERIFY(Platform::form<frmPreview>()->fnPrintPeopleHmc(Filter{1, 1, 2, 0, false, false, {1, 2}}));
        QCOMPARE(msgs.count(), 1);
        // The failure, never the statement: the clerk cannot act on it.
        QVERIFY2(msgs.lastText().startsWith(QStringLiteral("预览花名册错误！")) &&
                     !msgs.lastText().contains(QStringLiteral("SELECT")) &&
                     !msgs.lastText().contains(QStringLiteral("MIRTPEOPLE")),
                 qPrintable(msgs.lastText()));
        QCOMPARE(msgs.messages().first().icon, int(Platform::MsgExclamation));
        // After the failure, MIRTPEOPLE keeps its one record and USERS its rows.
        QCOMPARE(printed(2), QStringList{}); // nothing was run
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE")), 1);
        QCOMPARE(rows(QStringLiteral("SELECT * FROM USERS")), users);
    }

    // --- the dialog ---

    void dialogOpensWithDefaults() {
        Fixture s(Platform::DbSqlite);
        auto* w = Platform::form<frmPeopleHmc>();
        QCOMPARE(w->cmbScFsc->currentText(), QStringLiteral("所有人员"));
        QCOMPARE(w->cmbJkcj->currentText(), QStringLiteral("所有人员"));
        QCOMPARE(w->cmbGroup->currentText(), QStringLiteral("名册分组"));
        QVERIFY(w->Check_zcry->isChecked());
        QVERIFY(!w->dtStartDate->isEnabled() && !w->dtEndDate->isEnabled());
        QVERIFY(!w->Check_ylzry->isChecked());
        QCOMPARE(w->txtRowHeight->text(), QStringLiteral("26"));
        // The source list holds the five delivered departments, each item carrying its code in
        // Qt::UserRole with 1 first; the chosen list starts empty.
        QCOMPARE(w->lstSourceDepartment->count(), 5);
        QCOMPARE(w->lstSourceDepartment->item(0)->data(Qt::UserRole).toInt(), 1);
        QCOMPARE(w->lstDistDepartment->count(), 0);
        // The end date is the fixed today.
        QCOMPARE(w->dtEndDate->date(), QDate(2026, 5, 20));
        QCOMPARE(w->dtStartDate->date(), QDate(2026, 1, 1)); // 2026 has no accounting months
        // The dialog is unloaded so the next form call gives a dialog that reads the month just
        // inserted.
        Platform::unloadForm(w);
        // With month 1 of the year its period start.
        exec(QStringLiteral("INSERT INTO MONTHDATE (YD,YF,KSRQ,JSRQ,YCQ) VALUES (2026,1,?,?,24)"),
             {QDate(2025, 12, 26), QDate(2026, 1, 25)});
        w = Platform::form<frmPeopleHmc>();
        // Month 1 of 2026 starts on 26 December 2025, and that date becomes the start date.
        QCOMPARE(w->dtStartDate->date(), QDate(2025, 12, 26));

        // Unticking the in-service box enables both dates; ticking it again disables them and
        // leaves the start date as it was.
        w->Check_zcry->click();
        QVERIFY(w->dtStartDate->isEnabled() && w->dtEndDate->isEnabled());
        w->Check_zcry->click();
        QVERIFY(!w->dtStartDate->isEnabled());
        QCOMPARE(w->dtStartDate->date(), QDate(2025, 12, 26));
        // The row height box shows 40 for an up-down value of 45 and 20 for 10.
        w->UpDown1->setValue(45);
        QCOMPARE(w->txtRowHeight->text(), QStringLiteral("40"));
        w->UpDown1->setValue(10);
        QCOMPARE(w->txtRowHeight->text(), QStringLiteral("20"));
    }

    void dialogMovesDepartments() {
        Fixture s(Platform::DbSqlite);
        auto* w = Platform::form<frmPeopleHmc>();
        auto codes = [](QListWidget* l) {
            QList<int> out;
            for (int i = 0; i < l->count(); ++i)
                out << l->item(i)->data(Qt::UserRole).toInt();
            return out;
        };
        // Item 3 of the source list is department 4.
        w->lstSourceDepartment->item(3)->setSelected(true);
        QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("select")));
        QCOMPARE(codes(w->lstDistDepartment), QList<int>{4});
        w->lstSourceDepartment->item(0)->setSelected(true);
        w->lstSourceDepartment->item(2)->setSelected(true);
        QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("select")));
        // Moved departments are appended after those already chosen, and the source list keeps its
        // order: 2, 5.
        QCOMPARE(codes(w->lstDistDepartment), (QList<int>{4, 1, 3}));
        QCOMPARE(codes(w->lstSourceDepartment), (QList<int>{2, 5}));
        // 厂部办公室 is department 1's name in the delivered codes.
        QCOMPARE(w->lstDistDepartment->item(1)->text(), QStringLiteral("厂部办公室"));
        // Nothing selected: nothing moves.
        QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("unselect")));
        QCOMPARE(codes(w->lstDistDepartment), (QList<int>{4, 1, 3}));
        w->lstDistDepartment->item(0)->setSelected(true);
        QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("unselect")));
        // A department moved back is appended to the source list, not sorted in.
        QCOMPARE(codes(w->lstSourceDepartment), (QList<int>{2, 5, 4}));
        // The full lists are read anew, in code order, with a department added meanwhile.
        exec(QStringLiteral("INSERT INTO CODES (CODE_TYPE,CODE_ID,CODE_NAME) VALUES (8,6,'新部门')"));
        // Select all reads CODE_TYPE 8 again, so the new code 6 joins the chosen list in code
        // order and the source list empties; unselect all reverses this.
        QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("selectall")));
        QCOMPARE(codes(w->lstDistDepartment), (QList<int>{1, 2, 3, 4, 5, 6}));
        QCOMPARE(w->lstSourceDepartment->count(), 0);
        QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("unselectall")));
        QCOMPARE(codes(w->lstSourceDepartment), (QList<int>{1, 2, 3, 4, 5, 6}));
        QCOMPARE(w->lstDistDepartment->count(), 0);
    }

    // Row heights from 1 to 400 are taken (26, 400); 0, 401, text with non-digits and an empty box
    // are refused.
    void dialogOk_data() {
        QTest::addColumn<QString>("height");
        QTest::addColumn<bool>("taken");
        QTest::newRow("26") << "26" << true;
        QTest::newRow("400") << "400" << true;
        QTest::newRow("0") << "0" << false;
        QTest::newRow("401") << "401" << false;
        QTest::newRow("2a") << "2a" << false;
        QTest::newRow("empty") << "" << false;
    }
    void dialogOk() {
        QFETCH(QString, height);
        QFETCH(bool, taken);
        Fixture s(Platform::DbSqlite);
        add({1, "甲", 2, "1", 30, 1, 0, 1, QDate(2020, 1, 1)});
        setFields({{"XM", "姓名", 80, 1}});
        // A distinct default, so a refused OK can be seen to leave it unchanged.
        frmPreview::setDefaultRowHeight(7);
        auto* w = Platform::form<frmPeopleHmc>();
        MsgBoxRecorder msgs;
        Platform::ModalDriver driver;
        // No department chosen.
        w->cmdOK->click();
        QCOMPARE(msgs.lastText(), QStringLiteral("请选择部门科室！"));
        QCOMPARE(msgs.messages().first().icon, int(Platform::MsgInformation));
        QVERIFY(driver.shown().isEmpty());
        msgs.clear();

        // Item 1 is department 2, where 甲 works.
        w->lstSourceDepartment->item(1)->setSelected(true);
        QVERIFY(Platform::ModalDriver::click(w, QStringLiteral("select")));
        w->txtRowHeight->setText(height);
        w->cmdOK->click();
        if (!taken) {
            QCOMPARE(msgs.count(), 1);
            QCOMPARE(msgs.lastText(), QStringLiteral("行高必须是1到400之间的整数！"));
            QCOMPARE(msgs.messages().first().icon, int(Platform::MsgInformation));
            QCOMPARE(msgs.messages().first().title, QStringLiteral("提示信息"));
            QVERIFY(driver.shown().isEmpty());
            // A refused height changes neither the default row height nor the current module.
            QCOMPARE(frmPreview::DefaultRowHeight(), 7);
            QCOMPARE(frmPreview::CurrentModule(), QString());
            return;
        }
        QCOMPARE(msgs.count(), 0);
        QCOMPARE(driver.shown(), QStringList{QStringLiteral("MirtManage::frmPreview")});
        QCOMPARE(frmPreview::DefaultRowHeight(), height.toInt());
        // An accepted OK stores the row height and the module name 公司名册 followed by the fixed
        // date. It also stores the dialog's period: from 1 January, since 2026 has no month
        // records here, to today.
        QCOMPARE(frmPreview::CurrentModule(), QStringLiteral("公司名册2026-05-20"));
        QCOMPARE(frmPreview::StartDate(), QStringLiteral("2026-01-01"));
        QCOMPARE(frmPreview::EndDate(), QStringLiteral("2026-05-20"));
        QCOMPARE(printed(2), QStringList{"甲"});
        // The dialog stays loaded after opening the preview, so OK can be pressed again.
        QVERIFY(Platform::isLoaded<frmPeopleHmc>());
        // Again, from the same choices.
        exec(QStringLiteral("UPDATE MIRTPEOPLE SET XM='乙'"));
        // The second OK reads the records again: the new name 乙 prints and a second preview is
        // shown.
        w->cmdOK->click();
        QCOMPARE(driver.shown().size(), 2);
        QCOMPARE(printed(2), QStringList{"乙"});
    }
};

QTEST_MAIN(tst_rosterprint)
#include "tst_rosterprint.moc"
