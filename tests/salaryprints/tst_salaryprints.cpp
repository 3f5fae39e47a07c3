/*
 * Qt Test suite that drives the salary sheet form through its toolbar keys and checks the sheets
 * it builds: the attendance table, the payroll table, the text layer of a printed monthly summary,
 * and the delivered templates themselves. The helpers seed one database session with departments,
 * people and salary items, then open the sheet the way the month dialog would. Keys are pressed
 * under a ModalDriver that copies the preview window's document, so cells, merges, borders and row
 * heights can be checked afterwards. Each slot builds its own Session and must copy the templates
 * in before any key is pressed, because the builders open them from the session's report folder.
 */
#include "RightsFixture.h"
#include "reports/frmPreview.h"
#include "salary/frmMoneyDetail.h"
#include "salary/mdlGzkq.h"
#include "shell/mdlCodesMap.h"

#include "RelationLink/cmbRelationLink.h"
#include "sheet/SheetPrint.h"
#include "sheet/SheetRenderer.h"
#include "sheet/SheetView.h"
#include "ui/FileDialogs.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"

#include <QAction>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace MirtManage;
using namespace RightsFixture;
using Platform::ModalDriver;
using Platform::MsgBoxRecorder;
using Platform::SheetDocument;

namespace {

// Title that every recorded message box in this suite is compared against.
const QString kTitle = QStringLiteral("提示信息");
// Heading expected in cell (1,1) of both sheets; it is also the file name the attendance prints
// propose.
const QString kHeading = QStringLiteral("2008年度3月份工资考勤表");
// Text of the first cell of the payroll total row; the inner blanks are part of the comparison.
const QString kTotal = QStringLiteral("  合   计  ");

// Copies both delivered templates into the session's report folder. QVERIFY only returns from this
// helper, so a failed copy records the failure and the calling test still runs on.
void installTemplates(Session& s) {
    for (const char* name : {"gz_kq.cll", "gz_struct.cll"})
        QVERIFY(QFile::copy(TestSupport::deliveredDir() + QStringLiteral("/report/") + QLatin1String(name),
                            s.home.file(QStringLiteral("report/") + QLatin1String(name))));
}

// Departments 1 办公室, 2 车间, 3 成品/仓库 (nobody in it).
void addDepartments() {
    // Removes every department item except the heading row (CODE_ID 0), so the ids 1 to 3 inserted
    // below cannot collide with items the session already holds.
    exec(QStringLiteral("DELETE FROM CODES WHERE CODE_TYPE=8 AND CODE_ID>0"));
    const char* names[] = {"办公室", "车间", "成品/仓库"};
    // The loop gives ids i + 1, so the three names get 1, 2 and 3 in array order.
    for (int i = 0; i < 3; ++i)
        exec(QStringLiteral("INSERT INTO CODES (CODE_TYPE,CODE_ID,CODE_NAME,CANCELFLAG) VALUES (8,?,?,0)"),
             {i + 1, QString::fromUtf8(names[i])});
    // Rebuilds the code maps from CODES so that lookups such as colBM see the new department
    // names.
    fnSetCodesMap();
}

// A valid record on the books in March 2008; XM "人<id>", sex id % 2.
void addPerson(int id, int jkcj, const QVariant& bm, const QVariant& xb = QVariant(),
               const QVariant& yhzh = QVariant()) {
    // YXX 0, RYZT 1 and the span from 2000-01-01 to 2999-12-12 put the record on the books in
    // March 2008. With no sex given, XB is id % 2: id 3 gives 1 and id 2 gives 0. A typed
    // QVariant(QMetaType) passes isValid, so it is bound as it is rather than being replaced by
    // that default.
    exec(QStringLiteral("INSERT INTO MIRTPEOPLE (ID,XM,XB,JKCJ,BM,YHZH,JCRQ,LCRQ,YXX,RYZT) "
                        "VALUES (?,?,?,?,?,?,?,?,0,1)"),
         {id, QStringLiteral("人%1").arg(id), xb.isValid() ? xb : QVariant(id % 2), jkcj, bm, yhzh,
          QDate(2000, 1, 1), QDate(2999, 12, 12)});
}

// The sheet as the month dialog hands it over for March 2008 (22 required days).
frmMoneyDetail* openSheet(int rylx = 0) {
    // Builds the year's GZKQ rows before the form reads them, so people must be inserted before
    // this helper is called.
    fnInitGzkq(2008);
    // Fetches the sheet form itself; the setters below stand in for what the month dialog would
    // hand over.
    frmMoneyDetail* d = Platform::form<frmMoneyDetail>();
    d->setCurrentYear(2008);
    d->setCurrentMonth(3);
    d->setStartDate(QStringLiteral("2008-02-26"));
    d->setEndDate(QStringLiteral("2008-03-25"));
    d->setRylx(rylx);
    d->setYcq(22);
    // The YCQ3, SJCQ3 and MONEY3 columns are the month-3 columns of GZKQ; tests update MONEY3 and
    // SJCQ3 to change what March shows.
    d->setYcqField(QStringLiteral("YCQ3"));
    d->setSjcqField(QStringLiteral("SJCQ3"));
    d->setYgzField(QStringLiteral("MONEY3"));
    // Called only after every setter has run, so the form starts from the complete month settings.
    d->fnInitForm();
    return d;
}

// Presses a toolbar key of the sheet; a shown preview window hands its document to `seen`.
QStringList press(frmMoneyDetail* d, const char* key, SheetDocument* seen = nullptr) {
    // The callback runs for each modal window shown while the key is handled. Only a preview
    // window is accepted, and its document is copied out before the window closes.
    ModalDriver driver([&](QWidget* w) {
        auto* p = qobject_cast<frmPreview*>(w);
        QVERIFY(p);
        if (seen) *seen = p->Cell1->document();
    });
    // The key must exist on the toolbar; a null action would crash at the trigger.
    QAction* a = d->Toolbar1->button(QLatin1String(key));
    a->trigger();
    // Class names of the windows shown, for example {"MirtManage::frmPreview"}; an empty list
    // means nothing was shown, as for a direct print.
    return driver.shown();
}

// Cells c1..c2 of a row joined by "|".
QString line(const SheetDocument& doc, int r, int c1, int c2) {
    // SheetGetText takes the column first, then the row. Empty cells still add a segment, so eight
    // empty cells read "|||||||".
    QStringList cells;
    for (int c = c1; c <= c2; ++c)
        cells << doc.SheetGetText(c, r);
    return cells.join(QLatin1Char('|'));
}

// The rows of the printed table framed all round in columns c1..c2: "first-last", or "" when none is.
QString framedRows(const SheetDocument& doc, int c1, int c2) {
    // Scans rows 0 to SheetRowCount inclusive. A row with only some of the columns c1..c2 framed
    // on every edge returns "partly r". Framed rows must follow each other, otherwise "gap r" is
    // returned.
    int first = -1, last = -1;
    for (int r = 0; r <= doc.SheetRowCount(); ++r) {
        bool all = true, any = false;
        for (int c = c1; c <= c2; ++c) {
            // Only a cell with all four edges counts as framed; a cell with some edges counts as
            // unframed here, although it still trips the outside check below.
            const bool framed = doc.cell(c, r).borders == Platform::SheetEdgeAll;
            all &= framed;
            any |= framed;
        }
        if (any && !all) return QStringLiteral("partly %1").arg(r);
        if (all) {
            if (first < 0) first = r;
            if (last >= 0 && last != r - 1) return QStringLiteral("gap %1").arg(r);
            last = r;
        }
    }
    // Any border at all in the column just left of c1 or just right of c2 means the grid spills
    // out of the table, for example "outside 4".
    for (int r = 0; r <= doc.SheetRowCount(); ++r)
        if (doc.cell(c1 - 1, r).borders || doc.cell(c2 + 1, r).borders)
            return QStringLiteral("outside %1").arg(r);
    // For instance, a framed header in row 2 followed by four framed data rows gives "2-6".
    return first < 0 ? QString() : QStringLiteral("%1-%2").arg(first).arg(last);
}

// Orders the merges by top row, then left column, so the comparison with an expected list does not
// depend on the order in which the document stores them.
QList<QRect> sortedMerges(const SheetDocument& doc) {
    QList<QRect> m = doc.merges();
    std::sort(m.begin(), m.end(), [](const QRect& a, const QRect& b) {
        return std::make_pair(a.top(), a.left()) < std::make_pair(b.top(), b.left());
    });
    return m;
}

// Only the given items are active, in this order: name and width (a null width stays Null).
void setItems(const QList<QPair<QString, QVariant>>& items) {
    // Sets every existing salary item to state '0' first, so only the items inserted below are
    // active.
    exec(QStringLiteral("UPDATE GZ_STRUCT SET STATE='0'"));
    // Ids start at 100 and SORT_ID equals the id, so the columns follow the order of the list: the
    // first item is id 100, the second 101.
    int id = 100;
    for (const auto& item : items) {
        // An invalid width becomes a null int, so COL_WIDTH is stored as Null instead of as 0.
        exec(
            QStringLiteral("INSERT INTO GZ_STRUCT (ID,S_NAME,COL_WIDTH,SORT_ID,ADD_SUB,IS_CHANGE,STATE) "
                           "VALUES (?,?,?,?,1,'2','1')"),
            {id, item.first, item.second.isValid() ? item.second : QVariant(QMetaType::fromType<int>()), id});
        ++id;
    }
}

// The text of each page of a PDF, through pdftotext.
QStringList pdfPages(const QString& pdf, int pages) {
    // Runs pdftotext once per page, using -f n -l n and writing to standard output ("-"), so each
    // string holds exactly one page.
    QStringList out;
    for (int n = 1; n <= pages; ++n) {
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), QString::number(n), QStringLiteral("-l"), QString::number(n), pdf,
                    QStringLiteral("-")});
        // A timeout after 60 s or a non-zero exit returns an empty list, which the caller's size
        // check then reports.
        if (!text.waitForFinished(60000) || text.exitCode() != 0) return {};
        out << QString::fromUtf8(text.readAllStandardOutput());
    }
    return out;
}

} // namespace

