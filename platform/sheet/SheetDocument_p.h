#pragma once
// Storage of SheetDocument, shared by the model and the file reader and writer.
#include "sheet/SheetDocument.h"

#include <QHash>
#include <QMap>
#include <QSharedData>
#include <algorithm>
#include <array>
#include <cstring>
#include <deque>
#include <map>
#include <utility>
#include <vector>

namespace Platform {

inline quint64 sheetCellKey(int c, int r) {
    return (quint64(quint32(r)) << 32) | quint32(c);
}
inline int sheetKeyCol(quint64 k) {
    return int(quint32(k));
}
inline int sheetKeyRow(quint64 k) {
    return int(quint32(k >> 32));
}

// A cell's text. Report cells mostly hold numbers, names and dates: up to 11 UTF-16 units are kept inline,
// costing no allocation; a longer text is a QString on the heap.
class SheetText {
public:
    SheetText() noexcept { m_raw[TagAt] = 0; }
    SheetText(const QString& text) {
        if (text.size() <= Inline)
            set(reinterpret_cast<const char16_t*>(text.constData()), text.size());
        else
            init(new QString(text)); // shares the string's data
    }
    SheetText(QStringView text) { set(text.utf16(), text.size()); }
    SheetText(const char16_t* units, qsizetype n) { set(units, n); }
    SheetText(const SheetText& o) {
        if (o.m_raw[TagAt] == Boxed)
            init(new QString(*o.box()));
        else
            std::memcpy(m_raw, o.m_raw, sizeof m_raw);
    }
    SheetText(SheetText&& o) noexcept {
        std::memcpy(m_raw, o.m_raw, sizeof m_raw);
        o.m_raw[TagAt] = 0;
    }
    SheetText& operator=(const SheetText& o) {
        if (this != &o) *this = SheetText(o);
        return *this;
    }
    SheetText& operator=(SheetText&& o) noexcept {
        if (this != &o) {
            release();
            std::memcpy(m_raw, o.m_raw, sizeof m_raw);
            o.m_raw[TagAt] = 0;
        }
        return *this;
    }
    SheetText& operator=(const QString& text) { return *this = SheetText(text); }
    ~SheetText() { release(); }

    bool isEmpty() const { return m_raw[TagAt] == 0; } // a boxed text is never empty
    QString toString() const {
        if (m_raw[TagAt] == Boxed) return *box();
        char16_t units[Inline];
        std::memcpy(units, m_raw, sizeof units);
        return QString(reinterpret_cast<const QChar*>(units), m_raw[TagAt]);
    }
    operator QString() const { return toString(); }

private:
    static constexpr int Inline = 11, TagAt = 23; // the tag: the inline length, or Boxed
    static constexpr unsigned char Boxed = 0xFF;
    QString* box() const {
        QString* p;
        std::memcpy(&p, m_raw, sizeof p);
        return p;
    }
    void init(QString* p) {
        std::memcpy(m_raw, &p, sizeof p);
        m_raw[TagAt] = Boxed;
    }
    void set(const char16_t* units, qsizetype n) {
        if (n <= Inline) {
            std::memcpy(m_raw, units, size_t(n) * sizeof(char16_t));
            m_raw[TagAt] = static_cast<unsigned char>(n);
        } else {
            init(new QString(reinterpret_cast<const QChar*>(units), n));
        }
    }
    void release() {
        if (m_raw[TagAt] == Boxed) delete box();
    }
    alignas(8) unsigned char m_raw[24];
};

// A stored cell: its column, its text and its look, one of the document's shared looks (0: the default one).
// Looks are never changed once made, so a cell changing its look takes another and the cells sharing the old
// keep it.
struct SheetSlot {
    SheetText text;
    quint32 look = 0;
    int col = 0;
};
static_assert(sizeof(SheetSlot) == 32);

// The stored cells of one row, by column: a row written or appended costs one block, not one entry per cell.
using SheetRow = std::vector<SheetSlot>;

// A row's key in the hash of rows. Rows hash to themselves: rows in sequence take buckets in sequence, so a
// sheet written from top to bottom is stored, read and freed in order.
struct SheetRowKey {
    int r;
    SheetRowKey(int row) : r(row) {}
    operator int() const { return r; }
    friend bool operator==(SheetRowKey a, SheetRowKey b) { return a.r == b.r; }
};
inline size_t qHash(SheetRowKey k, size_t = 0) {
    return size_t(quint32(k.r));
}

// A cell's key in the hash of hidden keys. Converts to the plain key (row by row when sorted).
struct SheetCellKey {
    quint64 v;
    SheetCellKey(quint64 key) : v(key) {}
    operator quint64() const { return v; }
    friend bool operator==(SheetCellKey a, SheetCellKey b) { return a.v == b.v; }
};
inline size_t qHash(SheetCellKey k, size_t = 0) {
    return size_t(quint64(sheetKeyRow(k.v)) * 0x9E3779B97F4A7C15ull + quint32(sheetKeyCol(k.v)));
}

// The rows (columns) with a size of their own, kept as runs of neighbours of one size: a table's thousand
// rows of one height are one record.
class SheetSizes {
public:
    SheetSizes() = default;
    explicit SheetSizes(const QMap<int, int>& sizes);
    bool isEmpty() const { return m_runs.empty(); }
    bool contains(int i) const { return run(i) != m_runs.cend(); }
    int value(int i, int fallback) const;
    void insert(int i, int size);
    void clear() { m_runs.clear(); }
    void removeSpan(int first, int n); // later ones move up by n
    QMap<int, int> toMap() const;

private:
    struct Run {
        int last;
        int size;
    };
    std::map<int, Run>::const_iterator run(int i) const; // the run holding i, else end
    void appendRun(int first, int last, int size);       // after every run
    std::map<int, Run> m_runs;                           // by first index; never overlapping
};

struct SheetData {
    QString name;
    int lastCol = 0;
    int lastRow = 0;
    int colWidth = 72;
    int rowHeight = 24;
    SheetFont font{QString(), 10};
    SheetSizes colWidths;
    SheetSizes rowHeights;
    QHash<SheetRowKey, SheetRow> rows; // the rows holding stored cells: cells that differ from a default one
    int stored = 0;                    // cells in `rows`
    QHash<SheetCellKey, QString> keys; // the hidden keys of stored cells, which few cells have
    std::vector<QRect> merges;         // sorted by top, then left; never overlapping
    int maxMergeHeight = 0;
    SheetPage page;

