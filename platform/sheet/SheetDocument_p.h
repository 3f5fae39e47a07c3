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

struct SheetData {
    QString name;
    int lastCol = 0;
    int lastRow = 0;
    int colWidth = 72;
    int rowHeight = 24;
    SheetFont font{QString(), 10};
    QMap<int, int> colWidths;
    QMap<int, int> rowHeights;
    QHash<quint64, SheetCell> cells; // only cells that differ from a default one
    std::vector<QRect> merges;       // sorted by top, then left; never overlapping
    int maxMergeHeight = 0;
    SheetPage page;

    void sortMerges();
};

class SheetDocumentData : public QSharedData {
public:
    SheetDocumentData();
    std::vector<SheetData> sheets;
    int current = 0;
    std::map<int, bool> switches;
    std::map<int, int> numbers;
    std::map<int, QStringList> texts;

    int cellCount() const;
};

// Shared by the model's setters and the reader, so both keep the same normal form.
SheetCell normalisedCell(const SheetCell& cell);
SheetFont normalisedFont(const SheetFont& font);
inline int clippedSize(int size) { return qMin(size, SheetDocument::MaxSize); }

// Whether a file may be written at `path`: its folder exists, and an existing file is not read-only (no write
// bit, which holds for the superuser too).
bool sheetTargetWritable(const QString& path);

} // namespace Platform
