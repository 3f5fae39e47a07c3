/*
 * Keeps a copy-on-write spreadsheet document of several sheets, of which one is current and takes
 * most edits. Each sheet stores only non-default cells, as slots in a hash of rows. Each slot has
 * its text and an id into a document-wide table of interned looks; cell keys sit in a separate
 * per-sheet hash. Formatting edits map an old look id to a new one through a small cache, so
 * repeated edits over ranges intern each new look once. A single MaxCells limit counts stored
 * slots across all sheets. Row heights and column widths are run-length maps, and merges are kept
 * sorted so lookups can binary-search them.
 */
#include "sheet/SheetDocument.h"
#include "sheet/SheetDocument_p.h"

#include <QFileInfo>
#include <algorithm>
#include <limits>

namespace Platform {

namespace {

SheetData newSheet(const QString& name) {
    SheetData s;
    s.name = name;
    return s;
}

// Orders rectangles by top row, then left column. Merges are sorted this way, and mergeAt searches
// them by it.
bool rectLess(const QRect& a, const QRect& b) {
    return a.top() != b.top() ? a.top() < b.top() : a.left() < b.left();
}

} // namespace

// Recomputes maxMergeHeight, which bounds how far back mergeAt searches. Call it after any change
// that removes or reshapes merges.
void SheetData::sortMerges() {
    std::sort(merges.begin(), merges.end(), rectLess);
    maxMergeHeight = 0;
    for (const QRect& m : merges)
        maxMergeHeight = qMax(maxMergeHeight, m.height());
}

SheetSizes::SheetSizes(const QMap<int, int>& sizes) {
    for (auto it = sizes.cbegin(); it != sizes.cend(); ++it)
        insert(it.key(), *it);
}

// upper_bound finds the first run starting after i, so only the run before it can hold i. With the
// run 2..5, i = 4 finds it and i = 6 does not.
std::map<int, SheetSizes::Run>::const_iterator SheetSizes::run(int i) const {
    auto it = m_runs.upper_bound(i);
    if (it == m_runs.cbegin()) return m_runs.cend();
    --it;
    return it->second.last >= i ? it : m_runs.cend();
}

int SheetSizes::value(int i, int fallback) const {
    const auto it = run(i);
    return it == m_runs.cend() ? fallback : it->second.size;
}

// Runs are disjoint, keyed by their first index, and neighbouring runs of equal size are joined.
// Inserting 30 at 4 into the run 0..9 of 20 splits it into 0..3 and 5..9 of 20, then adds 4..4 of
// 30.
void SheetSizes::insert(int i, int size) {
    if (const auto held = run(i); held != m_runs.cend()) {
        // The index already has this size, so no split is needed.
        if (held->second.size == size) return;
        const int first = held->first;
        const Run r = held->second;
        m_runs.erase(held);
        if (first < i) m_runs.emplace(first, Run{i - 1, r.size});
        if (r.last > i) m_runs.emplace(i + 1, Run{r.last, r.size});
    }
    // i is in no run now: it joins its neighbours of the same size.
    auto next = m_runs.upper_bound(i);
    int last = i;
    // Takes over a following run of the same size that starts right after i.
    if (next != m_runs.end() && next->first == i + 1 && next->second.size == size) {
        last = next->second.last;
        next = m_runs.erase(next);
    }
    if (next != m_runs.begin()) {
        const auto before = std::prev(next);
        // A run of the same size ending just before i absorbs i and any following run taken over
        // above.
        if (before->second.last == i - 1 && before->second.size == size) {
            before->second.last = last;
            return;
        }
    }
    m_runs.emplace_hint(next, i, Run{last, size});
}

// Rebuilds the runs in ascending order, clipping those before the span and moving those after it
// down by n. Removing 5..6 from the run 3..8 leaves 3..4, plus 7..8 moved to 5..6; appendRun joins
// these into 3..6.
void SheetSizes::removeSpan(int first, int n) {
    const int end = first + n - 1;
    SheetSizes kept;
    for (const auto& [a, r] : m_runs) {
        if (a < first) kept.appendRun(a, qMin(r.last, first - 1), r.size);
        if (r.last > end) kept.appendRun(qMax(a, end + 1) - n, r.last - n, r.size);
    }
    *this = std::move(kept);
}

// Must be called with ascending, non-overlapping runs. It extends the last run when the new one
// adjoins it with the same size.
void SheetSizes::appendRun(int first, int last, int size) {
    if (!m_runs.empty()) {
        auto& [a, back] = *std::prev(m_runs.end());
        if (back.last == first - 1 && back.size == size) {
            back.last = last;
            return;
        }
    }
    m_runs.emplace_hint(m_runs.end(), first, Run{last, size});
}

// Expands each run to one entry per index. Indexes come in ascending order, so inserting at the
// end is always right.
QMap<int, int> SheetSizes::toMap() const {
    QMap<int, int> out;
    for (const auto& [a, r] : m_runs)
        for (int i = a; i <= r.last; ++i)
            out.insert(out.cend(), i, r.size);
    return out;
}

std::vector<int> SheetData::storedRows() const {
    // Hash order is unspecified, so the row numbers are sorted.
    std::vector<int> out(rows.keyBegin(), rows.keyEnd());
    std::sort(out.begin(), out.end());
    return out;
}

const SheetSlot* SheetData::slot(int c, int r) const {
    const auto row = rows.constFind(r);
    if (row == rows.cend()) return nullptr;
    const auto it = slotAt(*row, c);
    return it != row->cend() && it->col == c ? &*it : nullptr;
}

SheetSlot* SheetData::slot(int c, int r) {
    const auto row = rows.find(r);
    if (row == rows.end()) return nullptr;
    const auto it = slotAt(*row, c);
    return it != row->end() && it->col == c ? &*it : nullptr;
}

// The caller must make sure no slot exists for column c and must check the cell limit. Inserting
// at slotAt's position keeps the row in column order, and rows[r] creates a missing row.
SheetSlot& SheetData::insert(int c, int r, SheetSlot x) {
    x.col = c;
    SheetRow& row = rows[r];
    ++stored;
    return *row.insert(slotAt(row, c), std::move(x));
}

// Removes a slot only when it has look 0, no text and no key. A row left empty is removed too.
void SheetData::dropIfDefault(int c, int r) {
    const auto row = rows.find(r);
    if (row == rows.end()) return;
    const auto it = slotAt(*row, c);
    if (it == row->end() || it->col != c || it->look != 0 || !it->text.isEmpty() ||
        keys.contains(sheetCellKey(c, r)))
        return;
    row->erase(it);
    --stored;
    if (row->empty()) rows.erase(row);
}

// Look 0 is the default cell's look, so a slot with look 0 carries no formatting. Only the ids
// entered into switches, numbers and texts here can be set later.
SheetDocumentData::SheetDocumentData() {
    looks.push_back(SheetLook(SheetCell()));
    lookIndex.insert(qHash(looks.front()), 0, looks);
    sheets.push_back(newSheet(QStringLiteral("Sheet1")));
    switches = {{SheetDocument::SwitchHeadings, true},
                {SheetDocument::SwitchGridLines, false},
                {SheetDocument::SwitchSheetTabs, false},
                {SheetDocument::SwitchResizable, false}};
    numbers = {{SheetDocument::NumberSetting, 0}};
    texts = {{SheetDocument::DocumentTexts, QStringList{QString(), QString(), QString()}}};
}

// The cell limit applies to the whole document, so stored slots are summed over all sheets.
int SheetDocumentData::cellCount() const {
    qsizetype n = 0;
    for (const SheetData& s : sheets)
        n += s.stored;
    return int(n);
}

size_t qHash(const SheetCell& x, size_t seed) {
    const SheetFont f = x.font.value_or(SheetFont{QString(), -1});
    return qHashMulti(seed, x.textColor.isValid() ? x.textColor.rgba() : 0u,
                      x.backColor.isValid() ? x.backColor.rgba() : 1u, int(x.alignment), x.wrap, x.lock,
                      x.borders, f.family, f.pointSize, f.bold, f.italic, f.underline);
}

// hasBack tells an absent background from black; the text colour is always stored, since
// normalisedCell makes it valid.
SheetLook::SheetLook(const SheetCell& c)
    : text(c.textColor.rgb()), back(c.backColor.isValid() ? c.backColor.rgb() : 0),
      alignment(quint16(int(c.alignment))), borders(quint8(c.borders)), hasBack(c.backColor.isValid()),
      wrap(c.wrap), lock(c.lock), hasFont(c.font.has_value()) {
    if (c.font) {
        family = c.font->family;
        pointSize = c.font->pointSize;
        bold = c.font->bold;
        italic = c.font->italic;
        underline = c.font->underline;
    }
}

// Rebuilds the formatting only; the caller adds text and key.
SheetCell SheetLook::cell() const {
    SheetCell c;
    c.textColor = QColor::fromRgb(text);
    if (hasBack) c.backColor = QColor::fromRgb(back);
    c.alignment = Qt::Alignment(alignment);
    c.borders = borders;
    c.wrap = wrap;
    c.lock = lock;
    if (hasFont) c.font = SheetFont{family, pointSize, bold, italic, underline};
    return c;
}

size_t qHash(const SheetLook& x, size_t seed) {
    return qHashMulti(seed, x.text, x.hasBack ? x.back : 1u, x.alignment, x.borders, x.wrap, x.lock,
                      x.hasFont, x.family, x.pointSize, x.bold, x.italic, x.underline);
}

// Interns a look. It is normalised first, so equal formatting written differently gets the same
// id. Looks are only appended here, so existing ids keep pointing at the same look.
quint32 SheetDocumentData::lookOf(const SheetCell& look) {
    const SheetLook x(normalisedCell(look));
    const size_t hash = qHash(x);
    if (const quint32 id = lookIndex.find(x, hash, looks); id != SheetLookIndex::None) return id;
    const quint32 id = quint32(looks.size());
    looks.push_back(x);
    lookIndex.insert(hash, id, looks);
    return id;
}

SheetCell SheetDocumentData::cellOf(const SheetData& s, int r, const SheetSlot& slot) const {
    SheetCell x = looks[slot.look].cell();
    x.text = slot.text;
    // Skips the key lookup for sheets with no keys.
    if (!s.keys.isEmpty()) x.key = s.keys.value(sheetCellKey(slot.col, r));
    return x;
}

SheetFont normalisedFont(const SheetFont& font) {
    SheetFont f = font;
    // The negated comparison also turns NaN into 0. Zero means unset, and cellFont then takes the
    // sheet's size.
    if (!(f.pointSize > 0)) f.pointSize = 0; // also NaN
    f.pointSize = qMin(f.pointSize, SheetDocument::MaxFontSize);
    return f;
}

// Brings a cell to one canonical form so equal looks share an id. Colours become opaque RGB, a
// missing text colour becomes black, and borders are limited to SheetEdgeAll.
SheetCell normalisedCell(const SheetCell& cell) {
    SheetCell c = cell;
    c.textColor = c.textColor.isValid() ? QColor::fromRgb(c.textColor.rgb()) : QColor(0, 0, 0);
    if (c.backColor.isValid()) c.backColor = QColor::fromRgb(c.backColor.rgb());
    Qt::Alignment h = c.alignment & (Qt::AlignLeft | Qt::AlignRight | Qt::AlignHCenter);
    Qt::Alignment v = c.alignment & (Qt::AlignTop | Qt::AlignBottom | Qt::AlignVCenter);
    // Keeps exactly one flag per direction. Horizontal priority is HCenter, then Right, then Left;
    // vertical is Top, then Bottom, then VCenter. So AlignLeft|AlignRight becomes AlignRight.
    h = h & Qt::AlignHCenter ? Qt::AlignHCenter : h & Qt::AlignRight ? Qt::AlignRight : Qt::AlignLeft;
    v = v & Qt::AlignTop ? Qt::AlignTop : v & Qt::AlignBottom ? Qt::AlignBottom : Qt::AlignVCenter;
    c.alignment = h | v;
    if (c.font) c.font = normalisedFont(*c.font);
    c.borders &= SheetEdgeAll;
    return c;
}

// ---- life cycle

SheetDocument::SheetDocument() : d(new SheetDocumentData) {}
// Copies share the data until one of them writes, which detaches it through the shared pointer.
SheetDocument::SheetDocument(const SheetDocument&) = default;
SheetDocument::SheetDocument(SheetDocument&&) noexcept = default;
SheetDocument& SheetDocument::operator=(const SheetDocument&) = default;
SheetDocument& SheetDocument::operator=(SheetDocument&&) noexcept = default;
SheetDocument::~SheetDocument() = default;

void SheetDocument::clear() {
    // Drops this document's reference; copies keep the old data.
    d = new SheetDocumentData;
}

// ---- helpers on the current sheet

namespace {

// Passing the pointer as const gives read-only access that does not detach shared data. Range
// checks done through this let rejected calls return without copying.
const SheetData& cur(const QSharedDataPointer<SheetDocumentData>& d) {
    return d->sheets[size_t(d->current)];
}

bool inside(const SheetData& s, int c, int r) {
    // lastCol and lastRow are inclusive last indexes.
    return c >= 0 && r >= 0 && c <= s.lastCol && r <= s.lastRow;
}

// Clips a rectangle given by two corners to the sheet; false when inverted or wholly outside.
bool clipRect(const SheetData& s, int& c1, int& r1, int& c2, int& r2) {
    if (c1 > c2 || r1 > r2) return false;
    c1 = qMax(c1, 0);
    r1 = qMax(r1, 0);
    c2 = qMin(c2, s.lastCol);
    r2 = qMin(r2, s.lastRow);
    return c1 <= c2 && r1 <= r2;
}

// Gives one cell the look `change` makes of its look (by id); creates the cell only below the cell limit and
// drops it again when it became a default one. False when the cell could not be created.
template <class F> bool editLook(SheetDocumentData& d, int c, int r, F change) {
    SheetData& s = d.sheets[size_t(d.current)];
    // Cells outside the sheet are ignored and count as success.
    if (!inside(s, c, r)) return true;
    SheetSlot* x = s.slot(c, r);
    const quint32 from = x ? x->look : 0;
    const quint32 to = change(from);
    if (to == from) return true;
    if (!x) {
        // A missing cell would have look 0, so `to` is not the default here and a slot is needed.
        if (d.cellCount() >= SheetDocument::MaxCells) return false;
        s.insert(c, r, SheetSlot{QString(), to});
        return true;
    }
    x->look = to;
    // Returning to the default look may make the cell removable.
    if (to == 0) s.dropIfDefault(c, r);
    return true;
}

// Edits that builders repeat cell by cell are remembered with the look they made, so a row of cells taking
// the same alignment looks the new look up once. Looks never change, so what is remembered stays true.
enum LookEdit { EditAlign = 1, EditColors, EditLock, EditWrap, EditBorders };

// First checks a direct-mapped recent slot, then the edits hash, and only then computes and
// interns the new look. Edit 0 (font) bypasses both caches, since a font cannot be described by
// the 64-bit arg.
template <class F> quint32 restyled(SheetDocumentData& d, quint32 from, int edit, quint64 arg, F change) {
    const SheetLookEdit key{edit, arg, from};
    auto& recent =
        d.recentEdits[(from + quint32(edit) + quint32(arg) + quint32(arg >> 32)) % d.recentEdits.size()];
    if (edit && recent.first == key) return recent.second;
    if (edit)
        if (const auto it = d.edits.constFind(key); it != d.edits.cend()) return (recent = {key, *it}).second;
    SheetCell x = d.looks[from].cell();
    change(x);
    const quint32 to = d.lookOf(x);
    // Remembers the result in both caches.
    if (edit) d.edits.insert(key, to), recent = {key, to};
    return to;
}

quint64 colorArg(const QColor& c) {
    // An absent colour maps to bit 24, above any 24-bit RGB, so absent and black give different
    // args.
    return c.isValid() ? quint64(c.rgb() & 0xFFFFFF) : quint64(1) << 24;
}

} // namespace

// ---- sheets

int SheetDocument::sheetCount() const {
    return int(d->sheets.size());
}
int SheetDocument::currentSheet() const {
    return d->current;
}

void SheetDocument::SheetSelect(int index) {
    // Invalid indexes and the current index are ignored.
    if (index >= 0 && index < sheetCount() && index != d->current) d->current = index;
}

QString SheetDocument::sheetName(int index) const {
    return index >= 0 && index < sheetCount() ? d->sheets[size_t(index)].name : QString();
}

void SheetDocument::setSheetName(int index, const QString& name) {
    if (index >= 0 && index < sheetCount()) d->sheets[size_t(index)].name = name;
}

int SheetDocument::appendSheet(const QString& name) {
    // Returns -1 at the sheet limit; the new sheet is not made current.
    if (sheetCount() >= MaxSheets) return -1;
    d->sheets.push_back(newSheet(name));
    return sheetCount() - 1;
}

// ---- cells

void SheetDocument::SheetSetText(int c, int r, const QString& text) {
    if (!inside(cur(d), c, r)) return;
    SheetData& s = d->sheets[size_t(d->current)];
    if (SheetSlot* x = s.slot(c, r)) {
        x->text = text;
        // Clearing the text removes the slot when nothing else is left on it.
        if (text.isEmpty()) s.dropIfDefault(c, r);
    } else if (!text.isEmpty() && d->cellCount() < MaxCells) {
        s.insert(c, r, SheetSlot{text});
    }
}

QString SheetDocument::SheetGetText(int c, int r) const {
    const SheetData& s = cur(d);
    if (!inside(s, c, r)) return QString();
    const SheetSlot* x = s.slot(c, r);
    return x ? x->text.toString() : QString();
}

void SheetDocument::SheetSetCellKey(int c, int r, const QString& key) {
    if (!inside(cur(d), c, r)) return;
    SheetData& s = d->sheets[size_t(d->current)];
    const quint64 k = sheetCellKey(c, r);
    // A key needs a slot, so a placeholder is created for a non-empty key.
    if (!s.slot(c, r)) {
        if (key.isEmpty() || d->cellCount() >= MaxCells) return;
        s.insert(c, r, SheetSlot());
    }
    if (key.isEmpty())
        s.keys.remove(k);
    else
        s.keys.insert(k, key);
    // Removes the placeholder, or the cell, when it is left with no look, text or key.
    s.dropIfDefault(c, r);
}

QString SheetDocument::SheetGetCellKey(int c, int r) const {
    const SheetData& s = cur(d);
    return inside(s, c, r) ? s.keys.value(sheetCellKey(c, r)) : QString();
}

void SheetDocument::SheetSetCellColor(int c, int r, const QColor& text, const QColor& back) {
    if (inside(cur(d), c, r))
        editLook(*d, c, r, [&](quint32 from) {
            // The text colour's arg fills the high 32 bits and the background's the low ones, so
            // each pair of colours has its own cache key.
            return restyled(*d, from, EditColors, colorArg(text) << 32 | colorArg(back), [&](SheetCell& x) {
                x.textColor = text;
                x.backColor = back;
            });
        });
}

void SheetDocument::SheetSetCellLock(int c, int r, bool lock) {
    if (inside(cur(d), c, r))
        editLook(*d, c, r, [&](quint32 from) {
            return restyled(*d, from, EditLock, lock, [&](SheetCell& x) { x.lock = lock; });
        });
}

Qt::Alignment SheetDocument::alignmentOfCode(int code) {
    // Bit 4 wins over bit 2, and bit 8 over bit 16. Code 6 gives HCenter|VCenter, and code 24
    // gives AlignRight? No: code 24 gives AlignLeft|AlignTop.
    const Qt::Alignment h = code & 4 ? Qt::AlignHCenter : code & 2 ? Qt::AlignRight : Qt::AlignLeft;
    const Qt::Alignment v = code & 8 ? Qt::AlignTop : code & 16 ? Qt::AlignBottom : Qt::AlignVCenter;
    return h | v;
}

void SheetDocument::SheetSetAlign(int c, int r, int code) {
    if (!inside(cur(d), c, r)) return;
    const Qt::Alignment a = alignmentOfCode(code);
    editLook(*d, c, r, [&](quint32 from) {
        return restyled(*d, from, EditAlign, int(a), [&](SheetCell& x) { x.alignment = a; });
    });
}

void SheetDocument::setCellWrap(int c, int r, bool wrap) {
    if (inside(cur(d), c, r))
        editLook(*d, c, r, [&](quint32 from) {
            return restyled(*d, from, EditWrap, wrap, [&](SheetCell& x) { x.wrap = wrap; });
        });
}

void SheetDocument::setCellFont(int c, int r, const std::optional<SheetFont>& font) {
    if (inside(cur(d), c, r))
        editLook(*d, c, r, [&](quint32 from) {
            // Edit 0 keeps font changes out of the edit caches.
            return restyled(*d, from, 0, 0, [&](SheetCell& x) { x.font = font; });
        });
}

void SheetDocument::setCellBorders(int c, int r, int edges) {
    if (inside(cur(d), c, r))
        editLook(*d, c, r, [&](quint32 from) {
            return restyled(*d, from, EditBorders, quint64(edges), [&](SheetCell& x) { x.borders = edges; });
        });
}

// Replaces text, look and key together. The look is interned even when no slot ends up being
// created.
void SheetDocument::setCell(int c, int r, const SheetCell& cell) {
    if (!inside(cur(d), c, r)) return;
    SheetData& s = d->sheets[size_t(d->current)];
    const SheetCell x = normalisedCell(cell);
    const quint32 look = d->lookOf(x);
    const quint64 k = sheetCellKey(c, r);
    SheetSlot* slot = s.slot(c, r);
    if (!slot) {
        // A missing cell gets a slot only when the normalised cell differs from SheetCell() and
        // the limit allows it.
        if (x == SheetCell() || d->cellCount() >= MaxCells) return;
        slot = &s.insert(c, r, SheetSlot());
    }
    slot->text = x.text;
    slot->look = look;
    if (x.key.isEmpty())
        s.keys.remove(k);
    else
        s.keys.insert(k, x.key);
    s.dropIfDefault(c, r);
}

SheetCell SheetDocument::cell(int c, int r) const {
    const SheetData& s = cur(d);
    if (!inside(s, c, r)) return SheetCell();
    const SheetSlot* x = s.slot(c, r);
    // Cells with no slot read as SheetCell().
    return x ? d->cellOf(s, r, *x) : SheetCell();
}

SheetFont SheetDocument::cellFont(int c, int r) const {
    const SheetData& s = cur(d);
    // Falls back to the sheet font field by field: an empty family or unset size comes from the
    // sheet font.
    SheetFont f = cell(c, r).font.value_or(s.font);
    if (f.family.isEmpty()) f.family = s.font.family;
    if (!(f.pointSize > 0)) f.pointSize = s.font.pointSize;
    return f;
}

bool SheetDocument::isLocked(int c, int r) const {
    return cell(c, r).lock;
}

void SheetDocument::forEachCell(const std::function<void(int, int, const SheetCell&)>& visit) const {
    const SheetData& s = cur(d);
    s.forEachSlot([&](int c, int r, const SheetSlot& x) { visit(c, r, d->cellOf(s, r, x)); });
}

// ---- merges

void SheetDocument::SheetMerge(int c1, int r1, int c2, int r2) {
    // The merge is clipped to the sheet; a single cell is not a merge.
    if (!clipRect(cur(d), c1, r1, c2, r2)) return;
    if (c1 == c2 && r1 == r2) return;
    SheetData& s = d->sheets[size_t(d->current)];
    const QRect m(QPoint(c1, r1), QPoint(c2, r2));
    const auto before = s.merges.size();
    // Any overlapping merges are removed, so merges never overlap.
    std::erase_if(s.merges, [&](const QRect& x) { return x.intersects(m); });
    // The limit is checked only when nothing was removed, because only then does the count grow.
    if (s.merges.size() == before && s.merges.size() >= size_t(MaxCells)) return;
    // Inserting at upper_bound keeps the list sorted.
    s.merges.insert(std::upper_bound(s.merges.begin(), s.merges.end(), m, rectLess), m);
    if (s.merges.size() != before + 1)
        s.sortMerges(); // some were removed: the tallest may have gone
    else
        s.maxMergeHeight = qMax(s.maxMergeHeight, m.height());
}

QList<QRect> SheetDocument::merges() const {
    const SheetData& s = cur(d);
    return QList<QRect>(s.merges.begin(), s.merges.end());
}

// Relies on merges being sorted and non-overlapping. Cells outside any merge give a 1x1 rectangle.
QRect SheetDocument::mergeAt(int c, int r) const {
    const SheetData& s = cur(d);
    if (!inside(s, c, r)) return QRect();
    // Only merges starting at most maxMergeHeight - 1 rows above can reach this row.
    const QRect probe(0, r - s.maxMergeHeight + 1, 1, 1);
    for (auto it = std::lower_bound(s.merges.begin(), s.merges.end(), probe, rectLess);
         it != s.merges.end() && it->top() <= r; ++it)
        if (it->contains(c, r)) return *it;
    return QRect(c, r, 1, 1);
}

// ---- edges

void SheetDocument::SheetDrawBorders(int c1, int r1, int c2, int r2, int, int, int) {
    if (!clipRect(cur(d), c1, r1, c2, r2)) return;
    SheetData& s = d->sheets[size_t(d->current)];
    auto frame = [&](quint32 from) {
        return restyled(*d, from, EditBorders, SheetEdgeAll, [](SheetCell& x) { x.borders = SheetEdgeAll; });
    };
    const int width = c2 - c1 + 1;
    // How many slots may still be created in the whole document.
    int room = MaxCells - d->cellCount();
    for (int r = r1; r <= r2; ++r) {
        // Creates an empty row entry when the row has none.
        SheetRow& row = s.rows[r];
        const auto first = slotAt(row, c1) - row.begin();
        // At the cell limit the row is framed up to the first cell that cannot be made, and the edit stops
        // there.
        int last = c2;
        // The number of cells in the range with no slot yet. For columns 2..5 with slots at 3 and
        // 5, width 4 minus 2 stored gives 2 missing.
        int missing = width - int(slotAt(row, c2 + 1) - row.begin() - first);
        if (missing > room) {
            last = c1 - 1;
            auto it = row.begin() + first;
            // Walks the columns and stops at the first one that would need a slot beyond the room.
            // With room 1, slots at 3 and 5, and c1 2: column 2 is made, 3 is stored, and the walk
            // stops at 4, so last is 3.
            for (int c = c1, made = 0;; ++c) {
                if (it != row.end() && it->col == c)
                    ++it;
                else if (made++ == room)
                    break;
                last = c;
            }
            missing = room;
        }
        // In place, from the back: the cells after the range move up by `missing`, the range's stored cells
        // to their columns' places, and new cells fill the gaps.
        const auto end = slotAt(row, last + 1) - row.begin();
        const auto size = row.end() - row.begin();
        // Grows the row by the missing slots before moving the tail into the new space.
        row.resize(row.size() + size_t(missing));
        std::move_backward(row.begin() + end, row.begin() + size, row.end());
        auto stored = end - 1; // the range's last stored cell not yet placed
        // Each target index is at or after its source index, so writing from the back never
        // overwrites an unplaced stored slot.
        for (int c = last; c >= c1; --c) {
            SheetSlot& x = row[size_t(first + (c - c1))];
            if (stored >= first && row[size_t(stored)].col == c) {
                if (&row[size_t(stored)] != &x) x = std::move(row[size_t(stored)]);
                --stored;
            } else {
                // New slots start with the default look and are framed below.
                x = SheetSlot{QString(), 0, c};
            }
            x.look = frame(x.look);
        }
        s.stored += missing;
        room -= missing;
        if (last < c2) {
            // Stopped by the cell limit: later rows are not touched. A row created above with
            // nothing placed is removed again.
            if (row.empty()) s.rows.remove(r);
            return;
        }
    }
}

// ---- structure

namespace {

// Rows and columns are handled by one code path: `rows` picks the axis.
struct Axis {
    bool rows;
    int& last(SheetData& s) const { return rows ? s.lastRow : s.lastCol; }
    // The highest index allowed on this axis.
    int max() const { return rows ? SheetDocument::MaxRow : SheetDocument::MaxCol; }
    SheetSizes& sizes(SheetData& s) const { return rows ? s.rowHeights : s.colWidths; }
    // The index along this axis that a cell key holds.
    int along(quint64 k) const { return rows ? sheetKeyRow(k) : sheetKeyCol(k); }
    quint64 moved(quint64 k, int delta) const {
        return rows ? sheetCellKey(sheetKeyCol(k), sheetKeyRow(k) + delta)
                    : sheetCellKey(sheetKeyCol(k) + delta, sheetKeyRow(k));
    }
    int lo(const QRect& m) const { return rows ? m.top() : m.left(); }
    int hi(const QRect& m) const { return rows ? m.bottom() : m.right(); }
    void setSpan(QRect& m, int a, int b) const {
        if (rows) {
            m.setTop(a);
            m.setBottom(b);
        } else {
            m.setLeft(a);
            m.setRight(b);
        }
    }
};

// Adds n rows or columns after the last, never beyond the axis maximum. An own size on the old
// last index is copied to the new ones.
void appendSpan(SheetDocumentData& d, const Axis& ax, int n) {
    SheetData& s = d.sheets[size_t(d.current)];
    const int old = ax.last(s);
    n = qMin(n, ax.max() - old);
    if (n <= 0) return;
    ax.last(s) = old + n;
    if (ax.sizes(s).contains(old)) {
        const int size = ax.sizes(s).value(old, 0);
        for (int i = old + 1; i <= old + n; ++i)
            ax.sizes(s).insert(i, size);
    }
    // The last row's (column's) looks reduced to font, alignment and wrap; a template's last row is its body
    // row. The new cells share these looks. Up to the cell limit, filled one new row (column) after the
    // other.
    auto format = [&](quint32 look) {
        const SheetCell from = d.looks[look].cell();
        SheetCell f;
        f.font = from.font;
        f.alignment = from.alignment;
        f.wrap = from.wrap;
        return d.lookOf(f);
    };
    qint64 room = SheetDocument::MaxCells - d.cellCount();
    if (ax.rows) {
        SheetRow formats;
        if (const auto last = s.rows.constFind(old); last != s.rows.cend())
            for (const SheetSlot& x : *last)
                if (const quint32 f = format(x.look)) formats.push_back(SheetSlot{QString(), f, x.col});
        // A last row with no carried formatting leaves the new rows empty.
        if (formats.empty()) return;
        const qint64 width = qint64(formats.size());
        s.rows.reserve(s.rows.size() + qsizetype(qMin<qint64>(n, room / width + 1)));
        // Fills whole new rows in order, and the last filled row may be cut short by the limit.
        for (int i = old + 1; i <= old + n && room > 0; ++i) {
            const qint64 k = qMin(width, room);
            s.rows.insert(i, SheetRow(formats.begin(), formats.begin() + k));
            room -= k;
            s.stored += int(k);
        }
    } else {
        std::vector<std::pair<int, quint32>> formats; // by row
        for (const int r : s.storedRows()) {
            // back() is the row's highest column, so only rows with a slot in the last column
            // carry formatting over.
            const SheetSlot& x = s.rows.constFind(r)->back();
            if (x.col != old) continue;
            if (const quint32 f = format(x.look)) formats.emplace_back(r, f);
        }
        if (formats.empty()) return;
        const qint64 height = qint64(formats.size());
        for (qint64 j = 0; j < height; ++j) {
            const auto [r, f] = formats[size_t(j)];
            // Spreads the room evenly over the rows. With room 10, three rows and n 5, they get 4,
            // 3 and 3 cells.
            const qint64 k = qMin<qint64>(n, room / height + (j < room % height ? 1 : 0));
            SheetRow& row = s.rows[r];
            row.reserve(row.size() + size_t(k));
            for (int i = old + 1; i <= old + k; ++i)
                row.push_back(SheetSlot{QString(), f, i});
            s.stored += int(k);
        }
    }
}

// Deletes n rows or columns from first on, clamped to the sheet. Cells, keys, sizes and merges
// after the span move back by n.
void deleteSpan(SheetDocumentData& d, const Axis& ax, int first, int n) {
    SheetData& s = d.sheets[size_t(d.current)];
    const int old = ax.last(s);
    // A start beyond the last index, or a non-positive n, changes nothing.
    if (first < 0 || first > old || n <= 0) return;
    n = qMin(n, old - first + 1);
    const int end = first + n - 1; // last deleted index

    // Rebuilds a key-indexed hash: entries before the span are kept, entries after it are moved
    // back by n, and entries inside it are dropped.
    auto shifted = [&](auto& stored) {
        std::remove_reference_t<decltype(stored)> kept;
        kept.reserve(stored.size());
        for (auto it = stored.begin(); it != stored.end(); ++it) {
            const int i = ax.along(it.key());
            if (i < first)
                kept.insert(it.key(), std::move(*it));
            else if (i > end)
                kept.insert(ax.moved(it.key(), -n), std::move(*it));
        }
        stored = std::move(kept);
    };
    shifted(s.keys);
    if (ax.rows) {
        QHash<SheetRowKey, SheetRow> kept;
        kept.reserve(s.rows.size());
        // Dropped rows lower the stored count by their slots.
        for (auto it = s.rows.begin(); it != s.rows.end(); ++it) {
            if (it.key() < first)
                kept.insert(it.key(), std::move(*it));
            else if (it.key() > end)
                kept.insert(it.key() - n, std::move(*it));
            else
                s.stored -= int(it->size());
        }
        s.rows = std::move(kept);
    } else {
        for (auto it = s.rows.begin(); it != s.rows.end();) {
            // In each row, the slots in first..end are erased and later columns are moved back by
            // n; rows left empty are removed.
            const auto from = slotAt(*it, first), to = slotAt(*it, end + 1);
            s.stored -= int(to - from);
            for (auto x = to; x != it->end(); ++x)
                x->col -= n;
            it->erase(from, to);
            it = it->empty() ? s.rows.erase(it) : std::next(it);
        }
    }

    ax.sizes(s).removeSpan(first, n);

    std::vector<QRect> merges;
    for (QRect m : s.merges) {
        const int lo = ax.lo(m), hi = ax.hi(m);
        if (hi < first) {
            merges.push_back(m);
        } else if (lo > end) {
            ax.setSpan(m, lo - n, hi - n);
            merges.push_back(m);
        } else if (!(lo >= first && hi <= end)) { // crossing: shrinks by the deleted part
            const int cut =
                qMin(hi, end) - first + 1; // deleted indexes up to its far end, also those before it
            ax.setSpan(m, qMin(lo, first), hi - cut);
            // A merge shrunk to one cell is dropped.
            if (m.width() > 1 || m.height() > 1) merges.push_back(m);
        }
    }
    s.merges = std::move(merges);
    // Heights changed, and shifts may break the order, so this re-sorts and recomputes
    // maxMergeHeight.
    s.sortMerges();

    ax.last(s) = qMax(0, old - n); // one row and column always remain
}

} // namespace

void SheetDocument::SheetAppendRows(int n) {
    appendSpan(*d, Axis{true}, n);
}
void SheetDocument::SheetAppendCols(int n) {
    appendSpan(*d, Axis{false}, n);
}
void SheetDocument::SheetDeleteCols(int first, int n) {
    deleteSpan(*d, Axis{false}, first, n);
}
void SheetDocument::SheetDeleteRows(int first, int n) {
    deleteSpan(*d, Axis{true}, first, n);
}

int SheetDocument::SheetColCount() const {
    // Returns the last column index, not a count: columns 0..9 report 9. The same holds for
    // SheetRowCount.
    return cur(d).lastCol;
}
int SheetDocument::SheetRowCount() const {
    return cur(d).lastRow;
}

// Takes a last index, clamped to 0..MaxCol, and appends or deletes columns at the end to reach it.
void SheetDocument::setSheetColCount(int last) {
    last = qBound(0, last, MaxCol);
    const int old = SheetColCount();
    if (last > old) SheetAppendCols(last - old);
    if (last < old) SheetDeleteCols(last + 1, old - last);
}

void SheetDocument::setSheetRowCount(int last) {
    last = qBound(0, last, MaxRow);
    const int old = SheetRowCount();
    if (last > old) SheetAppendRows(last - old);
    if (last < old) SheetDeleteRows(last + 1, old - last);
}

// ---- sizes

void SheetDocument::SheetSetRowHeight(int r, int h) {
    // Rejects negative sizes and rows outside the sheet.
    if (h < 0 || r < 0 || r > SheetRowCount()) return;
    d->sheets[size_t(d->current)].rowHeights.insert(r, clippedSize(h));
}

void SheetDocument::SheetSetColWidth(int c, int w) {
    if (w < 0 || c < 0 || c > SheetColCount()) return;
    d->sheets[size_t(d->current)].colWidths.insert(c, clippedSize(w));
}

void SheetDocument::SheetSetDefaultRowHeight(int h) {
    if (h < 0) return;
    SheetData& s = d->sheets[size_t(d->current)];
    s.rowHeight = clippedSize(h);
    // Also drops every row's own height, so all rows take the new default. setDefaultColWidth
    // keeps the own widths.
    s.rowHeights.clear();
}

int SheetDocument::rowHeight(int r) const {
    const SheetData& s = cur(d);
    // Rows outside the sheet have height 0.
    return r < 0 || r > s.lastRow ? 0 : s.rowHeights.value(r, s.rowHeight);
}

int SheetDocument::colWidth(int c) const {
    const SheetData& s = cur(d);
    return c < 0 || c > s.lastCol ? 0 : s.colWidths.value(c, s.colWidth);
}

QMap<int, int> SheetDocument::ownRowHeights() const {
    return cur(d).rowHeights.toMap();
}
QMap<int, int> SheetDocument::ownColWidths() const {
    return cur(d).colWidths.toMap();
}

int SheetDocument::defaultRowHeight() const {
    return cur(d).rowHeight;
}
int SheetDocument::defaultColWidth() const {
    return cur(d).colWidth;
}

void SheetDocument::setDefaultColWidth(int w) {
    if (w >= 0) d->sheets[size_t(d->current)].colWidth = clippedSize(w);
}

SheetFont SheetDocument::defaultFont() const {
    return cur(d).font;
}

void SheetDocument::setDefaultFont(const SheetFont& font) {
    SheetFont f = normalisedFont(font);
    // A size that normalises to 0 (non-positive or NaN) leaves the font unchanged.
    if (f.pointSize > 0) d->sheets[size_t(d->current)].font = f;
}

SheetPage SheetDocument::pageSetup() const {
    return cur(d).page;
}

void SheetDocument::setPageSetup(const SheetPage& page) {
    SheetPage p = page;
    // Margins outside 0..1000 become 0; NaN fails both comparisons and becomes 0 too.
    auto sane = [](qreal v) { return v >= 0 && v <= 1000 ? v : 0; }; // millimetres; also drops NaN
    p.margins = QMarginsF(sane(p.margins.left()), sane(p.margins.top()), sane(p.margins.right()),
                          sane(p.margins.bottom()));
    // An out-of-range or Custom paper falls back to A4.
    if (p.paper < 0 || p.paper > QPageSize::LastPageSize || p.paper == QPageSize::Custom)
        p.paper = QPageSize::A4;
    // An invalid repeat range becomes -1 for both ends.
    if (p.repeatFirstRow < 0 || p.repeatLastRow < p.repeatFirstRow || p.repeatLastRow > MaxRow)
        p.repeatFirstRow = p.repeatLastRow = -1;
    d->sheets[size_t(d->current)].page = p;
}

// ---- settings

void SheetDocument::SheetSetSwitch(int id, bool on) {
    // Only switches created with the document can be set; other ids are ignored.
    if (d->switches.count(id) && d->switches.at(id) != on) d->switches[id] = on;
}

bool SheetDocument::SheetSwitch(int id) const {
    auto it = d->switches.find(id);
    // Unknown ids read as off.
    return it != d->switches.end() && it->second;
}

void SheetDocument::SheetSetNumber(int id, int value) {
    // Ignores ids the document was not created with.
    if (d->numbers.count(id)) d->numbers[id] = value;
}

int SheetDocument::SheetNumber(int id) const {
    auto it = d->numbers.find(id);
    return it != d->numbers.end() ? it->second : 0;
}

void SheetDocument::SheetSetTexts(int id, const QString& t1, const QString& t2, const QString& t3) {
    if (d->texts.count(id)) d->texts[id] = QStringList{t1, t2, t3};
}

QStringList SheetDocument::SheetTexts(int id) const {
    auto it = d->texts.find(id);
    // Always gives three strings, empty for unknown ids.
    return it != d->texts.end() ? it->second : QStringList{QString(), QString(), QString()};
}

} // namespace Platform
