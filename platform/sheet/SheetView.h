#pragma once
// The report sheet on screen (the windows' Cell1): owns a SheetDocument and answers each of its operations
// under the same name, paints the current sheet as it prints, and lets the operator edit unlocked cells.
#include "platform_export.h"
#include "sheet/SheetDocument.h"

#include <QAbstractScrollArea>
#include <functional>
#include <memory>

class QTabBar;
class QPlainTextEdit;

namespace Platform {

class SheetRenderer;

class PLATFORM_EXPORT SheetView : public QAbstractScrollArea {
    Q_OBJECT
public:
    explicit SheetView(QWidget* parent = nullptr);
    ~SheetView() override;

    // The document shown. Changing it through the non-const reference is fine: the view lays out anew
    // before it paints next.
    SheetDocument& document();
    const SheetDocument& document() const { return m_doc; }

    // Print preview (modal), printing and export of the whole document. SheetPrint(true) shows the print
    // dialog first; SheetPrint(false) prints on the default printer at once, or asks with the print dialog
    // when no printer is installed. Results: 1 done, 0 cancelled, negative a failure.
    int SheetPreview(bool show = true);
    int SheetPrint(bool dialog);
    int SheetExportXls(const QString& path) const; // .xlsx; 1 or a negative code
    // The file a print to PDF proposes, also from the preview, asked for at each print (the report's title
    // and folder may change).
    void setPdfFileProposal(std::function<QString()> proposal) { m_pdfProposal = std::move(proposal); }
    int SheetExportPdf(const QString& path) const; // 1 or a negative code

    // The current cell: the last one clicked (a merge's top-left cell), moved by arrows and Tab.
    int currentCol() const { return m_curCol; }
    int currentRow() const { return m_curRow; }
    void setCurrentCell(int col, int row);
    bool isEditing() const;

    // --- The document's operations, same names and meaning (see SheetDocument). ---
    void clear() {
        m_doc.clear();
        changed(true);
    }
    int SheetOpenFile(const QString& path) {
        const int rc = m_doc.SheetOpenFile(path);
        changed(true);
        return rc;
    }
    int SheetSaveFile(const QString& path) const { return m_doc.SheetSaveFile(path); }

    int sheetCount() const { return m_doc.sheetCount(); }
    int currentSheet() const { return m_doc.currentSheet(); }
    void SheetSelect(int index) {
        m_doc.SheetSelect(index);
        changed(true);
    }
    QString sheetName(int index) const { return m_doc.sheetName(index); }
    void setSheetName(int index, const QString& name) {
        m_doc.setSheetName(index, name);
        changed(true);
    }
    int appendSheet(const QString& name) {
        const int i = m_doc.appendSheet(name);
        changed(true);
        return i;
    }

    void SheetSetText(int c, int r, const QString& text) {
        m_doc.SheetSetText(c, r, text);
        changed();
    }
    QString SheetGetText(int c, int r) const { return m_doc.SheetGetText(c, r); }
    void SheetSetCellKey(int c, int r, const QString& key) { m_doc.SheetSetCellKey(c, r, key); }
    QString SheetGetCellKey(int c, int r) const { return m_doc.SheetGetCellKey(c, r); }
    void SheetSetCellColor(int c, int r, const QColor& text, const QColor& back) {
        m_doc.SheetSetCellColor(c, r, text, back);
        changed();
    }
    void SheetSetCellLock(int c, int r, bool lock) { m_doc.SheetSetCellLock(c, r, lock); }
    void SheetSetAlign(int c, int r, int code) {
        m_doc.SheetSetAlign(c, r, code);
        changed();
    }
    void setCellWrap(int c, int r, bool wrap) {
        m_doc.setCellWrap(c, r, wrap);
        changed();
    }
    void setCellFont(int c, int r, const std::optional<SheetFont>& font) {
        m_doc.setCellFont(c, r, font);
        changed();
    }
    void setCellBorders(int c, int r, int edges) {
        m_doc.setCellBorders(c, r, edges);
        changed();
    }
    void setCell(int c, int r, const SheetCell& cell) {
        m_doc.setCell(c, r, cell);
        changed();
    }
    SheetCell cell(int c, int r) const { return m_doc.cell(c, r); }
    SheetFont cellFont(int c, int r) const { return m_doc.cellFont(c, r); }
    bool isLocked(int c, int r) const { return m_doc.isLocked(c, r); }

    void SheetMerge(int c1, int r1, int c2, int r2) {
        m_doc.SheetMerge(c1, r1, c2, r2);
        changed(true);
    }
    QList<QRect> merges() const { return m_doc.merges(); }
    QRect mergeAt(int c, int r) const { return m_doc.mergeAt(c, r); }
    void SheetDrawBorders(int c1, int r1, int c2, int r2, int a = 0, int b = 1, int d = 1) {
        m_doc.SheetDrawBorders(c1, r1, c2, r2, a, b, d);
        changed();
    }