    void sortMerges();
    std::vector<int> storedRows() const; // the rows holding stored cells, in order
    const SheetSlot* slot(int c, int r) const;
    SheetSlot* slot(int c, int r);
    SheetSlot& insert(int c, int r, SheetSlot x); // a cell not yet stored
    void dropIfDefault(int c, int r);             // a stored cell that became a default one goes
    // Calls visit(c, r, slot) for every stored cell, row by row, each row by column.
    template <class F> void forEachSlot(F visit) const {
        for (const int r : storedRows())
            for (const SheetSlot& x : *rows.constFind(r))
                visit(x.col, r, x);
    }
};

// The position of column `c` in a row: its slot or where it would go.
template <class Row> auto slotAt(Row& row, int c) {
    if (row.empty() || row.back().col < c) return row.end(); // written left to right
    return std::lower_bound(row.begin(), row.end(), c,
                            [](const SheetSlot& x, int col) { return x.col < col; });
}

size_t qHash(const SheetCell& look, size_t seed = 0);

// A look as the document stores it, once for all the cells sharing it: a normalised cell without text and
// key, packed (a file can hold as many looks as cells).
struct SheetLook {
    QString family; // the font's, where the look has one
    double pointSize = 0;
    QRgb text = 0;
    QRgb back = 0;
    quint16 alignment = 0;
    quint8 borders = 0;
    bool hasBack = false, wrap = false, lock = false;
    bool hasFont = false, bold = false, italic = false, underline = false;

    explicit SheetLook(const SheetCell& normalised);
    SheetCell cell() const;
    operator SheetCell() const { return cell(); }
    bool operator==(const SheetLook&) const = default;
};
size_t qHash(const SheetLook& look, size_t seed = 0);

// The ids of a document's looks by their hash, in open addressing: an index entry costs a few bytes, not a
// second copy of the look.
class SheetLookIndex {
public:
    static constexpr quint32 None = 0xFFFFFFFF;
    // The id of the look equal to `look`, or None.
    quint32 find(const SheetLook& look, size_t hash, const std::deque<SheetLook>& looks) const {
        if (m_slots.empty()) return None;
        const size_t mask = m_slots.size() - 1;
        for (size_t i = hash & mask;; i = (i + 1) & mask) {
            const quint32 id = m_slots[i];
            if (id == None || looks[id] == look) return id;
        }
    }
    void insert(size_t hash, quint32 id, const std::deque<SheetLook>& looks) {
        if ((m_count + 1) * 2 > m_slots.size()) {
            const std::vector<quint32> old =
                std::exchange(m_slots, std::vector<quint32>(std::max<size_t>(16, m_slots.size() * 2), None));
            for (const quint32 held : old)
                if (held != None) place(qHash(looks[held]), held);
        }
        place(hash, id);
        ++m_count;
    }

private:
    void place(size_t hash, quint32 id) {
        const size_t mask = m_slots.size() - 1;
        size_t i = hash & mask;
        while (m_slots[i] != None)
            i = (i + 1) & mask;
        m_slots[i] = id;
    }
    std::vector<quint32> m_slots; // a power of two long, at most half full
    size_t m_count = 0;
};

// An edit of a look: what is changed (0: not remembered), to what, and the look it starts from.
struct SheetLookEdit {
    int edit = 0;
    quint64 arg = 0;
    quint32 from = 0;
    bool operator==(const SheetLookEdit&) const = default;
};
inline size_t qHash(const SheetLookEdit& e, size_t seed = 0) {
    return qHashMulti(seed, e.edit, e.arg, e.from);
}

class SheetDocumentData : public QSharedData {
public:
    SheetDocumentData();
    std::vector<SheetData> sheets;
    int current = 0;
    std::map<int, bool> switches;
    std::map<int, int> numbers;
    std::map<int, QStringList> texts;
    // Cell formats without text or key; 0 is a default cell's. In blocks: many looks grow without copying.
    std::deque<SheetLook> looks;
    SheetLookIndex lookIndex;
    // Edits of looks and the looks they made (see SheetDocument.cpp); the recent ones kept apart, as cell
    // after cell repeats them.
    QHash<SheetLookEdit, quint32> edits;
    std::array<std::pair<SheetLookEdit, quint32>, 8> recentEdits;

    int cellCount() const;
    quint32
    lookOf(const SheetCell& look); // the shared look equal to `look` (normalised, text and key ignored)
    SheetCell cellOf(const SheetData& s, int r, const SheetSlot& slot) const;
};

// Shared by the model's setters and the reader, so both keep the same normal form.
SheetCell normalisedCell(const SheetCell& cell);
SheetFont normalisedFont(const SheetFont& font);
inline int clippedSize(int size) {
    return qMin(size, SheetDocument::MaxSize);
}

// Reads a .cll file's bytes into `d`: 1, or the open's code of a refused file (-3, -4).
int sheetReadJson(SheetDocumentData& d, const QByteArray& bytes);

} // namespace Platform
