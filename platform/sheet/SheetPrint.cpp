#include "SheetPrint.h"
#include "SheetDocument_p.h"
#include "SheetRenderer.h"
#include "ui/FileDialogs.h"

#include <QApplication>
#include <QDir>
#include <QPageRanges>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintPreviewDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QSaveFile>

namespace Platform {

namespace {

SheetPrintRecorder* activeRecorder = nullptr;

QWidget* dialogParent(QWidget* parent) {
    // A hidden window's sheet previews over the window the operator works in.
    if (parent && parent->window()->isVisible()) return parent->window();
    return QApplication::activeWindow();
}

int writePdf(const SheetDocument& doc, const QString& path, const std::function<bool(int)>& wanted = {}) {
    if (!sheetTargetWritable(path)) return -1;
    QSaveFile file(path);
    if (!file.open(QIODevice::WriteOnly)) return -1;
    int pages = 0;
    {
        QPdfWriter pdf(&file);
        pdf.setResolution(1200);
        pdf.setCreator(QApplication::applicationName());
        pages = paintSheetPages(doc, &pdf, wanted);
    }
    if (pages < 0 || !file.commit()) return -2;
    return 1;
}

QString proposedPdf(const QString& pdfFile) {
    return pdfFile.isEmpty() ? QDir(rememberedFolder()).filePath(QStringLiteral("report.pdf")) : pdfFile;
}

int printWithDialog(const SheetDocument& doc, QWidget* parent, const QString& pdfFile) {
    QPrinter printer(QPrinter::HighResolution);
    if (QPrinterInfo::availablePrinters().isEmpty()) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(proposedPdf(pdfFile));
    }
    printer.setPageLayout(sheetPageLayout(doc.pageSetup()));
    const int count = qMax(1, int(sheetPages(doc).size()));
    QPrintDialog dialog(&printer, dialogParent(parent));
    dialog.setOption(QAbstractPrintDialog::PrintPageRange, true);
    dialog.setMinMax(1, count);
    if (dialog.exec() != QDialog::Accepted) return 0;
    if (printer.outputFormat() == QPrinter::PdfFormat) rememberFolder(printer.outputFileName());
    const QPageRanges ranges = printer.pageRanges();
    const bool all = printer.printRange() != QPrinter::PageRange || ranges.isEmpty();
    const int painted = paintSheetPages(doc, &printer, [&](int n) { return all || ranges.contains(n); });
    return painted < 0 ? -1 : 1;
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
    const QString pdf = QDir(m_folder).filePath(QStringLiteral("print-%1.pdf").arg(m_records.size() + 1));
    const int rc = pages > 0 ? writePdf(doc, pdf, wanted) : 1;
    m_records.append({kind, pages, pages > 0 ? pdf : QString(), proposed});
    return rc == 1 ? 1 : -1;
}

int sheetPreview(const SheetDocument& doc, QWidget* parent) {
    if (activeRecorder) return activeRecorder->record(doc, SheetPrintRecord::Preview);
    QPrinter printer(QPrinter::HighResolution);
    printer.setPageLayout(sheetPageLayout(doc.pageSetup()));
    QPrintPreviewDialog dialog(&printer, dialogParent(parent));
    QObject::connect(&dialog, &QPrintPreviewDialog::paintRequested, &dialog,
                     [&doc](QPrinter* target) { paintSheetPages(doc, target); });
    dialog.exec();
    return 1;
}

int sheetPrint(const SheetDocument& doc, bool dialog, QWidget* parent, const QString& pdfFile) {
    if (activeRecorder)
        return activeRecorder->record(doc, dialog ? SheetPrintRecord::Dialog : SheetPrintRecord::Direct,
                                      proposedPdf(pdfFile));
    const QPrinterInfo printerInfo = QPrinterInfo::defaultPrinter();
    // Without a printer a direct print asks rather than doing nothing.
    if (dialog || printerInfo.isNull()) return printWithDialog(doc, parent, pdfFile);
    QPrinter printer(printerInfo, QPrinter::HighResolution);
    return paintSheetPages(doc, &printer) < 0 ? -1 : 1;
}

int sheetExportPdf(const SheetDocument& doc, const QString& path) {
    return writePdf(doc, path);
}

} // namespace Platform
