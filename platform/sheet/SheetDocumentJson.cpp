// Reading a .cll file (see README.md beside this file). The bytes are first checked as JSON with the
// grammar and limits QJsonDocument applies, so a file opens or fails as it always did; then they are read
// in place: no tree of the whole file is built, and each cell goes straight into its row.
#include "sheet/SheetDocument_p.h"

#include <QByteArray>
#include <QRegularExpression>
#include <QVarLengthArray>
#include <cmath>
#include <cstdio>
#include <limits>
#include <optional>
#include <set>

namespace Platform {

namespace {

const char* const Tag = "mirt-sheet";
constexpr int Version = 1;
constexpr int MaxDepth = 1024; // nested arrays and objects, as QJsonDocument allows

enum : int { NotSheet = -3, OverLimits = -4 };

// Thrown inside the reader with the code the open gives.
struct Refused {
    int code;
};

[[noreturn]] void refuse(int code) {
    throw Refused{code};
}

inline bool isSpace(char c) {
    return c == ' ' || c == '\t' || c == '\n' || c == '\r';
}
inline bool isDigit(char c) {
    return c >= '0' && c <= '9';
}
inline bool bomAt(const char* p, const char* end) {
    return end - p >= 3 && std::memcmp(p, "\xEF\xBB\xBF", 3) == 0;
}

inline int hexDigit(char c) {
    return c >= '0' && c <= '9'   ? c - '0'
           : c >= 'a' && c <= 'f' ? c - 'a' + 10
           : c >= 'A' && c <= 'F' ? c - 'A' + 10
                                  : -1;
}

// ---- numbers and strings as QJsonDocument reads them

// The end of a number starting at p: [-] (0 | digits) [. digits] [(e|E) [+|-] digits]. Anything else
// where a value is expected gives an empty or partial span that the conversion refuses.
const char* numberEnd(const char* p, const char* end) {
    if (p < end && *p == '-') ++p;
    if (p < end && *p == '0')
        ++p;
    else
        while (p < end && isDigit(*p))
            ++p;
    if (p < end && *p == '.') {
        ++p;
        while (p < end && isDigit(*p))
            ++p;
    }
    if (p < end && (*p == 'e' || *p == 'E')) {
        ++p;
        if (p < end && (*p == '-' || *p == '+')) ++p;
        while (p < end && isDigit(*p))
            ++p;
    }
    return p;
}

// The value of the span [p, e); false where QJsonDocument refuses it ("-", "1e", out of a double's range).
bool numberValue(const char* p, const char* e, double& out) {
    const char* q = p + (p < e && *p == '-');
    if (q < e && e - q <= 15) { // the common short whole number, read directly
        qint64 v = 0;
        const char* i = q;
        for (; i < e && isDigit(*i); ++i)
            v = v * 10 + (*i - '0');
        if (i == e) {
            out = double(q != p ? -v : v); // "-0" is the whole number 0
            return true;
        }
    }
    const QByteArray text = QByteArray::fromRawData(p, e - p);
    bool ok = false;
    if (!text.contains('.') && !text.contains('e') && !text.contains('E')) {
        const qlonglong n = text.toLongLong(&ok);
        if (ok) {
            out = double(n);
            return true;
        }
    }
    out = text.toDouble(&ok);
    return ok;
}

// One UTF-8 sequence of two to four bytes at p: no overlong form, surrogate or value above U+10FFFF.
bool utf8At(const char*& p, const char* end, char32_t& cp) {
    const uchar b0 = uchar(*p);
    int n;
    if (b0 < 0xC2)
        return false;
    else if (b0 < 0xE0)
        n = 1, cp = b0 & 0x1F;
    else if (b0 < 0xF0)
        n = 2, cp = b0 & 0x0F;
    else if (b0 < 0xF5)
        n = 3, cp = b0 & 0x07;
    else
        return false;
    if (end - p <= n) return false;
    for (int i = 1; i <= n; ++i) {
        const uchar b = uchar(p[i]);
        if ((b & 0xC0) != 0x80) return false;
        cp = cp << 6 | (b & 0x3F);
    }
    if (n == 2 && (cp < 0x800 || (cp >= 0xD800 && cp <= 0xDFFF))) return false;
    if (n == 3 && (cp < 0x10000 || cp > 0x10FFFF)) return false;
    p += n + 1;
    return true;
}

// An escape after the backslash at p: \uXXXX gives its unit as it is (a lone surrogate too), the usual
// letters their characters, and any other byte itself, as QJsonDocument does.
bool escapeAt(const char*& p, const char* end, char16_t& unit) {
    if (++p == end) return false;
    const char e = *p++;
    switch (e) {
    case 'b':
        unit = u'\b';
        return true;
    case 'f':
        unit = u'\f';
        return true;
    case 'n':
        unit = u'\n';
        return true;
    case 'r':
        unit = u'\r';
        return true;
    case 't':
        unit = u'\t';
        return true;
    case 'u': {
        if (end - p < 4) return false;
        unit = 0;
        for (int i = 0; i < 4; ++i) {
            const int h = hexDigit(p[i]);
            if (h < 0) return false;
            unit = char16_t(unit << 4 | h);
        }
        p += 4;
        return true;
    }
    default:
        unit = char16_t(uchar(e));
        return true;
    }
}

// ---- the first pass: are the bytes JSON?

// Where a large container near the top ends and how many items it has, noted by the first pass so that the
// second need not skip the whole file again to find a sheet's members.
struct Jump {
    const char* start;
    const char* end;
    qsizetype items;
};
using Jumps = std::vector<Jump>; // by start
constexpr int JumpDepth = 4;     // document, sheets, a sheet, its cells
constexpr qsizetype JumpSize = 1 << 16;

const Jump* jumpAt(const Jumps* jumps, const char* p) {
    if (!jumps || jumps->empty()) return nullptr;
    const auto it = std::lower_bound(jumps->begin(), jumps->end(), p,
                                     [](const Jump& j, const char* at) { return j.start < at; });
    return it != jumps->end() && it->start == p ? &*it : nullptr;
}

class Checker {
public:
    Checker(const char* begin, const char* end) : p(begin), end(end) {}

