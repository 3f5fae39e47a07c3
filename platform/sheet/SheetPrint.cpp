#include "SheetPrint.h"
#include "SheetDocument_p.h"
#include "SheetPdfText.h"
#include "SheetRenderer.h"
#include "ui/FileDialogs.h"
#include "ui/SaveTarget.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QPageRanges>
#include <QPaintEngine>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <unistd.h>

namespace Platform {

namespace {

SheetPrintRecorder* activeRecorder = nullptr;

QWidget* dialogParent(QWidget* parent) {
    // A hidden window's sheet previews over the window the operator works in.
    if (parent && parent->window()->isVisible()) return parent->window();
    return QApplication::activeWindow();
}

// A PDF is written whole: the painter reports no failed write, so the file must end in its trailer.
bool pdfIsWhole(QFile& file) {
    if (!file.seek(0) || file.size() < 16) return false;
    if (!file.read(5).startsWith("%PDF-")) return false;
    file.seek(qMax<qint64>(0, file.size() - 64));
    return file.readAll().trimmed().endsWith("%%EOF");
}

// The text layer names every ideograph as drawn (SheetPdfText.h); the file is rewritten when a name changes.
bool ideographsAsDrawn(QFile& file) {
    if (!file.seek(0)) return false;
    const QByteArray pdf = file.readAll();
    const QByteArray named = pdfTextAsDrawn(pdf);
    if (named == pdf) return true;
    return file.seek(0) && file.write(named) == named.size() && file.resize(named.size()) && file.flush() &&
           ::fsync(file.handle()) == 0;
}

// Given the temporary file itself (SaveTarget::commit), never a name to open again.
bool pdfIsFinished(QFile& file) {
    return pdfIsWhole(file) && ideographsAsDrawn(file) && pdfIsWhole(file);
}

int writePdf(const SheetDocument& doc, const QString& path, const std::function<bool(int)>& wanted = {}) {
    SaveTarget target(path);
    if (target.status() != 1) return -1;
    QFile* file = target.file();
    if (!file) return target.commit(false);
    int pages = 0;
    {
        QPdfWriter pdf(file);
        pdf.setResolution(1200);
        pdf.setCreator(QApplication::applicationName());
        pages = paintSheetPages(doc, &pdf, wanted);
    }
    return target.commit(pages >= 0, pdfIsFinished);
}

// Printing to a PDF file: the printer writes a temporary file beside the target, which replaces the target
// only when it is whole. 1, or -1 / -2 as the file writers.
int printToPdfFile(const SheetDocument& doc, QPrinter& printer, const QString& path,
                   const std::function<bool(int)>& wanted) {
    SaveTarget target(path);
    if (target.status() != 1) return -1;
    if (target.tempPath().isEmpty()) return target.refuseByName();
    printer.setOutputFileName(target.tempPath());
    const int painted = paintSheetPages(doc, &printer, wanted);
    printer.setOutputFileName(path);
    return target.commit(painted >= 0, pdfIsFinished);
}

QString proposedPdf(const QString& pdfFile) {
    return pdfFile.isEmpty() ? QDir(rememberedFolder()).filePath(QStringLiteral("report.pdf")) : pdfFile;
}

// Without any printer, printing goes to a PDF file: the one proposed.
void proposePdfWithoutPrinter(QPrinter& printer, const QString& pdfFile) {
    if (!QPrinterInfo::availablePrinters().isEmpty()) return;
    printer.setOutputFormat(QPrinter::PdfFormat);
    printer.setOutputFileName(proposedPdf(pdfFile));
}

int printWithDialog(const SheetDocument& doc, QWidget* parent, const QString& pdfFile) {
    QPrinter printer(QPrinter::HighResolution);
    proposePdfWithoutPrinter(printer, pdfFile);
    printer.setPageLayout(sheetPageLayout(doc.pageSetup()));
    const int count = qMax(1, int(sheetPages(doc).size()));
    QPrintDialog dialog(&printer, dialogParent(parent));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, count);
    if (dialog.exec() != QDialog::Accepted) return 0;
    const QPageRanges ranges = printer.pageRanges();
    const bool all = printer.printRange() != QPrinter::PageRange || ranges.isEmpty();
    const auto wanted = [&](int n) { return all || ranges.contains(n); };
    // Chosen in the dialog even where printers are installed; a real printer keeps Qt's own path.
    if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty()) {
        rememberFolder(printer.outputFileName());
        return printToPdfFile(doc, printer, printer.outputFileName(), wanted);
    }
    return paintSheetPages(doc, &printer, wanted) < 0 ? -1 : 1;
}

} // namespace

