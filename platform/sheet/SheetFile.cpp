// The .cll file: UTF-8 JSON, one cell per line (see README.md beside this file).
#include "sheet/SheetDocument.h"
#include "sheet/SheetDocument_p.h"
#include "ui/SaveTarget.h"

#include <QFile>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QRegularExpression>
#include <cmath>
#include <cstring>
#include <limits>
#include <optional>
#include <set>

#ifdef Q_OS_UNIX
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>
#endif

namespace Platform {

namespace {

// Written as the "format" and "version" members at the head of every saved document by
// documentJson.
const char* const Tag = "mirt-sheet";
constexpr int Version = 1;

// Result codes of reading and opening: 1 is success and each negative names a failure; openFailure
// turns NotFound, NotSheet and OverLimits into fixed messages and checks the file itself for any
// other code.
enum : int { Ok = 1, NotFound = -1, Unreadable = -2, NotSheet = -3, OverLimits = -4 };

// HNames/HFlags and VNames/VFlags pair up by index. lookJson skips index 0 of the horizontal pair
// and index 1 of the vertical pair, so left and middle alignment are never written.
const char* const HNames[] = {"left", "center", "right"};
const Qt::Alignment HFlags[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
const char* const VNames[] = {"top", "middle", "bottom"};
const Qt::Alignment VFlags[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
// Bit i of a cell's borders writes letter i, so bits 0 and 3 give "LB".
const char EdgeLetters[] = "LTRB"; // in the order of the SheetEdge bits

// Reads a regular file only: a FIFO or a device is refused before any read (opening without blocking).
int readFile(const QString& path, QByteArray& bytes) {
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty()) return NotFound;
    // O_NONBLOCK keeps the open of a FIFO from waiting for a writer, and the fstat below then
    // refuses anything that is not a regular file.
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    // A missing file, or a path through something that is not a folder, counts as NotFound; any
    // other failed open, such as a denied permission, counts as Unreadable.
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? NotFound : Unreadable;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Unreadable;
    }
    // Measured before any read, so an oversized file is refused without its bytes being read.
    if (st.st_size > SheetDocument::MaxFileSize) {
        ::close(fd);
        return OverLimits;
    }
    QFile file;
    // AutoCloseHandle hands the descriptor to QFile, so it is closed here by hand only when this
    // open fails.
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        ::close(fd);
        return Unreadable;
    }
#else
    QFile file(path);
    if (!file.exists()) return NotFound;
    if (file.size() > SheetDocument::MaxFileSize) return OverLimits;
    if (!file.open(QIODevice::ReadOnly)) return Unreadable;
#endif
    // In chunks, up to one byte past the limit in case the file grew since it was measured (a single read of
    // the limit would reserve the whole limit each time).
    bytes.reserve(qMin(file.size(), SheetDocument::MaxFileSize) + 1);
    char chunk[1 << 16];
    // Each read asks for at most MaxFileSize + 1 minus what is held, so bytes never pass one byte
    // over the limit. Reaching that extra byte ends the loop, and the check below reports
    // OverLimits.
    while (bytes.size() <= SheetDocument::MaxFileSize) {
        const qint64 n =
            file.read(chunk, qMin<qint64>(sizeof chunk, SheetDocument::MaxFileSize + 1 - bytes.size()));
        // A read error returns at once. The caller acts only on Ok, so the partial bytes are not
        // used.
        if (n < 0) return Unreadable;
        if (n == 0) break;
        bytes.append(chunk, n);
    }
    return bytes.size() > SheetDocument::MaxFileSize ? OverLimits : Ok;
}

// ---- writing

QByteArray compact(const QJsonValue& v) {
    if (v.isObject()) return QJsonDocument(v.toObject()).toJson(QJsonDocument::Compact);
    if (v.isArray()) return QJsonDocument(v.toArray()).toJson(QJsonDocument::Compact);
    // A scalar: wrapped in an array and unwrapped again, so strings get JSON's escapes.
    const QByteArray a = QJsonDocument(QJsonArray{v}).toJson(QJsonDocument::Compact);
    // Cuts the brackets around the single element, leaving the scalar as JSON wrote it, quotes and
    // escapes included.
    return a.mid(1, a.size() - 2);
}

// With whole set, all five members are written; otherwise only those that are set (non-empty
// family, size above zero, true flags) are written.
QJsonObject fontJson(const SheetFont& f, bool whole) {
    QJsonObject o;
    if (whole || !f.family.isEmpty()) o.insert(QLatin1String("family"), f.family);
    if (whole || f.pointSize > 0) o.insert(QLatin1String("size"), f.pointSize);
    if (whole || f.bold) o.insert(QLatin1String("bold"), f.bold);
    if (whole || f.italic) o.insert(QLatin1String("italic"), f.italic);
    if (whole || f.underline) o.insert(QLatin1String("underline"), f.underline);
    return o;
}

// The members of an object, without its braces.
QByteArray members(const QJsonObject& o) {
    // An empty object gives an empty array, which the member lambda in appendCellJson skips, so no
    // stray comma appears.
    const QByteArray all = compact(o);
    return all.mid(1, all.size() - 2);
}

// A look's members in a cell line, in three parts: a JSON object sorts its keys, and "key" and "text" fall
// between them (bg borders fg font h | key | lock | text | v wrap).
struct LookJson {
    QByteArray before, between, after;
};

// Every default is left out: left and middle alignment, black text, an invalid back colour, and no
// lock, wrap, font or borders. A plain cell therefore gives three empty parts.
LookJson lookJson(const SheetCell& x) {
    QJsonObject before, between, after;
    for (int i = 0; i < 3; ++i) {
        if (i != 0 && (x.alignment & HFlags[i])) before.insert(QLatin1String("h"), QLatin1String(HNames[i]));
        if (i != 1 && (x.alignment & VFlags[i])) after.insert(QLatin1String("v"), QLatin1String(VNames[i]));
    }
    if (x.textColor != QColor(0, 0, 0)) before.insert(QLatin1String("fg"), x.textColor.name());
    if (x.backColor.isValid()) before.insert(QLatin1String("bg"), x.backColor.name());
    if (x.lock) between.insert(QLatin1String("lock"), true);
    if (x.wrap) after.insert(QLatin1String("wrap"), true);
    if (x.font) before.insert(QLatin1String("font"), fontJson(*x.font, false));
    if (x.borders) {
        QString edges;
        for (int i = 0; i < 4; ++i)
            if (x.borders & (1 << i)) edges += QLatin1Char(EdgeLetters[i]);
        before.insert(QLatin1String("borders"), edges);
    }
    return {members(before), members(between), members(after)};
}

// A text as JSON: most texts need no escape and go out as they are.
void appendJsonText(QByteArray& out, const QString& text) {
    // A single control character, quote, backslash or surrogate sends the whole text through
    // compact, so Qt does the escaping; otherwise the UTF-8 goes out between quotes unchanged.
    for (const QChar ch : text) {
        const char16_t u = ch.unicode();
        if (u < 0x20 || u == u'"' || u == u'\\' || QChar::isSurrogate(u)) {
            out += compact(text);
            return;
        }
    }
    out += '"';
    out += text.toUtf8();
    out += '"';
}

// One cell on its line; fixed key order c, r first reads better by hand than a JSON object's sorted keys.
void appendCellJson(QByteArray& out, int c, int r, const QString& text, const QString& key,
                    const LookJson& look) {
    out += "{\"c\":";
    out += QByteArray::number(c);
    out += ",\"r\":";
    out += QByteArray::number(r);
    auto member = [&](const QByteArray& m) {
        if (m.isEmpty()) return;
        out += ',';
        out += m;
    };
    member(look.before);
    if (!key.isEmpty()) {
        out += ",\"key\":";
        appendJsonText(out, key);
    }
    member(look.between);
    if (!text.isEmpty()) {
        out += ",\"text\":";
        appendJsonText(out, text);
    }
    member(look.after);
    out += '}';
}

// Keys become decimal strings, which QJsonObject sorts as text, so "10" is written before "2".
QJsonObject sizesJson(const QMap<int, int>& sizes) {
    QJsonObject o;
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        o.insert(QString::number(it.key()), *it);
    return o;
}

// The sheet's scalars and font go on its first line. Sizes, page, merges and cells each start a
// line of their own, and so does each merge and each cell.
QByteArray sheetJson(const SheetDocumentData& d, const SheetData& s) {
    QByteArray out =
        "{\"name\":" + compact(s.name) + ",\"lastCol\":" + QByteArray::number(s.lastCol) +
        ",\"lastRow\":" + QByteArray::number(s.lastRow) + ",\"colWidth\":" + QByteArray::number(s.colWidth) +
        ",\"rowHeight\":" + QByteArray::number(s.rowHeight) + ",\"font\":" + compact(fontJson(s.font, true));
    out += ",\n\"colWidths\":" + compact(sizesJson(s.colWidths.toMap()));
    out += ",\n\"rowHeights\":" + compact(sizesJson(s.rowHeights.toMap()));
    QJsonObject page{{QLatin1String("orientation"),
                      QLatin1String(s.page.orientation == QPageLayout::Landscape ? "landscape" : "portrait")},
                     {QLatin1String("paper"), QPageSize::key(s.page.paper)},
                     {QLatin1String("margins"), QJsonArray{s.page.margins.left(), s.page.margins.top(),
                                                           s.page.margins.right(), s.page.margins.bottom()}},
                     {QLatin1String("fitToWidth"), s.page.fitToWidth}};
    // A negative repeatFirstRow means no repeated rows, and then the member is left out.
    if (s.page.repeatFirstRow >= 0)
        page.insert(QLatin1String("repeatRows"), QJsonArray{s.page.repeatFirstRow, s.page.repeatLastRow});
    out += ",\n\"page\":" + compact(page);
    out += ",\n\"merges\":[";
    for (size_t i = 0; i < s.merges.size(); ++i) {
        const QRect& m = s.merges[i];
        // QRect's right() and bottom() are the last cell inside the merge, so the four numbers are
        // inclusive bounds.
        out += (i ? ",\n[" : "\n[") + QByteArray::number(m.left()) + ',' + QByteArray::number(m.top()) + ',' +
               QByteArray::number(m.right()) + ',' + QByteArray::number(m.bottom()) + ']';
    }
    out += "],\n\"cells\":[";
    // Indexed by slot.look, so a look shared by many cells is turned into JSON only once per
    // sheet; every slot.look must be below d.looks.size().
    std::vector<std::optional<LookJson>> looks(d.looks.size()); // each look written out once
    // An estimate of about 40 bytes per stored cell, to cut down on growth while appending.
    out.reserve(out.size() + qsizetype(s.stored) * 40);
    bool first = true;
    s.forEachSlot([&](int c, int r, const SheetSlot& slot) {
        std::optional<LookJson>& look = looks[slot.look];
        if (!look) look = lookJson(d.looks[slot.look]);
        out += first ? "\n" : ",\n";
        first = false;
        // When there are no keys, the lookup is skipped. A cell without a key gets an empty
        // QString, which appendCellJson leaves out.
        appendCellJson(out, c, r, slot.text, s.keys.isEmpty() ? QString() : s.keys.value(sheetCellKey(c, r)),
                       *look);
    });
    return out + "]}";
}

// Each id becomes a decimal-string key, and `value` turns its setting into a JSON value.
template <class Map, class F> QByteArray settingsJson(const Map& map, F value) {
    QJsonObject o;
    for (const auto& [id, v] : map)
        o.insert(QString::number(id), value(v));
    return compact(o);
}

// The format tag and version come first, then the three setting maps, then one sheet after
// another; the file ends with a newline.
QByteArray documentJson(const SheetDocumentData& d) {
    QByteArray out =
        "{\"format\":\"" + QByteArray(Tag) + "\",\"version\":" + QByteArray::number(Version) + ",\n";
    out += "\"switches\":" + settingsJson(d.switches, [](bool v) { return QJsonValue(v); }) + ",\n";
    out += "\"numbers\":" + settingsJson(d.numbers, [](int v) { return QJsonValue(v); }) + ",\n";
    out += "\"texts\":" +
           settingsJson(d.texts, [](const QStringList& v) { return QJsonArray::fromStringList(v); });
    out += ",\n\"sheets\":[\n";
    for (size_t i = 0; i < d.sheets.size(); ++i)
        out += (i ? ",\n" : "") + sheetJson(d, d.sheets[i]);
    return out + "\n]}\n";
}

} // namespace

