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

const char* const Tag = "mirt-sheet";
constexpr int Version = 1;

enum : int { Ok = 1, NotFound = -1, Unreadable = -2, NotSheet = -3, OverLimits = -4 };

// Thrown inside the reader with the code the open gives.
struct Refused {
    int code;
};

[[noreturn]] void refuse(int code) {
    throw Refused{code};
}

// ---- reading helpers: a wrong type is not a sheet file

// A whole number in [min, max]; above max is over the limits, anything else not a sheet file.
int whole(const QJsonValue& v, int min, qint64 max) {
    if (!v.isDouble()) refuse(NotSheet);
    const double x = v.toDouble();
    if (!std::isfinite(x) || x != std::floor(x) || x < min) refuse(NotSheet);
    if (x > double(max)) refuse(OverLimits);
    return int(x);
}

// A column or row of the sheet: one outside it is not a sheet file.
int index(const QJsonValue& v, int last) {
    const int i = whole(v, 0, std::numeric_limits<int>::max());
    if (i > last) refuse(NotSheet);
    return i;
}

int wholeOr(const QJsonObject& o, const char* key, int fallback, int min, qint64 max) {
    const QJsonValue v = o.value(QLatin1String(key));
    return v.isUndefined() ? fallback : whole(v, min, max);
}

bool boolOr(const QJsonObject& o, const char* key, bool fallback) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return fallback;
    if (!v.isBool()) refuse(NotSheet);
    return v.toBool();
}

QString textOr(const QJsonObject& o, const char* key, const QString& fallback = QString()) {
    const QJsonValue v = o.value(QLatin1String(key));
    if (v.isUndefined()) return fallback;
    if (!v.isString()) refuse(NotSheet);
    return v.toString();
}

QJsonObject objectOf(const QJsonValue& v) {
    if (!v.isObject()) refuse(NotSheet);
    return v.toObject();
}

QJsonArray arrayOf(const QJsonValue& v) {
    if (!v.isArray()) refuse(NotSheet);
    return v.toArray();
}