    bool document() {
        if (bomAt(p, end)) p += 3;
        space();
        if (p == end || (*p != '{' && *p != '[')) return false;
        if (!value()) return false;
        space();
        std::sort(jumps.begin(), jumps.end(), [](const Jump& a, const Jump& b) { return a.start < b.start; });
        return p == end;
    }

    Jumps jumps;

private:
    void space() {
        while (p < end && isSpace(*p))
            ++p;
    }

    bool word(const char* w, int n) {
        if (end - p < n || std::memcmp(p, w, size_t(n)) != 0) return false;
        p += n;
        return true;
    }

    bool value() { // p < end
        switch (*p) {
        case '{':
            return container('}');
        case '[':
            return container(']');
        case '"':
            return string();
        case 't':
            return word("true", 4);
        case 'f':
            return word("false", 5);
        case 'n':
            return word("null", 4);
        default: {
            const char* e = numberEnd(p, end);
            double x;
            if (!numberValue(p, e, x)) return false;
            p = e;
            return true;
        }
        }
    }

    bool container(char close) {
        if (++depth > MaxDepth) return false;
        const char* start = p;
        qsizetype items = 0;
        ++p;
        space();
        if (p < end && *p == close) {
            ++p;
            --depth;
            return true;
        }
        for (;; ++items) {
            if (close == '}') {
                if (p == end || *p != '"' || !string()) return false;
                space();
                if (p == end || *p != ':') return false;
                ++p;
                space();
            }
            if (p == end || !value()) return false;
            space();
            if (p == end) return false;
            if (*p == ',') {
                ++p;
                space();
                continue;
            }
            if (*p != close) return false;
            ++p;
            if (depth <= JumpDepth && p - start >= JumpSize) jumps.push_back({start, p, items + 1});
            --depth;
            return true;
        }
    }

    bool string() {
        ++p;
        while (p < end) {
            const char c = *p;
            if (c == '"') {
                ++p;
                return true;
            }
            if (c == '\\') {
                char16_t unit;
                if (!escapeAt(p, end, unit)) return false;
            } else if (uchar(c) < 0x80) {
                ++p; // control characters too, as QJsonDocument takes them
            } else {
                char32_t cp;
                if (!utf8At(p, end, cp)) return false;
            }
        }
        return false;
    }

