/*
 * Writes a SheetDocument as an xlsx workbook. writeSheetWorkbook walks each sheet through the
 * SheetXlsWriter calls in a fixed order: sheet, columns, default row, rows, merges, cells.
 * XlsxFileWriter carries those calls out with libxlsxwriter, making each distinct style's format
 * once and stopping after the first failed call. sheetExportXls writes to SaveTarget's temporary
 * path, closes the workbook, and hands packageIsWhole to the commit so the finished zip is read
 * back before it is kept.
 */
#include "SheetExport.h"
#include "SheetDocument_p.h"
#include "SheetRenderer.h"
#include "ui/SaveTarget.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QHash>
#include <QRegularExpression>
#include <QSet>
#include <QXmlStreamReader>
#include <set>
#include <xlsxwriter.h>
#include <zlib.h>

namespace Platform {

namespace {

// CRLF is replaced before lone CR, so "a\r\nb" becomes "a\nb" rather than "a\n\nb".
QString withLf(QString text) {
    text.replace(QLatin1String("\r\n"), QLatin1String("\n"));
    text.replace(QLatin1Char('\r'), QLatin1Char('\n'));
    return text;
}

// Sheet names a workbook accepts: no []:*?/\, no apostrophe at either end, at most 31 characters, unique
// regardless of case.
QString workbookSheetName(const QString& wanted, int index, QSet<QString>& taken) {
    // Built once and shared by every call.
    static const QRegularExpression bad(QStringLiteral("[\\[\\]:*?/\\\\]"));
    QString name = QString(wanted).replace(bad, QStringLiteral("_")).left(31);
    // Strips one apostrophe per pass, from whichever end has one, until neither end does; this can
    // empty the name.
    while (name.startsWith(QLatin1Char('\'')) || name.endsWith(QLatin1Char('\'')))
        name = name.startsWith(QLatin1Char('\'')) ? name.mid(1) : name.chopped(1);
    // A blank result, or "History" in any case, falls back to a 1-based name: index 2 gives
    // "Sheet3".
    if (name.trimmed().isEmpty() || name.compare(QLatin1String("History"), Qt::CaseInsensitive) == 0)
        name = QStringLiteral("Sheet%1").arg(index + 1);
    const QString base = name;
    // Names in `taken` are lower-cased, so "report" clashes with "Report". The base is cut to
    // leave room for the suffix, so a 31-character base becomes 28 characters plus "(2)". A
    // fallback name that clashes is numbered the same way.
    for (int n = 2; taken.contains(name.toLower()); ++n) {
        const QString suffix = QStringLiteral("(%1)").arg(n);
        name = base.left(31 - suffix.size()) + suffix;
    }
    taken.insert(name.toLower());
    return name;
}

// Missing parts come from the sheet's font: an empty family takes the sheet's, and a size of zero
// or less takes the sheet's size, or 10 if that is not positive either.
SheetXlsStyle styleOf(const SheetCell& cell, const SheetFont& sheetFont) {
    SheetXlsStyle s;
    s.font = cell.font.value_or(sheetFont);
    if (s.font.family.isEmpty()) s.font.family = sheetFont.family;
    if (!(s.font.pointSize > 0)) s.font.pointSize = sheetFont.pointSize > 0 ? sheetFont.pointSize : 10;
    s.text = cell.textColor;
    s.back = cell.backColor;
    s.alignment = cell.alignment;
    // Wrap is forced for text with a line break; without it the lines would not show as separate
    // lines.
    s.wrap = cell.wrap || cell.text.contains(QLatin1Char('\n')) || cell.text.contains(QLatin1Char('\r'));
    s.borders = cell.borders;
    return s;
}

// Drops the alpha byte, leaving 0xRRGGBB.
uint32_t rgbOf(const QColor& c) {
    return uint32_t(c.rgb() & 0xFFFFFF);
}

int paperCode(QPageSize::PageSizeId id) {
    switch (id) {
    case QPageSize::Letter:
        return 1;
    case QPageSize::Legal:
        return 5;
    case QPageSize::A3:
        return 8;
    case QPageSize::A4:
        return 9;
    case QPageSize::A5:
        return 11;
    case QPageSize::B4:
        return 12;
    case QPageSize::B5:
        return 13;
    default:
        return 0; // the printer's default
    }
}

// Every call is checked; after the first failure the writer does nothing more and reports it.
class XlsxFileWriter : public SheetXlsWriter {
public:
    // workbook_new can return null; isValid reports this, and no other member may be called then.
    explicit XlsxFileWriter(const QString& path) : m_wb(workbook_new(QFile::encodeName(path).constData())) {}
    // close() nulls m_wb, so a workbook that was already closed is not closed twice.
    ~XlsxFileWriter() override {
        if (m_wb) workbook_close(m_wb);
    }
    bool isValid() const { return m_wb != nullptr; }
    bool failed() const { return m_failed; }
    // The close result is what sheetExportXls counts. It is separate from failed(), which covers
    // only the earlier calls.
    lxw_error close() {
        const lxw_error rc = workbook_close(m_wb);
        m_wb = nullptr;
        return rc;
    }