int SheetDocument::SheetOpenFile(const QString& path) {
    // Whatever happens, the previous content is gone: a builder must never print a mix of two reports.
    clear();
    QByteArray bytes;
    const int read = readFile(path, bytes);
    if (read != Ok) return read;
    // Parsed into a fresh data object and swapped in only on success, so a failed parse leaves the
    // document empty after the clear above.
    QSharedDataPointer<SheetDocumentData> loaded(new SheetDocumentData);
    const int result = sheetReadJson(*loaded, bytes);
    if (result != Ok) return result;
    d.swap(loaded);
    return Ok;
}

QString SheetDocument::openFailure(const QString& path, int code) {
    switch (code) {
    case NotFound:
        return QStringLiteral("文件不存在：") + path;
    case NotSheet:
        return QStringLiteral("不是报表文件（文件已损坏或格式不对）：") + path;
    case OverLimits:
        return QStringLiteral("报表文件超出本程序的限制（过大或由较新的版本保存）：") + path;
    default:
        break;
    }
#ifdef Q_OS_UNIX
    // stat follows links. A folder, a non-regular file or a missing read permission each get their
    // own message, and anything else falls to the generic one below.
    struct stat st;
    const QByteArray name = QFile::encodeName(path);
    if (::stat(name.constData(), &st) == 0) {
        if (S_ISDIR(st.st_mode)) return QStringLiteral("这是文件夹，不是报表文件：") + path;
        if (!S_ISREG(st.st_mode)) return QStringLiteral("不是普通文件，不能读取：") + path;
        if (::access(name.constData(), R_OK) != 0) return QStringLiteral("没有读取文件的权限：") + path;
    }
#endif
    return QStringLiteral("无法读取文件：") + path;
}

int SheetDocument::SheetSaveFile(const QString& path) const {
    SaveTarget target(path);
    // Any status other than 1 from the save target returns -1 before the document is serialised.
    if (target.status() != 1) return -1;
    const QByteArray bytes = documentJson(*d);
    // Never write what the open would refuse.
    if (bytes.size() > MaxFileSize) return target.abandon(QStringLiteral("报表文件将超过256 MB，不能保存。"));
    QFile* file = target.file();
    // A short write counts as failure: commit gets true only when every byte went out.
    return target.commit(file && file->write(bytes) == bytes.size());
}

} // namespace Platform
