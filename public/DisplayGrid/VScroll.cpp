/*
 * Builds a widget holding two vertical scroll bars, a row bar stacked over a shorter page bar, and
 * re-emits their value changes as RowChanged and PageChanged unless the silent flag is set. Maxima
 * are kept in fields as well as on the bars, while current values are read from and written to the
 * bars directly.
 */
#include "VScroll.h"

#include "ui/Behaviours.h"

#include <QScrollBar>

namespace MirtDisplayGrid {

namespace {
constexpr int PageBarHeight = 480; // twips
constexpr int BarOverlap = 10;     // twips
} // namespace

VScroll::VScroll(QWidget* parent) : QWidget(parent) {
    m_row = new QScrollBar(Qt::Vertical, this);
    m_row->setObjectName(QStringLiteral("ScrollRow"));
    m_page = new QScrollBar(Qt::Vertical, this);
    m_page->setObjectName(QStringLiteral("ScrollPage"));
    // Page 0 would start before the first record: the page bar starts at 1.
    m_row->setRange(0, 0);
    m_page->setRange(1, 1);
    for (QScrollBar* bar : {m_row, m_page}) {
        bar->setSingleStep(1);
        bar->setPageStep(1);
        bar->setTracking(false); // a drag moves the grid once, when the bar is let go
    }
    // m_silent is checked at each change, so setting it lets the host move a bar without hearing
    // its own move.
    connect(m_page, &QScrollBar::valueChanged, this, [this] {
        if (!m_silent) emit PageChanged();
    });
    connect(m_row, &QScrollBar::valueChanged, this, [this] {
        if (!m_silent) emit RowChanged();
    });
    setFixedWidth(Platform::twips(240));
}

void VScroll::setRowMaxValue(int value) {
    m_rowMax = value;
    m_row->setMaximum(value);
}

void VScroll::setPageMaxValue(int value) {
    m_pageMax = value;
    m_page->setMaximum(value);
}

int VScroll::RowCurrentValue() const {
    return m_row->value();
}
void VScroll::setRowCurrentValue(int value) {
    m_row->setValue(value);
}
int VScroll::PageCurrentValue() const {
    return m_page->value();
}
void VScroll::setPageCurrentValue(int value) {
    m_page->setValue(value);
}

void VScroll::resizeEvent(QResizeEvent*) {
    const int pageHeight = Platform::twips(PageBarHeight);
    const int overlap = Platform::twips(BarOverlap);
    // If the conversions gave 32 and 1 for a 200-tall widget, the row bar spans 0 to 167 and the
    // page bar 166 to 198.
    const int rowHeight = qMax(0, height() - pageHeight - overlap);
    m_row->setGeometry(0, 0, width(), rowHeight);
    m_page->setGeometry(0, rowHeight - overlap, width(), pageHeight);
}

} // namespace MirtDisplayGrid