    void setCompany(const QString& company) override {
        // The UTF-8 bytes are kept in a member, so the pointer given to the properties stays valid
        // for the writer's lifetime.
        m_company = company.toUtf8();
        lxw_doc_properties props = {};
        props.company = m_company.data();
        if (!m_failed) check(workbook_set_properties(m_wb, &props));
    }
    void addSheet(const QString& name, const SheetPage& page) override {
        if (m_failed) return;
        m_ws = workbook_add_worksheet(m_wb, name.toUtf8().constData());
        // A null worksheet latches failure; every later call would otherwise use m_ws.
        if (!m_ws) {
            m_failed = true;
            return;
        }
        if (page.orientation == QPageLayout::Landscape)
            worksheet_set_landscape(m_ws);
        else
            worksheet_set_portrait(m_ws);
        worksheet_set_paper(m_ws, uint8_t(paperCode(page.paper)));
        // Millimetres to inches: a 20 mm margin becomes about 0.787.
        const QMarginsF m = page.margins / 25.4;
        worksheet_set_margins(m_ws, m.left(), m.right(), m.top(), m.bottom());
        // One page wide, with 0 leaving the page count down the sheet open.
        if (page.fitToWidth) worksheet_fit_to_pages(m_ws, 1, 0);
        // The rows printed again at the top of every page, as the program prints them.
        if (page.repeatFirstRow >= 0 && page.repeatLastRow >= page.repeatFirstRow)
            check(worksheet_repeat_rows(m_ws, lxw_row_t(page.repeatFirstRow), lxw_row_t(page.repeatLastRow)));
    }
    void setColumn(int c, double width, bool hidden) override {
        if (m_failed) return;
        lxw_row_col_options opt = {};
        opt.hidden = hidden ? 1 : 0;
        check(worksheet_set_column_opt(m_ws, lxw_col_t(c), lxw_col_t(c), width, nullptr, &opt));
    }
    void setDefaultRow(double height, bool hidden) override {
        if (!m_failed) worksheet_set_default_row(m_ws, height, hidden ? LXW_TRUE : LXW_FALSE);
    }
    void setRow(int r, double height, bool hidden) override {
        if (m_failed) return;
        lxw_row_col_options opt = {};
        opt.hidden = hidden ? 1 : 0;
        check(worksheet_set_row_opt(m_ws, lxw_row_t(r), height, nullptr, &opt));
    }
    void mergeRange(const QRect& cells, const SheetXlsStyle& style) override {
        // The merge is written with an empty string. writeSheetWorkbook writes the top-left cell's
        // value after all merges.
        if (lxw_format* f = format(style))
            check(worksheet_merge_range(m_ws, lxw_row_t(cells.top()), lxw_col_t(cells.left()),
                                        lxw_row_t(cells.bottom()), lxw_col_t(cells.right()), "", f));
    }
    void writeString(int r, int c, const QString& text, const SheetXlsStyle& style) override {
        // Always a string, never a formula: a text beginning "=" stays text.
        if (lxw_format* f = format(style))
            check(worksheet_write_string(m_ws, lxw_row_t(r), lxw_col_t(c),
                                         withLf(text).left(32767).toUtf8().constData(), f));
    }
    void writeNumber(int r, int c, double value, const SheetXlsStyle& style) override {
        if (lxw_format* f = format(style))
            check(worksheet_write_number(m_ws, lxw_row_t(r), lxw_col_t(c), value, f));
    }
    void writeBlank(int r, int c, const SheetXlsStyle& style) override {
        if (lxw_format* f = format(style)) check(worksheet_write_blank(m_ws, lxw_row_t(r), lxw_col_t(c), f));
    }

private:
    // Once set, m_failed stays set.
    void check(lxw_error rc) { m_failed = m_failed || rc != LXW_NO_ERROR; }

