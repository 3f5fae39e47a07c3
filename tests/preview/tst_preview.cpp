#include "RightsFixture.h"
#include "reports/frmPreview.h"
#include "shell/mdlDefineValue.h"

#include "DisplayGrid/DisplayGrid.h"
#include "sheet/SheetPrint.h"
#include "sheet/SheetView.h"
#include "ui/FileDialogs.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"
#include "ui/SaveTarget.h"

#include <QAction>
#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTimer>
#include <QtTest>
#include <csignal>
#include <sys/resource.h>
#include <sys/stat.h>

using namespace MirtManage;
using namespace RightsFixture;
using Platform::ModalDriver;
using Platform::MsgBoxRecorder;
using Platform::SheetPrintRecord;

namespace {
const QString kTitle = QStringLiteral("提示信息");
const QString kCompany = QStringLiteral("福利示范厂");

// The session's home gets the delivered report folder.
void installTemplates(Session& s) {
    QDir().mkpath(s.home.file(QStringLiteral("report")));
    QVERIFY(QFile::copy(TestSupport::deliveredDir() + QStringLiteral("/report/print.cll"),
                        s.home.file(QStringLiteral("report/print.cll"))));
    strCompanyName = kCompany;
}

// The list as the personnel window would hand it over: 3 shown fields (grid columns 2..4), 2 rows.
struct PeopleGrid {
    MirtDisplayGrid::DisplayGrid grid;
    QStringList widths{QStringLiteral("1500"), QStringLiteral("宽"), QStringLiteral("900")};
    explicit PeopleGrid(int dataRows = 2) {
        grid.setCols(4);
        grid.setRows(dataRows + 1);
        grid.InitHeader(QStringLiteral("姓名,性别,部门"));
        if (dataRows < 2) return;
        grid.SetCellText(1, 2, QStringLiteral("张三"), 1);
        grid.SetCellText(1, 3, QStringLiteral("男"), 4);
        grid.SetCellText(1, 4, QStringLiteral("办公室"), 7);
        grid.SetCellText(2, 2, QStringLiteral("李四"), 2); // an unknown code prints left
        grid.SetCellText(2, 3, QString(), 4);
        grid.SetCellText(2, 4, QStringLiteral("车间"), 7);
    }
};

QByteArray saved(const Platform::SheetDocument& doc) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("s.cll"));
    if (doc.SheetSaveFile(path) != 1) return {};
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QByteArray fileBytes(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// Runs `step` on the modal dialog of type T as soon as it shows; closes whatever is modal if none comes.
template <class T> void whenShown(std::function<void(T*)> step) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    auto tries = std::make_shared<int>(0);
    QObject::connect(timer, &QTimer::timeout, [timer, tries, step] {
        QWidget* modal = QApplication::activeModalWidget();
        if (T* dialog = qobject_cast<T*>(modal)) {
            timer->deleteLater();
            timer->stop();
            step(dialog);
        } else if (++*tries > 500) {
            timer->deleteLater();
            timer->stop();
            if (modal) modal->close();
        }
    });
    timer->start();
}

QList<SheetPrintRecord::Kind> kinds(const Platform::SheetPrintRecorder& rec) {
    QList<SheetPrintRecord::Kind> out;
    for (const SheetPrintRecord& r : rec.records())
        out << r.kind;
    return out;
}
} // namespace

class tst_preview : public QObject {
    Q_OBJECT

private slots:
    void init() { Platform::formState<frmPreview>() = {}; }