class tst_salaryprints : public QObject {
    Q_OBJECT

private slots:
    // Runs once for the class, so every slot reads and writes private settings instead of the
    // user's.
    void initTestCase() { TestSupport::usePrivateSettings(); }
    // Clears the preview form's stored state before each slot, so a year, month or module set by
    // an earlier test cannot leak into the next one.
    void init() { Platform::formState<frmPreview>() = {}; }

    // --- the salary and attendance table ---

    void attendanceTablePrintsTheSheetsList_data() { TestSupport::addEngineRows(); }
    void attendanceTablePrintsTheSheetsList() {
        // Reads the database engine of the current data row; every slot that uses it runs once per
        // engine.
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        installTemplates(s);
        addDepartments();
        // Person 1 is in department 2 with JKCJ 0; persons 3, 4 and 5 also have JKCJ 0, so four
        // records appear on the sheet opened with rylx 1.
        addPerson(1, 0, 2);
        addPerson(2, 1, 1); // healthy: not on the "残疾人员" sheet
        addPerson(3, 0, 1);
        addPerson(4, 0, 9, QVariant(QMetaType::fromType<int>())); // a department the map lacks, no sex
        addPerson(5, 0, QVariant(QMetaType::fromType<int>()));    // no department
        // Builds the year's rows now, so that the updates below find rows for these people;
        // openSheet builds them again before the form reads them.
        fnInitGzkq(2008);
        // 1234567.891 must print as 1234567.89 and 21.5 days as 21.5, which shows amounts are cut
        // to two decimals while days are printed as they are.
        exec(QStringLiteral("UPDATE GZKQ SET MONEY3=1234567.891,SJCQ3=21.5 WHERE PEOPLEID=1"));
        exec(QStringLiteral("UPDATE GZKQ SET MONEY3=3000 WHERE PEOPLEID IN (4,5)"));
        frmMoneyDetail* d = openSheet(1);

        MsgBoxRecorder rec;
        SheetDocument doc;
        // Preview shows exactly one preview window and, as the next checks show, no message box.
        QCOMPARE(press(d, "Preview", &doc), QStringList{QStringLiteral("MirtManage::frmPreview")});
        QCOMPARE(rec.count(), 0);
        QCOMPARE(frmPreview::CurrentYear(), QStringLiteral("2008"));
        QCOMPARE(frmPreview::CurrentMonth(), QStringLiteral("3"));

        // Worked order for the four records: person 5 with a Null department first, then person 3
        // (department 1), person 1 (department 2), and person 4 (department 9, which has no name).
        // XB 1 prints as 女 for persons 5, 3 and 1, while person 4's Null sex stays empty.
        QCOMPARE(doc.SheetGetText(1, 1), kHeading);
        // The sheet's order (department, a Null one first on both engines, record); days as the sheet
        // filled them in, a Null salary empty, a department the map lacks and a Null sex empty.
        QStringList expected{
            QStringLiteral("办公室|残疾|人3|女|22|22|"),
            QStringLiteral("车间|残疾|人1|女|22|21.5|1234567.89"),
            QStringLiteral("|残疾|人4||22|22|3000"),
        };
        // A Null department reads as code 0, which the delivered map names.
        const QString noDepartment =
            colBM.value(QStringLiteral("0")) + QStringLiteral("|残疾|人5|女|22|22|3000");
        // The no-department line depends on the map naming code 0, so an empty name would make the
        // check meaningless.
        QVERIFY(!colBM.value(QStringLiteral("0")).isEmpty());
        expected.prepend(noDepartment);
        for (int i = 0; i < expected.size(); ++i)
            expected[i].prepend(QString::number(i + 1) + QLatin1Char('|'));
        for (int i = 0; i < expected.size(); ++i) {
            // Data starts in row 3, under the header in row 2; each data row is 22 high with
            // alignment code 36 in all eight columns.
            QCOMPARE(line(doc, 3 + i, 1, 8), expected[i]);
            QCOMPARE(doc.rowHeight(3 + i), 22);
            for (int c = 1; c <= 8; ++c)
                QCOMPARE(doc.cell(c, 3 + i).alignment, SheetDocument::alignmentOfCode(36));
        }
        // Row 7, the first template row after the data, is left empty.
        QCOMPARE(line(doc, 7, 1, 8), QStringLiteral("|||||||"));
        // Four people fit inside the template's 20 rows, so neither the row count nor the column
        // count changes.
        QCOMPARE(doc.SheetRowCount(), 20);
        QCOMPARE(doc.SheetColCount(), 8);
        // Only the header row and the four data rows are framed; the unused template rows 7 to 20
        // stay bare.
        QCOMPARE(framedRows(doc, 1, 8), QStringLiteral("2-6"));
        QVERIFY(doc.SheetSwitch(4));
    }

