/*
 * A scroll-area widget that shows the current sheet of its own SheetDocument through a
 * SheetRenderer. It adds row and column headings, a sheet tab bar, a frame on the current cell,
 * size dragging on heading boundaries and an in-place text editor. The renderer is rebuilt lazily
 * in renderer() after changed(true) marks it dirty, and each rebuild resets the scroll bar ranges.
 * Tab updates are queued so that a batch of changes refreshes the tabs once. A viewport pixel maps
 * to sheet units by subtracting the heading size and adding the scroll value; the painter is not
 * scaled. openEditor records the cell and its line-break style, commitEditor writes the text back
 * in that style, and closeEditor discards it; printing, preview and switching sheets commit first.
 */
#include "SheetView.h"
#include "SheetExport.h"
#include "SheetPrint.h"
#include "SheetRenderer.h"
#include "ui/Keys.h"

#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPainter>
#include <QPlainTextEdit>
#include <QScrollBar>
#include <QSignalBlocker>
#include <QTabBar>

namespace Platform {

namespace {

constexpr int GripWidth = 3; // pixels either side of a heading boundary that start a size drag

// Bijective base 26: 0 is A, 25 is Z and 26 is AA. For 26: c becomes 27, (27-1)%26 = 0 gives A,
// then c = 26/26 = 1 gives another A.
QString columnName(int c) {
    QString name;
    for (++c; c > 0; c = (c - 1) / 26)
        name.prepend(QChar(u'A' + (c - 1) % 26));
    return name;
}

// Detects the cell's line-break style so that commitEditor can write it back. CRLF is tested
// before a lone CR; text without breaks counts as LF.
QString breakOf(const QString& text) {
    if (text.contains(QLatin1String("\r\n"))) return QStringLiteral("\r\n");
    if (text.contains(QLatin1Char('\r'))) return QStringLiteral("\r");
    return QStringLiteral("\n");
}

} // namespace

SheetView::SheetView(QWidget* parent) : QAbstractScrollArea(parent) {
    setFocusPolicy(Qt::StrongFocus);
    setAttribute(Qt::WA_InputMethodEnabled); // Chinese typed through an input method starts editing too
    viewport()->setMouseTracking(true);
    viewport()->setBackgroundRole(QPalette::Base);
    // A child of the view, not of the viewport, so the tab bar can sit in the bottom viewport
    // margin that syncTabs reserves.
    m_tabs = new QTabBar(this);
    m_tabs->setShape(QTabBar::RoundedSouth);
    m_tabs->setDrawBase(false);
    m_tabs->setExpanding(false);
    m_tabs->hide();
    connect(m_tabs, &QTabBar::currentChanged, this, [this](int index) {
        // Committing first stores the edit on the sheet where it was made. The index check ignores
        // the tab bar echoing the document's own current sheet.
        if (index >= 0 && index != m_doc.currentSheet()) {
            commitEditor();
            SheetSelect(index);
        }
    });
    // The editor is a child of the viewport, so it is placed in viewport pixels. Its key and focus
    // events are handled in eventFilter.
    m_editor = new QPlainTextEdit(viewport());
    m_editor->setFrameShape(QFrame::Box);
    m_editor->setHorizontalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setVerticalScrollBarPolicy(Qt::ScrollBarAlwaysOff);
    m_editor->setTabChangesFocus(true);
    m_editor->hide();
    m_editor->installEventFilter(this);
    // The tabs sit under the viewport, which also moves when a scroll bar comes or goes after a resize.
    viewport()->installEventFilter(this);
}

SheetView::~SheetView() = default;

SheetDocument& SheetView::document() {
    // The dirty mark is set before the reference is returned, so the next paint rebuilds the
    // layout whatever the caller changes.
    changed(true); // the caller may change anything through the reference
    return m_doc;
}

int SheetView::SheetPreview(bool show) {
    // Passing false does nothing and returns 0.
    if (!show) return 0;
    commitEditor();
    return sheetPreview(m_doc, this, m_pdfProposal ? m_pdfProposal() : QString());
}

int SheetView::SheetPrint(bool dialog) {
    commitEditor();
    return sheetPrint(m_doc, dialog, this, m_pdfProposal ? m_pdfProposal() : QString());
}

int SheetView::SheetExportXls(const QString& path) const {
    return sheetExportXls(m_doc, path);
}

int SheetView::SheetExportPdf(const QString& path) const {
    return sheetExportPdf(m_doc, path);
}

void SheetView::changed(bool structure) {
    if (structure) {
        m_dirty = true;
        // SheetColCount and SheetRowCount serve as the last indexes throughout: the axes take them
        // as their last. The current cell is kept within them.
        m_curCol = qMin(m_curCol, m_doc.SheetColCount());
        m_curRow = qMin(m_curRow, m_doc.SheetRowCount());
        // Tabs follow once the caller is done (builders make many calls).
        if (!m_tabsPending) {
            m_tabsPending = true;
            // m_tabsPending lets only one queued syncTabs wait at a time.
            QMetaObject::invokeMethod(this, &SheetView::syncTabs, Qt::QueuedConnection);
        }
    }
    viewport()->update();
}

SheetRenderer& SheetView::renderer() const {
    // A const method that rebuilds the mutable renderer when it is missing or stale.
    // updateScrollBars reads m_renderer, so it runs only after a rebuild.
    if (m_dirty || !m_renderer) {
        m_renderer = std::make_unique<SheetRenderer>(m_doc);
        m_dirty = false;
        updateScrollBars();
    }
    return *m_renderer;
}

void SheetView::updateScrollBars() const {
    auto* self = const_cast<SheetView*>(this);
    // Example: content 2000 wide in 600 pixels beside the headings gives a range of 0..1400 and a
    // page step of 600. A sheet smaller than the view gets range 0.
    const QSize area = viewport()->size() - QSize(headerWidth(), headerHeight());
    const int width = int(m_renderer->colX(m_doc.SheetColCount() + 1));
    const int height = int(m_renderer->rowY(m_doc.SheetRowCount() + 1));
    self->horizontalScrollBar()->setRange(0, qMax(0, width - area.width()));
    self->horizontalScrollBar()->setPageStep(qMax(1, area.width()));
    self->horizontalScrollBar()->setSingleStep(20);
    self->verticalScrollBar()->setRange(0, qMax(0, height - area.height()));
    self->verticalScrollBar()->setPageStep(qMax(1, area.height()));
    self->verticalScrollBar()->setSingleStep(20);
}

void SheetView::syncTabs() {
    m_tabsPending = false;
    const bool show = m_doc.SheetSwitch(SheetDocument::SwitchSheetTabs) || m_doc.sheetCount() > 1;
    {
        // Blocking signals keeps the rebuild from firing currentChanged, which would select
        // sheets.
        const QSignalBlocker block(m_tabs);
        while (m_tabs->count() > m_doc.sheetCount())
            m_tabs->removeTab(m_tabs->count() - 1);
        for (int i = 0; i < m_doc.sheetCount(); ++i) {
            if (i < m_tabs->count())
                m_tabs->setTabText(i, m_doc.sheetName(i));
            else
                m_tabs->addTab(m_doc.sheetName(i));
        }
        m_tabs->setCurrentIndex(m_doc.currentSheet());
    }
    // When shown, the bottom viewport margin reserves the tab bar's height; placeTabs then puts
    // the bar in that strip.
    const int h = show ? m_tabs->sizeHint().height() : 0;
    setViewportMargins(0, 0, 0, h);
    if (show) m_tabs->resize(m_tabs->width(), h);
    m_tabs->setVisible(show);
    placeTabs();
}

void SheetView::placeTabs() {
    // By the tabs' own flag: the viewport also changes while the window is hidden for a moment (an inner
    // window changing between maximised and normal), and the tabs must still follow it.
    if (m_tabs->isHidden()) return;
    const QRect vp = viewport()->geometry();
    // Directly below the viewport and as wide as it.
    m_tabs->setGeometry(vp.left(), vp.bottom() + 1, vp.width(), m_tabs->height());
}

int SheetView::headerWidth() const {
    if (!m_doc.SheetSwitch(SheetDocument::SwitchHeadings)) return 0;
    // Wide enough for the largest row number shown, count + 1, plus 12 pixels of padding; 0 when
    // headings are off.
    return fontMetrics().horizontalAdvance(QString::number(m_doc.SheetRowCount() + 1)) + 12;
}

int SheetView::headerHeight() const {
    return m_doc.SheetSwitch(SheetDocument::SwitchHeadings) ? fontMetrics().height() + 6 : 0;
}

void SheetView::setCurrentCell(int col, int row) {
    // Clamped into the sheet and moved to the top-left of any merge, so the current cell is always
    // a merge's anchor.
    const QRect m =
        renderer().mergeAt(qBound(0, col, m_doc.SheetColCount()), qBound(0, row, m_doc.SheetRowCount()));
    m_curCol = m.left();
    m_curRow = m.top();
    ensureVisible(m_curCol, m_curRow);
    viewport()->update();
}

bool SheetView::isEditing() const {
    // m_editCol is -1 whenever no editor is open.
    return m_editCol >= 0;
}

QPoint SheetView::cellAt(const QPoint& pos) const {
    const SheetRenderer& r = renderer();
    const int hw = headerWidth(), hh = headerHeight();
    // Points in the headings or past the sheet's end give (-1, -1). Example: heading width 40,
    // scroll 100, pixel x 60 gives sheet x 120.
    if (pos.x() < hw || pos.y() < hh) return QPoint(-1, -1);
    const double x = pos.x() - hw + horizontalScrollBar()->value();
    const double y = pos.y() - hh + verticalScrollBar()->value();
    if (x >= r.colX(m_doc.SheetColCount() + 1) || y >= r.rowY(m_doc.SheetRowCount() + 1))
        return QPoint(-1, -1);
    return r.mergeAt(r.colAt(x), r.rowAt(y)).topLeft();
}

QRect SheetView::cellRectOnView(int col, int row) const {
    const SheetRenderer& r = renderer();
    // The whole merge's rectangle, in viewport pixels, rounded outward to whole pixels.
    return r.areaRect(r.mergeAt(col, row))
        .translated(headerWidth() - horizontalScrollBar()->value(),
                    headerHeight() - verticalScrollBar()->value())
        .toAlignedRect();
}

void SheetView::ensureVisible(int col, int row) {
    const SheetRenderer& r = renderer();
    const QRectF cell = r.areaRect(r.mergeAt(col, row));
    const QSize area = viewport()->size() - QSize(headerWidth(), headerHeight());
    QScrollBar* h = horizontalScrollBar();
    QScrollBar* v = verticalScrollBar();
    // Scrolls as little as needed. A cell larger than the area is aligned by its left or top edge.
    // Example: area 300 wide, cell 500..900, scroll 0: the right edge 900 is beyond 300, so the
    // value becomes min(500, 600) = 500.
    if (cell.left() < h->value())
        h->setValue(int(cell.left()));
    else if (cell.right() > h->value() + area.width())
        h->setValue(int(qMin(cell.left(), cell.right() - area.width())));
    if (cell.top() < v->value())
        v->setValue(int(cell.top()));
    else if (cell.bottom() > v->value() + area.height())
        v->setValue(int(qMin(cell.top(), cell.bottom() - area.height())));
}

void SheetView::moveCurrent(int dCol, int dRow) {
    const SheetRenderer& r = renderer();
    const QRect m = r.mergeAt(m_curCol, m_curRow);
    int c = m_curCol, row = m_curRow;
    auto visibleCol = [&](int i) { return r.colX(i + 1) > r.colX(i); };
    auto visibleRow = [&](int i) { return r.rowY(i + 1) > r.rowY(i); };
    if (dCol) {
        // Steps from the merge's far edge, so one key press leaves a merge entirely. Hidden
        // columns are skipped; running off the sheet leaves the column unchanged.
        int i = dCol > 0 ? m.right() + 1 : m.left() - 1;
        while (i >= 0 && i <= m_doc.SheetColCount() && !visibleCol(i))
            i += dCol;
        if (i >= 0 && i <= m_doc.SheetColCount()) c = i;
    }
    if (dRow) {
        int i = dRow > 0 ? m.bottom() + 1 : m.top() - 1;
        while (i >= 0 && i <= m_doc.SheetRowCount() && !visibleRow(i))
            i += dRow;
        if (i >= 0 && i <= m_doc.SheetRowCount()) row = i;
    }
    setCurrentCell(c, row);
}

bool SheetView::openEditor(const QString* initial) {
    if (isEditing()) return true;
    // Already editing counts as success; a locked cell refuses.
    if (m_doc.isLocked(m_curCol, m_curRow)) return false;
    const QString text = m_doc.SheetGetText(m_curCol, m_curRow);
    m_editBreak = breakOf(text);
    // An initial text from a typed key or an input method replaces the cell's text. QPlainTextEdit
    // works with LF, so breaks are normalised here and restored on commit.
    QString shown = initial ? *initial : text;
    shown.replace(QLatin1String("\r\n"), QLatin1String("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    m_editCol = m_curCol;
    m_editRow = m_curRow;
    ensureVisible(m_curCol, m_curRow);
    const SheetFont f = m_doc.cellFont(m_curCol, m_curRow);
    m_editor->setFont(renderer().fontFor(f, viewport()->logicalDpiY()));
    m_editor->setPlainText(shown);
    m_editor->moveCursor(QTextCursor::End);
    const QRect rect = cellRectOnView(m_curCol, m_curRow);
    // One pixel larger so the editor covers the cell's right and bottom lines, and never smaller
    // than 60 by 24 for tiny cells.
    m_editor->setGeometry(rect.adjusted(0, 0, 1, 1).united(QRect(rect.topLeft(), QSize(60, 24))));
    m_editor->show();
    m_editor->setFocus();
    return true;
}

void SheetView::commitEditor() {
    if (!isEditing()) return;
    QString text = m_editor->toPlainText();
    // Puts back the CRLF or CR style the cell had when opened.
    if (m_editBreak != QLatin1String("\n")) text.replace(QLatin1Char('\n'), m_editBreak);
    const int c = m_editCol, r = m_editRow;
    // The cell is saved before closing, which resets m_editCol. Unchanged text is not written, so
    // an unedited commit changes nothing.
    closeEditor();
    if (text != m_doc.SheetGetText(c, r)) SheetSetText(c, r, text);
}

void SheetView::closeEditor() {
    if (!isEditing()) return;
    m_editCol = m_editRow = -1;
    const bool hadFocus = m_editor->hasFocus();
    m_editor->hide();
    // Focus returns to the view only if the editor had it. A commit caused by focus moving
    // elsewhere does not pull focus back.
    if (hadFocus) setFocus();
    viewport()->update();
}

void SheetView::paintEvent(QPaintEvent*) {
    const SheetRenderer& r = renderer();
    QPainter p(viewport());
    const int hw = headerWidth(), hh = headerHeight();
    const int sx = horizontalScrollBar()->value(), sy = verticalScrollBar()->value();
    const QRect content = viewport()->rect().adjusted(hw, hh, 0, 0);
    // colAt gives the last index for positions beyond the sheet, so c1 and r1 stay valid when the
    // viewport is larger than the content.
    const int c0 = qMax(0, r.colAt(sx)), c1 = r.colAt(sx + content.width());
    const int r0 = qMax(0, r.rowAt(sy)), r1 = r.rowAt(sy + content.height());

    p.save();
    p.setClipRect(content);
    // The painted block's origin goes where its first cell lies on screen, after scrolling and
    // headings.
    p.translate(hw - sx + r.colX(c0), hh - sy + r.rowY(r0));
    SheetRenderer::Options options;
    options.gridLines = m_doc.SheetSwitch(SheetDocument::SwitchGridLines);
    r.paint(p, QRect(QPoint(c0, r0), QPoint(c1, r1)), options);
    p.restore();

    // The frame is hidden while the editor covers the cell.
    if (!isEditing()) {
        p.save();
        p.setClipRect(content);
        p.setPen(QPen(palette().color(QPalette::Highlight), 2));
        p.setBrush(Qt::NoBrush);
        p.drawRect(cellRectOnView(m_curCol, m_curRow).adjusted(1, 1, -1, -1));
        p.restore();
    }

    // Headings are painted after the cells, covering anything drawn under them. Hidden rows and
    // columns have no extent and get no label.
    if (hw > 0) {
        const QColor face = palette().color(QPalette::Button), line = palette().color(QPalette::Mid);
        p.fillRect(QRect(0, 0, viewport()->width(), hh), face);
        p.fillRect(QRect(0, 0, hw, viewport()->height()), face);
        p.setPen(palette().color(QPalette::ButtonText));
        p.save();
        p.setClipRect(QRect(hw, 0, content.width(), hh));
        for (int c = c0; c <= c1; ++c) {
            const QRectF cell(hw - sx + r.colX(c), 0, r.colX(c + 1) - r.colX(c), hh);
            if (cell.width() <= 0) continue;
            p.drawText(cell, Qt::AlignCenter, columnName(c));
            p.setPen(line);
            p.drawLine(QLineF(cell.right(), 0, cell.right(), hh));
            p.setPen(palette().color(QPalette::ButtonText));
        }
        p.restore();
        p.save();
        p.setClipRect(QRect(0, hh, hw, content.height()));
        for (int row = r0; row <= r1; ++row) {
            const QRectF cell(0, hh - sy + r.rowY(row), hw, r.rowY(row + 1) - r.rowY(row));
            if (cell.height() <= 0) continue;
            p.drawText(cell, Qt::AlignCenter, QString::number(row + 1));
            p.setPen(line);
            p.drawLine(QLineF(0, cell.bottom(), hw, cell.bottom()));
            p.setPen(palette().color(QPalette::ButtonText));
        }
        p.restore();
        p.setPen(line);
        p.drawLine(0, hh - 1, viewport()->width(), hh - 1);
        p.drawLine(hw - 1, 0, hw - 1, viewport()->height());
    }
}

void SheetView::resizeEvent(QResizeEvent* event) {
    QAbstractScrollArea::resizeEvent(event);
    // Only a fresh renderer's ranges are refreshed here; a dirty one resets them when it is next
    // built.
    if (m_renderer && !m_dirty) updateScrollBars();
    placeTabs();
}

void SheetView::scrollContentsBy(int, int) {
    // The whole viewport repaints on scroll instead of shifting pixels, and an open editor moves
    // with its cell.
    if (isEditing()) m_editor->setGeometry(cellRectOnView(m_editCol, m_editRow).adjusted(0, 0, 1, 1));
    viewport()->update();
}

// The column (horizontal) or row boundary under a heading position, as the index of the size it drags.
static int boundaryAt(const SheetRenderer& r, double pos, int last, bool cols) {
    const int i = cols ? r.colAt(pos) : r.rowAt(pos);
    if (i < 0) return -1;
    auto start = [&](int k) { return cols ? r.colX(k) : r.rowY(k); };
    if (qAbs(start(i + 1) - pos) <= GripWidth && i <= last) return i;
    if (i > 0 && qAbs(start(i) - pos) <= GripWidth) return i - 1;
    return -1;
}

void SheetView::mousePressEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    setFocus();
    if (event->button() != Qt::LeftButton) return;
    const int hw = headerWidth(), hh = headerHeight();
    // The corner where both headings meet counts as the column heading here.
    if (m_doc.SheetSwitch(SheetDocument::SwitchResizable) && (pos.x() < hw || pos.y() < hh)) {
        const bool cols = pos.y() < hh;
        const double at = cols ? pos.x() - hw + horizontalScrollBar()->value()
                               : pos.y() - hh + verticalScrollBar()->value();
        const int i = boundaryAt(renderer(), at, cols ? m_doc.SheetColCount() : m_doc.SheetRowCount(), cols);
        if (i >= 0) {
            m_dragCol = cols;
            m_dragIndex = i;
            m_dragStart = cols ? pos.x() : pos.y();
            // The size and the pointer coordinate at the press are kept; each move applies the
            // pointer's offset to that size.
            m_dragSize = cols ? m_doc.colWidth(i) : m_doc.rowHeight(i);
            return;
        }
    }
    const QPoint cell = cellAt(pos);
    if (cell.x() < 0) return;
    commitEditor();
    setCurrentCell(cell.x(), cell.y());
    emit CellClick(m_curCol, m_curRow);
}

void SheetView::mouseMoveEvent(QMouseEvent* event) {
    const QPoint pos = event->position().toPoint();
    if (m_dragIndex >= 0) {
        // Example: a drag started at x 200 on a width of 64, now at 180, sets 44. A size never
        // goes below 0.
        const int size = qMax(0, m_dragSize + (m_dragCol ? pos.x() : pos.y()) - m_dragStart);
        if (m_dragCol)
            SheetSetColWidth(m_dragIndex, size);
        else
            SheetSetRowHeight(m_dragIndex, size);
        return;
    }
    const int hw = headerWidth(), hh = headerHeight();
    Qt::CursorShape shape = Qt::ArrowCursor;
    // The resize cursor shows only in one heading strip, not in the corner where both meet.
    if (m_doc.SheetSwitch(SheetDocument::SwitchResizable) && (pos.x() < hw) != (pos.y() < hh)) {
        const bool cols = pos.y() < hh;
        const double at = cols ? pos.x() - hw + horizontalScrollBar()->value()
                               : pos.y() - hh + verticalScrollBar()->value();
        if (boundaryAt(renderer(), at, cols ? m_doc.SheetColCount() : m_doc.SheetRowCount(), cols) >= 0)
            shape = cols ? Qt::SplitHCursor : Qt::SplitVCursor;
    }
    viewport()->setCursor(shape);
}

void SheetView::mouseReleaseEvent(QMouseEvent*) {
    m_dragIndex = -1;
}

void SheetView::mouseDoubleClickEvent(QMouseEvent* event) {
    const QPoint cell = cellAt(event->position().toPoint());
    if (cell.x() < 0 || event->button() != Qt::LeftButton) return;
    setCurrentCell(cell.x(), cell.y());
    openEditor(nullptr);
}

bool SheetView::focusNextPrevChild(bool) {
    // Returning false keeps Tab and Backtab in this widget, so keyPressEvent moves the current
    // cell.
    return false; // Tab moves the current cell
}

void SheetView::keyPressEvent(QKeyEvent* event) {
    int code = classicKeyCode(event);
    int shift = classicShift(event->modifiers());
    if (code != 0) {
        emit KeyDown(code, shift);
        if (code == 0) {
            event->accept();
            return;
        }
    }
    const bool unlocked = !m_doc.isLocked(m_curCol, m_curRow);
    switch (event->key()) {
    case Qt::Key_Left:
        moveCurrent(-1, 0);
        return;
    case Qt::Key_Right:
        moveCurrent(1, 0);
        return;
    case Qt::Key_Up:
        moveCurrent(0, -1);
        return;
    case Qt::Key_Down:
        moveCurrent(0, 1);
        return;
    case Qt::Key_Tab:
        moveCurrent(1, 0);
        return;
    case Qt::Key_Backtab:
        moveCurrent(-1, 0);
        return;
    case Qt::Key_F2:
        openEditor(nullptr);
        return;
    case Qt::Key_Delete:
        if (unlocked) SheetSetText(m_curCol, m_curRow, QString());
        return;
    case Qt::Key_Backspace:
        if (unlocked) {
            // Backspace clears the cell, then opens an empty editor.
            SheetSetText(m_curCol, m_curRow, QString());
            const QString empty;
            openEditor(&empty);
        }
        return;
    default:
        break;
    }
    const QString text = event->text();
    // A printable key without Ctrl or Alt starts editing, with that character replacing the cell's
    // text; other keys go to the scroll area.
    if (!text.isEmpty() && text.at(0).isPrint() &&
        !(event->modifiers() & (Qt::ControlModifier | Qt::AltModifier))) {
        openEditor(&text);
        return;
    }
    QAbstractScrollArea::keyPressEvent(event);
}

void SheetView::inputMethodEvent(QInputMethodEvent* event) {
    const QString text = event->commitString();
    // Only committed input-method text starts editing; composition in progress is ignored.
    if (!text.isEmpty() && !isEditing()) openEditor(&text);
    event->accept();
}

bool SheetView::eventFilter(QObject* watched, QEvent* event) {
    // Keeps the tab bar under the viewport when a scroll bar appears or disappears.
    if (watched == viewport() && (event->type() == QEvent::Resize || event->type() == QEvent::Move))
        placeTabs();
    if (watched == m_editor && isEditing()) {
        if (event->type() == QEvent::KeyPress) {
            auto* key = static_cast<QKeyEvent*>(event);
            switch (key->key()) {
            case Qt::Key_Return:
            case Qt::Key_Enter:
                // Shift or Alt with Enter adds a line break inside the cell; a plain Enter
                // commits. Handled keys are consumed.
                if (key->modifiers() & (Qt::ShiftModifier | Qt::AltModifier)) {
                    m_editor->insertPlainText(QStringLiteral("\n"));
                } else {
                    commitEditor();
                }
                return true;
            case Qt::Key_Escape:
                closeEditor();
                return true;
            case Qt::Key_Tab:
                commitEditor();
                moveCurrent(1, 0);
                return true;
            default:
                break;
            }
        } else if (event->type() == QEvent::FocusOut) {
            auto* focus = static_cast<QFocusEvent*>(event);
            // Focus leaving for a popup, such as the editor's context menu, keeps the editor open;
            // any other loss of focus commits.
            if (focus->reason() != Qt::PopupFocusReason) commitEditor();
        }
    }
    return QAbstractScrollArea::eventFilter(watched, event);
}

} // namespace Platform