    void peopleInfoGivesTheExactSheet() {
        Session s(Platform::DbSqlite);
        installTemplates(s);
        PeopleGrid g;
        frmPreview* w = Platform::form<frmPreview>();
        QVERIFY(w->fnPrintPeopleInfo(g.grid, g.widths));
        QVERIFY(!w->isVisible());
        const Platform::SheetDocument& d = w->Cell1->document();

        // Number column, three fields and the empty framed column past the grid.
        QCOMPARE(d.SheetColCount(), 4);
        QCOMPARE(d.SheetRowCount(), 5);
        QCOMPARE(d.SheetGetText(0, 1), QStringLiteral("人员信息查询打印"));
        QCOMPARE(d.cell(0, 1).alignment, Platform::SheetDocument::alignmentOfCode(36));
        QCOMPARE(d.merges(), QList<QRect>{QRect(0, 1, 4, 1)});

        const QStringList expected[] = {
            {"序号/33", "姓名/36", "性别/36", "部门/36", "/36"},
            {"1/36", "张三/33", "男/36", "办公室/34", "/33"},
            {"2/36", "李四/33", "/36", "车间/34", "/33"},
        };
        for (int r = 3; r <= 5; ++r)
            for (int c = 0; c <= 4; ++c) {
                const QStringList want = expected[r - 3].at(c).split(QLatin1Char('/'));
                const QString at = QStringLiteral("(%1,%2)").arg(c).arg(r);
                QVERIFY2(d.SheetGetText(c, r) == want[0], qPrintable(at + d.SheetGetText(c, r)));
                QVERIFY2(d.cell(c, r).alignment == Platform::SheetDocument::alignmentOfCode(want[1].toInt()),
                         qPrintable(at));
            }
        for (int r = 0; r <= 5; ++r) {
            QCOMPARE(d.rowHeight(r), 26);
            for (int c = 0; c <= 4; ++c)
                QVERIFY2(d.cell(c, r).borders == (r >= 3 ? int(Platform::SheetEdgeAll) : 0),
                         qPrintable(QStringLiteral("(%1,%2)").arg(c).arg(r)));
        }
        // 1500 twips print 130 wide; a width that is no number and the column past the list keep theirs.
        QCOMPARE(d.colWidth(0), 50);
        QCOMPARE(d.colWidth(1), 130);
        QCOMPARE(d.colWidth(2), d.defaultColWidth());
        QCOMPARE(d.colWidth(3), 90);
        QCOMPARE(d.colWidth(4), d.defaultColWidth());

        // Display state and company, the template's page kept.
        QVERIFY(d.SheetSwitch(3) && d.SheetSwitch(4) && !d.SheetSwitch(7) && !d.SheetSwitch(15));
        QCOMPARE(d.SheetNumber(153), 4);
        QCOMPARE(d.SheetTexts(171), (QStringList{kCompany, QString(), QString()}));
        QCOMPARE(d.pageSetup().orientation, QPageLayout::Landscape);
        QVERIFY(d.pageSetup().fitToWidth);
    }

    // The emptiest list: the grid keeps one empty row under its header, which prints numbered and framed.
    void headerOnlyGrid() {
        Session s(Platform::DbSqlite);
        installTemplates(s);
        PeopleGrid g(0);
        QCOMPARE(g.grid.Rows(), 2);
        frmPreview* w = Platform::form<frmPreview>();
        QVERIFY(w->fnPrintPeopleInfo(g.grid, {}));
        const Platform::SheetDocument& d = w->Cell1->document();
        QCOMPARE(d.SheetColCount(), 4);
        QCOMPARE(d.SheetRowCount(), 4);
        QCOMPARE(d.SheetGetText(3, 3), QStringLiteral("部门"));
        QCOMPARE(d.SheetGetText(0, 4), QStringLiteral("1"));
        for (int c = 1; c <= 4; ++c)
            QVERIFY(d.SheetGetText(c, 4).isEmpty());
        QCOMPARE(d.cell(4, 4).borders, int(Platform::SheetEdgeAll));
        QCOMPARE(d.cell(4, 2).borders, 0);
        // No widths handed over: every field column keeps the default.
        QCOMPARE(d.colWidth(1), d.defaultColWidth());
    }