    const char* p;
    const char* end;
    int depth = 0;
};

// ---- the second pass over checked bytes

using Units = QVarLengthArray<char16_t, 128>;

// A value in the checked bytes: where it starts; null for a missing key.
struct Json {
    const char* p = nullptr;
    bool isUndefined() const { return !p; }
    bool isObject() const { return p && *p == '{'; }
    bool isArray() const { return p && *p == '['; }
    bool isString() const { return p && *p == '"'; }
    bool isBool() const { return p && (*p == 't' || *p == 'f'); }
    bool isDouble() const { return p && !isObject() && !isArray() && !isString() && !isBool() && *p != 'n'; }
};

// A member's key: the bytes between its quotes. A key is taken as written, a byte order mark it starts with
// included (QJsonDocument dropped the mark but then found such a key only by chance).
struct Key {
    const char* p;
    const char* e;
    bool escaped;
};

struct Member {
    Key key;
    Json value;
    qsizetype items; // of an array value
};

const char* spaceFrom(const char* p, const char* end) {
    while (p < end && isSpace(*p))
        ++p;
    return p;
}

// Past the string whose opening quote is at p.
const char* stringEnd(const char* p, const char* end, bool* escaped = nullptr) {
    for (++p; p < end; ++p) {
        if (*p == '"') return p + 1;
        if (*p == '\\') {
            ++p;
            if (escaped) *escaped = true;
        }
    }
    return end;
}

// Past the value at p; the top-level items of an array counted into `items`.
const char* skipValue(const char* p, const char* end, qsizetype* items = nullptr) {
    const char c = *p;
    if (c == '"') return stringEnd(p, end);
    if (c != '{' && c != '[') {
        while (p < end && *p != ',' && *p != ']' && *p != '}' && !isSpace(*p))
            ++p;
        return p;
    }
    if (items) *items = spaceFrom(p + 1, end) < end && *spaceFrom(p + 1, end) != ']';
    int depth = 0;
    for (; p < end; ++p) {
        switch (*p) {
        case '"':
            p = stringEnd(p, end) - 1;
            break;
        case '{':
        case '[':
            ++depth;
            break;
        case '}':
        case ']':
            if (--depth == 0) return p + 1;
            break;
        case ',':
            if (depth == 1 && items) ++*items;
            break;
        default:
            break;
        }
    }
    return end;
}

// The text of the string at p (at its opening quote). A string value without escapes drops a byte order mark
// it starts with, as QJsonDocument does.
void unitsOf(const char* p, const char* end, Units& out, bool dropMark = true) {
    out.clear();
    if (dropMark && bomAt(p + 1, end)) {
        bool escaped = false;
        stringEnd(p, end, &escaped);
        if (!escaped) p += 3;
    }
    ++p;
    const char* run = p; // plain ASCII, copied in one go
    while (p < end && *p != '"' && *p != '\\' && uchar(*p) < 0x80)
        ++p;
    out.resize(p - run);
    for (qsizetype i = 0; i < out.size(); ++i)
        out[i] = char16_t(uchar(run[i]));
    while (p < end && *p != '"') {
        if (*p == '\\') {
            char16_t unit = 0;
            escapeAt(p, end, unit);
            out.append(unit);
        } else if (uchar(*p) < 0x80) {
            out.append(char16_t(uchar(*p++)));
        } else {
            char32_t cp = 0;
            utf8At(p, end, cp);
            if (cp >= 0x10000) {
                out.append(QChar::highSurrogate(cp));
                out.append(QChar::lowSurrogate(cp));
            } else {
                out.append(char16_t(cp));
            }
        }
    }
}

bool keyIs(const Key& k, const char* name, Units& scratch, const char* end) {
    if (!k.escaped)
        return size_t(k.e - k.p) == std::strlen(name) && std::memcmp(k.p, name, size_t(k.e - k.p)) == 0;
    unitsOf(k.p - 1, end, scratch, false);
    return QStringView(scratch.constData(), scratch.size()) == QLatin1String(name);
}

// Calls visit(key, value, value's end, items) for each member of the object at p, in the file's order.
template <class F> void forEachMember(const char* p, const char* end, F visit, const Jumps* jumps = nullptr) {
    p = spaceFrom(p + 1, end);
    if (p < end && *p == '}') return;
    while (p < end) {
        bool escaped = false;
        const char* keyEnd = stringEnd(p, end, &escaped);
        const Key key{p + 1, keyEnd - 1, escaped};
        const char* v = spaceFrom(spaceFrom(keyEnd, end) + 1, end); // past the colon
        qsizetype items = 0;
        const Jump* jump = jumpAt(jumps, v);
        const char* ve = jump ? (items = jump->items, jump->end) : skipValue(v, end, &items);
        visit(key, Json{v}, ve, items);
        p = spaceFrom(ve, end);
        if (p == end || *p != ',') return;
        p = spaceFrom(p + 1, end);
    }
}

// Calls visit(item) for each item of the array at p.
template <class F> void forEachItem(const char* p, const char* end, F visit, const Jumps* jumps = nullptr) {
    p = spaceFrom(p + 1, end);
    if (p < end && *p == ']') return;
    while (p < end) {
        const Jump* jump = jumpAt(jumps, p);
        const char* ve = jump ? jump->end : skipValue(p, end);
        visit(Json{p});
        p = spaceFrom(ve, end);
        if (p == end || *p != ',') return;
        p = spaceFrom(p + 1, end);
    }
}

// The reading of a whole document: the same checks in the same order as ever, so a faulty file gives the
// code it always gave.
class Reader {
public:
    Reader(SheetDocumentData& d, const char* end, const Jumps& jumps) : d(d), end(end), jumps(jumps) {}

