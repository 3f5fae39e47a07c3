/*
 * Checks the report-form windows end to end, driving each modal window from code. The selection
 * dialog frmReportUpdateSelect picks a year, and a month for type 3, for a report type;
 * frmReportUpload then opens that year's file, made from a template in relationreport/, and fills
 * keyed cells from COMPANYINFO. The designer frmFieldRelation links template cells to fields and
 * saves templates, and the viewer frmReportView opens, saves, exports and prints files. Each test
 * builds a Session (a database engine and a home folder), calls prepare, and records message
 * boxes, file dialogs and prints through recorder objects instead of showing them. init and
 * cleanup reset static form state and the fixed clock, so no test's setup carries into the next.
 */
#include "RightsFixture.h"
#include "reports/frmFieldRelation.h"
#include "reports/frmReportUpdateSelect.h"
#include "reports/frmReportUpload.h"
#include "reports/frmReportView.h"
#include "shell/ModuleRoutes.h"
#include "shell/frmFrame.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlRule.h"

#include "RelationLink/cmbRelationLink.h"
#include "sheet/SheetPrint.h"
#include "sheet/SheetView.h"
#include "ui/Clock.h"
#include "ui/FileDialogs.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"
#include "ui/SaveTarget.h"

#include <QApplication>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QListWidget>
#include <QRegularExpression>
#include <QSet>
#include <QTemporaryDir>
#include <QtTest>

#include <csignal>
#include <sched.h>
#include <sys/mount.h>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace MirtManage;
using namespace RightsFixture;
using Platform::ModalDriver;
using Platform::MsgBoxRecorder;
using Platform::SheetDocument;

namespace {
// kCompany is the name prepare writes into COMPANYINFO.GSMC and the text expected in a filled
// company-name cell; kRed text on kWhite is the look of a linked cell, and kBlack the text colour
// a filled cell is expected to get.
const QString kCompany = QStringLiteral("福利示范厂");
const QColor kRed(255, 0, 0), kBlack(0, 0, 0), kWhite(255, 255, 255);

// The session's home gets the delivered relationreport folder, a company row and March 2005 as today.
void prepare(Session& s) {
    // Copies every delivered template into the session's home, so tests can overwrite, damage or
    // delete templates without touching the delivered set that deliveredTemplates reads.
    const QString from = TestSupport::deliveredDir() + QStringLiteral("/relationreport");
    for (const QString& f : QDir(from).entryList(QDir::Files))
        QVERIFY(QFile::copy(from + QLatin1Char('/') + f, s.home.file(QStringLiteral("relationreport/") + f)));
    // Starts each test with no year files; firstOkCreatesSecondReopens checks that this folder is
    // absent before its first OK.
    QDir(s.home.file(QStringLiteral("reportupload"))).removeRecursively();
    // These values are what the fill checks compare against: DZ appears as written, ZCRQ as
    // 2001-07-09 and FSCRYBL as the text 25.
    exec(QStringLiteral("UPDATE COMPANYINFO SET GSMC=?, DZ=?, ZCRQ=?, FSCRYBL=? WHERE ID=1"),
         {kCompany, QStringLiteral("河西路8号"), QDate(2001, 7, 9), 25});
    // With today fixed at 15 March 2005, the dialog defaults to 2005 and March, and a form opened
    // without changing the year is saved as 2005.cll.
    Platform::setFixedNow(QDateTime(QDate(2005, 3, 15), QTime(9, 0)));
    // With 2003 as the first year the year list runs 2005, 2004, 2003: formTypes expects three
    // entries, and index 1 stands for 2004.
    intStartYear = 2003;
}

// Sends the activation event straight to the widget, so tests get the window's activation handling
// without a window manager focusing the window; viewerRights checks toolbar buttons only after
// this.
void activate(QWidget* w) {
    QEvent e(QEvent::WindowActivate);
    QApplication::sendEvent(w, &e);
}

// The first cell whose key is `key` (exact), or (-1,-1).
QPoint keyCell(const SheetDocument& d, const QString& key) {
    // Both bounds are inclusive, so the counts act as last indexes: a document with column count 4
    // and row count 5 is scanned over columns 0..4 and rows 0..5. The scan goes row by row, left
    // to right, so the topmost and then leftmost match wins. The key match is exact, so a cell
    // keyed companyinfo.gsmc is not found under COMPANYINFO.GSMC.
    for (int r = 0; r <= d.SheetRowCount(); ++r)
        for (int c = 0; c <= d.SheetColCount(); ++c)
            if (d.SheetGetCellKey(c, r) == key) return {c, r};
    // Callers pass the result straight into cell calls without checking for this value.
    return {-1, -1};
}

// The cell right of the label `label`.
QPoint besideLabel(const SheetDocument& d, const QString& label) {
    // Scans in the same order as keyCell, with an exact text match; the returned column is one
    // past the label's, even when the label sits in the last column.
    for (int r = 0; r <= d.SheetRowCount(); ++r)
        for (int c = 0; c <= d.SheetColCount(); ++c)
            if (d.SheetGetText(c, r) == label) return {c + 1, r};
    return {-1, -1};
}

// A missing or unreadable file yields an empty array, so a comparison with QByteArray() passes for
// a file that was created empty and then never written.
QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs the selection dialog of `type` through OK; `inForm` works the form window while it is shown.
void runForm(int type, const std::function<void(frmReportUpload*)>& inForm,
             const std::function<void(frmReportUpdateSelect*)>& inDialog = {}) {
    // The type is stored on the dialog class before it is shown; dispatcherKeys reads it back
    // through SetReportType while the dialog is up.
    frmReportUpdateSelect::setSetReportType(type);
    // Called for each modal window as it is shown. For the dialog, the optional inDialog step runs
    // first, then cmdOk is clicked, which leads to the form window; for the form, inForm does its
    // work while the form is modal.
    ModalDriver driver([&](QWidget* w) {
        if (auto* d = qobject_cast<frmReportUpdateSelect*>(w)) {
            if (inDialog) inDialog(d);
            QVERIFY(ModalDriver::click(d, QStringLiteral("cmdOk")));
        } else if (auto* f = qobject_cast<frmReportUpload*>(w)) {
            inForm(f);
        }
    });
    // Returns only once the modal chain is over; afterwards the dialog must be unloaded, and the
    // driver must have seen exactly the dialog and then the form, in that order.
    Platform::showModal(Platform::form<frmReportUpdateSelect>());
    QVERIFY(!Platform::isLoaded<frmReportUpdateSelect>());
    QCOMPARE(driver.shown(),
             (QStringList{"MirtManage::frmReportUpdateSelect", "MirtManage::frmReportUpload"}));
}

// A small form template: keys in lower and upper case, a key twice, keys in the margins, a key of another
// table. Columns 0..4, rows 0..5.
void writeFixtureTemplate(const QString& path) {
    // Counts 4 and 5 make column 4 and row 5 the last column and row, so the link at (4,4) lies in
    // the right margin, the link at (2,5) in the bottom margin and the link at (0,4) in the left
    // margin. COMPANYINFO.DZ is linked twice: (3,2) comes before (1,3) in row order, so fillRules
    // expects (3,2) filled and (1,3) left linked. The GSMC key is lower case, and MIRTPEOPLE.XM
    // belongs to another table.
    SheetDocument d;
    d.setSheetColCount(4);
    d.setSheetRowCount(5);
    // Gives a cell the same look isLinked tests for: key, caption in brackets, red on white,
    // locked.
    auto link = [&](int c, int r, const QString& key, const QString& caption) {
        d.SheetSetCellKey(c, r, key);
        d.SheetSetText(c, r, QLatin1Char('[') + caption + QLatin1Char(']'));
        d.SheetSetCellColor(c, r, kRed, kWhite);
        d.SheetSetCellLock(c, r, true);
    };
    link(2, 1, QStringLiteral("companyinfo.gsmc"), QStringLiteral("企业名称"));
    link(1, 2, QStringLiteral("MIRTPEOPLE.XM"), QStringLiteral("姓名"));
    link(3, 2, QStringLiteral("COMPANYINFO.DZ"), QStringLiteral("企业地址"));
    link(1, 3, QStringLiteral("COMPANYINFO.DZ"), QStringLiteral("企业地址"));
    link(2, 3, QStringLiteral("COMPANYINFO.ZCRQ"), QStringLiteral("注册日期"));
    link(0, 4, QStringLiteral("COMPANYINFO.DH"), QStringLiteral("联系电话"));
    link(2, 5, QStringLiteral("COMPANYINFO.CZ"), QStringLiteral("传真"));
    link(4, 4, QStringLiteral("COMPANYINFO.YB"), QStringLiteral("邮编"));
    link(3, 4, QStringLiteral("COMPANYINFO.FSCRYBL"), QStringLiteral("非生产人员比例"));
    // SheetSaveFile returns 1 on success, here and in every other template written by these tests.
    QCOMPARE(d.SheetSaveFile(path), 1);
}

// The bytes of a regular file, read without waiting on anything else.
QByteArray rawBytes(const QString& path) {
    // The caller reads through this only after lstat has reported a regular file, so the FIFO made
    // for the "unreadable form" case is not opened; opening a FIFO for reading blocks until a
    // writer appears.
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// A folder nobody may write, the administrator included: read-only by its mode, or as the administrator a
// read-only bind mount over it in a mount namespace of this process's own.
bool readOnlyFolder(const QString& folder) {
    // Without root, mode 0555 removes every write bit. Root ignores mode bits, so instead the
    // process moves into a mount namespace of its own, makes / recursively private so later mounts
    // do not spread outside it, bind-mounts the folder onto itself and remounts that bind
    // read-only. Any step failing returns false, and the caller then skips the test. The namespace
    // stays in force for the rest of the process.
    const QByteArray f = QFile::encodeName(folder);
    if (::geteuid() != 0) return ::chmod(f.constData(), 0555) == 0;
    return ::unshare(CLONE_NEWNS) == 0 && ::mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
           ::mount(f.constData(), f.constData(), nullptr, MS_BIND, nullptr) == 0 &&
           ::mount(nullptr, f.constData(), nullptr, MS_BIND | MS_REMOUNT | MS_RDONLY, nullptr) == 0;
}

// Undoes readOnlyFolder: restores mode 0755, or as root detaches the read-only bind so the folder
// underneath is writable again.
void releaseFolder(const QString& folder) {
    const QByteArray f = QFile::encodeName(folder);
    if (::geteuid() != 0)
        ::chmod(f.constData(), 0755);
    else
        ::umount2(f.constData(), MNT_DETACH);
}

// The look writeFixtureTemplate gives a linked cell and deliveredTemplates expects of every keyed
// cell: exact key, caption in square brackets, red text on a white background, and locked.
bool isLinked(const SheetDocument& d, int c, int r, const QString& key, const QString& caption) {
    const Platform::SheetCell cell = d.cell(c, r);
    return cell.key == key && cell.text == QLatin1Char('[') + caption + QLatin1Char(']') &&
           QColor(cell.textColor) == kRed && QColor(cell.backColor) == kWhite && cell.lock;
}
} // namespace

class tst_govforms : public QObject {
    Q_OBJECT

private slots:
    // Clears what the two form classes keep between showings, so no earlier test's selection or
    // file carries into this one.
    void init() {
        Platform::formState<frmReportUpload>() = {};
        Platform::formState<frmReportUpdateSelect>() = {};
    }
    // Returns the clock to real time, since prepare fixes it for each test that calls it.
    void cleanup() { Platform::setFixedNow(QDateTime()); }