    void SheetAppendRows(int n) {
        m_doc.SheetAppendRows(n);
        changed(true);
    }
    void SheetAppendCols(int n) {
        m_doc.SheetAppendCols(n);
        changed(true);
    }
    void SheetDeleteCols(int first, int n) {
        m_doc.SheetDeleteCols(first, n);
        changed(true);
    }
    void SheetDeleteRows(int first, int n) {
        m_doc.SheetDeleteRows(first, n);
        changed(true);
    }
    int SheetColCount() const { return m_doc.SheetColCount(); }
    void setSheetColCount(int last) {
        m_doc.setSheetColCount(last);
        changed(true);
    }
    int SheetRowCount() const { return m_doc.SheetRowCount(); }
    void setSheetRowCount(int last) {
        m_doc.setSheetRowCount(last);
        changed(true);
    }

    void SheetSetRowHeight(int r, int h) {
        m_doc.SheetSetRowHeight(r, h);
        changed(true);
    }
    void SheetSetColWidth(int c, int w) {
        m_doc.SheetSetColWidth(c, w);
        changed(true);
    }
    void SheetSetDefaultRowHeight(int h) {
        m_doc.SheetSetDefaultRowHeight(h);
        changed(true);
    }
    int rowHeight(int r) const { return m_doc.rowHeight(r); }
    int colWidth(int c) const { return m_doc.colWidth(c); }
    int defaultRowHeight() const { return m_doc.defaultRowHeight(); }
    int defaultColWidth() const { return m_doc.defaultColWidth(); }
    void setDefaultColWidth(int w) {
        m_doc.setDefaultColWidth(w);
        changed(true);
    }

    SheetFont defaultFont() const { return m_doc.defaultFont(); }
    void setDefaultFont(const SheetFont& font) {
        m_doc.setDefaultFont(font);
        changed();
    }
    SheetPage pageSetup() const { return m_doc.pageSetup(); }
    void setPageSetup(const SheetPage& page) { m_doc.setPageSetup(page); }

    void SheetSetSwitch(int id, bool on) {
        m_doc.SheetSetSwitch(id, on);
        changed(true);
    }
    bool SheetSwitch(int id) const { return m_doc.SheetSwitch(id); }
    void SheetSetNumber(int id, int value) { m_doc.SheetSetNumber(id, value); }
    int SheetNumber(int id) const { return m_doc.SheetNumber(id); }
    void SheetSetTexts(int id, const QString& t1, const QString& t2, const QString& t3) {
        m_doc.SheetSetTexts(id, t1, t2, t3);
    }
    QStringList SheetTexts(int id) const { return m_doc.SheetTexts(id); }

signals:
    // A mouse press on a cell (a merge gives its top-left cell).
    void CellClick(int col, int row);
    // Before the sheet handles a key, with the classic key code and shift state; a receiver setting KeyCode
    // to 0 stops the key. Connect directly (the arguments are references).
    void KeyDown(int& KeyCode, int& Shift);

protected:
    void paintEvent(QPaintEvent* event) override;
    void resizeEvent(QResizeEvent* event) override;
    void scrollContentsBy(int dx, int dy) override;
    void mousePressEvent(QMouseEvent* event) override;
    void mouseMoveEvent(QMouseEvent* event) override;
    void mouseReleaseEvent(QMouseEvent* event) override;
    void mouseDoubleClickEvent(QMouseEvent* event) override;
    void keyPressEvent(QKeyEvent* event) override;
    void inputMethodEvent(QInputMethodEvent* event) override;
    bool focusNextPrevChild(bool next) override;
    bool eventFilter(QObject* watched, QEvent* event) override;

private:
    // After a change: repaint; with `structure` the sizes, merges or sheets changed and the layout is redone
    // when next needed.
    void changed(bool structure = false);
    SheetRenderer& renderer() const; // laid out anew first when the structure changed
    void updateScrollBars() const;
    QPoint cellAt(const QPoint& viewportPos) const; // (col, row), or (-1, -1)
    QRect cellRectOnView(int col, int row) const;   // the cell or its merge, in viewport pixels
    void moveCurrent(int dCol, int dRow);
    void ensureVisible(int col, int row);
    bool openEditor(const QString* initial); // the current cell's text, or `initial` in its place
    void commitEditor();
    void closeEditor();
    int headerWidth() const;
    int headerHeight() const;
    void syncTabs();
    void placeTabs(); // under the viewport, as wide as it

    SheetDocument m_doc;
    std::function<QString()> m_pdfProposal;
    mutable std::unique_ptr<SheetRenderer> m_renderer;
    mutable bool m_dirty = true;
    bool m_tabsPending = false;
    int m_curCol = 0;
    int m_curRow = 0;
    QTabBar* m_tabs = nullptr;
    QPlainTextEdit* m_editor = nullptr;
    int m_editCol = -1;
    int m_editRow = -1;
    QString m_editBreak; // the line break of the text being edited, kept on commit
    // A size being dragged on a heading bar: column (horizontal) or row, its index and start position.
    bool m_dragCol = false;
    int m_dragIndex = -1;
    int m_dragStart = 0;
    int m_dragSize = 0;
};

} // namespace Platform