    // Worked cases: 0 people leaves the 20 template rows and frames only the header; 18 people
    // fill rows 3 to 20 exactly (2 + 18 = 20); 19 people add one row, giving 21.
    void attendanceTableAppendsFromTheNineteenth_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("persons");
        QTest::addColumn<int>("lastRow");
        QTest::addColumn<QString>("framed");
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)}) {
            const char* e = kind == Platform::DbSqlite ? "sqlite" : "postgres";
            QTest::addRow("%s none", e) << kind << 0 << 20 << QStringLiteral("2-2");
            QTest::addRow("%s 18", e) << kind << 18 << 20 << QStringLiteral("2-20");
            QTest::addRow("%s 19", e) << kind << 19 << 21 << QStringLiteral("2-21");
        }
    }
    void attendanceTableAppendsFromTheNineteenth() {
        MIRT_FETCH_ENGINE(kind);
        QFETCH(int, persons);
        QFETCH(int, lastRow);
        QFETCH(QString, framed);
        Session s(kind);
        installTemplates(s);
        addDepartments();
        for (int id = 1; id <= persons; ++id)
            addPerson(id, 1, 1);
        frmMoneyDetail* d = openSheet();
        SheetDocument doc;
        press(d, "Preview", &doc);
        QCOMPARE(doc.SheetRowCount(), lastRow);
        QCOMPARE(framedRows(doc, 1, 8), framed);
        // The last person's number sits in row 2 + persons, for example "19" in row 21.
        if (persons) QCOMPARE(doc.SheetGetText(1, 2 + persons), QString::number(persons));
    }

    // "Print" goes straight to the printer without the window; a build that fails shows one message and
    // neither prints nor shows anything, whatever was built before.
    void printsGoStraightAndFailuresPrintNothing_data() {
        // Three keys times three faults times two engines give 18 rows. A build fault names the
        // sheet it failed to build; a missing template names the template file with error code -1.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<QString>("message");
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)}) {
            const char* e = kind == Platform::DbSqlite ? "sqlite" : "postgres";
            for (const char* key : {"Print", "Preview", "TablePrint"}) {
                const QString failure = QLatin1String(key) == QLatin1String("TablePrint")
                                            ? QStringLiteral("生成工资表错误！")
                                            : QStringLiteral("生成工资考勤表错误！");
                QTest::addRow("%s %s unfilled sheet", e, key)
                    << kind << QString::fromLatin1(key) << QStringLiteral("unfilled") << failure;
                QTest::addRow("%s %s failing statement", e, key)
                    << kind << QString::fromLatin1(key) << QStringLiteral("failing") << failure;
                QTest::addRow("%s %s missing template", e, key)
                    << kind << QString::fromLatin1(key) << QStringLiteral("template")
                    << QStringLiteral("打开报表模板%1失败！错误码=-1")
                           .arg(QLatin1String(key) == QLatin1String("TablePrint") ? "gz_struct.cll"
                                                                                  : "gz_kq.cll");
            }
        }
    }
    void printsGoStraightAndFailuresPrintNothing() {
        MIRT_FETCH_ENGINE(kind);
        QFETCH(QString, key);
        QFETCH(QString, fault);
        QFETCH(QString, message);
        Session s(kind);
        installTemplates(s);
        addDepartments();
        addPerson(1, 1, 1);
        QTemporaryDir pdfs;
        // Records every print as a PDF in the temporary folder instead of sending it to a printer.
        Platform::SheetPrintRecorder printer(pdfs.path());

        frmMoneyDetail* d = nullptr;
        if (fault == QLatin1String("unfilled")) {
            // The form is loaded but fnInitForm has never run, so the key finds no statement to
            // build from.
            d = Platform::form<frmMoneyDetail>(); // loaded, never filled: no statement yet
        } else {
            d = openSheet();
            // A good print first: the failure below must not reprint it.
            QVERIFY(press(d, "Print").isEmpty());
            QCOMPARE(printer.records().size(), 1);
            QCOMPARE(printer.records().at(0).kind, Platform::SheetPrintRecord::Direct);
            QCOMPARE(printer.records().at(0).pages, 1);
            QVERIFY(!Platform::form<frmPreview>()->isVisible());
            QCOMPARE(Platform::form<frmPreview>()->Cell1->SheetGetText(4, 3), QStringLiteral("人1"));
            if (fault == QLatin1String("failing")) {
                // Renaming GZKQ makes the next build's query fail, with the database's reason
                // appended to the message.
                exec(QStringLiteral("ALTER TABLE GZKQ RENAME TO GZKQ_GONE"));
            } else {
                // Both templates are removed, so every key fails while opening its template.
                QVERIFY(QFile::remove(s.home.file(QStringLiteral("report/gz_kq.cll"))));
                QVERIFY(QFile::remove(s.home.file(QStringLiteral("report/gz_struct.cll"))));
            }
        }
        // Counted before the failing press, so the size check shows that the earlier good print is
        // not repeated.
        const qsizetype before = printer.records().size();
        MsgBoxRecorder rec;
        QVERIFY(press(d, key.toLatin1().constData()).isEmpty());
        QCOMPARE(printer.records().size(), before);
        QCOMPARE(rec.count(), 1);
        QVERIFY2(rec.lastText().startsWith(message), qPrintable(rec.lastText()));
        // Build faults add the reason after the fixed text; the template fault's text may be
        // exactly the fixed message.
        if (fault != QLatin1String("template")) QVERIFY(rec.lastText().size() > message.size()); // the reason
        QCOMPARE(rec.messages().at(0).icon, int(Platform::MsgExclamation));
        QCOMPARE(rec.messages().at(0).title, kTitle);
    }

    // Each print proposes its own title in the remembered folder for saving, Excel and print to PDF, even
    // right after another report was previewed.
    void proposedNames_data() {
        // TablePrint's title comes from the module "工资表->所有部门" with '>' replaced by '_', which
        // gives "工资表-_所有部门".
        QTest::addColumn<QString>("key");
        QTest::addColumn<QString>("title");
        QTest::newRow("Preview") << "Preview" << kHeading;
        QTest::newRow("Print") << "Print" << kHeading;
        QTest::newRow("TablePrint") << "TablePrint" << QStringLiteral("工资表-_所有部门");
    }
    void proposedNames() {
        QFETCH(QString, key);
        QFETCH(QString, title);
        Session s(Platform::DbSqlite);
        installTemplates(s);
        addDepartments();
        addPerson(1, 1, 1);
        frmMoneyDetail* d = openSheet();
        // A title left behind by another report; each print must replace it with its own.
        frmPreview::setCurrentModule(QStringLiteral("2026参保情况表")); // the report previewed before
        QTemporaryDir pdfs;
        Platform::SheetPrintRecorder printer(pdfs.path());
        Platform::FileDialogScript files; // every dialog cancelled
        // In the preview, Save and Excel each open a file dialog, which is cancelled, and Print
        // adds the single print record.
        ModalDriver driver([&](QWidget* w) {
            auto* p = qobject_cast<frmPreview*>(w);
            QVERIFY(p);
            for (const char* button : {"Save", "Excel", "Print"})
                emit p->Toolbar1->buttonClicked(QLatin1String(button));
        });
        // The key is triggered directly; Print shows no preview, so the callback above never runs
        // for it.
        d->Toolbar1->button(key)->trigger();
        const QString proposed = QDir(Platform::rememberedFolder()).filePath(title);
        QCOMPARE(printer.records().size(), 1);
        // The proposed PDF is the remembered folder joined with the title plus ".pdf", for
        // instance "<folder>/2008年度3月份工资考勤表.pdf".
        QCOMPARE(printer.records().at(0).proposedPdf, proposed + QStringLiteral(".pdf"));
        // Print goes straight to the printer without any file dialog; the other two keys ask
        // twice, once for Save and once for Excel, both in the proposed folder.
        QCOMPARE(files.requests().size(), key == QLatin1String("Print") ? 0 : 2);
        for (const Platform::FileDialogRequest& r : files.requests())
            QCOMPARE(r.dir, proposed);
    }

    // --- the payroll table ---

    void payrollColumnsFollowTheItems_data() {
        // Rows with 0, 3 and 5 items on each engine; the 3-item case uses the Table key and the
        // others TablePrint, so both keys build the same payroll.
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("items");
        QTest::addColumn<QString>("key");
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)}) {
            const char* e = kind == Platform::DbSqlite ? "sqlite" : "postgres";
            QTest::addRow("%s 0 items", e) << kind << 0 << QStringLiteral("TablePrint");
            QTest::addRow("%s 3 items", e) << kind << 3 << QStringLiteral("Table");
            QTest::addRow("%s 5 items", e) << kind << 5 << QStringLiteral("TablePrint");
        }
    }
    void payrollColumnsFollowTheItems() {
        MIRT_FETCH_ENGINE(kind);
        QFETCH(int, items);
        QFETCH(QString, key);
        Session s(kind);
        installTemplates(s);
        addDepartments();
        // Person 1, in department 2, has an account number; person 2, in department 1, has none
        // and, after the update below, no name either.
        addPerson(1, 1, 2, QVariant(), QStringLiteral("6222000011112222"));
        addPerson(2, 0, 1); // no account number
        exec(QStringLiteral("UPDATE MIRTPEOPLE SET XM=NULL WHERE ID=2"));
        const QList<QPair<QString, QVariant>> all{{QStringLiteral("姓名"), 4},
                                                  {QStringLiteral("银行帐号"), 8},
                                                  {QStringLiteral("基本工资"), 5},
                                                  {QStringLiteral("奖金"), 3},
                                                  {QStringLiteral("实发"), 2}};
        // mid(0, items) keeps the first items entries of the list, so with 3 items the account is
        // in column 3 and there is no bonus column.
        setItems(all.mid(0, items));
        frmMoneyDetail* d = openSheet();

        MsgBoxRecorder rec;
        SheetDocument doc;
        QCOMPARE(press(d, key.toLatin1().constData(), &doc),
                 QStringList{QStringLiteral("MirtManage::frmPreview")});
        QCOMPARE(rec.count(), 0);
        QCOMPARE(frmPreview::CurrentModule(), QStringLiteral("工资表->所有部门"));

        // Item k goes into column k + 1, after the number column, but the table is never narrower
        // than the template's four columns: 0 or 3 items give 4 columns, 5 items give 6.
        const int last = qMax(4, items + 1);
        QCOMPARE(doc.SheetColCount(), last);
        // With more than three items the title rows stretch to the last column and the date cell
        // is merged from column 4 to the end; otherwise the template's merges stay. In both cases
        // columns 1 and 2 of the total row 6 are merged.
        const QList<QRect> merges =
            items > 3 ? QList<QRect>{QRect(QPoint(0, 0), QPoint(last, 0)),
                                     QRect(QPoint(1, 1), QPoint(last, 1)), QRect(QPoint(1, 2), QPoint(3, 2)),
                                     QRect(QPoint(4, 2), QPoint(last, 2)), QRect(QPoint(1, 6), QPoint(2, 6))}
                      : QList<QRect>{QRect(QPoint(0, 0), QPoint(4, 0)), QRect(QPoint(1, 1), QPoint(4, 1)),
                                     QRect(QPoint(1, 2), QPoint(3, 2)), QRect(QPoint(1, 6), QPoint(2, 6))};
        QCOMPARE(sortedMerges(doc), merges);
        QCOMPARE(doc.SheetGetText(1, 1), kHeading);
        QCOMPARE(doc.SheetGetText(1, 2), QStringLiteral("部门：所有部门"));
        QCOMPARE(doc.SheetGetText(4, 2), QStringLiteral("编制日期：    月  日"));
        // The date line keeps alignment code 2 in column 4.
        QCOMPARE(doc.cell(4, 2).alignment, SheetDocument::alignmentOfCode(2));

        // Header and widths: item k in column k + 1, COL_WIDTH × 20 + 3; the template's columns otherwise.
        QStringList header{QStringLiteral("序号")};
        for (int k = 0; k < items; ++k)
            header << all[k].first;
        while (header.size() < last)
            header << QString();
        QCOMPARE(line(doc, 3, 1, last), header.join(QLatin1Char('|')));
        for (int c = 2; c <= last; ++c) {
            // Worked widths: 姓名 at 4 gives 4 × 20 + 3 = 83, 银行帐号 at 8 gives 163; a column with no
            // item keeps the default width.
            QCOMPARE(doc.colWidth(c),
                     c - 2 < items ? all[c - 2].second.toInt() * 20 + 3 : doc.defaultColWidth());
            QCOMPARE(doc.cell(c, 3).alignment, SheetDocument::alignmentOfCode(36));
        }

        // Lines: number, name in column 2, the account in the account column (a Null one empty), amounts
        // left empty; then the total line.
        const QString account = items >= 2 ? QStringLiteral("6222000011112222") : QString();
        QCOMPARE(doc.SheetGetText(1, 4), QStringLiteral("1"));
        QCOMPARE(doc.SheetGetText(2, 4), QString()); // record 2 (department 1) first, its name is Null
        QCOMPARE(doc.SheetGetText(3, 4), QString());
        QCOMPARE(doc.SheetGetText(1, 5), QStringLiteral("2"));
        QCOMPARE(doc.SheetGetText(2, 5), QStringLiteral("人1"));
        QCOMPARE(doc.SheetGetText(3, 5), account);
        for (int r = 4; r <= 5; ++r) {
            // Data rows are 28 high and the total row is 32 high; the number and name columns use
            // alignment code 36.
            QCOMPARE(doc.rowHeight(r), 28);
            QCOMPARE(doc.cell(1, r).alignment, SheetDocument::alignmentOfCode(36));
            QCOMPARE(doc.cell(2, r).alignment, SheetDocument::alignmentOfCode(36));
        }
        QCOMPARE(doc.SheetGetText(1, 6), kTotal);
        QCOMPARE(doc.rowHeight(6), 32);
        // Header in row 3, two people in rows 4 and 5, and the total in row 6, all framed.
        QCOMPARE(doc.SheetRowCount(), 6);
        QCOMPARE(framedRows(doc, 1, last), QStringLiteral("3-6"));
    }

    // The payroll lists a person without a department first on both engines, then by department and record.
    void payrollListsNoDepartmentFirst_data() { TestSupport::addEngineRows(); }
    void payrollListsNoDepartmentFirst() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        installTemplates(s);
        addDepartments();
        // Person 3 has no department; persons 2 and 4 are in department 1 and person 1 is in
        // department 2.
        addPerson(1, 1, 2);
        addPerson(2, 1, 1);
        addPerson(3, 1, QVariant(QMetaType::fromType<int>()));
        addPerson(4, 1, 1);
        exec(QStringLiteral(
            "UPDATE MIRTPEOPLE SET XB=0 WHERE ID=2")); // moved to the end of the server's storage
        setItems({{QStringLiteral("姓名"), 4}});
        frmMoneyDetail* d = openSheet();
        MsgBoxRecorder rec;
        SheetDocument doc;
        press(d, "Table", &doc);
        QCOMPARE(rec.count(), 0);
        QStringList names;
        for (int r = 4; r <= 7; ++r)
            names << doc.SheetGetText(2, r);
        // Person 2 comes before person 4 although the update moved it after person 4 in the
        // table's storage, so the list is ordered by department and record rather than by the
        // order the server returns rows in.
        QCOMPARE(names, (QStringList{"人3", "人2", "人4", "人1"}));
    }

    void payrollHeaderNames_data() {
        QTest::addColumn<QString>("name");
        QTest::addColumn<QVariant>("width");
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("split");
        QTest::addColumn<bool>("account");
        const QVariant none;
        // Worked splits: eight characters at width 4 and nine at width 3 both break after the
        // fourth character with "\r"; six or four characters at width 4 stay on one line, as they
        // do at width 0 or Null.
        QTest::newRow("8 at 4 split") << QStringLiteral("基本工资补贴合计") << QVariant(4)
                                      << QStringLiteral("基本工资\r补贴合计") << true << false;
        QTest::newRow("6 at 4 kept") << QStringLiteral("岗位津贴补助") << QVariant(4)
                                     << QStringLiteral("岗位津贴补助") << false << false;
        QTest::newRow("9 at 3 split") << QStringLiteral("一二三四五六七八九") << QVariant(3)
                                      << QStringLiteral("一二三四\r五六七八九") << true << false;
        QTest::newRow("4 at 4 kept") << QStringLiteral("加班费用") << QVariant(4)
                                     << QStringLiteral("加班费用") << false << false;
        QTest::newRow("width 0 kept")
            << QStringLiteral("加班费用") << QVariant(0) << QStringLiteral("加班费用") << false << false;
        QTest::newRow("width null kept")
            << QStringLiteral("加班费用") << none << QStringLiteral("加班费用") << false << false;
        // Only the account name, even with blanks between its characters, fills its column with
        // the account number; a name written with a different account character does not.
        QTest::newRow("blanks around the account")
            << QStringLiteral("银 行 帐 号") << QVariant(8) << QStringLiteral("银 行 帐 号") << false << true;
        QTest::newRow("other account character")
            << QStringLiteral("账号") << QVariant(4) << QStringLiteral("账号") << false << false;
    }
    void payrollHeaderNames() {
        QFETCH(QString, name);
        QFETCH(QVariant, width);
        QFETCH(QString, text);
        QFETCH(bool, split);
        QFETCH(bool, account);
        Session s(Platform::DbSqlite);
        installTemplates(s);
        addDepartments();
        addPerson(1, 1, 1, QVariant(), QStringLiteral("6222"));
        // The tested item is the second one, so its header is in column 3 and its values in column
        // 3 of row 4.
        setItems({{QStringLiteral("姓名"), 4}, {name, width}});
        SheetDocument doc;
        press(openSheet(), "TablePrint", &doc);
        QCOMPARE(doc.SheetGetText(3, 3), text);
        SheetDocument shipped;
        // The untouched template supplies the header height a name kept on one line must leave
        // unchanged.
        shipped.SheetOpenFile(TestSupport::deliveredDir() + QStringLiteral("/report/gz_struct.cll"));
        // A split header raises row 3 to 60.
        QCOMPARE(doc.rowHeight(3), split ? 60 : shipped.rowHeight(3));
        // A positive width gives width × 20 + 3; 0 or Null keep the default width.
        QCOMPARE(doc.colWidth(3), width.toInt() > 0 ? width.toInt() * 20 + 3 : doc.defaultColWidth());
        QCOMPARE(doc.SheetGetText(3, 4), account ? QStringLiteral("6222") : QString());
        QCOMPARE(doc.SheetGetText(2, 4), QStringLiteral("人1"));
    }

    // A chosen department with nobody in it: its name on the sheet and in the title, which the save dialog
    // proposes as a plain file name; the total line in row 4.
    void payrollOfAnEmptyDepartment_data() { TestSupport::addEngineRows(); }
    void payrollOfAnEmptyDepartment() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        installTemplates(s);
        addDepartments();
        addPerson(1, 1, 1, QVariant(), QStringLiteral("6222"));
        frmMoneyDetail* d = openSheet();
        // Item 3 is the department with nobody in it; cmdOK then applies the choice to the sheet.
        d->cmbBm->SelectItem(3);
        QCOMPARE(d->departmentText(), QStringLiteral("成品/仓库"));
        d->cmdOK->click();

        SheetDocument doc;
        Platform::FileDialogScript files; // the save dialog is cancelled
        ModalDriver driver([&](QWidget* w) {
            auto* p = qobject_cast<frmPreview*>(w);
            QVERIFY(p);
            // The document is copied before Save is clicked, so it holds the sheet as built.
            doc = p->Cell1->document();
            emit p->Toolbar1->buttonClicked(QStringLiteral("Save"));
        });
        d->Toolbar1->button(QStringLiteral("TablePrint"))->trigger();
        QCOMPARE(frmPreview::CurrentModule(), QStringLiteral("工资表->成品/仓库"));
        QCOMPARE(files.requests().size(), 1);
        // The save dialog proposes the title with '>' and '/' both replaced by '_', which gives
        // "工资表-_成品_仓库".
        QCOMPARE(QFileInfo(files.requests().at(0).dir).fileName(), QStringLiteral("工资表-_成品_仓库"));
        QCOMPARE(doc.SheetGetText(1, 2), QStringLiteral("部门：成品/仓库"));
        // The department line uses alignment code 1.
        QCOMPARE(doc.cell(1, 2).alignment, SheetDocument::alignmentOfCode(1));
        // With no people the total line follows the header directly: header in row 3, total in row
        // 4, both framed.
        QCOMPARE(doc.SheetRowCount(), 4);
        QCOMPARE(doc.SheetGetText(1, 4), kTotal);
        // mergeAt returns the whole merge for any cell inside it, here columns 1 to 2 of row 4.
        QCOMPARE(doc.mergeAt(2, 4), QRect(QPoint(1, 4), QPoint(2, 4)));
        QCOMPARE(doc.rowHeight(4), 32);
        QCOMPARE(framedRows(doc, 1, 4), QStringLiteral("3-4"));
    }

    // --- the text layer of a printed summary ---

    // Each page of the salary summary by month holds in its text what it shows: the title on the first page
    // only, the header rows on every page, each person's number and name on the page of their rows.
    void summaryPagesHoldOnlyTheirOwnText_data() { TestSupport::addEngineRows(); }
    void summaryPagesHoldOnlyTheirOwnText() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        QVERIFY(QFile::copy(TestSupport::deliveredDir() + QStringLiteral("/report/gzczfyhz.cll"),
                            s.home.file(QStringLiteral("report/gzczfyhz.cll"))));
        // Gives each month of 2003 a span from its first to its last day, for example 2003-02-01
        // to 2003-02-28 via addMonths(1).addDays(-1), with 22 required days.
        exec(QStringLiteral("DELETE FROM MONTHDATE WHERE YD=2003"));
        for (int m = 1; m <= 12; ++m) {
            const QDate first(2003, m, 1);
            exec(QStringLiteral("INSERT INTO MONTHDATE (YD,YF,KSRQ,JSRQ,YCQ) VALUES (2003,?,?,?,22)"),
                 {m, first, first.addMonths(1).addDays(-1)});
        }
        exec(QStringLiteral("DELETE FROM MIRTPEOPLE"));
        exec(QStringLiteral("DELETE FROM GZKQ"));
        // Forty people in department 1, each with a January GZKQ row of 1000 and 21.5 days, give
        // enough rows to spread over at least two pages.
        const int persons = 40;
        for (int id = 1; id <= persons; ++id) {
            exec(QStringLiteral("INSERT INTO MIRTPEOPLE (ID,XM,BM,JKCJ,RYLX,JCRQ,LCRQ,YXX,RYZT) "
                                "VALUES (?,?,1,1,0,?,?,0,1)"),
                 {id, QStringLiteral("员%1号").arg(id), QDate(2000, 1, 1), QDate(2999, 12, 12)});
            exec(QStringLiteral(
                     "INSERT INTO GZKQ (PEOPLEID,MONEYYEAR,MONEY1,SJCQ1) VALUES (?,2003,1000,21.5)"),
                 {id});
        }
        frmPreview::setCurrentYear(QStringLiteral("2003"));
        MsgBoxRecorder msgs;
        // Builds the summary of months 1 to 12 directly on the preview form; it must raise no
        // message.
        QVERIFY(Platform::form<frmPreview>()->fnGzCzFyhz(1, 12, 0, 0));
        QCOMPARE(msgs.count(), 0);
        const SheetDocument& doc = Platform::form<frmPreview>()->Cell1->document();
        const QString title = doc.SheetGetText(1, 1);
        QVERIFY(title.contains(QStringLiteral("分月汇总表")));
        // The page split used for printing; each page lists the cells it shows, which is what the
        // text of each page is compared with.
        const QList<Platform::SheetPrintPage> pages = Platform::sheetPages(doc);
        QVERIFY(pages.size() >= 2);
        const QString pdf = s.home.file(QStringLiteral("summary.pdf"));
        // The PDF is exported from the same preview cell, so its pages match the pages computed
        // above.
        QCOMPARE(Platform::form<frmPreview>()->Cell1->SheetExportPdf(pdf), 1);
        const QStringList texts = pdfPages(pdf, int(pages.size()));
        QCOMPARE(texts.size(), pages.size());
        for (int n = 0; n < pages.size(); ++n) {
            const QString& text = texts[n];
            QCOMPARE(text.contains(title), n == 0);
            QVERIFY2(text.contains(doc.SheetGetText(3, 2)), qPrintable(text)); // the repeated header
            for (int id = 1; id <= persons; ++id) {
                // Person n starts in row 4 + 2 × (n − 1): person 1 in row 4, person 40 in row 82.
                const int row = 4 + 2 * (id - 1); // a person's two rows, number and name merged over both
                const bool here = pages[n].cells.contains(1, row);
                QCOMPARE(text.contains(QStringLiteral("员%1号").arg(id)), here);
                // The number is compared as a whole word after splitting on white space, so "1" is
                // not found inside "10", "21.5" or "1000".
                QCOMPARE(text.split(QRegularExpression(QStringLiteral("\\s+"))).contains(QString::number(id)),
                         here);
            }
        }
    }

    // --- the delivered templates ---

    void shippedTemplates_data() {
        // Each text entry is "column,row,text"; the text must not contain a comma. The default
        // split keeps empty parts, so "1,3," checks that the cell is empty.
        QTest::addColumn<QString>("file");
        QTest::addColumn<int>("lastCol");
        QTest::addColumn<int>("lastRow");
        QTest::addColumn<QList<QRect>>("merges");
        QTest::addColumn<QStringList>("texts"); // "c,r,text"
        QTest::newRow("gz_kq") << QStringLiteral("gz_kq.cll") << 8 << 20
                               << QList<QRect>{QRect(QPoint(1, 1), QPoint(8, 1))}
                               << QStringList{
                                      "1,2,序号", "2,2,部门",       "3,2,健康残疾",     "4,2,姓名",
                                      "5,2,性别", "6,2,应出勤天数", "7,2,实际出勤天数", "8,2,月工资(元)",
                                      "1,3,",     "8,20,"};
        QTest::newRow("gz_struct") << QStringLiteral("gz_struct.cll") << 4 << 3
                                   << QList<QRect>{QRect(QPoint(0, 0), QPoint(4, 0)),
                                                   QRect(QPoint(1, 1), QPoint(4, 1)),
                                                   QRect(QPoint(1, 2), QPoint(3, 2))}
                                   << QStringList{"1,2,部门：所有部门", "4,2,编制日期：    月  日",
                                                  "1,3,序号", "2,3,", "4,3,"};
    }
    void shippedTemplates() {
        QFETCH(QString, file);
        QFETCH(int, lastCol);
        QFETCH(int, lastRow);
        QFETCH(QList<QRect>, merges);
        QFETCH(QStringList, texts);
        SheetDocument doc;
        // SheetOpenFile returns 1 when the file opens.
        QCOMPARE(doc.SheetOpenFile(TestSupport::deliveredDir() + QStringLiteral("/report/") + file), 1);
        QCOMPARE(doc.SheetColCount(), lastCol);
        QCOMPARE(doc.SheetRowCount(), lastRow);
        QCOMPARE(sortedMerges(doc), merges);
        for (const QString& t : texts) {
            const QStringList p = t.split(QLatin1Char(','));
            QCOMPARE(doc.SheetGetText(p[0].toInt(), p[1].toInt()), p[2]);
        }
        // Body rows come unframed; the builders draw the grid.
        for (int r = 3; r <= lastRow; ++r)
            for (int c = 0; c <= lastCol; ++c)
                QCOMPARE(doc.cell(c, r).borders, 0);
    }
};

QTEST_MAIN(tst_salaryprints)
#include "tst_salaryprints.moc"