QColor colorOf(const QString& text) {
    // "#rrggbb", read by hand: the common form costs no pattern match.
    auto digit = [](char16_t u) {
        return u >= '0' && u <= '9'   ? u - '0'
               : u >= 'a' && u <= 'f' ? u - 'a' + 10
               : u >= 'A' && u <= 'F' ? u - 'A' + 10
                                      : -1;
    };
    if (text.size() == 7 && text.front() == QLatin1Char('#')) {
        QRgb rgb = 0;
        for (qsizetype i = 1; i < 7; ++i) {
            const int v = digit(text.at(i).unicode());
            if (v < 0) refuse(NotSheet);
            rgb = rgb << 4 | QRgb(v);
        }
        return QColor::fromRgb(rgb);
    }
    static const QRegularExpression rgb(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (!rgb.match(text).hasMatch()) refuse(NotSheet);
    return QColor::fromRgb(QRgb(text.mid(1).toUInt(nullptr, 16)));
}

double pointSizeOf(const QJsonValue& v) {
    if (!v.isDouble() || !std::isfinite(v.toDouble()) || v.toDouble() < 0) refuse(NotSheet);
    if (v.toDouble() > SheetDocument::MaxFontSize) refuse(OverLimits);
    return v.toDouble();
}

SheetFont fontOf(const QJsonValue& v) {
    const QJsonObject o = objectOf(v);
    SheetFont f;
    f.family = textOr(o, "family");
    if (o.contains(QLatin1String("size"))) f.pointSize = pointSizeOf(o.value(QLatin1String("size")));
    f.bold = boolOr(o, "bold", false);
    f.italic = boolOr(o, "italic", false);
    f.underline = boolOr(o, "underline", false);
    return f;
}

const char* const HNames[] = {"left", "center", "right"};
const Qt::Alignment HFlags[] = {Qt::AlignLeft, Qt::AlignHCenter, Qt::AlignRight};
const char* const VNames[] = {"top", "middle", "bottom"};
const Qt::Alignment VFlags[] = {Qt::AlignTop, Qt::AlignVCenter, Qt::AlignBottom};
const char EdgeLetters[] = "LTRB"; // in the order of the SheetEdge bits

template <size_t N>
Qt::Alignment alignOf(const QString& name, const char* const (&names)[N], const Qt::Alignment (&flags)[N]) {
    for (size_t i = 0; i < N; ++i)
        if (name == QLatin1String(names[i])) return flags[i];
    refuse(NotSheet);
}

int edgesOf(const QString& text) {
    int edges = 0;
    for (QChar ch : text) {
        const char* at = ch.unicode() < 128 ? std::strchr(EdgeLetters, ch.toLatin1()) : nullptr;
        if (!at || ch.isNull()) refuse(NotSheet);
        edges |= 1 << (at - EdgeLetters);
    }
    return edges;
}

QPageSize::PageSizeId paperOf(const QString& name) {
    for (int id = 0; id <= int(QPageSize::LastPageSize); ++id)
        if (id != int(QPageSize::Custom) && QPageSize::key(QPageSize::PageSizeId(id)) == name)
            return QPageSize::PageSizeId(id);
    refuse(NotSheet);
}

SheetPage pageOf(const QJsonValue& v) {
    const QJsonObject o = objectOf(v);
    SheetPage p;
    const QString orientation = textOr(o, "orientation", QStringLiteral("portrait"));
    if (orientation == QLatin1String("landscape"))
        p.orientation = QPageLayout::Landscape;
    else if (orientation != QLatin1String("portrait"))
        refuse(NotSheet);
    if (o.contains(QLatin1String("paper"))) p.paper = paperOf(textOr(o, "paper"));
    if (o.contains(QLatin1String("margins"))) {
        const QJsonArray m = arrayOf(o.value(QLatin1String("margins")));
        if (m.size() != 4) refuse(NotSheet);
        qreal mm[4];
        for (int i = 0; i < 4; ++i) {
            const double x = m.at(i).toDouble(-1);
            if (!m.at(i).isDouble() || !(x >= 0)) refuse(NotSheet);
            if (x > 1000) refuse(OverLimits);
            mm[i] = x;
        }
        p.margins = QMarginsF(mm[0], mm[1], mm[2], mm[3]);
    }
    p.fitToWidth = boolOr(o, "fitToWidth", false);
    if (o.contains(QLatin1String("repeatRows"))) {
        const QJsonArray r = arrayOf(o.value(QLatin1String("repeatRows")));
        const int first = r.size() == 2 ? r.at(0).toInt(-1) : -1,
                  last = r.size() == 2 ? r.at(1).toInt(-1) : -1;
        if (first < 0 || last < first) refuse(NotSheet);
        p.repeatFirstRow = first;
        p.repeatLastRow = last;
    }
    return p;
}

QMap<int, int> sizesOf(const QJsonValue& v, int last) {
    QMap<int, int> sizes;
    const QJsonObject o = objectOf(v);
    for (auto it = o.begin(); it != o.end(); ++it) {
        bool ok = false;
        const int i = it.key().toInt(&ok);
        if (!ok || i < 0 || i > last || it.key() != QString::number(i)) refuse(NotSheet); // also "01", "+1"
        sizes.insert(i, whole(it.value(), 0, SheetDocument::MaxSize));
    }
    return sizes;
}

// Merges of one sheet: inside it, never overlapping. The sweep keeps, by left column, the merges that reach
// the row being entered, so overlaps are found without comparing every pair.
std::vector<QRect> mergesOf(const QJsonValue& v, const SheetData& s) {
    const QJsonArray list = arrayOf(v);
    if (list.size() > SheetDocument::MaxCells) refuse(OverLimits);
    std::vector<QRect> merges;
    merges.reserve(size_t(list.size()));
    for (const QJsonValue& item : list) {
        const QJsonArray a = arrayOf(item);
        if (a.size() != 4) refuse(NotSheet);
        const int c1 = index(a.at(0), s.lastCol), r1 = index(a.at(1), s.lastRow);
        const int c2 = index(a.at(2), s.lastCol), r2 = index(a.at(3), s.lastRow);
        if (c1 > c2 || r1 > r2) refuse(NotSheet);
        if (c1 != c2 || r1 != r2) merges.push_back(QRect(QPoint(c1, r1), QPoint(c2, r2)));
    }
    std::sort(merges.begin(), merges.end(), [](const QRect& a, const QRect& b) {
        return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
    });
    std::map<int, QRect> active;             // by left column
    std::multiset<std::pair<int, int>> ends; // (bottom, left) of the active ones
    for (const QRect& m : merges) {
        while (!ends.empty() && ends.begin()->first < m.top()) {
            active.erase(ends.begin()->second);
            ends.erase(ends.begin());
        }
        auto next = active.lower_bound(m.left());
        if (next != active.end() && next->first <= m.right()) refuse(NotSheet);
        if (next != active.begin() && std::prev(next)->second.right() >= m.left()) refuse(NotSheet);
        active.emplace(m.left(), m);
        ends.insert({m.bottom(), m.left()});
    }
    return merges;
}

SheetCell cellOf(const QJsonObject& o) {
    SheetCell x;
    x.text = textOr(o, "text");
    x.key = textOr(o, "key");
    const Qt::Alignment h = alignOf(textOr(o, "h", QStringLiteral("left")), HNames, HFlags);
    const Qt::Alignment v = alignOf(textOr(o, "v", QStringLiteral("middle")), VNames, VFlags);
    x.alignment = h | v;
    if (o.contains(QLatin1String("fg"))) x.textColor = colorOf(textOr(o, "fg"));
    if (o.contains(QLatin1String("bg"))) x.backColor = colorOf(textOr(o, "bg"));
    x.lock = boolOr(o, "lock", false);
    x.wrap = boolOr(o, "wrap", false);
    if (o.contains(QLatin1String("font"))) x.font = fontOf(o.value(QLatin1String("font")));
    x.borders = edgesOf(textOr(o, "borders"));
    return x;
}

SheetData sheetOf(SheetDocumentData& d, const QJsonValue& v, int& cellsLeft) {
    const QJsonObject o = objectOf(v);
    SheetData s;
    s.name = textOr(o, "name");
    s.lastCol = wholeOr(o, "lastCol", 0, 0, SheetDocument::MaxCol);
    s.lastRow = wholeOr(o, "lastRow", 0, 0, SheetDocument::MaxRow);
    s.colWidth = wholeOr(o, "colWidth", s.colWidth, 0, SheetDocument::MaxSize);
    s.rowHeight = wholeOr(o, "rowHeight", s.rowHeight, 0, SheetDocument::MaxSize);
    if (o.contains(QLatin1String("font"))) {
        const SheetFont f = fontOf(o.value(QLatin1String("font")));
        if (!(f.pointSize > 0)) refuse(NotSheet);
        s.font = f;
    }
    if (o.contains(QLatin1String("colWidths")))
        s.colWidths = SheetSizes(sizesOf(o.value(QLatin1String("colWidths")), s.lastCol));
    if (o.contains(QLatin1String("rowHeights")))
        s.rowHeights = SheetSizes(sizesOf(o.value(QLatin1String("rowHeights")), s.lastRow));
    if (o.contains(QLatin1String("page"))) s.page = pageOf(o.value(QLatin1String("page")));
    if (o.contains(QLatin1String("merges"))) {
        s.merges = mergesOf(o.value(QLatin1String("merges")), s);
        s.sortMerges();
    }
    if (o.contains(QLatin1String("cells"))) {
        const QJsonArray cells = arrayOf(o.value(QLatin1String("cells")));
        if (cells.size() > cellsLeft) refuse(OverLimits);
        cellsLeft -= int(cells.size());
        // Gathered first, then stored row by row: a file need not list its cells in order. A cell listed
        // twice takes its last entry.
        std::vector<std::pair<quint64, SheetSlot>> read;
        read.reserve(size_t(cells.size()));
        for (const QJsonValue& item : cells) {
            const QJsonObject c = objectOf(item);
            const int col = index(c.value(QLatin1String("c")), s.lastCol);
            const int row = index(c.value(QLatin1String("r")), s.lastRow);
            const SheetCell x = cellOf(c);
            const quint64 k = sheetCellKey(col, row);
            read.emplace_back(k, SheetSlot{x.text, d.lookOf(x), col});
            if (x.key.isEmpty())
                s.keys.remove(k);
            else
                s.keys.insert(k, x.key);
        }
        const auto byKey = [](const auto& a, const auto& b) { return a.first < b.first; };
        if (!std::is_sorted(read.begin(), read.end(), byKey))
            std::stable_sort(read.begin(), read.end(), byKey);
        for (size_t i = 0; i < read.size(); ++i) {
            if (i + 1 < read.size() && read[i + 1].first == read[i].first) continue;
            auto& [k, x] = read[i];
            if (x.text.isEmpty() && x.look == 0 && !s.keys.contains(k)) continue;
            s.rows[sheetKeyRow(k)].push_back(std::move(x));
            ++s.stored;
        }
    }
    return s;
}

void readDocument(SheetDocumentData& d, const QByteArray& bytes) {
    QJsonParseError error;
    const QJsonDocument json = QJsonDocument::fromJson(bytes, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject()) refuse(NotSheet);
    const QJsonObject top = json.object();
    if (top.value(QLatin1String("format")) != QLatin1String(Tag)) refuse(NotSheet);
    if (whole(top.value(QLatin1String("version")), 1, std::numeric_limits<int>::max()) > Version)
        refuse(OverLimits);

    if (top.contains(QLatin1String("switches"))) {
        const QJsonObject o = objectOf(top.value(QLatin1String("switches")));
        for (auto& [id, on] : d.switches)
            on = boolOr(o, QByteArray::number(id).constData(), on);
    }
    if (top.contains(QLatin1String("numbers"))) {
        const QJsonObject o = objectOf(top.value(QLatin1String("numbers")));
        for (auto& [id, value] : d.numbers)
            value = wholeOr(o, QByteArray::number(id).constData(), value, std::numeric_limits<int>::min(),
                            std::numeric_limits<int>::max());
    }
    if (top.contains(QLatin1String("texts"))) {
        const QJsonObject o = objectOf(top.value(QLatin1String("texts")));
        for (auto& [id, texts] : d.texts) {
            const QJsonValue v = o.value(QString::number(id));
            if (v.isUndefined()) continue;
            const QJsonArray a = arrayOf(v);
            if (a.size() > 3) refuse(NotSheet);
            texts = QStringList{QString(), QString(), QString()};
            for (int i = 0; i < a.size(); ++i) {
                if (!a.at(i).isString()) refuse(NotSheet);
                texts[i] = a.at(i).toString();
            }
        }
    }

    const QJsonArray sheets = arrayOf(top.value(QLatin1String("sheets")));
    if (sheets.isEmpty()) refuse(NotSheet);
    if (sheets.size() > SheetDocument::MaxSheets) refuse(OverLimits);
    int cellsLeft = SheetDocument::MaxCells;
    d.sheets.clear();
    for (const QJsonValue& v : sheets)
        d.sheets.push_back(sheetOf(d, v, cellsLeft));
    d.current = 0;
}

// Reads a regular file only: a FIFO or a device is refused before any read (opening without blocking).
int readFile(const QString& path, QByteArray& bytes) {
#ifdef Q_OS_UNIX
    const QByteArray name = QFile::encodeName(path);
    if (name.isEmpty()) return NotFound;
    const int fd = ::open(name.constData(), O_RDONLY | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0) return errno == ENOENT || errno == ENOTDIR ? NotFound : Unreadable;
    struct stat st;
    if (::fstat(fd, &st) != 0 || !S_ISREG(st.st_mode)) {
        ::close(fd);
        return Unreadable;
    }
    if (st.st_size > SheetDocument::MaxFileSize) {
        ::close(fd);
        return OverLimits;
    }
    QFile file;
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
    while (bytes.size() <= SheetDocument::MaxFileSize) {
        const qint64 n =
            file.read(chunk, qMin<qint64>(sizeof chunk, SheetDocument::MaxFileSize + 1 - bytes.size()));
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
    return a.mid(1, a.size() - 2);
}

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
    const QByteArray all = compact(o);
    return all.mid(1, all.size() - 2);
}

// A look's members in a cell line, in three parts: a JSON object sorts its keys, and "key" and "text" fall
// between them (bg borders fg font h | key | lock | text | v wrap).
struct LookJson {
    QByteArray before, between, after;
};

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

QJsonObject sizesJson(const QMap<int, int>& sizes) {
    QJsonObject o;
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        o.insert(QString::number(it.key()), *it);
    return o;
}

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
    if (s.page.repeatFirstRow >= 0)
        page.insert(QLatin1String("repeatRows"), QJsonArray{s.page.repeatFirstRow, s.page.repeatLastRow});
    out += ",\n\"page\":" + compact(page);
    out += ",\n\"merges\":[";
    for (size_t i = 0; i < s.merges.size(); ++i) {
        const QRect& m = s.merges[i];
        out += (i ? ",\n[" : "\n[") + QByteArray::number(m.left()) + ',' + QByteArray::number(m.top()) + ',' +
               QByteArray::number(m.right()) + ',' + QByteArray::number(m.bottom()) + ']';
    }
    out += "],\n\"cells\":[";
    std::vector<std::optional<LookJson>> looks(d.looks.size()); // each look written out once
    out.reserve(out.size() + qsizetype(s.stored) * 40);
    bool first = true;
    s.forEachSlot([&](int c, int r, const SheetSlot& slot) {
        std::optional<LookJson>& look = looks[slot.look];
        if (!look) look = lookJson(d.looks[slot.look]);
        out += first ? "\n" : ",\n";
        first = false;
        appendCellJson(out, c, r, slot.text, s.keys.isEmpty() ? QString() : s.keys.value(sheetCellKey(c, r)),
                       *look);
    });
    return out + "]}";
}

template <class Map, class F> QByteArray settingsJson(const Map& map, F value) {
    QJsonObject o;
    for (const auto& [id, v] : map)
        o.insert(QString::number(id), value(v));
    return compact(o);
}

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
    QSharedDataPointer<SheetDocumentData> loaded(new SheetDocumentData);
    try {
        readDocument(*loaded, bytes);
    } catch (const Refused& refused) {
        return refused.code;
    }
    d.swap(loaded);
    return Ok;
}

int SheetDocument::SheetSaveFile(const QString& path) const {
    SaveTarget target(path);
    if (target.status() != 1) return -1;
    const QByteArray bytes = documentJson(*d);
    // Never write what the open would refuse.
    if (bytes.size() > MaxFileSize) return target.abandon(QStringLiteral("报表文件将超过256 MB，不能保存。"));
    QFile* file = target.file();
    return target.commit(file && file->write(bytes) == bytes.size());
}

} // namespace Platform