    // The members of an object the reader asks for, each once: a key given twice takes its last value, and
    // keys not asked for cost nothing however many there are.
    struct Object {
        std::vector<const char*> names;
        std::vector<Member> members; // by name
        std::vector<bool> given;
        const Member* find(const char* name, const Reader&) const {
            for (size_t i = 0; i < names.size(); ++i)
                if (std::strcmp(names[i], name) == 0) return given[i] ? &members[i] : nullptr;
            Q_ASSERT(false); // every name looked up is asked for
            return nullptr;
        }
        Json value(const char* name, const Reader& r) const {
            const Member* m = find(name, r);
            return m ? m->value : Json();
        }
        bool contains(const char* name, const Reader& r) const { return find(name, r); }
    };

    Object objectOf(Json v, std::vector<const char*> names) const {
        if (!v.isObject()) refuse(NotSheet);
        Object o{std::move(names), {}, {}};
        o.members.resize(o.names.size());
        o.given.resize(o.names.size());
        forEachMember(
            v.p, end,
            [&](const Key& k, Json value, const char*, qsizetype items) {
                for (size_t i = 0; i < o.names.size(); ++i)
                    if (keyIs(k, o.names[i], scratch, end)) {
                        o.members[i] = {k, value, items};
                        o.given[i] = true;
                        return;
                    }
            },
            &jumps);
        return o;
    }

    std::vector<Json> arrayOf(Json v) const {
        if (!v.isArray()) refuse(NotSheet);
        std::vector<Json> items;
        forEachItem(v.p, end, [&](Json item) { items.push_back(item); });
        return items;
    }

    double number(Json v) const {
        double x = 0;
        numberValue(v.p, numberEnd(v.p, end), x);
        return x;
    }

    QString keyString(const Key& k) const {
        unitsOf(k.p - 1, end, scratch, false);
        return QString(reinterpret_cast<const QChar*>(scratch.constData()), scratch.size());
    }

    QString string(Json v) const {
        unitsOf(v.p, end, scratch);
        return QString(reinterpret_cast<const QChar*>(scratch.constData()), scratch.size());
    }

    // QJsonValue::toInt(fallback): a whole number in the range of int, else the fallback.
    int toInt(Json v, int fallback) const {
        if (!v.isDouble()) return fallback;
        const double x = number(v);
        return x == std::floor(x) && x >= std::numeric_limits<int>::min() &&
                       x <= std::numeric_limits<int>::max()
                   ? int(x)
                   : fallback;
    }

    // A whole number in [min, max]; above max is over the limits, anything else not a sheet file.
    int whole(Json v, int min, qint64 max) const {
        if (!v.isDouble()) refuse(NotSheet);
        const double x = number(v);
        if (!std::isfinite(x) || x != std::floor(x) || x < min) refuse(NotSheet);
        if (x > double(max)) refuse(OverLimits);
        return int(x);
    }

    // A column or row of the sheet: one outside it is not a sheet file.
    int index(Json v, int last) const {
        const int i = whole(v, 0, std::numeric_limits<int>::max());
        if (i > last) refuse(NotSheet);
        return i;
    }

    int wholeOr(const Object& o, const char* key, int fallback, int min, qint64 max) const {
        const Json v = o.value(key, *this);
        return v.isUndefined() ? fallback : whole(v, min, max);
    }

    bool boolOr(Json v, bool fallback) const {
        if (v.isUndefined()) return fallback;
        if (!v.isBool()) refuse(NotSheet);
        return *v.p == 't';
    }
    bool boolOr(const Object& o, const char* key, bool fallback) const {
        return boolOr(o.value(key, *this), fallback);
    }

    QString textOr(Json v, const QString& fallback = QString()) const {
        if (v.isUndefined()) return fallback;
        if (!v.isString()) refuse(NotSheet);
        return string(v);
    }
    QString textOr(const Object& o, const char* key, const QString& fallback = QString()) const {
        return textOr(o.value(key, *this), fallback);
    }

    void read(const char* top);

private:
    SheetFont fontOf(Json v) const;
    SheetPage pageOf(Json v) const;
    QMap<int, int> sizesOf(Json v, int last) const;
    std::vector<QRect> mergesOf(const Member& m, const SheetData& s) const;
    SheetData sheetOf(Json v, int& cellsLeft);
    void cellsOf(const Member& m, SheetData& s);
    quint32 lookOf(const Json* at, const char* const* atEnd);

