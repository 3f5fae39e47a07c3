#pragma once
// Excel (.xlsx) export of a sheet document. The export walks the document and talks to a small writer
// interface; the real writer sits on libxlsxwriter.
#include "platform_export.h"
#include "sheet/SheetDocument.h"

#include <QColor>
#include <QRect>
#include <QString>

namespace Platform {

// How one cell looks in the workbook.
struct PLATFORM_EXPORT SheetXlsStyle {
    SheetFont font; // resolved: family and size always set
    QColor text;
    QColor back; // invalid: no fill
    Qt::Alignment alignment = Qt::AlignLeft | Qt::AlignVCenter;
    bool wrap = false;
    int borders = 0;   // SheetEdge bits
    int decimals = -1; // a number shown with this many decimals; -1 for texts
    bool operator==(const SheetXlsStyle&) const = default;
};

class PLATFORM_EXPORT SheetXlsWriter {
public:
    virtual ~SheetXlsWriter() = default;
    virtual void setCompany(const QString& company) = 0;
    virtual void addSheet(const QString& name, const SheetPage& page) = 0; // later calls address it
    virtual void setColumn(int c, double widthChars, bool hidden) = 0;
    virtual void setDefaultRow(double heightPoints, bool hidden) = 0; // rows not set one by one
    virtual void setRow(int r, double heightPoints, bool hidden) = 0;
    virtual void mergeRange(const QRect& cells,
                            const SheetXlsStyle& style) = 0; // before its cells are written
    virtual void writeString(int r, int c, const QString& text, const SheetXlsStyle& style) = 0;
    virtual void writeNumber(int r, int c, double value, const SheetXlsStyle& style) = 0;
    virtual void writeBlank(int r, int c, const SheetXlsStyle& style) = 0;
};

// Whether a cell text goes to the workbook as a number: a plain decimal (optional minus) of at most 15
// significant digits without a leading zero ("0" and "0.5" are numbers; "0012", "1e5", "+3", "1,000" are
// not). `decimals` gets the digits after the point, so the number shows as the text did.
PLATFORM_EXPORT bool sheetNumberOf(const QString& text, double* value, int* decimals);

// Every sheet of the document (its used block) through `writer`.
PLATFORM_EXPORT void writeSheetWorkbook(const SheetDocument& doc, SheetXlsWriter& writer);

// Writes the document as an .xlsx file, through a temporary file in the same folder that replaces the target
// only when every step succeeded and the finished file reads back whole; a failure keeps an existing file and
// leaves no temporary file. 1; -1 the file cannot be created (missing folder, a read-only file); -2 writing
// failed.
PLATFORM_EXPORT int sheetExportXls(const SheetDocument& doc, const QString& path);

} // namespace Platform