    // The workbook format of a style, made once; null after a failure.
    lxw_format* format(const SheetXlsStyle& s) {
        if (m_failed) return nullptr;
        // Every style field goes into the key, so equal styles share one format. An invalid
        // background gives an empty part, which keeps "no fill" apart from any colour.
        const QString key = QStringLiteral("%1|%2|%3%4%5|%6|%7|%8|%9|%10|%11")
                                .arg(s.font.family)
                                .arg(s.font.pointSize)
                                .arg(s.font.bold)
                                .arg(s.font.italic)
                                .arg(s.font.underline)
                                .arg(s.text.name(), s.back.isValid() ? s.back.name() : QString())
                                .arg(int(s.alignment))
                                .arg(s.wrap)
                                .arg(s.borders)
                                .arg(s.decimals);
        if (lxw_format* f = m_formats.value(key)) return f;
        lxw_format* f = workbook_add_format(m_wb);
        if (!f) {
            m_failed = true;
            return nullptr;
        }
        if (!s.font.family.isEmpty()) format_set_font_name(f, s.font.family.toUtf8().constData());
        format_set_font_size(f, s.font.pointSize);
        if (s.font.bold) format_set_bold(f);
        if (s.font.italic) format_set_italic(f);
        if (s.font.underline) format_set_underline(f, LXW_UNDERLINE_SINGLE);
        // Black (0) is left unset, so the font keeps its default colour.
        if (s.text.isValid() && rgbOf(s.text) != 0) format_set_font_color(f, rgbOf(s.text));
        if (s.back.isValid()) format_set_bg_color(f, rgbOf(s.back));
        const Qt::Alignment h = s.alignment & Qt::AlignHorizontal_Mask;
        // Centre wins over right when both bits are set; any other horizontal alignment is written
        // as left.
        format_set_align(f, h & Qt::AlignHCenter ? LXW_ALIGN_CENTER
                            : h & Qt::AlignRight ? LXW_ALIGN_RIGHT
                                                 : LXW_ALIGN_LEFT);
        const Qt::Alignment v = s.alignment & Qt::AlignVertical_Mask;
        // Neither top nor bottom means centred vertically.
        format_set_align(f, v & Qt::AlignTop      ? LXW_ALIGN_VERTICAL_TOP
                            : v & Qt::AlignBottom ? LXW_ALIGN_VERTICAL_BOTTOM
                                                  : LXW_ALIGN_VERTICAL_CENTER);
        if (s.wrap) format_set_text_wrap(f);
        if (s.borders & SheetEdgeLeft) format_set_left(f, LXW_BORDER_THIN);
        if (s.borders & SheetEdgeTop) format_set_top(f, LXW_BORDER_THIN);
        if (s.borders & SheetEdgeRight) format_set_right(f, LXW_BORDER_THIN);
        if (s.borders & SheetEdgeBottom) format_set_bottom(f, LXW_BORDER_THIN);
        // A negative count leaves the number format unset. 0 gives "0", and 3 gives "0.000", so
        // "3.50" keeps its trailing zero.
        if (s.decimals >= 0)
            format_set_num_format(f, (s.decimals == 0
                                          ? QStringLiteral("0")
                                          : QStringLiteral("0.") + QString(s.decimals, QLatin1Char('0')))
                                         .toUtf8()
                                         .constData());
        m_formats.insert(key, f);
        return f;
    }

