#include "SheetView.h"

#include <QPaintEvent>

namespace Platform {

class SheetRenderer {};

SheetView::SheetView(QWidget* parent) : QAbstractScrollArea(parent) {}
SheetView::~SheetView() = default;
SheetDocument& SheetView::document() { changed(true); return m_doc; }
int SheetView::SheetPreview(bool) { return -1; }
int SheetView::SheetPrint(bool) { return -1; }
int SheetView::SheetExportXls(const QString&) const { return -1; }
int SheetView::SheetExportPdf(const QString&) const { return -1; }
void SheetView::setCurrentCell(int col, int row) { m_curCol = col; m_curRow = row; }
bool SheetView::isEditing() const { return false; }
void SheetView::paintEvent(QPaintEvent*) {}
void SheetView::resizeEvent(QResizeEvent* e) { QAbstractScrollArea::resizeEvent(e); }
void SheetView::scrollContentsBy(int, int) { viewport()->update(); }
void SheetView::mousePressEvent(QMouseEvent*) {}
void SheetView::mouseMoveEvent(QMouseEvent*) {}
void SheetView::mouseReleaseEvent(QMouseEvent*) {}
void SheetView::mouseDoubleClickEvent(QMouseEvent*) {}
void SheetView::keyPressEvent(QKeyEvent*) {}
bool SheetView::focusNextPrevChild(bool next) { return QAbstractScrollArea::focusNextPrevChild(next); }
bool SheetView::eventFilter(QObject* w, QEvent* e) { return QAbstractScrollArea::eventFilter(w, e); }
void SheetView::changed(bool structure) { if (structure) m_dirty = true; viewport()->update(); }

} // namespace Platform