    // The template is reopened and emptied each time: whatever the sheet held before makes no difference.
    void rebuildGivesTheSameDocument() {
        Session s(Platform::DbSqlite);
        installTemplates(s);
        PeopleGrid g;
        frmPreview* w = Platform::form<frmPreview>();
        QVERIFY(w->fnPrintPeopleInfo(g.grid, g.widths));
        const QByteArray first = saved(w->Cell1->document());
        QVERIFY(!first.isEmpty());
        QVERIFY(w->fnPrintPeopleInfo(g.grid, g.widths));
        QCOMPARE(saved(w->Cell1->document()), first);

        // Another report in between: a larger template with merges, texts and sizes of its own.
        {
            QFile other(s.home.file(QStringLiteral("report/other.cll")));
            QVERIFY(other.open(QIODevice::WriteOnly));
            other.write(R"({"format":"mirt-sheet","version":1,"switches":{"4":false,"7":true},
"sheets":[{"lastCol":12,"lastRow":40,"colWidths":{"1":300},"rowHeights":{"2":80},
"merges":[[0,0,12,2]],"cells":[{"c":3,"r":5,"text":"旧","h":"right","borders":"LTRB"}]}]})");
        }
        QVERIFY(w->fnOpenTemplate(QStringLiteral("other.cll")));
        w->Cell1->SheetSetText(1, 3, QStringLiteral("残留"));
        QVERIFY(w->fnPrintPeopleInfo(g.grid, g.widths));
        QCOMPARE(saved(w->Cell1->document()), first);
    }

    void badTemplate_data() {
        QTest::addColumn<QByteArray>("content");
        QTest::addColumn<int>("code");
        QTest::addColumn<QString>("reason");
        QTest::newRow("missing") << QByteArray() << -1 << "文件不存在：";
        QTest::newRow("broken") << QByteArray("{\"format\":\"other\"}") << -3
                                << "不是报表文件（文件已损坏或格式不对）：";
        QTest::newRow("a folder") << QByteArray("/") << -2 << "这是文件夹，不是报表文件：";
    }
    // A template that cannot be opened: the message with the reason naming the template on its second line
    // (never an earlier failure's), an empty sheet (never the last report), false.
    void badTemplate() {
        QFETCH(QByteArray, content);
        QFETCH(int, code);
        QFETCH(QString, reason);
        Session s(Platform::DbSqlite);
        installTemplates(s);
        PeopleGrid g;
        frmPreview* w = Platform::form<frmPreview>();
        QVERIFY(w->fnPrintPeopleInfo(g.grid, g.widths));

        const QString path = s.home.file(QStringLiteral("report/print.cll"));
        QVERIFY(QFile::remove(path));
        if (content == "/") {
            QVERIFY(QDir().mkdir(path));
        } else if (!content.isEmpty()) {
            QFile f(path);
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write(content);
        }
        Platform::noteSaveFailure(QStringLiteral("an earlier failure"));
        MsgBoxRecorder rec;
        QVERIFY(!w->fnPrintPeopleInfo(g.grid, g.widths));
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(),
                 QStringLiteral("打开报表模板print.cll失败！错误码=%1\n").arg(code) + reason + path);
        QCOMPARE(rec.messages().at(0).icon, int(Platform::MsgExclamation));
        QCOMPARE(rec.messages().at(0).title, kTitle);
        const Platform::SheetDocument& d = w->Cell1->document();
        QCOMPARE(d.SheetColCount(), 0);
        QCOMPARE(d.SheetRowCount(), 0);
        QVERIFY(d.merges().isEmpty());
        QCOMPARE(saved(d), saved(Platform::SheetDocument()));
    }

    // Toolbar preview and print ask, fnPrint prints at once; keys are exact; the close box records nothing,
    // "Exit" records the window.
    void toolbarAndClosing() {
        Session s(Platform::DbSqlite);
        installTemplates(s);
        PeopleGrid g;
        QTemporaryDir out;
        Platform::SheetPrintRecorder printed(out.path());
        frmPreview* w = Platform::form<frmPreview>();
        QVERIFY(w->fnPrintPeopleInfo(g.grid, g.widths));
        const QByteArray sheet = saved(w->Cell1->document());

        exec(QStringLiteral("DELETE FROM FUNCTIONS WHERE MODULE_CODE='frmPreview'"));
        ModalDriver close([&](QWidget* shown) {
            QVERIFY(ModalDriver::click(shown, QStringLiteral("Preview")));
            QVERIFY(ModalDriver::click(shown, QStringLiteral("Print")));
            emit w->Toolbar1->buttonClicked(QStringLiteral("exit"));
            emit w->Toolbar1->buttonClicked(QStringLiteral("print"));
            QVERIFY(Platform::isLoaded<frmPreview>());
            shown->close();
        });
        Platform::showModal(w);
        QVERIFY(!Platform::isLoaded<frmPreview>());
        QCOMPARE(kinds(printed),
                 (QList<SheetPrintRecord::Kind>{SheetPrintRecord::Preview, SheetPrintRecord::Dialog}));
        QVERIFY(printed.records().at(0).pages >= 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM FUNCTIONS WHERE MODULE_CODE='frmPreview'")), 0);

        // A salary print: built and printed at once, the window never shown.
        w = Platform::form<frmPreview>();
        QVERIFY(w->fnPrintPeopleInfo(g.grid, g.widths));
        w->fnPrint();
        QCOMPARE(printed.records().last().kind, SheetPrintRecord::Direct);
        QVERIFY(!w->isVisible());
        QCOMPARE(saved(w->Cell1->document()), sheet);

        ModalDriver leave([](QWidget* shown) { QVERIFY(ModalDriver::click(shown, QStringLiteral("Exit"))); });
        Platform::showModal(w);
        QVERIFY(!Platform::isLoaded<frmPreview>());
        QCOMPARE(rows(QStringLiteral("SELECT FUNC_CODE FROM FUNCTIONS WHERE MODULE_CODE='frmPreview'")),
                 (QStringList{"Excel", "Preview", "Print", "Save"}));
    }

    void listCommandsWithoutGrant_data() { TestSupport::addEngineRows(); }
    // The list's direct print and preview run no rights check; its "PriviewEdit" meets the refusal.
    void listCommandsWithoutGrant() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        installTemplates(s);
        addGroup3();
        RightsFixture::loginAs(2);
        PeopleGrid g;
        QTemporaryDir out;
        Platform::SheetPrintRecorder printed(out.path());
        MsgBoxRecorder rec;
        ModalDriver driver([](QWidget*) {});

        frmPreview* w = Platform::hiddenForm<frmPreview>(); // as the list loads it for these two
        QVERIFY(w->fnPrintPeopleInfo(g.grid, g.widths));    // "Print"
        w->Cell1->SheetPrint(true);
        QVERIFY(w->fnPrintPeopleInfo(g.grid, g.widths)); // "Preview"
        w->Cell1->SheetPreview(true);
        QCOMPARE(kinds(printed),
                 (QList<SheetPrintRecord::Kind>{SheetPrintRecord::Dialog, SheetPrintRecord::Preview}));
        QVERIFY(!printed.records().at(0).pdf.isEmpty());
        QVERIFY(driver.shown().isEmpty());
        QVERIFY(!w->isVisible());
        QCOMPARE(rec.count(), 0);

        QVERIFY(!Platform::form<frmPreview>()); // "PriviewEdit": refused before its builder reads anything
        QVERIFY(!Platform::isLoaded<frmPreview>());
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(), QStringLiteral("对不起，你没有使用该窗口的权限!"));
    }

    // Save and export: the proposal, cancel, the added extension, reopening, failures; the title outlives
    // the window.
    void saveAndExport() {
        Session s(Platform::DbSqlite);
        installTemplates(s);
        PeopleGrid g;
        QTemporaryDir out;
        MsgBoxRecorder rec;
        frmPreview::setCurrentModule(QStringLiteral("2005/3月:人事\"报表\""));
        frmPreview* w = Platform::form<frmPreview>();
        QVERIFY(w->fnPrintPeopleInfo(g.grid, g.widths));
        Platform::FileDialogScript files;
        auto click = [&](const QString& key) { emit w->Toolbar1->buttonClicked(key); };
        click(QStringLiteral("Save")); // cancelled
        QCOMPARE(files.requests().size(), 1);
        QVERIFY(files.requests().at(0).save);
        QCOMPARE(files.requests().at(0).filter, QStringLiteral("报表文件(*.CLL) (*.cll)"));
        // The dialog starts in the remembered folder, under the title made a file name.
        const QString proposed =
            QDir(Platform::rememberedFolder()).filePath(QStringLiteral("2005_3月_人事_报表_"));
        QCOMPARE(files.requests().at(0).dir, proposed);
        QCOMPARE(QDir(out.path()).entryList(QDir::Files), QStringList());

        QCOMPARE(files.requests().at(0).suffix, QStringLiteral("cll")); // the dialog checks "name.cll"
        // Print to PDF proposes the title in the folder the save dialog starts in.
        Platform::SheetPrintRecorder printed(out.path());
        printed.setPrinterInstalled(false);
        w->fnPrint();
        QCOMPARE(printed.records().last().proposedPdf, proposed + QStringLiteral(".pdf"));

        files.answer(out.filePath(QStringLiteral("月报")));
        click(QStringLiteral("Save"));
        const QString cll = out.filePath(QStringLiteral("月报.cll"));
        QVERIFY(QFile::exists(cll));
        Platform::SheetDocument back;
        QCOMPARE(back.SheetOpenFile(cll), 1);
        QCOMPARE(saved(back), saved(w->Cell1->document()));

        // Unloaded and loaded again: the same title, now in the folder chosen last.
        Platform::unloadForm<frmPreview>();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        w = Platform::form<frmPreview>();
        QVERIFY(w->fnPrintPeopleInfo(g.grid, g.widths));
        files.answer(out.filePath(QStringLiteral("表.XLSX")));
        click(QStringLiteral("Excel"));
        QCOMPARE(files.requests().last().filter, QStringLiteral("EXCEL格式文件(*.xlsx) (*.xlsx)"));
        QCOMPARE(files.requests().last().dir, out.path() + QStringLiteral("/2005_3月_人事_报表_"));
        QCOMPARE(files.requests().last().suffix, QStringLiteral("xlsx"));
        QVERIFY(fileBytes(out.filePath(QStringLiteral("表.XLSX"))).startsWith("PK"));
        QCOMPARE(rec.count(), 0); // no success message
        w->fnPrint();
        QCOMPARE(printed.records().last().proposedPdf,
                 out.path() + QStringLiteral("/2005_3月_人事_报表_.pdf"));

        // A read-only workbook is refused with the code and kept; nothing else is said.
        const QString locked = out.filePath(QStringLiteral("旧表.xlsx"));
        QFile lockedFile(locked);
        QVERIFY(lockedFile.open(QIODevice::WriteOnly));
        lockedFile.write("old");
        lockedFile.close();
        QVERIFY(QFile::setPermissions(locked, QFile::ReadOwner));
        files.answer(out.filePath(QStringLiteral("旧表")));
        click(QStringLiteral("Excel"));
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(),
                 QStringLiteral("导出EXCEL文件失败！错误码=-1\n文件只读，不能写入：") + locked);
        QCOMPARE(fileBytes(locked), QByteArray("old"));

        // Folders that cannot be written: the message with the code and why, nothing else.
        files.answer(QStringLiteral("/nonexistent-folder/月报"));
        click(QStringLiteral("Save"));
        QCOMPARE(rec.lastText(),
                 QStringLiteral("保存报表文件失败！错误码=-1\n文件夹不存在：/nonexistent-folder"));
        files.answer(QStringLiteral("/nonexistent-folder/月报"));
        click(QStringLiteral("Excel"));
        QVERIFY(rec.lastText().startsWith(QStringLiteral("导出EXCEL文件失败！错误码=-")));
        QCOMPARE(rec.count(), 3);
        QCOMPARE(rec.messages().at(2).icon, int(Platform::MsgExclamation));
        QCOMPARE(rec.messages().at(2).title, kTitle);
    }

    // Printing to a PDF file that cannot be written whole says so and keeps the old file; a cancelled print
    // and a good one say nothing.
    void printToPdfFailures() {
        Session s(Platform::DbSqlite);
        installTemplates(s);
        PeopleGrid g;
        g.grid.setRows(301); // some pages
        for (int r = 3; r <= 300; ++r)
            g.grid.SetCellText(r, 2, QStringLiteral("人%1").arg(r), 1);
        frmPreview::setCurrentModule(QStringLiteral("名册"));
        frmPreview* w = Platform::form<frmPreview>();
        QVERIFY(w->fnPrintPeopleInfo(g.grid, g.widths));
        QTemporaryDir out, spool;
        const QString pdf = out.filePath(QStringLiteral("名册.pdf"));
        QFile old(pdf);
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old pdf") == 7);
        old.close();
        MsgBoxRecorder rec;
        Platform::SheetPrintRecorder printer(spool.path());
        printer.setPrinterInstalled(false);
        printer.setPrintToFile(pdf);
        auto click = [&](const QString& key) { emit w->Toolbar1->buttonClicked(key); };

        struct rlimit saved;
        ::getrlimit(RLIMIT_FSIZE, &saved);
        struct rlimit tight = saved;
        tight.rlim_cur = 8 << 10;
        const auto previous = std::signal(SIGXFSZ, SIG_IGN);
        ::setrlimit(RLIMIT_FSIZE, &tight);
        click(QStringLiteral("Print"));
        w->fnPrint(); // the direct print without a printer takes the same dialog
        ::setrlimit(RLIMIT_FSIZE, &saved);
        std::signal(SIGXFSZ, previous);
        QCOMPARE(rec.count(), 2);
        for (const Platform::MsgRecord& m : rec.messages()) {
            QVERIFY2(m.text.startsWith(QStringLiteral("打印失败！错误码=-2\n")), qPrintable(m.text));
            QCOMPARE(m.icon, int(Platform::MsgExclamation));
        }
        QCOMPARE(fileBytes(pdf), QByteArray("old pdf"));
        QCOMPARE(QDir(out.path()).entryList(QDir::Files | QDir::Hidden),
                 QStringList{QStringLiteral("名册.pdf")});

        // A FIFO is refused before it is opened.
        const QString fifo = out.filePath(QStringLiteral("管道.pdf"));
        QCOMPARE(::mkfifo(QFile::encodeName(fifo).constData(), 0600), 0);
        printer.setPrintToFile(fifo);
        click(QStringLiteral("Print"));
        QCOMPARE(rec.count(), 3);
        QCOMPARE(rec.lastText(), QStringLiteral("打印失败！错误码=-1\n不是普通文件，不能写入：") + fifo);

        printer.setDialogAccepted(false);
        click(QStringLiteral("Print"));
        printer.setDialogAccepted(true);
        printer.setPrintToFile(pdf);
        click(QStringLiteral("Print"));
        QCOMPARE(rec.count(), 3);
        QVERIFY(fileBytes(pdf).startsWith("%PDF-"));
    }

    // The summary by month prints its two header rows again at the top of every page.
    void summaryByMonthRepeatsItsHeader() {
        Session s(Platform::DbSqlite);
        installTemplates(s);
        QVERIFY(QFile::copy(TestSupport::deliveredDir() + QStringLiteral("/report/gzczfyhz.cll"),
                            s.home.file(QStringLiteral("report/gzczfyhz.cll"))));
        frmPreview::setCurrentYear(QStringLiteral("2026"));
        MsgBoxRecorder rec; // a year without its months says so; the header is built before
        frmPreview* w = Platform::form<frmPreview>();
        w->fnGzCzFyhz(1, 12, 0, 0);
        Platform::SheetDocument& doc = w->Cell1->document();
        QCOMPARE(doc.SheetGetText(1, 2), QStringLiteral("序号"));
        // A list long enough for several pages.
        const int last = 200;
        doc.SheetAppendRows(last - doc.SheetRowCount());
        for (int r = 4; r <= last; ++r) {
            doc.SheetSetRowHeight(r, 24);
            doc.SheetSetText(1, r, QString::number(r - 3));
            doc.SheetSetText(2, r, QStringLiteral("职工%1").arg(r - 3));
        }
        QTemporaryDir out;
        const QString pdf = out.filePath(QStringLiteral("summary.pdf"));
        QCOMPARE(w->Cell1->SheetExportPdf(pdf), 1);
        QProcess text;
        text.start(QStringLiteral("pdftotext"),
                   {QStringLiteral("-f"), QStringLiteral("2"), QStringLiteral("-l"), QStringLiteral("2"), pdf,
                    QStringLiteral("-")});
        QVERIFY2(text.waitForFinished(60000) && text.exitCode() == 0, "pdftotext (poppler-utils) is needed");
        const QString page2 = QString::fromUtf8(text.readAllStandardOutput());
        for (const char* header : {"序号", "姓名", "月份", "12月"})
            QVERIFY2(page2.contains(QString::fromUtf8(header)), qPrintable(page2.left(300)));
        QVERIFY(!page2.contains(QStringLiteral("职工1\n"))); // the list goes on, not over again
    }

    // A report previewed without a title of its own never proposes another's name or a file outside the
    // remembered folder.
    void untitledProposesInsideTheFolder() {
        Session s(Platform::DbSqlite);
        installTemplates(s);
        PeopleGrid g;
        frmPreview* w = Platform::form<frmPreview>();
        QVERIFY(w->fnPrintPeopleInfo(g.grid, g.widths));
        QTemporaryDir spool;
        Platform::SheetPrintRecorder printer(spool.path());
        Platform::FileDialogScript files;
        emit w->Toolbar1->buttonClicked(QStringLiteral("Print"));
        emit w->Toolbar1->buttonClicked(QStringLiteral("Save"));
        const QString folder = Platform::rememberedFolder();
        QCOMPARE(printer.records().last().proposedPdf, QDir(folder).filePath(QStringLiteral("报表.pdf")));
        QCOMPARE(files.requests().last().dir, QDir(folder).filePath(QStringLiteral("报表")));
    }

    // The preview's own print proposes what the print button proposes: the report's title in the folder the
    // clerk used last, as it is when the preview opens.
    void previewProposesTheReportsName() {
        Session s(Platform::DbSqlite);
        installTemplates(s);
        PeopleGrid g;
        QTemporaryDir out, spool;
        frmPreview::setCurrentModule(QStringLiteral("2005年度3月份人事月报表"));
        frmPreview* w = Platform::form<frmPreview>();
        QVERIFY(w->fnPrintPeopleInfo(g.grid, g.widths));
        auto click = [&](const QString& key) { emit w->Toolbar1->buttonClicked(key); };
        {
            Platform::SheetPrintRecorder printer(spool.path());
            Platform::FileDialogScript files;
            click(QStringLiteral("Preview"));
            click(QStringLiteral("Print"));
            QCOMPARE(printer.records().size(), 2);
            const QString first =
                QDir(Platform::rememberedFolder()).filePath(QStringLiteral("2005年度3月份人事月报表.pdf"));
            QCOMPARE(printer.records().at(0).kind, SheetPrintRecord::Preview);
            QCOMPARE(printer.records().at(0).proposedPdf, first);
            QCOMPARE(printer.records().at(1).proposedPdf, first);

            // A save into another folder moves the proposal there, for both routes.
            files.answer(out.filePath(QStringLiteral("月报")));
            click(QStringLiteral("Save"));
            frmPreview::setCurrentModule(QStringLiteral("公司名册"));
            click(QStringLiteral("Preview"));
            click(QStringLiteral("Print"));
            QCOMPARE(printer.records().at(2).proposedPdf, out.filePath(QStringLiteral("公司名册.pdf")));
            QCOMPARE(printer.records().at(3).proposedPdf, out.filePath(QStringLiteral("公司名册.pdf")));
        }

        // The real preview dialog: its print to a file starts at that name and writes it.
        if (!QPrinterInfo::availablePrinters().isEmpty())
            QSKIP("a printer is installed: the preview prints to it");
        const QString pdf = out.filePath(QStringLiteral("公司名册.pdf"));
        QString proposed;
        bool printed = false;
        whenShown<QPrintPreviewDialog>([&](QPrintPreviewDialog* preview) {
            proposed = preview->printer()->outputFileName();
            whenShown<QPrintDialog>([&](QPrintDialog* dialog) {
                printed = true;
                dialog->accept();
            });
            const QList<QAction*> actions = preview->findChildren<QAction*>();
            for (QAction* action : actions)
                if (action->text() == QLatin1String("Print")) {
                    action->trigger();
                    break;
                }
            if (preview->isVisible()) preview->reject();
        });
        MsgBoxRecorder rec;
        click(QStringLiteral("Preview"));
        QCOMPARE(proposed, pdf);
        QVERIFY(printed);
        QCOMPARE(rec.count(), 0);
        QVERIFY(fileBytes(pdf).startsWith("%PDF-"));
    }
};

QTEST_MAIN(tst_preview)
#include "tst_preview.moc"