    lxw_workbook* m_wb;
    lxw_worksheet* m_ws = nullptr;
    bool m_failed = false;
    QByteArray m_company;
    QHash<QString, lxw_format*> m_formats;
};

// Reads a finished package back: every part inflates to its recorded size and checksum and every XML part is
// well-formed to its end. The writing library does not check the writes of its own temporary files, so a
// write the system refused (a full disk, a file size limit) would otherwise pass as a workbook cut short.
bool packageIsWhole(QFile& file) {
    const QByteArray zip = file.readAll();
    // Each read below goes through fits, so a cut or damaged file fails the test rather than
    // reading past the buffer.
    auto fits = [&](qint64 at, qint64 n) { return at >= 0 && n >= 0 && at + n <= zip.size(); };
    auto u16 = [&](qint64 at) {
        // Little-endian. Out of range yields 0, which then fails every signature comparison.
        return fits(at, 2) ? quint32(uchar(zip[at])) | quint32(uchar(zip[at + 1])) << 8 : 0u;
    };
    auto u32 = [&](qint64 at) { return u16(at) | u16(at + 2) << 16; };
    qint64 end = -1; // the end record, after which only its comment may follow
    // Searches backward for the end-record signature. It starts at the last offset a 22-byte
    // record fits and goes back at most the longest comment, 0xFFFF bytes.
    for (qint64 at = zip.size() - 22; at >= 0 && at >= zip.size() - 22 - 0xFFFF && end < 0; --at)
        if (u32(at) == 0x06054b50) end = at;
    // A package with no entries is refused.
    if (end < 0 || u16(end + 10) == 0) return false;
    // The central directory's start offset, read from the end record.
    qint64 entry = u32(end + 16);
    for (quint32 i = 0, n = u16(end + 10); i < n; ++i) {
        if (!fits(entry, 46) || u32(entry) != 0x02014b50) return false;
        const quint32 method = u16(entry + 10), crc = u32(entry + 16), packed = u32(entry + 20),
                      size = u32(entry + 24);
        const QByteArray name = zip.mid(entry + 46, u16(entry + 28));
        const qint64 local = u32(entry + 42);
        // The next central entry follows this one's fixed 46 bytes plus its name, extra field and
        // comment lengths.
        entry += 46 + u16(entry + 28) + u16(entry + 30) + u16(entry + 32);
        if (!fits(local, 30) || u32(local) != 0x04034b50) return false;
        // Data starts after the local header's own name and extra lengths, which may differ from
        // the central entry's.
        const qint64 data = local + 30 + u16(local + 26) + u16(local + 28);
        if (!fits(data, packed) || size > (1u << 30)) return false; // a part of our own stays far below
        QByteArray part(qsizetype(size), Qt::Uninitialized);
        if (method == 0) {
            // A stored part must have equal packed and unpacked sizes.
            if (packed != size) return false;
            part = zip.mid(data, packed);
        } else if (method == 8) {
            z_stream z = {};
            // Negative window bits: a raw deflate stream, with no zlib header.
            if (inflateInit2(&z, -MAX_WBITS) != Z_OK) return false;
            z.next_in = reinterpret_cast<Bytef*>(const_cast<char*>(zip.constData() + data));
            z.avail_in = packed;
            z.next_out = reinterpret_cast<Bytef*>(part.data());
            z.avail_out = size;
            // The buffer is exactly the recorded size, so one Z_FINISH call must reach the stream
            // end with exactly that much output. A short or overlong stream is refused.
            const int rc = inflate(&z, Z_FINISH);
            const bool whole = rc == Z_STREAM_END && z.total_out == size;
            // Called before the result is tested, so the stream is released on both outcomes.
            inflateEnd(&z);
            if (!whole) return false;
        } else {
            return false;
        }
        if (crc32(0, reinterpret_cast<const Bytef*>(part.constData()), uInt(part.size())) != crc)
            return false;
        // Parsing each XML part to its end catches one that was cut short but still inflates and
        // matches.
        if (name.endsWith(".xml") || name.endsWith(".rels")) {
            QXmlStreamReader xml(part);
            while (!xml.atEnd())
                xml.readNext();
            if (xml.hasError()) return false;
        }
    }
    return true;
}

} // namespace

bool sheetNumberOf(const QString& text, double* value, int* decimals) {
    // Only plain decimals match: an optional minus, no leading zeros except a lone 0, and an
    // optional fraction. "007", "+1", "1e3" and "1,000" stay text.
    static const QRegularExpression plain(QStringLiteral("^-?(0|[1-9][0-9]*)(\\.([0-9]+))?$"));
    const QRegularExpressionMatch m = plain.match(text);
    if (!m.hasMatch()) return false;
    // Significant digits are integer plus fraction with leading zeros dropped: "0.0012" gives
    // "00012", then "12". More than 15 are refused, since a double keeps about 15 decimal digits.
    QString digits = m.captured(1) + m.captured(3);
    while (digits.size() > 1 && digits.startsWith(QLatin1Char('0')))
        digits.remove(0, 1);
    if (digits.size() > 15) return false;
    const double v = text.toDouble();
    // Also refuses "-0.00".
    if (v == 0 && text.startsWith(QLatin1Char('-'))) return false; // "-0" would show as 0
    if (value) *value = v;
    // The fraction's digit count, which becomes the format's decimals: "3.50" gives 2.
    if (decimals) *decimals = int(m.captured(3).size());
    return true;
}

void writeSheetWorkbook(const SheetDocument& doc, SheetXlsWriter& writer) {
    // The company is the first DocumentTexts entry, or empty when there is none.
    writer.setCompany(doc.SheetTexts(SheetDocument::DocumentTexts).value(0));
    QSet<QString> taken;
    for (int i = 0; i < doc.sheetCount(); ++i) {
        SheetDocument sheet = doc; // shares the data; selecting detaches only the sheet list
        sheet.SheetSelect(i);
        writer.addSheet(workbookSheetName(sheet.sheetName(i), i, taken), sheet.pageSetup());
        const QRect used = SheetRenderer(sheet).usedRange();
        // An empty sheet is still added, but with nothing in it.
        if (used.isEmpty()) continue;
        for (int c = 0; c <= used.right(); ++c) {
            const int w = sheet.colWidth(c);
            // Pixels to character widths: 72 gives (72-5)/7, about 9.57. A width of 5 or less
            // gives 0, but only a width of 0 is hidden.
            writer.setColumn(c, w > 5 ? (w - 5) / 7.0 : 0, w == 0);
        }
        // Rows holding cells or a height of their own are set one by one, the others by the default.
        const int h = sheet.defaultRowHeight();
        // Pixels to points at 0.75: 24 gives 18.
        writer.setDefaultRow(h * 0.75, h == 0);
        std::vector<std::pair<QPoint, SheetCell>> cells; // the used block's stored cells, row by row
        std::set<int> rows;
        sheet.forEachCell([&](int c, int r, const SheetCell& cell) {
            // Every used row with a stored cell gets its own height, including rows whose cells
            // are all covered by merges.
            if (!used.contains(c, r)) return;
            rows.insert(r);
            if (sheet.mergeAt(c, r).topLeft() == QPoint(c, r)) // covered cells: the merge wrote them
                cells.emplace_back(QPoint(c, r), cell);
        });
        const QMap<int, int> own = sheet.ownRowHeights();
        // The map is sorted, so the loop stops at the first height below the used block.
        for (auto it = own.cbegin(); it != own.cend() && it.key() <= used.bottom(); ++it)
            rows.insert(it.key());
        for (const int r : rows) {
            const int rh = sheet.rowHeight(r);
            writer.setRow(r, rh * 0.75, rh == 0);
        }
        const SheetFont font = sheet.defaultFont();
        for (const QRect& m : sheet.merges()) {
            const QRect part = m.intersected(used);
            // Merges are clipped to the used block; a clipped remainder of one cell is not merged.
            // The style is always the whole merge's top-left cell.
            if (!part.isEmpty() && part.width() * part.height() > 1)
                writer.mergeRange(part, styleOf(sheet.cell(m.left(), m.top()), font));
        }
        // Cells are written after the merges, so a merge's top-left value replaces the empty
        // string the merge wrote.
        for (const auto& [at, cell] : cells) {
            SheetXlsStyle style = styleOf(cell, font);
            double value = 0;
            if (cell.text.isEmpty()) {
                // An empty cell is written only when it has a border or a background.
                if (cell.borders || cell.backColor.isValid()) writer.writeBlank(at.y(), at.x(), style);
            } else if (sheetNumberOf(cell.text, &value, &style.decimals)) {
                writer.writeNumber(at.y(), at.x(), value, style);
            } else {
                writer.writeString(at.y(), at.x(), cell.text, style);
            }
        }
    }
}
int sheetExportXls(const SheetDocument& doc, const QString& path) {
    SaveTarget target(path);
    // Any status other than 1 is reported as -1.
    if (target.status() != 1) return -1;
    // With no temporary path, the refusal's own code is returned.
    if (target.tempPath().isEmpty()) return target.refuseByName();
    bool written = false;
    {
        // The writer lives in a block, so it is destroyed before commit looks at the file.
        XlsxFileWriter writer(target.tempPath());
        if (writer.isValid()) {
            writeSheetWorkbook(doc, writer);
            const bool failed = writer.failed();
            // Counts as written only if every call succeeded and the workbook closed without
            // error.
            written = writer.close() == LXW_NO_ERROR && !failed;
        }
    }
    return target.commit(written, packageIsWhole);
}

} // namespace Platform
