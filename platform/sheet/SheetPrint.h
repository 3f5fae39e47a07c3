#pragma once
// Print preview, printing and PDF of a sheet document, all painted by SheetRenderer.
#include "platform_export.h"
#include "sheet/SheetDocument.h"

#include <QList>
#include <QString>

class QWidget;

namespace Platform {

// Modal print preview, parented to `parent` or else the active window. 1; -1 / -2 when the preview's own
// print to a PDF file was refused or failed (as sheetPrint). Its print proposes `pdfFile` as sheetPrint does.
PLATFORM_EXPORT int sheetPreview(const SheetDocument& doc, QWidget* parent = nullptr,
                                 const QString& pdfFile = QString());
// With `dialog` the print dialog comes first (its page range is honoured); without it the default printer
// prints at once. Without any printer both show the dialog, which offers printing to a PDF file.
// Printing to a PDF file proposes `pdfFile` (else report.pdf in the remembered folder) and writes the file as
// every file writer does (ui/SaveTarget.h).
// 1 printed, 0 cancelled, -1 the printer could not be started or the PDF file is refused, -2 writing the PDF
// file failed (an existing file is kept).
PLATFORM_EXPORT int sheetPrint(const SheetDocument& doc, bool dialog, QWidget* parent = nullptr,
                               const QString& pdfFile = QString());
// Writes every page to a PDF file, through a temporary file in the same folder: a failure keeps an existing
// file. 1; -1 cannot create the file; -2 writing failed.
PLATFORM_EXPORT int sheetExportPdf(const SheetDocument& doc, const QString& path);

struct SheetPrintRecord {
    enum Kind { Preview, Dialog, Direct };
    Kind kind;
    int pages;           // pages printed (all pages for a preview); 0 when the dialog was cancelled
    QString pdf;         // the pages, as a PDF in the recorder's folder; empty when nothing was printed
    QString proposedPdf; // the file a print to PDF proposes (the preview's print too)
};

// For tests: while alive nothing is shown or spooled. Each preview or print is recorded and its pages go to a
// PDF in `folder`. The print dialog is answered as scripted (accepted, all pages, by default); a direct print
// finds a printer unless told there is none, and then takes the dialog's path.
class PLATFORM_EXPORT SheetPrintRecorder {
public:
    explicit SheetPrintRecorder(const QString& folder);
    ~SheetPrintRecorder();
    SheetPrintRecorder(const SheetPrintRecorder&) = delete;
    SheetPrintRecorder& operator=(const SheetPrintRecorder&) = delete;

    void setPrinterInstalled(bool installed) { m_printer = installed; }
    void setDialogAccepted(bool accepted) { m_accept = accepted; }
    // The dialog prints to this PDF file (the real printing route, its result returned); empty: recorded.
    void setPrintToFile(const QString& path) { m_printFile = path; }
    void setPageRange(int from, int to) {
        m_from = from;
        m_to = to;
    } // 0, 0: all pages
    const QList<SheetPrintRecord>& records() const { return m_records; }

private:
    friend int sheetPreview(const SheetDocument&, QWidget*, const QString&);
    friend int sheetPrint(const SheetDocument&, bool, QWidget*, const QString&);
    int record(const SheetDocument& doc, SheetPrintRecord::Kind kind, const QString& proposedPdf = QString());

    QString m_folder;
    bool m_printer = true;
    bool m_accept = true;
    QString m_printFile;
    int m_from = 0;
    int m_to = 0;
    QList<SheetPrintRecord> m_records;
    SheetPrintRecorder* m_previous;
};

} // namespace Platform
