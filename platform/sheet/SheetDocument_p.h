#pragma once
// Storage of SheetDocument, shared by the model and the file reader and writer.
#include "sheet/SheetDocument.h"

#include <QHash>
#include <QMap>
#include <QSharedData>
#include <map>
#include <vector>

namespace Platform {

inline quint64 sheetCellKey(int c, int r) { return (quint64(quint32(r)) << 32) | quint32(c); }
inline int sheetKeyCol(quint64 k) { return int(quint32(k)); }
inline int sheetKeyRow(quint64 k) { return int(quint32(k >> 32)); }

// A stored cell: its text and its look, one of the document's shared looks (0: the default one). Looks are
// never changed once made, so a cell changing its look takes another and the cells sharing the old keep it.
struct SheetSlot {
    QString text;
    quint32 look = 0;
};

// A cell's key in the hashes: rows spread over the table, the cells of one row side by side, so that a row
// written cell by cell touches one stretch of memory. Converts to the plain key (row by row when sorted).
struct SheetCellKey {
    quint64 v;
    SheetCellKey(quint64 key) : v(key) {}
    operator quint64() const { return v; }
    friend bool operator==(SheetCellKey a, SheetCellKey b) { return a.v == b.v; }
};
inline size_t qHash(SheetCellKey k, size_t = 0)
{
    return size_t(quint64(sheetKeyRow(k.v)) * 0x9E3779B97F4A7C15ull + quint32(sheetKeyCol(k.v)));
}

struct SheetData {
    QString name;
    int lastCol = 0;
    int lastRow = 0;
    int colWidth = 72;
    int rowHeight = 24;
    SheetFont font{QString(), 10};
    QMap<int, int> colWidths;
    QMap<int, int> rowHeights;
    QHash<SheetCellKey, SheetSlot> cells; // only cells that differ from a default one
    QHash<SheetCellKey, QString> keys;    // the hidden keys of stored cells, which few cells have
    std::vector<QRect> merges;       // sorted by top, then left; never overlapping
    int maxMergeHeight = 0;
    SheetPage page;

    void sortMerges();
};

size_t qHash(const SheetCell& look, size_t seed = 0);

class SheetDocumentData : public QSharedData {
public:
    SheetDocumentData();
    std::vector<SheetData> sheets;
    int current = 0;
    std::map<int, bool> switches;
    std::map<int, int> numbers;
    std::map<int, QStringList> texts;
    std::vector<SheetCell> looks;         // cell formats without text or key; 0 is a default cell's
    QHash<SheetCell, quint32> lookIndex;
    struct {
        int edit = 0; // 0: none
        quint64 arg = 0;
        quint32 from = 0, to = 0;
    } lastEdit; // the last edit of a look (see SheetDocument.cpp); looks never change, so it stays true

    int cellCount() const;
    quint32 lookOf(const SheetCell& look); // the shared look equal to `look` (normalised, text and key ignored)
    SheetCell cellOf(const SheetData& s, quint64 key, const SheetSlot& slot) const;
};

// Shared by the model's setters and the reader, so both keep the same normal form.
SheetCell normalisedCell(const SheetCell& cell);
SheetFont normalisedFont(const SheetFont& font);
inline int clippedSize(int size) { return qMin(size, SheetDocument::MaxSize); }

// Whether a file may be written at `path`: its folder exists, and an existing file is not read-only (no write
// bit, which holds for the superuser too).
bool sheetTargetWritable(const QString& path);

} // namespace Platform
