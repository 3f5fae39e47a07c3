#pragma once
// Print preview, printing and PDF of a sheet document, all painted by SheetRenderer.
#include "platform_export.h"
#include "sheet/SheetDocument.h"

#include <QList>
#include <QString>

class QWidget;

namespace Platform {

// Modal print preview, parented to `parent` or else the active window. 1, or -1 when nothing can be shown.
PLATFORM_EXPORT int sheetPreview(const SheetDocument& doc, QWidget* parent = nullptr);
// With `dialog` the print dialog comes first (its page range is honoured); without it the default printer
// prints at once. Without any printer both show the dialog, which offers printing to a PDF file.
// Printing to a PDF file proposes `pdfFile` (else report.pdf in the home folder).
// 1 printed, 0 cancelled, -1 the printer could not be started.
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
    QString proposedPdf; // the file a print to PDF proposes; empty for a preview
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
    void setPageRange(int from, int to) {
        m_from = from;
        m_to = to;
    } // 0, 0: all pages
    const QList<SheetPrintRecord>& records() const { return m_records; }

private:
    friend int sheetPreview(const SheetDocument&, QWidget*);
    friend int sheetPrint(const SheetDocument&, bool, QWidget*, const QString&);
    int record(const SheetDocument& doc, SheetPrintRecord::Kind kind, const QString& proposedPdf = QString());

    QString m_folder;
    bool m_printer = true;
    bool m_accept = true;
    int m_from = 0;
    int m_to = 0;
    QList<SheetPrintRecord> m_records;
    SheetPrintRecorder* m_previous;
};

} // namespace Platform