    // ---- selection and form window ----

    void formTypes_data() {
        // file is the year file, relative to the home, expected from path() plus FileName(); templ
        // is the template name; title is CurrentModule(); monthList says whether the month list is
        // enabled. The year and month chosen below make type 3's file 200412.cll, while the other
        // types, which have no month, get 2004.cll.
        QTest::addColumn<int>("type");
        QTest::addColumn<QString>("file");
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("title");
        QTest::addColumn<bool>("monthList");
        QTest::newRow("1") << 1 << "reportupload/qyjbqk_sw/2004.cll"
                           << "qyjbqk_sw.cll"
                           << "2004年社会福利企业基本情况表(税务)" << false;
        QTest::newRow("2") << 2 << "reportupload/qyjysszkb_sw/2004.cll"
                           << "qyjysszkb_sw.cll"
                           << "2004年社会福利企业经营税收状况表(税务)" << false;
        QTest::newRow("3") << 3 << "reportupload/qylsfpb_sw/200412.cll"
                           << "qylsfpb_sw.cll"
                           << "2004年12月份社会福利企业利税分配表(税务)" << true;
        QTest::newRow("4") << 4 << "reportupload/ydqyjbqk_mz/2004.cll"
                           << "ydqyjbqk_mz.cll"
                           << "2004年企业基本情况表(民政)" << false;
        QTest::newRow("5") << 5 << "reportupload/jmssyqk_mz/2004.cll"
                           << "jmssyqk_mz.cll"
                           << "2004年减免税使用情况表" << false;
    }
    // Year 2004 and December chosen (the month enters only type 3), the company name filled.
    void formTypes() {
        // The dialog's defaults come from the fixed clock; the year and month are then changed
        // before OK.
        QFETCH(int, type);
        QFETCH(QString, file);
        QFETCH(QString, templ);
        QFETCH(QString, title);
        QFETCH(bool, monthList);
        Session s(Platform::DbSqlite);
        prepare(s);
        MsgBoxRecorder rec;
        runForm(
            type,
            [&](frmReportUpload* f) {
                // Checked while the form is shown, so the static path and name already point to
                // the chosen year's file.
                QCOMPARE(frmReportUpload::path() + frmReportUpload::FileName(), s.home.file(file));
                QCOMPARE(frmReportUpload::TemplateFileName(), templ);
                QCOMPARE(frmReportUpload::CurrentModule(), title);
                const QPoint at = keyCell(f->Cell1->document(), QStringLiteral("COMPANYINFO.GSMC"));
                QCOMPARE(f->Cell1->SheetGetText(at.x(), at.y()), kCompany);
            },
            [&](frmReportUpdateSelect* d) {
                QCOMPARE(d->cmbYear->count(), 3); // 2005 down to 2003
                QCOMPARE(d->cmbYear->currentText(), QStringLiteral("2005"));
                // March is the default month because prepare fixed today in March.
                QCOMPARE(d->cmbMonth->currentText(), QStringLiteral("3月份"));
                QCOMPARE(d->cmbMonth->isEnabled(), monthList);
                // Index 1 is 2004, since the list runs from 2005 down.
                d->cmbYear->setCurrentIndex(1);
                // Index 11 is December when the month list starts at January; only type 3 puts the
                // month into the file name.
                d->cmbMonth->setCurrentIndex(11);
            });
        // Opening the form leaves the year file on disk, even though nothing was saved.
        QVERIFY(QFile::exists(s.home.file(file)));
        // A clean open and close shows no message box at all.
        QCOMPARE(rec.count(), 0);
    }

    // Runs the test once for each database engine row that TestSupport adds.
    void firstOkCreatesSecondReopens_data() { TestSupport::addEngineRows(); }
    // The first OK copies the template (folders made), the second reopens what was typed and saved, with
    // the company data renewed.
    void firstOkCreatesSecondReopens() {
        // Fetches the engine of the current data row and opens the session on it.
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        prepare(s);
        QVERIFY(!QDir(s.home.file(QStringLiteral("reportupload"))).exists());
        // Year 2005 and month 3 make 20053, with no zero padding, where December in formTypes gave
        // 200412.
        const QString file = s.home.file(QStringLiteral("reportupload/qylsfpb_sw/20053.cll"));
        MsgBoxRecorder rec;
        runForm(3, [&](frmReportUpload* f) {
            // Right after the first OK the file holds exactly the template: the company data is
            // filled into the shown sheet only, not written to disk.
            QCOMPARE(fileBytes(file),
                     fileBytes(s.home.file(QStringLiteral("relationreport/qylsfpb_sw.cll"))));
            const QPoint name = keyCell(f->Cell1->document(), QStringLiteral("COMPANYINFO.GSMC"));
            QCOMPARE(f->Cell1->SheetGetText(name.x(), name.y()), kCompany);
            // A filled cell is unlocked and drawn in black, unlike the red, locked link it
            // replaced.
            QVERIFY(!f->Cell1->isLocked(name.x(), name.y()));
            QCOMPARE(QColor(f->Cell1->cell(name.x(), name.y()).textColor), kBlack);
            const QPoint profit = besideLabel(f->Cell1->document(), QStringLiteral("本月利润总额"));
            QVERIFY(!f->Cell1->isLocked(profit.x(), profit.y()));
            // Both a free cell and the company-name cell are overwritten before saving, so the
            // reopen can show which text is kept and which is refilled.
            f->Cell1->SheetSetText(profit.x(), profit.y(), QStringLiteral("12345.60"));
            f->Cell1->SheetSetText(name.x(), name.y(), QStringLiteral("typed over"));
            emit f->Toolbar1->buttonClicked(QStringLiteral("Save"));
        });
        QCOMPARE(rec.lastText(), QStringLiteral("保存报表成功！"));
        // Renames the company between the two opens; the reopened form must show the new name
        // rather than the typed-over text, while the typed profit stays.
        exec(QStringLiteral("UPDATE COMPANYINFO SET GSMC=? WHERE ID=1"), {QStringLiteral("新名称厂")});
        runForm(3, [&](frmReportUpload* f) {
            const QPoint profit = besideLabel(f->Cell1->document(), QStringLiteral("本月利润总额"));
            QCOMPARE(f->Cell1->SheetGetText(profit.x(), profit.y()), QStringLiteral("12345.60"));
            const QPoint name = keyCell(f->Cell1->document(), QStringLiteral("COMPANYINFO.GSMC"));
            QCOMPARE(f->Cell1->SheetGetText(name.x(), name.y()), QStringLiteral("新名称厂"));
        });
        // The only box in both runs is the save's success message; reopening a saved form shows
        // none.
        QCOMPARE(rec.count(), 1);
    }

