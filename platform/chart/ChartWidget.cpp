/*
 * Holds a grid of non-negative values with one label per row and a title, and paints it as a pie
 * or as flat or raised bars, both on screen and into an image, through the same paintChart.
 * Callers pick a cell with ChartSetRow and ChartSetColumn, both counted from 1, and then write to
 * it with ChartSetData or ChartSetRowLabel. layoutFor splits the area into a title band at the
 * top, a legend at the bottom and the plot between them. Only the first column of each row is
 * charted.
 */
#include "ChartWidget.h"

#include "data/Values.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPainterPath>
#include <QPolygonF>
#include <cmath>

namespace Platform {

namespace {

// The gap kept around the whole chart and between the title, plot and legend.
constexpr qreal kMargin = 8;

bool isChartType(int type) {
    return type == ChartWidget::Pie2D || type == ChartWidget::Bars2D || type == ChartWidget::Bars3D;
}

QFont titleFont(const QFont& base) {
    QFont f = base;
    f.setBold(true);
    // A pixel-sized font reports a point size of -1, so 11 points is used instead.
    f.setPointSizeF(base.pointSizeF() > 0 ? base.pointSizeF() * 1.2 : 11);
    return f;
}

} // namespace

ChartWidget::ChartWidget(QWidget* parent) : QWidget(parent) {
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void ChartWidget::ChartSetChartType(int type) {
    if (!isChartType(type)) return;
    m_type = type;
    update();
}

void ChartWidget::ChartSetColumnCount(int count) {
    if (count < 1) return;
    m_columnCount = count;
    // Existing rows are padded with zeros or cut short, so every row stays exactly m_columnCount
    // long.
    for (Row& r : m_rows)
        r.values.resize(count, 0.0);
    update();
}

void ChartWidget::ChartSetRowCount(int count) {
    if (count < 0) return;
    const int old = rowCount();
    m_rows.resize(count);
    for (int i = old; i < count; ++i)
        m_rows[i].values = QList<double>(m_columnCount, 0.0);
    update();
}

void ChartWidget::ChartSetColumn(int column) {
    // No check is made here; ChartSetData and ChartSetRowLabel ignore a write while the selected
    // cell lies outside the grid.
    m_column = column;
}

void ChartWidget::ChartSetRow(int row) {
    m_row = row;
}

void ChartWidget::ChartSetData(const QString& value) {
    if (m_row < 1 || m_row > rowCount() || m_column < 1 || m_column > m_columnCount) return;
    bool ok = false;
    double v = value.trimmed().toDouble(&ok);
    // Unreadable, infinite, NaN or negative text is stored as 0, which keeps pie spans and bar
    // heights non-negative.
    if (!ok || !std::isfinite(v) || v < 0) v = 0;
    m_rows[m_row - 1].values[m_column - 1] = v;
    update();
}

void ChartWidget::ChartSetRowLabel(const QString& label) {
    if (m_row < 1 || m_row > rowCount()) return;
    m_rows[m_row - 1].label = label;
    update();
}

void ChartWidget::ChartSetTitle(const QString& title) {
    m_title = title;
    update();
}

double ChartWidget::data(int row, int column) const {
    if (row < 1 || row > rowCount() || column < 1 || column > m_columnCount) return 0;
    return m_rows[row - 1].values[column - 1];
}

QString ChartWidget::rowLabel(int row) const {
    return row >= 1 && row <= rowCount() ? m_rows[row - 1].label : QString();
}

QColor ChartWidget::rowColor(int row) {
    static const QColor palette[] = {
        QColor(0x1f, 0x77, 0xb4), QColor(0xff, 0x7f, 0x0e), QColor(0x2c, 0xa0, 0x2c),
        QColor(0xd6, 0x27, 0x28), QColor(0x94, 0x67, 0xbd), QColor(0x8c, 0x56, 0x4b),
        QColor(0xe3, 0x77, 0xc2), QColor(0x7f, 0x7f, 0x7f), QColor(0xbc, 0xbd, 0x22),
        QColor(0x17, 0xbe, 0xcf), QColor(0x39, 0x3b, 0x79), QColor(0xad, 0x49, 0x4a),
    };
    constexpr int n = int(sizeof(palette) / sizeof(palette[0]));
    // Wraps both ways: row 13 reuses the first colour, and row 0 takes the twelfth, since ((-1 %
    // 12) + 12) % 12 = 11.
    return palette[((row - 1) % n + n) % n];
}

double ChartWidget::maxValue() const {
    double m = 0;
    for (const Row& r : m_rows)
        m = std::max(m, r.values.value(0));
    return m;
}

ChartWidget::Layout ChartWidget::layoutFor(const QRect& area) const {
    Layout l;
    const QRectF inner = QRectF(area).adjusted(kMargin, kMargin, -kMargin, -kMargin);
    const QFontMetricsF tfm(titleFont(font()));
    const qreal titleHeight = m_title.isEmpty() ? 0 : tfm.height() * 1.6;
    l.title = QRectF(inner.left(), inner.top(), inner.width(), titleHeight);

    // Legend entries flow in as many equal columns as the width allows; a label is never cut.
    const QFontMetricsF fm(font());
    l.lineHeight = fm.height() + 4;
    qreal widest = 0;
    for (const Row& r : m_rows)
        widest = std::max(widest, fm.horizontalAdvance(r.label));
    // Each entry is a swatch as wide as a text line, a gap of 6, the widest label and 16 of
    // spacing; with an inner width of 400 and entries of 100, the legend gets 4 columns and 10
    // rows take 3 lines.
    l.entryWidth = fm.height() + 6 + widest + 16;
    l.legendColumns = std::max(1, int(inner.width() / std::max<qreal>(1, l.entryWidth)));
    const int lines = rowCount() == 0 ? 0 : (rowCount() + l.legendColumns - 1) / l.legendColumns;
    const qreal legendHeight = lines * l.lineHeight;
    l.legend = QRectF(inner.left(), inner.bottom() - legendHeight, inner.width(), legendHeight);

    const qreal top = l.title.bottom() + kMargin;
    const qreal bottom = l.legend.top() - kMargin;
    // A legend taller than the space leaves a plot height of 0, which paintChart then skips.
    l.plot = QRectF(inner.left(), top, inner.width(), std::max<qreal>(0, bottom - top));
    return l;
}

QRectF ChartWidget::plotRect(const QRect& area) const {
    return layoutFor(area).plot;
}

QRectF ChartWidget::pieRect(const QRect& area) const {
    const QRectF plot = plotRect(area);
    const qreal side = std::min(plot.width(), plot.height());
    // The pie is the largest square centred in the plot, so it stays round at any aspect ratio.
    return QRectF(plot.center().x() - side / 2, plot.center().y() - side / 2, side, side);
}

void ChartWidget::paintChart(QPainter& p, const QRect& area) const {
    p.save();
    p.fillRect(area, Qt::white);
    const Layout l = layoutFor(area);
    if (!m_title.isEmpty()) {
        p.setFont(titleFont(font()));
        p.setPen(Qt::black);
        p.drawText(l.title, Qt::AlignCenter | Qt::TextSingleLine, m_title);
    }
    p.setFont(font());
    // Skipping when the largest value is 0 also ensures at least one row exists before paintBars
    // divides the width by the row count and the heights by that maximum.
    if (maxValue() > 0 && l.plot.height() > 0) {
        if (m_type == Pie2D)
            paintPie(p, pieRect(area));
        else
            paintBars(p, l.plot, m_type == Bars3D);
    }
    paintLegend(p, l);
    p.restore();
}

void ChartWidget::paintPie(QPainter& p, const QRectF& square) const {
    double total = 0;
    for (const Row& r : m_rows)
        total += r.values.value(0);
    p.setRenderHint(QPainter::Antialiasing, true);
    p.setPen(QPen(Qt::white, 1));
    // Clockwise from twelve o'clock; Qt counts counter-clockwise from three o'clock in 1/16 degrees.
    double start = 0;
    for (int i = 0; i < rowCount(); ++i) {
        const double v = m_rows[i].values.value(0);
        if (v <= 0) continue;
        // total is positive here, because paintChart only calls this when some first-column value
        // is above 0.
        const double span = v / total * 360.0;
        p.setBrush(rowColor(i + 1));
        if (span >= 360.0)
            p.drawEllipse(square);
        else
            p.drawPie(square, int(std::lround((90.0 - start) * 16)), -int(std::lround(span * 16)));
        start += span;
    }
    p.setRenderHint(QPainter::Antialiasing, false);
}

void ChartWidget::paintBars(QPainter& p, const QRectF& plot, bool depth) const {
    const QFontMetricsF fm(p.font());
    const int n = rowCount();
    const qreal slot = plot.width() / n;
    const qreal barWidth = slot * 0.6;
    // The 3D depth is 35 % of the bar width, capped at 14, and it is taken out of the slot, so the
    // raised faces stay inside it.
    const qreal d = depth ? std::min<qreal>(barWidth * 0.35, 14) : 0;
    const qreal baseline = plot.bottom();
    // The height left for the tallest bar after the value text above it and the depth offset.
    const qreal room = plot.height() - fm.height() - d - 2;
    if (room <= 0) return;
    const double top = maxValue();

    p.setPen(Qt::gray);
    p.drawLine(QPointF(plot.left(), baseline), QPointF(plot.right(), baseline));
    for (int i = 0; i < n; ++i) {
        const double v = m_rows[i].values.value(0);
        // Heights scale so the largest value reaches room: with a room of 200 and a maximum of 40,
        // a value of 10 stands 50 high.
        const qreal h = v / top * room;
        const qreal x = plot.left() + i * slot + (slot - barWidth - d) / 2;
        const QRectF front(x, baseline - h, barWidth, h);
        const QColor c = rowColor(i + 1);
        if (h > 0) {
            p.fillRect(front, c);
            if (depth) {
                const QPolygonF topFace({front.topLeft(), front.topLeft() + QPointF(d, -d),
                                         front.topRight() + QPointF(d, -d), front.topRight()});
                const QPolygonF sideFace({front.topRight(), front.topRight() + QPointF(d, -d),
                                          front.bottomRight() + QPointF(d, -d), front.bottomRight()});
                p.setPen(Qt::NoPen);
                p.setBrush(c.darker(125));
                p.drawPolygon(topFace);
                p.setBrush(c.darker(160));
                p.drawPolygon(sideFace);
            }
        }
        p.setPen(Qt::black);
        // The value box is 0.2 slot wider than the bar on each side and sits above the raised top,
        // so a zero-height bar still shows its number on the baseline.
        const QRectF valueBox(x - slot * 0.2, front.top() - d - fm.height() - 1, barWidth + d + slot * 0.4,
                              fm.height());
        p.drawText(valueBox, Qt::AlignHCenter | Qt::AlignBottom, numberText(v));
    }
}

void ChartWidget::paintLegend(QPainter& p, const Layout& l) const {
    const qreal box = l.lineHeight - 8;
    for (int i = 0; i < rowCount(); ++i) {
        // Entries fill each legend line from left to right before moving down, using the column
        // count layoutFor computed for the same area.
        const int col = i % l.legendColumns;
        const int line = i / l.legendColumns;
        const QPointF at(l.legend.left() + col * l.entryWidth, l.legend.top() + line * l.lineHeight);
        p.fillRect(QRectF(at.x(), at.y() + 4, box, box), rowColor(i + 1));
        p.setPen(Qt::black);
        p.drawText(QRectF(at.x() + box + 6, at.y(), l.entryWidth - box - 6, l.lineHeight),
                   Qt::AlignLeft | Qt::AlignVCenter | Qt::TextSingleLine, m_rows[i].label);
    }
}

QImage ChartWidget::renderImage(const QSize& size) const {
    QImage image(size, QImage::Format_RGB32);
    QPainter p(&image);
    paintChart(p, QRect(QPoint(0, 0), size));
    return image;
}

void ChartWidget::paintEvent(QPaintEvent*) {
    QPainter p(this);
    paintChart(p, rect());
}

} // namespace Platform
