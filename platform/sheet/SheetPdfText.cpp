#include "SheetPdfText.h"

#include <QFont>
#include <QFontDatabase>
#include <QHash>
#include <QList>
#include <QMutex>
#include <QRawFont>
#include <QString>
#include <algorithm>
#include <cctype>
#include <map>
#include <optional>

namespace Platform {

namespace {

using Aliases = QHash<char16_t, char16_t>; // code point the map names -> the ideograph owning its glyph

bool isUnified(uint u) {
    return u >= 0x4E00 && u <= 0x9FFF;
}

quint16 be16(const QByteArray& t, qsizetype at) {
    return at + 2 <= t.size() ? quint16((uchar(t[at]) << 8) | uchar(t[at + 1])) : 0;
}

// The PostScript name of a font (name 6), as the PDF writer names the font.
QString postscriptName(const QRawFont& font) {
    const QByteArray t = font.fontTable("name");
    const int count = be16(t, 2);
    const int strings = be16(t, 4);
    for (int i = 0; i < count; ++i) {
        const qsizetype rec = 6 + qsizetype(i) * 12;
        if (rec + 12 > t.size()) break;
        const quint16 platform = be16(t, rec), nameId = be16(t, rec + 6);
        const quint16 length = be16(t, rec + 8), offset = be16(t, rec + 10);
        if (nameId != 6 || strings + offset + length > t.size()) continue;
        const QByteArray raw = t.mid(strings + offset, length);
        if (platform == 1) return QString::fromLatin1(raw);
        if (platform == 0 || platform == 3) {
            QString s;
            for (qsizetype k = 0; k + 1 < raw.size(); k += 2)
                s.append(QChar(char16_t(be16(raw, k))));
            return s;
        }
    }
    return QString();
}

// Every code point of the plane besides the unified ideographs whose glyph one of them owns.
Aliases aliasesOf(const QRawFont& font) {
    QString unified;
    for (uint u = 0x4E00; u <= 0x9FFF; ++u)
        unified.append(QChar(char16_t(u)));
    const QList<quint32> owned = font.glyphIndexesForString(unified);
    QHash<quint32, char16_t> owner;
    for (qsizetype i = 0; i < owned.size() && i < unified.size(); ++i)
        if (owned[i] && !owner.contains(owned[i])) owner.insert(owned[i], unified[i].unicode());
    QString others;
    for (uint u = 0x20; u <= 0xFFFF; ++u)
        if (!isUnified(u) && (u < 0xD800 || u > 0xDFFF)) others.append(QChar(char16_t(u)));
    const QList<quint32> glyphs = font.glyphIndexesForString(others);
    Aliases out;
    for (qsizetype i = 0; i < glyphs.size() && i < others.size(); ++i) {
        const auto it = owner.constFind(glyphs[i]);
        if (glyphs[i] && it != owner.constEnd()) out.insert(others[i].unicode(), *it);
    }
    return out;
}

// Unicode's own mappings (Kangxi radicals, compatibility ideographs), for a font that is not installed.
char16_t unicodeIdeograph(char16_t u) {
    const QString d = QChar(u).decomposition();
    return d.size() == 1 && isUnified(d.at(0).unicode()) ? d.at(0).unicode() : u;
}

// The aliases of the installed font of that PostScript name; none when it is not installed.
std::optional<Aliases> installedAliases(const QString& name) {
    static QMutex mutex;
    static std::optional<QHash<QString, QRawFont>> fonts;
    static QHash<QString, Aliases> done;
    const QMutexLocker lock(&mutex);
    if (const auto it = done.constFind(name); it != done.constEnd()) return *it;
    if (!fonts) {
        fonts.emplace();
        const QList<QFontDatabase::WritingSystem> cjk{QFontDatabase::SimplifiedChinese,
                                                      QFontDatabase::TraditionalChinese,
                                                      QFontDatabase::Japanese, QFontDatabase::Korean};
        for (const QString& family : QFontDatabase::families()) {
            const QList<QFontDatabase::WritingSystem> systems = QFontDatabase::writingSystems(family);
            if (std::none_of(cjk.begin(), cjk.end(), [&](auto w) { return systems.contains(w); })) continue;
            for (const QString& style : QFontDatabase::styles(family)) {
                const QRawFont raw = QRawFont::fromFont(QFontDatabase::font(family, style, 12));
                const QString ps = raw.isValid() ? postscriptName(raw) : QString();
                if (!ps.isEmpty() && !fonts->contains(ps)) fonts->insert(ps, raw);
            }
        }
    }
    const auto it = fonts->constFind(name);
    if (it == fonts->constEnd()) return std::nullopt;
    return *done.insert(name, aliasesOf(*it));
}

// --- the PDF as Qt writes it: numbered objects, one cross-reference table, direct stream lengths ---

struct Xref {
    qsizetype at = -1; // the "xref" keyword
    struct Entry {
        int object;
        qsizetype field; // where the entry's ten-digit offset stands
        qsizetype offset;
    };
    QList<Entry> used;
    qsizetype startxrefDigits = -1, startxrefLength = 0;
};

bool isSpace(char c) {
    return c == ' ' || c == '\n' || c == '\r' || c == '\t' || c == '\f' || c == '\0';
}

qsizetype skipSpace(const QByteArray& s, qsizetype i) {
    while (i < s.size() && isSpace(s[i]))
        ++i;
    return i;
}

// Reads a decimal number at i; its end in `end`.
std::optional<qint64> number(const QByteArray& s, qsizetype i, qsizetype* end) {
    qsizetype j = i;
    while (j < s.size() && s[j] >= '0' && s[j] <= '9')
        ++j;
    if (j == i || j - i > 15) return std::nullopt;
    *end = j;
    return s.mid(i, j - i).toLongLong();
}

std::optional<Xref> readXref(const QByteArray& pdf) {
    Xref x;
    const qsizetype key = pdf.lastIndexOf("startxref");
    if (key < 0) return std::nullopt;
    qsizetype end = 0;
    x.startxrefDigits = skipSpace(pdf, key + 9);
    const auto start = number(pdf, x.startxrefDigits, &end);
    if (!start || *start >= pdf.size()) return std::nullopt;
    x.startxrefLength = end - x.startxrefDigits;
    x.at = qsizetype(*start);
    if (!pdf.mid(x.at, 4).startsWith("xref")) return std::nullopt;
    qsizetype i = skipSpace(pdf, x.at + 4);
    while (i < pdf.size() && pdf[i] >= '0' && pdf[i] <= '9') {
        const auto first = number(pdf, i, &end);
        if (!first) return std::nullopt;
        const auto count = number(pdf, skipSpace(pdf, end), &end);
        if (!count || *count > 10000000) return std::nullopt;
        i = skipSpace(pdf, end);
        for (qint64 k = 0; k < *count; ++k, i += 20) {
            if (i + 20 > pdf.size() || pdf[i + 10] != ' ' || pdf[i + 16] != ' ') return std::nullopt;
            if (pdf[i + 17] == 'n') {
                bool ok = false;
                const qsizetype offset = pdf.mid(i, 10).toLongLong(&ok);
                if (!ok || offset >= x.at) return std::nullopt;
                x.used.append({int(*first + k), i, offset});
            }
        }
        i = skipSpace(pdf, i);
    }
    // An updated file (a second table, or a cross-reference stream) is not Qt's.
    if (!pdf.mid(i, 7).startsWith("trailer") || pdf.indexOf("/Prev", i) >= 0) return std::nullopt;
    return x;
}

bool objectStartsAt(const QByteArray& pdf, int object, qsizetype offset) {
    return pdf.mid(offset, 24).startsWith(QByteArray::number(object) + " 0 obj");
}

// The body of a stream object: where its /Length digits stand and where its data starts.
struct Stream {
    qsizetype lengthDigits = -1, lengthSize = 0;
    qsizetype data = -1, size = 0;
};

std::optional<Stream> streamAt(const QByteArray& pdf, qsizetype offset, qsizetype limit) {
    const qsizetype dict = pdf.indexOf("<<", offset);
    const qsizetype keyword = pdf.indexOf("stream", offset);
    if (dict < 0 || keyword < 0 || keyword > limit || dict > keyword) return std::nullopt;
    const QByteArray head = pdf.mid(dict, keyword - dict);
    if (head.contains("/Filter") || head.contains("/DecodeParms")) return std::nullopt;
    const qsizetype length = head.indexOf("/Length");
    if (length < 0) return std::nullopt;
    Stream s;
    qsizetype end = 0;
    s.lengthDigits = skipSpace(pdf, dict + length + 7);
    const auto size = number(pdf, s.lengthDigits, &end);
    // An indirect length ("12 0 R") would stand in another object.
    if (!size || pdf[skipSpace(pdf, end)] != '>') return std::nullopt;
    s.lengthSize = end - s.lengthDigits;
    s.data = keyword + 6;
    if (pdf.mid(s.data, 2) == "\r\n")
        s.data += 2;
    else if (s.data < pdf.size() && pdf[s.data] == '\n')
        s.data += 1;
    else
        return std::nullopt;
    s.size = qsizetype(*size);
    const qsizetype after = skipSpace(pdf, s.data + s.size);
    if (s.data + s.size > limit || !pdf.mid(after, 9).startsWith("endstream")) return std::nullopt;
    return s;
}

// --- the character map ---

bool isHexText(QByteArrayView hex) {
    return !hex.isEmpty() &&
           std::all_of(hex.begin(), hex.end(), [](char c) { return std::isxdigit(uchar(c)); });
}

// A target of the map as UTF-16 units.
std::optional<QList<char16_t>> units(QByteArrayView hex) {
    if (!isHexText(hex) || hex.size() % 4 != 0) return std::nullopt;
    QList<char16_t> out;
    for (qsizetype i = 0; i < hex.size(); i += 4)
        out.append(char16_t(hex.sliced(i, 4).toUInt(nullptr, 16)));
    return out;
}

QByteArray hexOf(const QList<char16_t>& u) {
    QByteArray out;
    for (const char16_t c : u)
        out += QByteArray::number(uint(c), 16).toUpper().rightJustified(4, '0');
    return out;
}

// The hex strings of an entry line, and whether an array ("[...]") holds the last ones; none when the line
// is not an entry. With `cut`, an array the line ends in before it closes counts, up to its last whole
// string.
std::optional<std::pair<QList<QByteArrayView>, bool>> entryLine(QByteArrayView line, bool cut = false) {
    QList<QByteArrayView> hex;
    bool array = false, closed = false;
    for (qsizetype i = 0; i < line.size();) {
        const char c = line[i];
        if (isSpace(c)) {
            ++i;
        } else if (c == '<') {
            const qsizetype close = line.indexOf('>', i);
            const bool whole = close >= 0 && isHexText(line.sliced(i + 1, close - i - 1));
            if (!whole && cut && array && !closed) break; // where the line was cut
            // Three strings at most outside an array: a longer run is no entry, found without reading on.
            if (!whole || closed || (!array && hex.size() == 3)) return std::nullopt;
            hex.append(line.sliced(i + 1, close - i - 1));
            i = close + 1;
        } else if (c == '[' && hex.size() == 2 && !array) {
            array = true;
            ++i;
        } else if (c == ']' && array && !closed) {
            closed = true;
            ++i;
        } else if (cut && array && !closed) {
            break;
        } else {
            return std::nullopt;
        }
    }
    if (hex.size() < 2 || (array != closed && !(cut && array && hex.size() > 2))) return std::nullopt;
    return std::make_pair(hex, array);
}

// Whether a line begins an entry of its own ("<lo> <hi> ..."): what follows a cut array line is read as
// itself, never glued onto the cut line.
bool beginsEntry(QByteArrayView line) {
    qsizetype i = 0;
    for (int k = 0; k < 2; ++k) {
        while (i < line.size() && isSpace(line[i]))
            ++i;
        if (i >= line.size() || line[i] != '<') return false;
        const qsizetype close = line.indexOf('>', i);
        if (close < 0 || !isHexText(line.sliced(i + 1, close - i - 1))) return false;
        i = close + 1;
    }
    while (i < line.size() && isSpace(line[i]))
        ++i;
    return i < line.size() && (line[i] == '<' || line[i] == '[');
}

// The map's entries, code -> target, and the text before and after them. A later entry for a code replaces
// an earlier one: a map of more than a hundred ranges comes from the writer with a stale copy of its first
// ranges, led by a few bytes of garbage, ahead of the ranges that follow; the garbage lines are skipped
// (`damaged`) and the true entries come last. Every code stays within the map's own code space: a map
// that names codes outside it is not mended (`refused` says why).
struct CMap {
    qsizetype head = -1, tail = -1;
    int width = 4;          // hex digits of a source code
    uint lastCode = 0xFFFF; // the highest code of the code space
    std::map<uint, QList<char16_t>> entries;
    qint64 work = 0; // codes read so far, stale copies included
    bool damaged = false;
    QString refused;
};

enum class Entry { Added, NotEntry, Refused };

// Adds an entry line of a section to the map. With `cut`, an array cut short gives the codes it still
// holds.
Entry addEntry(CMap& map, QByteArrayView entry, bool chars, bool cut = false) {
    const auto e = entryLine(entry, cut);
    if (!e) return Entry::NotEntry;
    const QList<QByteArrayView>& h = e->first;
    if (chars ? h.size() != 2 || e->second : h.size() < 3 || (!e->second && h.size() != 3))
        return Entry::NotEntry;
    auto refuse = [&](const QString& why) {
        map.refused = why + QStringLiteral(": ") +
                      QString::fromLatin1(entry.first(qMin<qsizetype>(80, entry.size())).toByteArray());
        return Entry::Refused;
    };
    if (h[0].size() != map.width || (!chars && h[1].size() != map.width))
        return refuse(QStringLiteral("a code of another width than its code space"));
    const uint lo = h[0].toUInt(nullptr, 16);
    const uint hi = chars ? lo : h[1].toUInt(nullptr, 16);
    if (lo > map.lastCode || hi > map.lastCode) return refuse(QStringLiteral("a code past the code space"));
    if (hi < lo) return refuse(QStringLiteral("a reversed range"));
    // Every code at most a few times over (the stale copies): more is no map the writer made.
    map.work += qint64(hi - lo) + 1;
    if (map.work > 64 * (qint64(map.lastCode) + 1))
        return refuse(QStringLiteral("far more entries than codes"));
    if (chars) {
        const auto target = units(h[1]);
        if (!target) return Entry::NotEntry;
        map.entries[lo] = *target;
    } else if (e->second) { // one target each
        const qint64 count = qint64(hi - lo) + 1;
        QList<QList<char16_t>> targets;
        for (qsizetype k = 2; k < h.size(); ++k)
            if (const auto t = units(h[k])) targets.append(*t);
        if (targets.size() != h.size() - 2 || targets.size() > count || (!cut && targets.size() != count))
            return Entry::NotEntry;
        for (qsizetype k = 0; k < targets.size(); ++k)
            map.entries[lo + uint(k)] = targets[k];
    } else { // consecutive targets from the first
        auto target = units(h[2]);
        if (!target || target->isEmpty()) return Entry::NotEntry;
        for (qint64 code = lo; code <= hi; ++code) {
            map.entries[uint(code)] = *target;
            target->last() = char16_t(target->last() + 1);
        }
    }
    return Entry::Added;
}

// The code space a map declares ("<0000> <FFFF>"); the writer's two bytes when it declares none.
void readCodeSpace(CMap& map, const QByteArray& text) {
    const qsizetype begin = text.indexOf("begincodespacerange");
    const qsizetype end = text.indexOf("endcodespacerange", begin);
    if (begin < 0 || end < 0) return;
    const auto e = entryLine(QByteArrayView(text).sliced(begin + 19, end - begin - 19).trimmed());
    if (!e || e->second || e->first.size() != 2 || e->first[0].size() != e->first[1].size() ||
        e->first[0].size() % 2 != 0 || e->first[0].size() > 4)
        return;
    map.width = int(e->first[0].size());
    map.lastCode = e->first[1].toUInt(nullptr, 16);
}

std::optional<CMap> parseCMap(const QByteArray& text) {
    CMap map;
    readCodeSpace(map, text);
    enum { None, Chars, Ranges } mode = None, last = Ranges;
    QByteArray pending; // an array line not closed yet: run over into the next lines, or cut
    auto chars = [&] { return (mode == None ? last : mode) == Chars; };
    // A cut line ends where it is cut: its array gives the codes it holds, whatever garbage leads it.
    auto endCut = [&] {
        if (pending.isEmpty()) return true;
        map.damaged = true;
        for (qsizetype from = pending.indexOf('<'); from >= 0; from = pending.indexOf('<', from + 1)) {
            const Entry added = addEntry(map, QByteArrayView(pending).sliced(from), chars(), true);
            if (added == Entry::Refused) return false;
            if (added == Entry::Added) break;
        }
        pending.clear();
        return true;
    };
    for (qsizetype at = 0; at < text.size();) {
        qsizetype next = text.indexOf('\n', at);
        if (next < 0) next = text.size();
        const qsizetype lineStart = at;
        const QByteArray line = text.mid(at, next - at).trimmed();
        at = next + 1;
        const QList<QByteArray> words = line.split(' ');
        if (words.size() == 2 && !words[0].isEmpty() &&
            std::all_of(words[0].begin(), words[0].end(), [](char c) { return std::isdigit(uchar(c)); }) &&
            (words[1] == "beginbfchar" || words[1] == "beginbfrange")) {
            if (!endCut()) return map;
            if (map.head < 0) map.head = lineStart;
            last = mode = words[1] == "beginbfchar" ? Chars : Ranges;
            continue;
        }
        if (line == "endbfchar" || line == "endbfrange") {
            if (mode == None || !pending.isEmpty()) map.damaged = true;
            if (!endCut()) return map;
            mode = None;
            map.tail = at;
            continue;
        }
        if (map.head < 0 || line.isEmpty()) continue; // the map's header
        if (line == "endcmap") break;
        if (mode == None) map.damaged = true; // an entry between the sections: kept
        QByteArray entry = line;
        if (!pending.isEmpty() && !beginsEntry(line)) {
            pending += ' ' + line;
            if (!line.contains(']')) {
                // No array of the writer's runs longer than a code space's worth of targets.
                if (pending.size() > 8 * (qint64(map.lastCode) + 1) + 64 && !endCut()) return map;
                continue;
            }
            entry = pending;
            pending.clear();
        } else {
            if (!endCut()) return map;
            if (line.contains('[') && !line.contains(']')) {
                pending = line;
                continue;
            }
        }
        const Entry added = addEntry(map, entry, chars());
        if (added == Entry::Refused) return map;
        if (added == Entry::Added) continue;
        // A line glued to the end of garbage: the entry it ends with.
        map.damaged = true;
        for (qsizetype from = entry.indexOf('<', 1); from > 0; from = entry.indexOf('<', from + 1)) {
            const Entry tail = addEntry(map, QByteArrayView(entry).sliced(from), chars());
            if (tail == Entry::Refused) return map;
            if (tail == Entry::Added) break;
        }
    }
    if (!endCut()) return map;
    if (map.head < 0 || map.tail < 0) return std::nullopt;
    return map;
}

// The map with its ideographs named and its damage mended, or an empty array when it needs neither. A map
// naming codes its code space does not hold is left as it is: `refused` says why.
QByteArray renamed(const QByteArray& text, const std::optional<Aliases>& aliases, QString* refused) {
    auto map = parseCMap(text);
    if (!map) return QByteArray();
    if (!map->refused.isEmpty()) {
        *refused = map->refused;
        return QByteArray();
    }
    bool changed = map->damaged;
    for (auto& [code, target] : map->entries) {
        if (target.size() != 1) continue;
        const char16_t u = target.first();
        const char16_t ideograph = aliases ? aliases->value(u, u) : unicodeIdeograph(u);
        if (ideograph == u) continue;
        target.first() = ideograph;
        changed = true;
    }
    if (!changed) return QByteArray();
    // Each glyph on its own: a renamed glyph never shares a range with its neighbours.
    QByteArray out = text.left(map->head);
    int inBlock = 0;
    const qsizetype total = qsizetype(map->entries.size());
    qsizetype left = total;
    for (const auto& [code, target] : map->entries) {
        if (inBlock == 0) out += QByteArray::number(qMin<qsizetype>(100, left)) + " beginbfchar\n";
        out += '<' + QByteArray::number(code, 16).toUpper().rightJustified(map->width, '0') + "> <" +
               hexOf(target) + ">\n";
        --left;
        if (++inBlock == 100 || left == 0) {
            out += "endbfchar\n";
            inBlock = 0;
        }
    }
    out += text.mid(map->tail);
    return out;
}

// The font dictionaries' character maps: object number -> the font's PostScript name (without a subset tag).
QHash<int, QString> mapFonts(const QByteArray& pdf) {
    QHash<int, QString> out;
    for (qsizetype at = pdf.indexOf("/ToUnicode"); at >= 0; at = pdf.indexOf("/ToUnicode", at + 1)) {
        qsizetype end = 0;
        const auto object = number(pdf, skipSpace(pdf, at + 10), &end);
        if (!object) continue;
        const qsizetype dictStart = pdf.lastIndexOf("obj", at);
        const qsizetype base = pdf.lastIndexOf("/BaseFont", at);
        if (base < 0 || base < dictStart) continue;
        qsizetype i = skipSpace(pdf, base + 9);
        if (i >= pdf.size() || pdf[i] != '/') continue;
        qsizetype k = i + 1;
        while (k < pdf.size() && !isSpace(pdf[k]) && !QByteArrayView("<>[]()/%").contains(pdf[k]))
            ++k;
        QString name = QString::fromLatin1(pdf.mid(i + 1, k - i - 1));
        if (name.size() > 7 && name.at(6) == QLatin1Char('+')) name = name.mid(7); // a subset's tag
        out.insert(int(*object), name.section(QLatin1Char(','), 0, 0));
    }
    return out;
}

} // namespace

QByteArray pdfTextAsDrawn(const QByteArray& pdf) {
    const auto xref = readXref(pdf);
    if (!xref) return pdf;
    QHash<int, qsizetype> offsets;
    QList<qsizetype> starts;
    for (const auto& e : xref->used) {
        offsets.insert(e.object, e.offset);
        starts.append(e.offset);
    }
    starts.append(xref->at);
    std::sort(starts.begin(), starts.end());

    struct Edit {
        qsizetype at, size;
        QByteArray with;
    };
    std::vector<Edit> edits;
    const QHash<int, QString> fonts = mapFonts(pdf);
    for (auto it = fonts.cbegin(); it != fonts.cend(); ++it) {
        const qsizetype offset = offsets.value(it.key(), -1);
        if (offset < 0 || !objectStartsAt(pdf, it.key(), offset)) continue;
        const qsizetype limit = *std::upper_bound(starts.begin(), starts.end(), offset);
        const auto stream = streamAt(pdf, offset, limit);
        if (!stream) continue;
        const QByteArray text = pdf.mid(stream->data, stream->size);
        if (!text.contains("begincmap")) continue;
        QString refused;
        const QByteArray map = renamed(text, installedAliases(*it), &refused);
        if (!refused.isEmpty()) {
            // No map the writer makes: the whole file stays as it is, its text layer as written.
            qWarning("PDF text layer left as written: %s", qPrintable(refused));
            return pdf;
        }
        if (map.isEmpty()) continue;
        edits.push_back({stream->lengthDigits, stream->lengthSize, QByteArray::number(map.size())});
        edits.push_back({stream->data, stream->size, map});
    }
    if (edits.empty()) return pdf;
    std::sort(edits.begin(), edits.end(), [](const Edit& a, const Edit& b) { return a.at < b.at; });

    QByteArray out;
    out.reserve(pdf.size() + 4096);
    std::map<qsizetype, qsizetype> shiftAfter; // an old position at or after the key moves by the value
    qsizetype from = 0, shift = 0;
    for (const Edit& e : edits) {
        out += QByteArrayView(pdf).sliced(from, e.at - from);
        out += e.with;
        from = e.at + e.size;
        shift += e.with.size() - e.size;
        shiftAfter[from] = shift;
    }
    out += QByteArrayView(pdf).sliced(from);
    auto moved = [&](qsizetype old) {
        auto it = shiftAfter.upper_bound(old);
        return it == shiftAfter.begin() ? old : old + std::prev(it)->second;
    };
    for (const auto& e : xref->used)
        out.replace(moved(e.field), 10, QByteArray::number(moved(e.offset)).rightJustified(10, '0'));
    out.replace(moved(xref->startxrefDigits), xref->startxrefLength, QByteArray::number(moved(xref->at)));

    // Every object where the table says, or the file stays as Qt wrote it.
    const qsizetype table = moved(xref->at);
    if (!out.mid(table, 4).startsWith("xref")) return pdf;
    for (const auto& e : xref->used)
        if (!objectStartsAt(out, e.object, moved(e.offset))) return pdf;
    return out;
}

} // namespace Platform