    // Runs once per engine, using the small fixture template in place of the type 1 template.
    void fillRules_data() { TestSupport::addEngineRows(); }
    // Keys in any case; another table's key untouched; a key twice fills the first in row order; margins
    // not searched; dates as yyyy-MM-dd.
    void fillRules() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        prepare(s);
        writeFixtureTemplate(s.home.file(QStringLiteral("relationreport/qyjbqk_sw.cll")));
        runForm(1, [&](frmReportUpload* f) {
            const SheetDocument& d = f->Cell1->document();
            // The lower-case key at (2,1) is filled, so matching keys to COMPANYINFO fields
            // ignores case.
            QCOMPARE(d.SheetGetText(2, 1), kCompany);
            QCOMPARE(QColor(d.cell(2, 1).textColor), kBlack);
            QCOMPARE(QColor(d.cell(2, 1).backColor), kWhite);
            QVERIFY(!d.isLocked(2, 1));
            // A key of another table keeps its link and look.
            QVERIFY(isLinked(d, 1, 2, QStringLiteral("MIRTPEOPLE.XM"), QStringLiteral("姓名")));
            // Of the two DZ links the one in row 2 is filled and the later one in row 3 keeps its
            // link.
            QCOMPARE(d.SheetGetText(3, 2), QStringLiteral("河西路8号"));
            QVERIFY(isLinked(d, 1, 3, QStringLiteral("COMPANYINFO.DZ"), QStringLiteral("企业地址")));
            // The date 2001-07-09 from prepare comes out as yyyy-MM-dd, and FSCRYBL's 25 comes out
            // as the text 25.
            QCOMPARE(d.SheetGetText(2, 3), QStringLiteral("2001-07-09"));
            QCOMPARE(d.SheetGetText(3, 4), QStringLiteral("25"));
            // The three margin cells are left linked even though COMPANYINFO has those field
            // names.
            QVERIFY(isLinked(d, 0, 4, QStringLiteral("COMPANYINFO.DH"), QStringLiteral("联系电话")));
            QVERIFY(isLinked(d, 2, 5, QStringLiteral("COMPANYINFO.CZ"), QStringLiteral("传真")));
            QVERIFY(isLinked(d, 4, 4, QStringLiteral("COMPANYINFO.YB"), QStringLiteral("邮编")));
        });
    }