SheetPrintRecorder::SheetPrintRecorder(const QString& folder) : m_folder(folder), m_previous(activeRecorder) {
    activeRecorder = this;
}

SheetPrintRecorder::~SheetPrintRecorder() {
    activeRecorder = m_previous;
}

int SheetPrintRecorder::record(const SheetDocument& doc, SheetPrintRecord::Kind kind,
                               const QString& proposed) {
    if (kind == SheetPrintRecord::Direct && !m_printer) kind = SheetPrintRecord::Dialog;
    if (kind == SheetPrintRecord::Dialog && !m_accept) {
        m_records.append({kind, 0, QString(), proposed});
        return 0;
    }
    const bool ranged = kind == SheetPrintRecord::Dialog && m_from > 0;
    auto wanted = [&](int n) { return !ranged || (n >= m_from && n <= m_to); };
    const int total = qMax(1, int(sheetPages(doc).size()));
    int pages = 0;
    for (int n = 1; n <= total; ++n)
        pages += wanted(n) ? 1 : 0;
    if (kind == SheetPrintRecord::Dialog && !m_printFile.isEmpty()) {
        // The dialog's print to a file, as the real dialog does it.
        QPrinter printer(QPrinter::HighResolution);
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setPageLayout(sheetPageLayout(doc.pageSetup()));
        rememberFolder(m_printFile);
        const int rc = printToPdfFile(doc, printer, m_printFile, wanted);
        m_records.append({kind, rc == 1 ? pages : 0, rc == 1 ? m_printFile : QString(), proposed});
        return rc;
    }
    const QString pdf = QDir(m_folder).filePath(QStringLiteral("print-%1.pdf").arg(m_records.size() + 1));
    const int rc = pages > 0 ? writePdf(doc, pdf, wanted) : 1;
    m_records.append({kind, pages, pages > 0 ? pdf : QString(), proposed});
    return rc == 1 ? 1 : -1;
}

int sheetPreview(const SheetDocument& doc, QWidget* parent, const QString& pdfFile) {
    if (activeRecorder) return activeRecorder->record(doc, SheetPrintRecord::Preview, proposedPdf(pdfFile));
    QPrinter printer(QPrinter::HighResolution);
    proposePdfWithoutPrinter(printer, pdfFile); // as the print button
    printer.setPageLayout(sheetPageLayout(doc.pageSetup()));
    QPrintPreviewDialog dialog(&printer, dialogParent(parent));
    int printed = 1;
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog, [&](QPrinter* target) {
        // The preview's own print to a PDF file (a PDF engine, not the preview's picture) is written as
        // every file is.
        if (target->outputFormat() == QPrinter::PdfFormat && !target->outputFileName().isEmpty() &&
            target->paintEngine() && target->paintEngine()->type() == QPaintEngine::Pdf) {
            rememberFolder(target->outputFileName());
            printed = printToPdfFile(doc, *target, target->outputFileName(), {});
        } else {
            paintSheetPages(doc, target);
        }
    });
    dialog.exec();
    return printed;
}

int sheetPrint(const SheetDocument& doc, bool dialog, QWidget* parent, const QString& pdfFile) {
    if (activeRecorder)
        return activeRecorder->record(doc, dialog ? SheetPrintRecord::Dialog : SheetPrintRecord::Direct,
                                      proposedPdf(pdfFile));
    noteSaveFailure(QString());
    const QPrinterInfo printerInfo = QPrinterInfo::defaultPrinter();
    // Without a printer a direct print asks rather than doing nothing.
    int rc = 0;
    if (dialog || printerInfo.isNull()) {
        rc = printWithDialog(doc, parent, pdfFile);
    } else {
        QPrinter printer(printerInfo, QPrinter::HighResolution);
        rc = paintSheetPages(doc, &printer) < 0 ? -1 : 1;
    }
    if (rc < 0 && lastSaveFailure().isEmpty()) noteSaveFailure(QStringLiteral("打印机无法开始打印。"));
    return rc;
}

int sheetExportPdf(const SheetDocument& doc, const QString& path) {
    return writePdf(doc, path);
}

} // namespace Platform