    SheetDocumentData& d;
    const char* end;
    const Jumps& jumps;
    mutable Units scratch;
    QHash<QByteArray, quint32> lookCache; // a look's members as written → its look
    QByteArray lookKey;
    QByteArray lastLookKey; // the previous cell's, which the next one mostly repeats
    quint32 lastLook = 0;
};

QColor colorOf(const QString& text) {
    // "#rrggbb", read by hand: the common form costs no pattern match.
    if (text.size() == 7 && text.front() == QLatin1Char('#')) {
        QRgb rgb = 0;
        for (qsizetype i = 1; i < 7; ++i) {
            const char16_t u = text.at(i).unicode();
            const int v = u < 128 ? hexDigit(char(u)) : -1;
            if (v < 0) refuse(NotSheet);
            rgb = rgb << 4 | QRgb(v);
        }
        return QColor::fromRgb(rgb);
    }
    static const QRegularExpression rgb(QStringLiteral("^#[0-9A-Fa-f]{6}$"));
    if (!rgb.match(text).hasMatch()) refuse(NotSheet);
    return QColor::fromRgb(QRgb(text.mid(1).toUInt(nullptr, 16)));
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

double pointSizeOf(const Reader& r, Json v) {
    if (!v.isDouble()) refuse(NotSheet);
    const double x = r.number(v);
    if (!std::isfinite(x) || x < 0) refuse(NotSheet);
    if (x > SheetDocument::MaxFontSize) refuse(OverLimits);
    return x;
}

SheetFont Reader::fontOf(Json v) const {
    const Object o = objectOf(v, {"family", "size", "bold", "italic", "underline"});
    SheetFont f;
    f.family = textOr(o, "family");
    if (o.contains("size", *this)) f.pointSize = pointSizeOf(*this, o.value("size", *this));
    f.bold = boolOr(o, "bold", false);
    f.italic = boolOr(o, "italic", false);
    f.underline = boolOr(o, "underline", false);
    return f;
}

SheetPage Reader::pageOf(Json v) const {
    const Object o = objectOf(v, {"orientation", "paper", "margins", "fitToWidth", "repeatRows"});
    SheetPage p;
    const QString orientation = textOr(o, "orientation", QStringLiteral("portrait"));
    if (orientation == QLatin1String("landscape"))
        p.orientation = QPageLayout::Landscape;
    else if (orientation != QLatin1String("portrait"))
        refuse(NotSheet);
    if (o.contains("paper", *this)) p.paper = paperOf(textOr(o, "paper"));
    if (o.contains("margins", *this)) {
        const std::vector<Json> m = arrayOf(o.value("margins", *this));
        if (m.size() != 4) refuse(NotSheet);
        qreal mm[4];
        for (int i = 0; i < 4; ++i) {
            if (!m[size_t(i)].isDouble()) refuse(NotSheet);
            const double x = number(m[size_t(i)]);
            if (!(x >= 0)) refuse(NotSheet);
            if (x > 1000) refuse(OverLimits);
            mm[i] = x;
        }
        p.margins = QMarginsF(mm[0], mm[1], mm[2], mm[3]);
    }
    p.fitToWidth = boolOr(o, "fitToWidth", false);
    if (o.contains("repeatRows", *this)) {
        const std::vector<Json> r = arrayOf(o.value("repeatRows", *this));
        const int first = r.size() == 2 ? toInt(r[0], -1) : -1, last = r.size() == 2 ? toInt(r[1], -1) : -1;
        if (first < 0 || last < first) refuse(NotSheet);
        p.repeatFirstRow = first;
        p.repeatLastRow = last;
    }
    return p;
}

// The decimal text of a whole number, for ordering keys as texts ("10" before "9").
struct Decimal {
    char text[12];
    explicit Decimal(int i) { std::snprintf(text, sizeof text, "%d", i); }
};

QMap<int, int> Reader::sizesOf(Json v, int last) const {
    if (!v.isObject()) refuse(NotSheet);
    // Checked in the order of the keys as texts, the order an object's members were always checked in; a key
    // given twice takes its last value. Only the keys that are indices of the sheet are kept: of the others
    // the least one is enough.
    struct Entry {
        int index;
        Json value;
    };
    std::vector<Entry> entries;
    std::optional<QString> firstBad;
    forEachMember(v.p, end, [&](const Key& k, Json value, const char*, qsizetype) {
        const QString key = keyString(k);
        bool ok = false;
        const int i = key.toInt(&ok);
        if (!ok || i < 0 || i > last || key != QString::number(i)) { // also "01", "+1"
            if (!firstBad || key < *firstBad) firstBad = key;
            return;
        }
        entries.push_back({i, value});
    });
    std::stable_sort(entries.begin(), entries.end(),
                     [](const Entry& a, const Entry& b) { return a.index < b.index; });
    const auto lastOfEach = std::unique(entries.rbegin(), entries.rend(),
                                        [](const Entry& a, const Entry& b) { return a.index == b.index; });
    entries.erase(entries.begin(), lastOfEach.base());
    std::sort(entries.begin(), entries.end(), [](const Entry& a, const Entry& b) {
        return std::strcmp(Decimal(a.index).text, Decimal(b.index).text) < 0;
    });
    QMap<int, int> sizes;
    for (const Entry& e : entries) {
        if (firstBad && *firstBad < QLatin1String(Decimal(e.index).text)) refuse(NotSheet);
        sizes.insert(e.index, whole(e.value, 0, SheetDocument::MaxSize));
    }
    if (firstBad) refuse(NotSheet);
    return sizes;
}

// Merges of one sheet: inside it, never overlapping. The sweep keeps, by left column, the merges that reach
// the row being entered, so overlaps are found without comparing every pair.
std::vector<QRect> Reader::mergesOf(const Member& list, const SheetData& s) const {
    if (!list.value.isArray()) refuse(NotSheet);
    if (list.items > SheetDocument::MaxCells) refuse(OverLimits);
    std::vector<QRect> merges;
    merges.reserve(size_t(list.items));
    forEachItem(list.value.p, end, [&](Json item) {
        const std::vector<Json> a = arrayOf(item);
        if (a.size() != 4) refuse(NotSheet);
        const int c1 = index(a[0], s.lastCol), r1 = index(a[1], s.lastRow);
        const int c2 = index(a[2], s.lastCol), r2 = index(a[3], s.lastRow);
        if (c1 > c2 || r1 > r2) refuse(NotSheet);
        if (c1 != c2 || r1 != r2) merges.push_back(QRect(QPoint(c1, r1), QPoint(c2, r2)));
    });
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

// The keys a cell may have, in the order they are checked.
enum CellKey {
    KeyC,
    KeyR,
    KeyText,
    KeyKey,
    KeyH,
    KeyV,
    KeyFg,
    KeyBg,
    KeyLock,
    KeyWrap,
    KeyFont,
    KeyBorders,
    CellKeys
};
const char* const CellKeyNames[CellKeys] = {"c",  "r",  "text", "key",  "h",    "v",
                                            "fg", "bg", "lock", "wrap", "font", "borders"};

int cellKeyOf(const Key& k, Units& scratch, const char* end) {
    if (!k.escaped) {
        const auto is = [&](const char* name) { return std::memcmp(k.p, name, size_t(k.e - k.p)) == 0; };
        switch (k.e - k.p) {
        case 1:
            switch (*k.p) {
            case 'c':
                return KeyC;
            case 'r':
                return KeyR;
            case 'h':
                return KeyH;
            case 'v':
                return KeyV;
            default:
                return -1;
            }
        case 2:
            return is("fg") ? KeyFg : is("bg") ? KeyBg : -1;
        case 3:
            return is("key") ? KeyKey : -1;
        case 4:
            return is("text")   ? KeyText
                   : is("lock") ? KeyLock
                   : is("wrap") ? KeyWrap
                   : is("font") ? KeyFont
                                : -1;
        case 7:
            return is("borders") ? KeyBorders : -1;
        default:
            return -1;
        }
    }
    for (int i = 0; i < CellKeys; ++i)
        if (keyIs(k, CellKeyNames[i], scratch, end)) return i;
    return -1;
}

// The look of a cell's members. Cells written by the program repeat a few looks member for member, so a
// look is made once per spelling and then found by its bytes.
quint32 Reader::lookOf(const Json* at, const char* const* atEnd) {
    lookKey.clear();
    for (int i = KeyH; i < CellKeys; ++i)
        if (at[i].p) {
            lookKey += char(i);
            lookKey.append(at[i].p, atEnd[i] - at[i].p);
            lookKey += '\0';
        }
    if (lookKey.isEmpty()) return 0;
    if (lookKey == lastLookKey) return lastLook;
    if (const auto it = lookCache.constFind(lookKey); it != lookCache.cend()) {
        lastLookKey = lookKey;
        return lastLook = *it;
    }
    SheetCell x;
    const Qt::Alignment h = alignOf(textOr(at[KeyH], QStringLiteral("left")), HNames, HFlags);
    const Qt::Alignment v = alignOf(textOr(at[KeyV], QStringLiteral("middle")), VNames, VFlags);
    x.alignment = h | v;
    if (at[KeyFg].p) x.textColor = colorOf(textOr(at[KeyFg]));
    if (at[KeyBg].p) x.backColor = colorOf(textOr(at[KeyBg]));
    x.lock = boolOr(at[KeyLock], false);
    x.wrap = boolOr(at[KeyWrap], false);
    if (at[KeyFont].p) x.font = fontOf(at[KeyFont]);
    x.borders = edgesOf(textOr(at[KeyBorders]));
    const quint32 look = d.lookOf(x);
    if (lookCache.size() < 4096) lookCache.insert(lookKey, look); // a crafted file's many spellings stop here
    lastLookKey = lookKey;
    return lastLook = look;
}

// The cells of a sheet, each stored as it is read. A file need not list its cells in order: at the first
// one out of order the rest are gathered and sorted, and a cell listed twice takes its last entry.
void Reader::cellsOf(const Member& list, SheetData& s) {
    using Read = std::pair<quint64, SheetSlot>;
    std::vector<Read> read; // once out of order
    bool inOrder = true;
    quint64 lastKey = 0;
    bool any = false;
    int rowOf = -1;
    std::vector<SheetSlot> row; // the row being read, stored at its end at its own size
    const auto storeRow = [&] {
        if (row.empty()) return;
        s.rows.insert(rowOf,
                      SheetRow(std::make_move_iterator(row.begin()), std::make_move_iterator(row.end())));
        s.stored += int(row.size());
        row.clear();
    };
    Json at[CellKeys];
    const char* atEnd[CellKeys];
    QString lastHidden;
    Units units;
    forEachItem(list.value.p, end, [&](Json item) {
        if (!item.isObject()) refuse(NotSheet);
        std::fill(std::begin(at), std::end(at), Json());
        forEachMember(item.p, end, [&](const Key& k, Json value, const char* valueEnd, qsizetype) {
            const int i = cellKeyOf(k, scratch, end);
            if (i >= 0) at[i] = value, atEnd[i] = valueEnd;
        });
        const int col = index(at[KeyC], s.lastCol);
        const int r = index(at[KeyR], s.lastRow);
        if (!at[KeyText].isUndefined() && !at[KeyText].isString()) refuse(NotSheet);
        if (at[KeyText].p)
            unitsOf(at[KeyText].p, end, units);
        else
            units.clear();
        QString key = textOr(at[KeyKey]);
        if (key == lastHidden)
            key = lastHidden; // shared: a key repeated cell after cell is stored once
        else
            lastHidden = key;
        const quint32 look = lookOf(at, atEnd);
        const quint64 k = sheetCellKey(col, r);
        SheetSlot x{SheetText(units.constData(), units.size()), look, col};
        if (key.isEmpty())
            s.keys.remove(k);
        else
            s.keys.insert(k, key);
        if (inOrder && (!any || k > lastKey)) {
            any = true;
            lastKey = k;
            if (x.text.isEmpty() && look == 0 && key.isEmpty()) return; // a default cell is not stored
            if (r != rowOf) {
                storeRow();
                rowOf = r;
            }
            row.push_back(std::move(x));
            return;
        }
        if (inOrder) { // the first cell out of order: what is stored so far is gathered again
            inOrder = false;
            storeRow();
            read.reserve(size_t(list.items));
            for (const int stored : s.storedRows())
                for (SheetSlot& slot : s.rows[stored])
                    read.emplace_back(sheetCellKey(slot.col, stored), std::move(slot));
            s.rows.clear();
            s.stored = 0;
        }
        read.emplace_back(k, std::move(x));
    });
    if (inOrder) {
        storeRow();
        return;
    }
    const auto byKey = [](const Read& a, const Read& b) { return a.first < b.first; };
    std::stable_sort(read.begin(), read.end(), byKey);
    for (size_t i = 0; i < read.size(); ++i) {
        if (i + 1 < read.size() && read[i + 1].first == read[i].first) continue;
        auto& [k, x] = read[i];
        if (x.text.isEmpty() && x.look == 0 && !s.keys.contains(k)) continue;
        if (sheetKeyRow(k) != rowOf) {
            storeRow();
            rowOf = sheetKeyRow(k);
        }
        row.push_back(std::move(x));
    }
    storeRow();
}

SheetData Reader::sheetOf(Json v, int& cellsLeft) {
    const Object o = objectOf(v, {"name", "lastCol", "lastRow", "colWidth", "rowHeight", "font", "colWidths",
                                  "rowHeights", "page", "merges", "cells"});
    SheetData s;
    s.name = textOr(o, "name");
    s.lastCol = wholeOr(o, "lastCol", 0, 0, SheetDocument::MaxCol);
    s.lastRow = wholeOr(o, "lastRow", 0, 0, SheetDocument::MaxRow);
    s.colWidth = wholeOr(o, "colWidth", s.colWidth, 0, SheetDocument::MaxSize);
    s.rowHeight = wholeOr(o, "rowHeight", s.rowHeight, 0, SheetDocument::MaxSize);
    if (o.contains("font", *this)) {
        const SheetFont f = fontOf(o.value("font", *this));
        if (!(f.pointSize > 0)) refuse(NotSheet);
        s.font = f;
    }
    if (o.contains("colWidths", *this))
        s.colWidths = SheetSizes(sizesOf(o.value("colWidths", *this), s.lastCol));
    if (o.contains("rowHeights", *this))
        s.rowHeights = SheetSizes(sizesOf(o.value("rowHeights", *this), s.lastRow));
    if (o.contains("page", *this)) s.page = pageOf(o.value("page", *this));
    if (const Member* merges = o.find("merges", *this)) {
        s.merges = mergesOf(*merges, s);
        s.sortMerges();
    }
    if (const Member* cells = o.find("cells", *this)) {
        if (!cells->value.isArray()) refuse(NotSheet);
        if (cells->items > cellsLeft) refuse(OverLimits);
        cellsLeft -= int(cells->items);
        cellsOf(*cells, s);
    }
    return s;
}

void Reader::read(const char* at) {
    const Object top = objectOf(Json{at}, {"format", "version", "switches", "numbers", "texts", "sheets"});
    // The ids of each kind of setting, as keys.
    const auto ids = [](const auto& settings) {
        std::vector<QByteArray> keys;
        for (const auto& [id, value] : settings)
            keys.push_back(QByteArray::number(id));
        return keys;
    };
    const auto names = [](const std::vector<QByteArray>& keys) {
        std::vector<const char*> out;
        for (const QByteArray& k : keys)
            out.push_back(k.constData());
        return out;
    };
    const std::vector<QByteArray> switchIds = ids(d.switches), numberIds = ids(d.numbers),
                                  textIds = ids(d.texts);
    const Json format = top.value("format", *this);
    if (!format.isString() || string(format) != QLatin1String(Tag)) refuse(NotSheet);
    if (whole(top.value("version", *this), 1, std::numeric_limits<int>::max()) > Version) refuse(OverLimits);

    if (top.contains("switches", *this)) {
        const Object o = objectOf(top.value("switches", *this), names(switchIds));
        for (auto& [id, on] : d.switches)
            on = boolOr(o, QByteArray::number(id).constData(), on);
    }
    if (top.contains("numbers", *this)) {
        const Object o = objectOf(top.value("numbers", *this), names(numberIds));
        for (auto& [id, value] : d.numbers)
            value = wholeOr(o, QByteArray::number(id).constData(), value, std::numeric_limits<int>::min(),
                            std::numeric_limits<int>::max());
    }
    if (top.contains("texts", *this)) {
        const Object o = objectOf(top.value("texts", *this), names(textIds));
        for (auto& [id, texts] : d.texts) {
            const Json v = o.value(QByteArray::number(id).constData(), *this);
            if (v.isUndefined()) continue;
            const std::vector<Json> a = arrayOf(v);
            if (a.size() > 3) refuse(NotSheet);
            texts = QStringList{QString(), QString(), QString()};
            for (size_t i = 0; i < a.size(); ++i) {
                if (!a[i].isString()) refuse(NotSheet);
                texts[qsizetype(i)] = string(a[i]);
            }
        }
    }

    const Member* sheets = top.find("sheets", *this);
    if (!sheets || !sheets->value.isArray()) refuse(NotSheet);
    if (sheets->items == 0) refuse(NotSheet);
    if (sheets->items > SheetDocument::MaxSheets) refuse(OverLimits);
    int cellsLeft = SheetDocument::MaxCells;
    d.sheets.clear();
    forEachItem(
        sheets->value.p, end, [&](Json v) { d.sheets.push_back(sheetOf(v, cellsLeft)); }, &jumps);
    d.current = 0;
}

} // namespace

int sheetReadJson(SheetDocumentData& d, const QByteArray& bytes) {
    const char* begin = bytes.constData();
    const char* end = begin + bytes.size();
    Checker checker(begin, end);
    if (!checker.document()) return NotSheet;
    if (bomAt(begin, end)) begin += 3;
    begin = spaceFrom(begin, end);
    if (*begin != '{') return NotSheet; // a JSON array
    try {
        Reader(d, end, checker.jumps).read(begin);
    } catch (const Refused& refused) {
        return refused.code;
    }
    return 1;
}

} // namespace Platform