    // Runs once per engine on the fixture template.
    void emptyCompanyFillsNothing_data() { TestSupport::addEngineRows(); }
    // With no COMPANYINFO row, every link stays as in the template, the lower-case name link at
    // (2,1) included, and no box is shown.
    void emptyCompanyFillsNothing() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        prepare(s);
        exec(QStringLiteral("DELETE FROM COMPANYINFO"));
        writeFixtureTemplate(s.home.file(QStringLiteral("relationreport/qyjbqk_sw.cll")));
        MsgBoxRecorder rec;
        runForm(1, [&](frmReportUpload* f) {
            QVERIFY(isLinked(f->Cell1->document(), 2, 1, QStringLiteral("companyinfo.gsmc"),
                             QStringLiteral("企业名称")));
        });
        QCOMPARE(rec.count(), 0);
    }

    // The form still opens, with an empty sheet, after one box whose text names the missing
    // template under strAppPath; no year file is made.
    void missingTemplate() {
        Session s(Platform::DbSqlite);
        prepare(s);
        QFile::remove(s.home.file(QStringLiteral("relationreport/jmssyqk_mz.cll")));
        MsgBoxRecorder rec;
        runForm(5, [&](frmReportUpload* f) { QCOMPARE(f->Cell1->SheetGetText(0, 0), QString()); });
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(), QStringLiteral("打开报表失败！错误码=-1\n文件不存在：") + strAppPath +
                                     QStringLiteral("/relationreport/jmssyqk_mz.cll"));
        QCOMPARE(rec.messages().last().title, QStringLiteral("提示信息"));
        QVERIFY(!QFile::exists(s.home.file(QStringLiteral("reportupload/jmssyqk_mz/2005.cll"))));
    }

    // A save that cannot be completed reports its code and leaves the file whole; so does "Export".
    void failedSaveKeepsTheFile() {
        Session s(Platform::DbSqlite);
        prepare(s);
        const QString file = s.home.file(QStringLiteral("reportupload/qyjbqk_sw/2005.cll"));
        const QString copy = s.home.file(QStringLiteral("copy.cll"));
        MsgBoxRecorder rec;
        QByteArray before;
        runForm(1, [&](frmReportUpload* f) {
            // Read inside the form window, because opening the form is what creates the year file.
            before = fileBytes(file);
            // Creates the export target empty, so an unchanged empty file at the end shows the
            // failed export wrote nothing into it.
            QFile(copy).open(QIODevice::WriteOnly);
            const QPoint cell = besideLabel(f->Cell1->document(), QStringLiteral("职工总数(人)"));
            // 200000 characters make the saved file far larger than the limit set below, which
            // allows only 1000 bytes more than the file has now.
            f->Cell1->SheetSetText(cell.x(), cell.y(), QString(200000, QLatin1Char('9')));
            // A file size limit makes every write past it fail, whoever runs the test.
            std::signal(SIGXFSZ, SIG_IGN);
            rlimit old{};
            getrlimit(RLIMIT_FSIZE, &old);
            rlimit small = old;
            small.rlim_cur = rlim_t(before.size() + 1000);
            setrlimit(RLIMIT_FSIZE, &small);
            emit f->Toolbar1->buttonClicked(QStringLiteral("Save"));
            // Answers the export's save dialog with the prepared copy path.
            Platform::FileDialogScript dialogs;
            dialogs.answer(copy);
            emit f->Toolbar1->buttonClicked(QStringLiteral("Export"));
            // The old limit is restored right after the export, before anything else in the test
            // writes.
            setrlimit(RLIMIT_FSIZE, &old);
            // Printed to a PDF file that cannot be written: said, and no success.
            QTemporaryDir spool;
            Platform::SheetPrintRecorder printer(spool.path());
            printer.setPrinterInstalled(false);
            // The home folder stands where the PDF should go, so the print to file cannot create
            // it.
            printer.setPrintToFile(s.home.path()); // a folder of that name
            emit f->Toolbar1->buttonClicked(QStringLiteral("Print"));
            // Only the export asked for a file name; its dialog offers the .cll filter and a
            // proposal ending with the year and title of the report.
            QCOMPARE(dialogs.requests().size(), 1);
            QCOMPARE(dialogs.requests().first().filter, QStringLiteral("报表文件(*.CLL) (*.cll)"));
            QVERIFY(dialogs.requests().first().dir.endsWith(
                QStringLiteral("2005年社会福利企业基本情况表(税务)")));
        });
        // One box each for the save, the export and the print, in that order; the first is an
        // exclamation box.
        QCOMPARE(rec.count(), 3);
        QVERIFY(rec.messages().at(0).text.startsWith(QStringLiteral("保存报表失败！错误码=-2\n")));
        QVERIFY(rec.messages().at(1).text.startsWith(QStringLiteral("保存报表失败！错误码=-2\n")));
        QCOMPARE(rec.messages().at(2).text,
                 QStringLiteral("打印失败！错误码=-1\n已有同名的文件夹：") + s.home.path());
        QCOMPARE(rec.messages().at(0).icon, int(Platform::MsgExclamation));
        // The failed save left the year file byte for byte as it was when the form opened.
        QCOMPARE(fileBytes(file), before);
        QCOMPARE(fileBytes(copy), QByteArray());
    }

    // The designer's save that cannot be written says why and reports no success; the template stays whole.
    void designerSaveFailureSaysWhy() {
        Session s(Platform::DbSqlite);
        prepare(s);
        const QString file = s.home.file(QStringLiteral("relationreport/qyjbqk_sw.cll"));
        // A blank 4 by 4 template written over the delivered type 1 template gives the designer a
        // small file to save.
        SheetDocument t;
        t.setSheetColCount(4);
        t.setSheetRowCount(4);
        QCOMPARE(t.SheetSaveFile(file), 1);
        frmFieldRelation* w = Platform::form<frmFieldRelation>();
        // Choosing item 1 opens the template of that row; FileName confirms it is the file just
        // written.
        w->cmbRelationReport->SelectItem(1);
        QCOMPARE(w->FileName(), file);
        const QByteArray before = fileBytes(file);
        // With every write bit removed, the designer's save fails; its text uses a different code
        // format from the form window's save.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::ReadGroup | QFile::ReadOther);
        w->Cell1->SheetSetText(2, 2, QStringLiteral("改"));
        MsgBoxRecorder rec;
        emit w->Toolbar1->buttonClicked(QStringLiteral("Save"));
        QCOMPARE(rec.count(), 1);
        QVERIFY2(rec.lastText().startsWith(QStringLiteral("保存报表失败！错误号:-1\n")),
                 qPrintable(rec.lastText()));
        QCOMPARE(fileBytes(file), before);
        // With write permission back, the same window saves successfully, so the failure left it
        // able to save again.
        QFile::setPermissions(file, QFile::ReadOwner | QFile::WriteOwner);
        rec.clear();
        emit w->Toolbar1->buttonClicked(QStringLiteral("Save"));
        QCOMPARE(rec.lastText(), QStringLiteral("保存报表成功！"));
    }

    // Each form window's preview proposes for its print to PDF what its print button proposes: the report's
    // own name; the designer's the chosen report's name in the folder used last.
    void previewsProposeTheReportsName() {
        // Both the form window's Preview and Print, and then the designer's PreView, are recorded
        // rather than printed.
        Session s(Platform::DbSqlite);
        prepare(s);
        QTemporaryDir spool;
        Platform::SheetPrintRecorder printer(spool.path());
        runForm(1, [&](frmReportUpload* f) {
            emit f->Toolbar1->buttonClicked(QStringLiteral("Preview"));
            emit f->Toolbar1->buttonClicked(QStringLiteral("Print"));
        });
        // Two records from the form window, the first a preview, both proposing the same PDF named
        // after the year and title.
        QCOMPARE(printer.records().size(), 2);
        QCOMPARE(printer.records().at(0).kind, Platform::SheetPrintRecord::Preview);
        QVERIFY2(printer.records().at(0).proposedPdf.endsWith(
                     QStringLiteral("/2005年社会福利企业基本情况表(税务).pdf")),
                 qPrintable(printer.records().at(0).proposedPdf));
        QCOMPARE(printer.records().at(0).proposedPdf, printer.records().at(1).proposedPdf);

        // The designer needs a template it can open, so a blank one replaces the type 1 template.
        SheetDocument t;
        t.setSheetColCount(4);
        t.setSheetRowCount(4);
        QCOMPARE(t.SheetSaveFile(s.home.file(QStringLiteral("relationreport/qyjbqk_sw.cll"))), 1);
        frmFieldRelation* w = Platform::form<frmFieldRelation>();
        w->cmbRelationReport->SelectItem(1);
        // The designer's button is spelled PreView, unlike the form window's Preview.
        emit w->Toolbar1->buttonClicked(QStringLiteral("PreView"));
        QCOMPARE(printer.records().size(), 3);
        // The designer proposes the template's name without a year, placed in the remembered
        // folder.
        QCOMPARE(printer.records().last().proposedPdf,
                 QDir(Platform::rememberedFolder()).filePath(QStringLiteral("企业基本情况表(税务).pdf")));
    }

    // The five keys open the selection with their type; the viewer and designer have openers too.
    void dispatcherKeys() {
        // Each module key must open the selection dialog with its own type; the window names must
        // also have openers in the route table.
        Session s(Platform::DbSqlite);
        prepare(s);
        for (const char* w : {"frmReportUpdateSelect", "frmReportView", "frmFieldRelation"})
            QVERIFY(moduleOpener(QString::fromLatin1(w)));
        // The module keys differ from the template file names, for example qyjbqkb_sw against
        // qyjbqk_sw.
        const QList<std::pair<const char*, int>> keys = {
            {"qyjbqkb_sw", 1}, {"qyjysszkb_sw", 2}, {"qylsfpb_sw", 3}, {"qyjbqkb_mz", 4}, {"jmssyqkb_mz", 5}};
        for (const auto& [key, type] : keys) {
            int seen = 0;
            // The type is read while the dialog is shown, then Cancel closes it, so no form window
            // follows.
            ModalDriver driver([&](QWidget* w) {
                if (qobject_cast<frmReportUpdateSelect*>(w)) {
                    seen = frmReportUpdateSelect::SetReportType();
                    QVERIFY(ModalDriver::click(w, QStringLiteral("cmdCancel")));
                }
            });
            // Dispatches through the main frame as a menu command would.
            Platform::form<frmFrame>()->fnExecuteModule(QString::fromLatin1(key));
            QCOMPARE(seen, type);
        }
    }

    // ---- templates ----

    // Each template row names a delivered template that opens; its keys are fields of the field table,
    // each once, linked as the designer links them, none in the margins.
    void deliveredTemplates() {
        // Reads the delivered templates directly, without prepare, so the files checked are the
        // shipped ones.
        Session s(Platform::DbSqlite);
        QMap<QString, QString> captions;
        // Maps each field key to its caption, the text a linked cell must show in brackets.
        Platform::Recordset f = cnnMain.query(QStringLiteral("SELECT FIELDNAME,SHOWNAME FROM REPORTFIELD"));
        for (f.moveFirst(); !f.eof(); f.moveNext())
            captions.insert(f.value(0).toString(), f.value(1).toString());
        Platform::Recordset rs =
            cnnMain.query(QStringLiteral("SELECT REPORTPATH FROM RELATIONREPORT ORDER BY ID"));
        // Exactly five template rows are expected, one per report type.
        QCOMPARE(rs.recordCount(), 5);
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            const QString path = rs.value(0).toString();
            SheetDocument d;
            QCOMPARE(d.SheetOpenFile(TestSupport::deliveredDir() + QLatin1Char('/') + path), 1);
            QSet<QString> seen;
            int typed = 0;
            for (int r = 0; r <= d.SheetRowCount(); ++r)
                for (int c = 0; c <= d.SheetColCount(); ++c) {
                    const QString key = d.SheetGetCellKey(c, r);
                    const QString at = path + QStringLiteral(" (%1,%2) ").arg(c).arg(r) + key;
                    // An unkeyed cell with borders, no text and no lock counts as a cell for
                    // typing into; each template needs at least three.
                    if (key.isEmpty()) {
                        if (d.cell(c, r).borders && d.SheetGetText(c, r).isEmpty() && !d.isLocked(c, r))
                            ++typed;
                        continue;
                    }
                    // Keys must match a field key exactly, occur once, lie strictly inside the
                    // margins and carry the linked look; the company name key must be among them.
                    QVERIFY2(captions.contains(key), qPrintable(at));
                    QVERIFY2(!seen.contains(key), qPrintable(at));
                    seen << key;
                    QVERIFY2(r > 0 && c > 0 && r < d.SheetRowCount() && c < d.SheetColCount(),
                             qPrintable(at));
                    QVERIFY2(isLinked(d, c, r, key, captions.value(key)), qPrintable(at));
                }
            QVERIFY2(seen.contains(QStringLiteral("COMPANYINFO.GSMC")), qPrintable(path));
            QVERIFY2(typed >= 3, qPrintable(path));
        }
    }

    // ---- designer ----

    void designerLinks_data() {
        // Each row is a script of actions and the state expected afterwards. In "last clicked, not
        // cursor", Delete after moving the cursor to (1,1) still unlinks (2,2), the cell last
        // clicked; in "field after cursor moved", choosing a field still links (2,2). "plain" and
        // "plain-deleted" check the text cell at (3,3) instead of (2,2).
        QTest::addColumn<QString>("actions");
        QTest::addColumn<QString>("expected"); // cell (2,2) afterwards: key|text|red|locked, or "plain"
        // click X: click cell; field N: choose list row N; key K: Backspace/Delete; cursor: move the sheet's
        // cursor to (1,1) with the keyboard.
        QTest::newRow("field on empty") << "click 2 2;field 0"
                                        << "COMPANYINFO.GSMC|[企业名称]|1|1";
        QTest::newRow("relink") << "click 2 2;field 0;field 1"
                                << "COMPANYINFO.DZ|[企业地址]|1|1";
        QTest::newRow("backspace on linked") << "click 2 2;field 0;key 8"
                                             << "||0|0";
        QTest::newRow("delete on linked") << "click 2 2;field 0;key 46"
                                          << "||0|0";
        QTest::newRow("last clicked, not cursor") << "click 2 2;field 0;cursor;key 46"
                                                  << "||0|0";
        QTest::newRow("field after cursor moved") << "click 2 2;cursor;field 2"
                                                  << "COMPANYINFO.FRDB|[法人代表]|1|1";
        QTest::newRow("plain text cell") << "click 3 3;field 0"
                                         << "plain";
        QTest::newRow("delete on plain") << "click 3 3;key 46"
                                         << "plain-deleted";
    }
    // Each row starts from a blank 4 by 4 template with plain text at (3,3), opened in the
    // designer as the type 1 template.
    void designerLinks() {
        QFETCH(QString, actions);
        QFETCH(QString, expected);
        Session s(Platform::DbSqlite);
        prepare(s);
        SheetDocument t;
        t.setSheetColCount(4);
        t.setSheetRowCount(4);
        t.SheetSetText(3, 3, QStringLiteral("合计"));
        QCOMPARE(t.SheetSaveFile(s.home.file(QStringLiteral("relationreport/qyjbqk_sw.cll"))), 1);
        frmFieldRelation* w = Platform::form<frmFieldRelation>();
        w->cmbRelationReport->SelectItem(1);
        QCOMPARE(w->FileName(), s.home.file(QStringLiteral("relationreport/qyjbqk_sw.cll")));
        MsgBoxRecorder rec;
        // The last clicked column and row, kept so the cursor step can check where the keyboard
        // moved.
        int col = 0, row = 0;
        for (const QString& a : actions.split(QLatin1Char(';'))) {
            const QStringList p = a.split(QLatin1Char(' '));
            if (p[0] == QLatin1String("click")) {
                col = p[1].toInt(), row = p[2].toInt();
                // Moves the sheet's cursor to the cell before emitting the click, so the cursor
                // and the clicked cell agree until the cursor step.
                w->Cell1->setCurrentCell(col, row);
                emit w->Cell1->CellClick(col, row);
            } else if (p[0] == QLatin1String("field")) {
                w->lstFieldMap->setCurrentRow(p[1].toInt());
            } else if (p[0] == QLatin1String("key")) {
                // Key 8 sends Backspace and any other code sends Delete.
                QTest::keyClick(w->Cell1, p[1] == QLatin1String("8") ? Qt::Key_Backspace : Qt::Key_Delete);
                QTest::keyClick(w->Cell1, Qt::Key_Escape); // leaves an editor Backspace opened
            } else if (p[0] == QLatin1String("cursor")) {
                QTest::keyClick(w->Cell1, Qt::Key_Up);
                QTest::keyClick(w->Cell1, Qt::Key_Left);
                // Up then Left from (2,2) lands on (1,1); only the column is checked.
                QCOMPARE(w->Cell1->currentCol(), col - 1);
            }
        }
        // No row may raise a box: choosing a field on a plain text cell is quietly refused.
        QCOMPARE(rec.count(), 0);
        // Read for (2,2) in every row, though the two plain outcomes check (3,3) instead.
        const Platform::SheetCell c = w->Cell1->cell(2, 2);
        if (expected == QLatin1String("plain")) {
            QCOMPARE(w->Cell1->SheetGetText(3, 3), QStringLiteral("合计"));
            QCOMPARE(w->Cell1->SheetGetCellKey(3, 3), QString());
            QVERIFY(!w->Cell1->isLocked(3, 3));
        } else if (expected == QLatin1String("plain-deleted")) {
            QCOMPARE(w->Cell1->SheetGetText(3, 3), QString()); // the sheet's own Delete still ran
            QCOMPARE(w->Cell1->SheetGetCellKey(3, 3), QString());
        } else {
            // The expected text is split into key, text, red flag and lock flag; a flag of 1 means
            // red text or locked.
            const QStringList e = expected.split(QLatin1Char('|'));
            QCOMPARE(c.key, e[0]);
            QCOMPARE(c.text, e[1]);
            QCOMPARE(QColor(c.textColor), e[2] == QLatin1String("1") ? kRed : kBlack);
            QCOMPARE(QColor(c.backColor), kWhite);
            QCOMPARE(c.lock, e[3] == QLatin1String("1"));
        }
    }

    void designerClickSelectsField_data() { TestSupport::addEngineRows(); }
    // A click on a linked cell selects its field (exact key), an unknown key says so and keeps the link;
    // the template list holds the listed rows in ID order.
    void designerClickSelectsField() {
        // Runs once per engine with the template list changed: row 2 re-inserted under a new name
        // and row 4 cancelled.
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        prepare(s);
        exec(QStringLiteral("DELETE FROM RELATIONREPORT WHERE ID=2"));
        exec(QStringLiteral(
                 "INSERT INTO RELATIONREPORT (ID,REPORTNAME,REPORTPATH,CANCELFLAG) VALUES (2,'二号',?,0)"),
             {QStringLiteral("relationreport/qyjysszkb_sw.cll")});
        exec(QStringLiteral("UPDATE RELATIONREPORT SET CANCELFLAG=1 WHERE ID=4"));
        frmFieldRelation* w = Platform::form<frmFieldRelation>();
        QComboBox* combo = w->cmbRelationReport->cmbFatherCode();
        // Item 2 shows the re-inserted row's name, so the list follows ID order rather than
        // insertion order.
        QCOMPARE(combo->count(), 5);
        QCOMPARE(combo->itemText(2), QStringLiteral("二号"));
        QCOMPARE(combo->itemText(4), QStringLiteral("减免税使用情况表(民政)"));
        // Twenty-one fields are listed; row 0 is the company name caption, and row 20 of the key
        // list is CJRYBL.
        QCOMPARE(w->lstFieldMap->count(), 21);
        QCOMPARE(w->lstFieldMap->item(0)->text(), QStringLiteral("企业名称"));
        QCOMPARE(w->lstFiledName->item(20)->text(), QStringLiteral("COMPANYINFO.CJRYBL"));
        // No template is open until an item is chosen.
        QVERIFY(w->FileName().isEmpty());

        w->cmbRelationReport->SelectItem(1);
        // Finds the DZ link in the delivered type 1 template; clicking it selects the address
        // caption and moves CurrentCol and CurrentRow to the cell.
        const QPoint dz = keyCell(w->Cell1->document(), QStringLiteral("COMPANYINFO.DZ"));
        emit w->Cell1->CellClick(dz.x(), dz.y());
        QCOMPARE(w->lstFieldMap->currentItem()->text(), QStringLiteral("企业地址"));
        QCOMPARE(w->CurrentCol(), dz.x());
        QCOMPARE(w->CurrentRow(), dz.y());

        MsgBoxRecorder rec;
        // A lower-case key does not match exactly: the click shows one information box and the key
        // is left as it is.
        w->Cell1->SheetSetCellKey(dz.x(), dz.y(), QStringLiteral("companyinfo.dz"));
        emit w->Cell1->CellClick(dz.x(), dz.y());
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(), QStringLiteral("关联内容末找到，请重新设置！"));
        QCOMPARE(rec.messages().last().icon, int(Platform::MsgInformation));
        QCOMPARE(w->Cell1->SheetGetCellKey(dz.x(), dz.y()), QStringLiteral("companyinfo.dz"));
    }

    void designerStoredPaths_data() {
        // stored is written to REPORTPATH of row 1, with @ standing for the home path; message is
        // the expected start of the one box, or empty for none; opened says whether the designer
        // ends up with a file.
        QTest::addColumn<QString>("stored");
        QTest::addColumn<QString>("message");
        QTest::addColumn<bool>("opened");
        QTest::newRow("empty") << ""
                               << "报表（企业基本情况表(税务)）文件未设置" << false;
        QTest::newRow("leaving the folder") << "../x.cll"
                                            << "打开报表文件失败：失败号：-1" << false;
        QTest::newRow("through the folder and out") << "relationreport/../x.cll"
                                                    << "打开报表文件失败：失败号：-1" << false;
        QTest::newRow("absolute") << "@/x.cll"
                                  << "打开报表文件失败：失败号：-1" << false;
        QTest::newRow("backslashes") << "relationreport\\qyjbqk_sw.cll"
                                     << "" << true;
        QTest::newRow("missing file") << "relationreport/none.cll"
                                      << "打开报表文件失败：失败号：-1" << false;
        // The damage makes the template fail to open, and only the start of the text is compared,
        // because the reason that follows depends on the failure.
        QTest::newRow("damaged template") << "relationreport/qyjbqk_sw.cll"
                                          << "打开报表文件失败：失败号：" << false;
    }
    // A path outside the home's relationreport/ is never opened, a template that fails to open stays as it
    // is, and "Save" then writes nothing.
    void designerStoredPaths() {
        // Escaping paths are refused while a real, openable file stands at the escaped location,
        // so the refusal rests on the path, not on a missing file.
        QFETCH(QString, stored);
        QFETCH(QString, message);
        QFETCH(bool, opened);
        Session s(Platform::DbSqlite);
        prepare(s);
        const QString outside = s.home.file(QStringLiteral("x.cll"));
        const QString delivered = s.home.file(QStringLiteral("relationreport/qyjbqk_sw.cll"));
        // Places a copy of the template in the home itself, outside relationreport/.
        QFile::copy(delivered, outside);
        const QByteArray before = fileBytes(outside);
        if (QTest::currentDataTag() == QByteArray("damaged template")) {
            QFile damaged(delivered);
            QVERIFY(damaged.open(QIODevice::WriteOnly | QIODevice::Truncate));
            // Truncates the template to the start of a JSON document that is never closed.
            damaged.write("{\"sheets\": [");
        }
        const QByteArray template_ = fileBytes(delivered);
        stored.replace(QLatin1Char('@'), s.home.path());
        exec(QStringLiteral("UPDATE RELATIONREPORT SET REPORTPATH=? WHERE ID=1"), {stored});
        frmFieldRelation* w = Platform::form<frmFieldRelation>();
        MsgBoxRecorder rec;
        w->cmbRelationReport->SelectItem(1);
        // A template that opens gives no box; every refusal gives exactly one.
        QCOMPARE(rec.count(), message.isEmpty() ? 0 : 1);
        if (!message.isEmpty()) QVERIFY2(rec.lastText().startsWith(message), qPrintable(rec.lastText()));
        QCOMPARE(!w->FileName().isEmpty(), opened);
        if (opened) QVERIFY(w->FileName().startsWith(s.home.file(QStringLiteral("relationreport/"))));
        // A failure to open says why on its second line.
        if (!message.isEmpty() && !opened && QTest::currentDataTag() != QByteArray("empty"))
            QVERIFY2(rec.lastText().count(QLatin1Char('\n')) == 1 &&
                         !rec.lastText().endsWith(QLatin1Char('\n')),
                     qPrintable(rec.lastText()));
        if (!opened) {
            // Nothing open: clicks do nothing and "Save" fails without writing, giving its own reason, never
            // an earlier save's.
            emit w->Cell1->CellClick(2, 4);
            QCOMPARE(w->CurrentCol(), 0);
            // Plants an earlier save failure; the pattern below allows only a reason about no open
            // report, so the planted text must not appear.
            Platform::noteSaveFailure(QStringLiteral("文件夹不存在：/earlier"));
            rec.clear();
            emit w->Toolbar1->buttonClicked(QStringLiteral("Save"));
            QCOMPARE(rec.count(), 1);
            // \A and \z anchor the whole text, and [^\n]* allows no third line after the reason.
            QVERIFY2(QRegularExpression(
                         QStringLiteral("\\A保存报表失败！错误号:-1\n(没有打开的报表|报表没有打开)[^\n]*\\z"))
                         .match(rec.lastText())
                         .hasMatch(),
                     qPrintable(rec.lastText()));
            // The preview refuses the same way: an empty sheet is nothing the clerk asked to see.
            emit w->Toolbar1->buttonClicked(QStringLiteral("PreView"));
            QCOMPARE(rec.count(), 2);
            QVERIFY2(QRegularExpression(
                         QStringLiteral("\\A预览失败！错误码=-1\n(没有打开的报表|报表没有打开)[^\n]*\\z"))
                         .match(rec.lastText())
                         .hasMatch(),
                     qPrintable(rec.lastText()));
        }
        // Neither the file outside the folder nor the template changed, whatever the stored path
        // was.
        QCOMPARE(fileBytes(outside), before);
        QCOMPARE(fileBytes(delivered), template_);
    }

    void savedLinkReachesLaterForms_data() { TestSupport::addEngineRows(); }
    // Runs once per engine: a link saved in the designer reaches year files made after the save,
    // but not one made before it.
    void savedLinkReachesLaterForms() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        prepare(s);
        MsgBoxRecorder rec;
        // A form created before the change keeps its own relations.
        runForm(1, [](frmReportUpload*) {});
        frmFieldRelation* w = Platform::form<frmFieldRelation>();
        w->cmbRelationReport->SelectItem(1);
        const QPoint cell = besideLabel(w->Cell1->document(), QStringLiteral("职工总数(人)"));
        emit w->Cell1->CellClick(cell.x(), cell.y());
        // Row 19 of the field list is FSCRYBL, linked here to the cell beside the staff-total
        // label.
        w->lstFieldMap->setCurrentRow(19); // 非生产人员比例
        emit w->Toolbar1->buttonClicked(QStringLiteral("Save"));
        QCOMPARE(rec.lastText(), QStringLiteral("保存报表成功！"));
        // Exit unloads the designer, so the next form windows read only what was saved to disk.
        emit w->Toolbar1->buttonClicked(QStringLiteral("Exit"));
        QVERIFY(!Platform::isLoaded<frmFieldRelation>());

        // The 2005 file already existed, so it keeps the old, unkeyed cell.
        runForm(1, [&](frmReportUpload* f) {
            QCOMPARE(f->Cell1->SheetGetCellKey(cell.x(), cell.y()), QString());
        });
        // 2004 has no file yet, so it is made from the saved template, with the new link filled
        // from FSCRYBL as 25.
        runForm(
            1,
            [&](frmReportUpload* f) {
                QCOMPARE(f->Cell1->SheetGetCellKey(cell.x(), cell.y()),
                         QStringLiteral("COMPANYINFO.FSCRYBL"));
                QCOMPARE(f->Cell1->SheetGetText(cell.x(), cell.y()), QStringLiteral("25"));
            },
            [](frmReportUpdateSelect* d) { d->cmbYear->setCurrentIndex(1); }); // 2004: from the new template
    }

    // ---- a form that failed to open ----

    void formThatFailedToOpenIsNeverWritten_data() {
        // Codes by fault: a damaged form or template gives -3; a missing template or a folder that
        // cannot be written gives -1; an unreadable form or one without read right gives -2. Only
        // the damaged-form row runs on both engines.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("fault");
        QTest::addColumn<int>("code");
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)})
            QTest::addRow("%s damaged form", kind == Platform::DbSqlite ? "sqlite" : "postgres")
                << kind << "damaged form" << -3;
        for (const char* fault : {"missing template", "damaged template", "unreadable form",
                                  "no right to read", "folder not writable"})
            QTest::addRow("sqlite %s", fault)
                << int(Platform::DbSqlite) << QString::fromLatin1(fault)
                << (QByteArray(fault).startsWith("damaged") ? -3
                    : QByteArray(fault) == "missing template" || QByteArray(fault) == "folder not writable"
                        ? -1
                        : -2);
    }
    // A form, or its template, that fails to open is said with its reason when the window opens; 保存,
    // 导出, 预览 and 打印 then refuse, each in one box with its own reason (no blank page printed), and the
    // form's file stays as it was (a missing template makes no year file).
    void formThatFailedToOpenIsNeverWritten() {
        // Each row breaks the form or its template in one way, opens the form, then presses Save,
        // Export, Preview and Print, and checks five boxes and an untouched year file.
        MIRT_FETCH_ENGINE(kind);
        QFETCH(QString, fault);
        QFETCH(int, code);
        // Root reads any file whatever its mode, so the missing read right cannot be arranged.
        if (fault == QLatin1String("no right to read") && ::geteuid() == 0)
            QSKIP("the administrator reads any file");
        Session s(kind);
        prepare(s);
        const QString folder = s.home.file(QStringLiteral("reportupload/qyjbqk_sw"));
        const QString file = folder + QStringLiteral("/2005.cll");
        const QString templ = strAppPath + QStringLiteral("/relationreport/qyjbqk_sw.cll");
        const QString copy = s.home.file(QStringLiteral("exported.cll"));
        MsgBoxRecorder rec;
        QString reason;
        // A real save first writes 1247 into the year file, so the damage or removed right hits a
        // form that holds data.
        if (fault == QLatin1String("damaged form") || fault == QLatin1String("no right to read")) {
            // The clerk's figure saved, then the file damaged (or made unreadable) outside the program.
            runForm(1, [&](frmReportUpload* f) {
                const QPoint cell = besideLabel(f->Cell1->document(), QStringLiteral("职工总数(人)"));
                f->Cell1->SheetSetText(cell.x(), cell.y(), QStringLiteral("1247"));
                emit f->Toolbar1->buttonClicked(QStringLiteral("Save"));
            });
            QCOMPARE(rec.lastText(), QStringLiteral("保存报表成功！"));
            QVERIFY(fileBytes(file).contains("1247"));
            if (fault == QLatin1String("damaged form")) {
                const QByteArray whole = fileBytes(file);
                QFile f(file);
                QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
                // Keeps the first half of the saved bytes, which leaves a file that no longer
                // parses.
                f.write(whole.left(whole.size() / 2));
                reason = QStringLiteral("不是报表文件（文件已损坏或格式不对）：") + file;
            } else {
                // Leaves only the owner's write bit, so the file cannot be read.
                QVERIFY(QFile::setPermissions(file, QFile::WriteOwner));
                reason = QStringLiteral("没有读取文件的权限：") + file;
            }
        } else if (fault == QLatin1String("missing template")) {
            QVERIFY(QFile::remove(templ));
            reason = QStringLiteral("文件不存在：") + templ;
        } else if (fault == QLatin1String("damaged template")) {
            QFile f(templ);
            QVERIFY(f.open(QIODevice::WriteOnly | QIODevice::Truncate));
            f.write("{\"sheets\": [");
            reason = QStringLiteral("不是报表文件（文件已损坏或格式不对）：") + templ;
        } else if (fault == QLatin1String("unreadable form")) {
            QVERIFY(QDir().mkpath(folder));
            // A FIFO at the year file's path is an existing file that is not a regular file.
            QCOMPARE(::mkfifo(QFile::encodeName(file).constData(), 0600), 0);
            reason = QStringLiteral("不是普通文件，不能读取：") + file;
        } else if (fault == QLatin1String("folder not writable")) {
            QVERIFY(QDir().mkpath(folder));
            // Skips when neither mode bits nor a read-only mount can be set up here.
            if (!readOnlyFolder(folder)) QSKIP("no read-only folder can be made here");
            reason = QStringLiteral("文件夹不允许写入：") + folder;
        }
        // lstat inspects the path itself, so the FIFO is seen as a FIFO. No year file exists for a
        // missing or damaged template or an unwritable folder, since nothing was saved before.
        struct stat before {};
        const bool existed = ::lstat(QFile::encodeName(file).constData(), &before) == 0;
        // Bytes are kept only for a regular file; reading the FIFO would block.
        const QByteArray bytes = existed && S_ISREG(before.st_mode) ? rawBytes(file) : QByteArray();
        // A planted earlier failure that no box below may repeat.
        Platform::noteSaveFailure(QStringLiteral("文件夹不存在：/earlier"));
        rec.clear();
        Platform::FileDialogScript dialogs;
        // Prepared so that an export that wrongly asked for a name would have one; at the end no
        // request may have been made.
        dialogs.answer(copy);
        runForm(1, [&](frmReportUpload* f) {
            // By the time the form is shown, the only box is the one reporting the failed open.
            QCOMPARE(rec.count(), 1);
            emit f->Toolbar1->buttonClicked(QStringLiteral("Save"));
            emit f->Toolbar1->buttonClicked(QStringLiteral("Export"));
            emit f->Toolbar1->buttonClicked(QStringLiteral("Preview"));
            emit f->Toolbar1->buttonClicked(QStringLiteral("Print"));
        });
        // Listed before the folder is released, and before the comparisons, which end the test on
        // failure and would otherwise leave the folder read-only.
        const QStringList pdfs = QDir(folder).entryList({QStringLiteral("*.pdf"), QStringLiteral("*.PDF")});
        if (fault == QLatin1String("folder not writable")) releaseFolder(folder);
        QCOMPARE(rec.count(), 5);
        QCOMPARE(rec.messages().at(0).text, QStringLiteral("打开报表失败！错误码=%1\n").arg(code) + reason);
        // The form's file is named as kept only where one stands: a missing or damaged template, or a
        // folder not writable, made none.
        const QString kept = existed ? QStringLiteral("，原文件保持不变：") + file : QStringLiteral("。");
        // Boxes 1 and 2 are the refused Save and Export, 3 the refused Preview, 4 the refused
        // Print.
        for (int i : {1, 2})
            QCOMPARE(rec.messages().at(i).text,
                     QStringLiteral("保存报表失败！错误码=-1\n报表没有打开，空白的表不能保存") + kept);
        QCOMPARE(rec.messages().at(3).text,
                 QStringLiteral("预览失败！错误码=-1\n报表没有打开，空白的表不能打印或预览") + kept);
        QCOMPARE(rec.messages().at(4).text,
                 QStringLiteral("打印失败！错误码=-1\n报表没有打开，空白的表不能打印或预览") + kept);
        QCOMPARE(pdfs, QStringList());
        for (const Platform::MsgRecord& m : rec.messages())
            QCOMPARE(m.icon, int(Platform::MsgExclamation));
        QVERIFY(dialogs.requests().isEmpty());
        QVERIFY(!QFile::exists(copy));
        struct stat after {};
        // Same existence, inode and mode show the year file was neither replaced nor removed; a
        // regular file also keeps its bytes.
        QCOMPARE(::lstat(QFile::encodeName(file).constData(), &after) == 0, existed);
        if (existed) {
            QCOMPARE(after.st_ino, before.st_ino);
            QCOMPARE(after.st_mode, before.st_mode);
            if (S_ISREG(after.st_mode)) QCOMPARE(rawBytes(file), bytes);
        }
    }

    void yearsFormTakesTheClerksMode_data() {
        // Template modes of 0444 and 0666, to show the year file's mode does not follow the
        // template's.
        QTest::addColumn<int>("templateMode");
        QTest::newRow("read-only template") << 0444;
        QTest::newRow("template all may write") << 0666;
    }
    // A year's form is a new file of the clerk's, whatever the template's mode: under umask 022 it is 0644,
    // and 保存 writes it.
    void yearsFormTakesTheClerksMode() {
        QFETCH(int, templateMode);
        Session s(Platform::DbSqlite);
        prepare(s);
        const QString file = s.home.file(QStringLiteral("reportupload/qyjbqk_sw/2005.cll"));
        const QString templ = strAppPath + QStringLiteral("/relationreport/qyjbqk_sw.cll");
        // Sets the template's mode before the form copies it; it is put back to 0644 once the form
        // is closed.
        QCOMPARE(::chmod(QFile::encodeName(templ).constData(), mode_t(templateMode)), 0);
        // umask returns the old mask, which is restored after the run.
        const mode_t mask = ::umask(022);
        MsgBoxRecorder rec;
        runForm(1, [&](frmReportUpload* f) {
            const QPoint cell = besideLabel(f->Cell1->document(), QStringLiteral("职工总数(人)"));
            f->Cell1->SheetSetText(cell.x(), cell.y(), QStringLiteral("1247"));
            emit f->Toolbar1->buttonClicked(QStringLiteral("Save"));
        });
        ::umask(mask);
        ::chmod(QFile::encodeName(templ).constData(), 0644);
        QCOMPARE(rec.lastText(), QStringLiteral("保存报表成功！"));
        struct stat st {};
        QCOMPARE(::stat(QFile::encodeName(file).constData(), &st), 0);
        // Under umask 022 the new year file is 0644 whatever the template's mode, and the save
        // wrote into it.
        QCOMPARE(int(st.st_mode & 07777), 0644);
        QVERIFY(fileBytes(file).contains("1247"));
    }

    void emptyFormIsToldAndShowsTheTemplate_data() { TestSupport::addEngineRows(); }
    // A year's form that holds nothing (left by a save of a form that had failed to open) is said when the
    // form opens and shows the template, filled, in its place; a save then replaces it.
    void emptyFormIsToldAndShowsTheTemplate() {
        // Runs once per engine with an empty year file already on disk for 2005.
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        prepare(s);
        const QString file = s.home.file(QStringLiteral("reportupload/qyjbqk_sw/2005.cll"));
        QVERIFY(QDir().mkpath(QFileInfo(file).absolutePath()));
        // An empty SheetDocument saved to the year file's path gives a file that opens but holds
        // nothing.
        QCOMPARE(SheetDocument().SheetSaveFile(file), 1);
        MsgBoxRecorder rec;
        runForm(1, [&](frmReportUpload* f) {
            // One box at opening explains that the empty file was replaced on screen by the filled
            // template.
            QCOMPARE(rec.count(), 1);
            QCOMPARE(rec.lastText(), QStringLiteral("报表文件中没有内容：") + file +
                                         QStringLiteral("\n已按报表模板重新打开，保存后替换该文件。"));
            const QPoint name = keyCell(f->Cell1->document(), QStringLiteral("COMPANYINFO.GSMC"));
            QCOMPARE(f->Cell1->SheetGetText(name.x(), name.y()), kCompany);
            emit f->Toolbar1->buttonClicked(QStringLiteral("Save"));
        });
        QCOMPARE(rec.lastText(), QStringLiteral("保存报表成功！"));
        rec.clear();
        runForm(1, [&](frmReportUpload* f) {
            const QPoint name = keyCell(f->Cell1->document(), QStringLiteral("COMPANYINFO.GSMC"));
            QCOMPARE(f->Cell1->SheetGetText(name.x(), name.y()), kCompany);
        });
        // After the save the year file holds the form, and reopening it raises no box.
        QCOMPARE(rec.count(), 0);

        // Without the template the empty form is said so, and never saved.
        const QString templ = strAppPath + QStringLiteral("/relationreport/qyjbqk_sw.cll");
        // Without a template and with the empty file written again, the open fails naming both,
        // and the save is refused.
        QVERIFY(QFile::remove(templ));
        QCOMPARE(SheetDocument().SheetSaveFile(file), 1);
        const QByteArray empty = fileBytes(file);
        runForm(1, [&](frmReportUpload* f) { emit f->Toolbar1->buttonClicked(QStringLiteral("Save")); });
        QCOMPARE(rec.count(), 2);
        QCOMPARE(rec.messages().at(0).text, QStringLiteral("打开报表失败！错误码=-1\n文件不存在：") + templ +
                                                QStringLiteral("；报表文件中也没有内容：") + file);
        QVERIFY(rec.messages().at(1).text.startsWith(QStringLiteral("保存报表失败！错误码=-1\n")));
        // The refused save left the empty file as it was.
        QCOMPARE(fileBytes(file), empty);
    }

    // ---- viewer ----

    void viewerRights_data() {
        // Each engine runs once with all six rights and once without "print".
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("allGranted");
        QTest::newRow("sqlite, all six") << int(Platform::DbSqlite) << true;
        QTest::newRow("sqlite, without print") << int(Platform::DbSqlite) << false;
        QTest::newRow("postgres, all six") << int(Platform::DbPostgres) << true;
        QTest::newRow("postgres, without print") << int(Platform::DbPostgres) << false;
    }
    // A file button is enabled when granted and a file is open.
    void viewerRights() {
        MIRT_FETCH_ENGINE(kind);
        QFETCH(bool, allGranted);
        Session s(kind);
        prepare(s);
        // Adds group 3, registers the viewer's toolbar so its buttons can be granted, then unloads
        // the viewer so it is made fresh after the login.
        addGroup3();
        fnRegisterModule(Platform::form<frmReportView>(), Platform::form<frmReportView>()->Toolbar1);
        Platform::unloadForm<frmReportView>();
        // Grants every button to group 3, leaving out "print" in the rows without it.
        for (const char* k : {"open", "save", "excel", "printview", "print", "Exit"})
            if (allGranted || QByteArray(k) != "print")
                grant(3, QStringLiteral("frmReportView"), QString::fromLatin1(k));
        RightsFixture::loginAs(2);
        frmReportView* w = Platform::form<frmReportView>();
        activate(w);
        const QStringList files{"save", "excel", "printview", "print"};
        // Before a file is open the four file buttons are disabled and only "open" is enabled.
        for (const QString& k : files)
            QVERIFY2(!w->Toolbar1->isButtonEnabled(k), qPrintable(k));
        QVERIFY(w->Toolbar1->isButtonEnabled(QStringLiteral("open")));
        Platform::FileDialogScript dialogs;
        dialogs.answer(s.home.file(QStringLiteral("relationreport/qyjbqk_sw.cll")));
        emit w->Toolbar1->buttonClicked(QStringLiteral("open"));
        QVERIFY(w->rs_Cell->isVisibleTo(w));
        // With a file open, each file button follows its grant.
        for (const QString& k : files)
            QCOMPARE(w->Toolbar1->isButtonEnabled(k), allGranted || k != QLatin1String("print"));
        QCOMPARE(dialogs.requests().first().filter, QStringLiteral("报表文件(*.CLL) (*.cll)"));
    }

    // Cancel changes nothing; a failed open keeps the file shown, its name and its buttons; save proposes
    // the opened name and export writes .xlsx; failures say so.
    void viewerFiles() {
        // Dialog answers are used in order: a cancel, the template, the broken file, then the save
        // and export targets, then two paths in folders that do not exist.
        Session s(Platform::DbSqlite);
        prepare(s);
        const QString a = s.home.file(QStringLiteral("relationreport/qyjbqk_sw.cll"));
        const QString broken = s.home.file(QStringLiteral("broken.cll"));
        QFile b(broken);
        QVERIFY(b.open(QIODevice::WriteOnly));
        b.write("{not a sheet");
        b.close();
        frmReportView* w = Platform::form<frmReportView>();
        activate(w);
        MsgBoxRecorder rec;
        Platform::FileDialogScript dialogs;
        dialogs.answer(QString()); // cancelled
        dialogs.answer(a);
        dialogs.answer(broken);
        emit w->Toolbar1->buttonClicked(QStringLiteral("open"));
        // The cancelled open leaves no file and "save" disabled.
        QVERIFY(w->FileName().isEmpty());
        QVERIFY(!w->Toolbar1->isButtonEnabled(QStringLiteral("save")));
        emit w->Toolbar1->buttonClicked(QStringLiteral("open"));
        const QByteArray shown = SheetDocument(w->rs_Cell->document()).SheetGetText(1, 1).toUtf8();
        QVERIFY(!shown.isEmpty());
        // The broken file fails with -3, and the template opened before stays shown, named and
        // with its buttons.
        emit w->Toolbar1->buttonClicked(QStringLiteral("open"));
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(),
                 QStringLiteral("打开报表失败！错误码=-3\n不是报表文件（文件已损坏或格式不对）：") + broken);
        QCOMPARE(w->FileName(), a);
        QCOMPARE(w->rs_Cell->SheetGetText(1, 1).toUtf8(), shown);
        QVERIFY(w->Toolbar1->isButtonEnabled(QStringLiteral("save")));

        const QString copy = s.home.file(QStringLiteral("copy"));
        const QString xlsx = s.home.file(QStringLiteral("out"));
        dialogs.answer(copy);
        dialogs.answer(xlsx);
        dialogs.answer(s.home.file(QStringLiteral("no/such/folder/x.cll")));
        dialogs.answer(s.home.file(QStringLiteral("no/such/folder/x.xlsx")));
        // Request 3 is the save and 4 the export: the save proposes the opened file, and the
        // export offers the .xlsx filter.
        emit w->Toolbar1->buttonClicked(QStringLiteral("save"));
        emit w->Toolbar1->buttonClicked(QStringLiteral("excel"));
        QCOMPARE(dialogs.requests().at(3).dir, a);
        QCOMPARE(dialogs.requests().at(4).filter, QStringLiteral("EXCEL格式文件(*.xlsx) (*.xlsx)"));
        // The extensions are appended to the chosen names; an .xlsx file is a zip archive, so it
        // starts with PK.
        QCOMPARE(fileBytes(copy + QStringLiteral(".cll")), fileBytes(a));
        QVERIFY(fileBytes(xlsx + QStringLiteral(".xlsx")).startsWith("PK"));
        QCOMPARE(w->FileName(), a); // saving under another name keeps the remembered one
        QCOMPARE(rec.count(), 1);
        // Saving or exporting into missing folders gives one box each with a negative code.
        emit w->Toolbar1->buttonClicked(QStringLiteral("save"));
        emit w->Toolbar1->buttonClicked(QStringLiteral("excel"));
        QCOMPARE(rec.count(), 3);
        QVERIFY(rec.messages().at(1).text.startsWith(QStringLiteral("保存报表文件失败！错误码=-")));
        QVERIFY(rec.messages().at(2).text.startsWith(QStringLiteral("导出EXCEL文件失败！错误码=-")));

        // "print" prints at once, "printview" previews.
        Platform::SheetPrintRecorder printed(s.home.path());
        emit w->Toolbar1->buttonClicked(QStringLiteral("print"));
        emit w->Toolbar1->buttonClicked(QStringLiteral("printview"));
        // "print" is recorded as a direct print and "printview" as a preview, both proposing a PDF
        // named after the file in its folder.
        QCOMPARE(printed.records().size(), 2);
        QCOMPARE(printed.records().at(0).kind, Platform::SheetPrintRecord::Direct);
        QCOMPARE(printed.records().at(1).kind, Platform::SheetPrintRecord::Preview);
        QCOMPARE(printed.records().at(1).proposedPdf, printed.records().at(0).proposedPdf);
        QCOMPARE(printed.records().at(1).proposedPdf,
                 QFileInfo(a).absolutePath() + QStringLiteral("/qyjbqk_sw.pdf"));

        // Without a printer "print" asks and may print to a PDF file; a read-only one is kept and said.
        const QString pdf = s.home.file(QStringLiteral("locked.pdf"));
        QFile locked(pdf);
        QVERIFY(locked.open(QIODevice::WriteOnly) && locked.write("old") == 3);
        locked.close();
        // A read-only PDF at the print-to-file target is left with its old content, and one box
        // names it.
        QVERIFY(QFile::setPermissions(pdf, QFile::ReadOwner));
        printed.setPrinterInstalled(false);
        printed.setPrintToFile(pdf);
        emit w->Toolbar1->buttonClicked(QStringLiteral("print"));
        QCOMPARE(rec.count(), 4);
        QCOMPARE(rec.lastText(), QStringLiteral("打印失败！错误码=-1\n文件只读，不能写入：") + pdf);
        QCOMPARE(fileBytes(pdf), QByteArray("old"));
    }
};

// Creates the application object the widgets need and runs every test slot in order.
QTEST_MAIN(tst_govforms)
#include "tst_govforms.moc"
