#pragma once
// A small chart: one data series of labelled rows drawn as a pie, as flat bars or as 3-D bars, with a
// title on top and a legend of colour and label for every row below. The operations carry the names the
// statistics window knows them by; rows and columns count from 1.
#include "platform_export.h"

#include <QColor>
#include <QImage>
#include <QList>
#include <QRectF>
#include <QString>
#include <QWidget>

class QPainter;

namespace Platform {

class PLATFORM_EXPORT ChartWidget : public QWidget {
    Q_OBJECT

public:
    enum ChartType { Bars3D = 0, Bars2D = 1, Pie2D = 14 };

    explicit ChartWidget(QWidget* parent = nullptr);

    // 14 pie, 1 bars, 0 3-D bars; any other value is ignored. The data stays.
    void ChartSetChartType(int type);
    void ChartSetColumnCount(int count);     // at least 1; only column 1 is drawn
    void ChartSetRowCount(int count);        // new rows are 0 with an empty label; rows beyond go
    void ChartSetColumn(int column);         // current column for ChartSetData, 1 at first
    void ChartSetRow(int row);               // current row, from 1; a row outside takes nothing
    void ChartSetData(const QString& value); // decimal text; not a number or negative gives 0
    void ChartSetRowLabel(const QString& label);
    void ChartSetTitle(const QString& title);

    int chartType() const { return m_type; }
    int columnCount() const { return m_columnCount; }
    int rowCount() const { return int(m_rows.size()); }
    int column() const { return m_column; }
    int row() const { return m_row; }
    double data(int row, int column = 1) const; // 0 outside
    QString rowLabel(int row) const;
    QString title() const { return m_title; }

    // Paints the whole chart into `area` (white background first). The widget paints through it too.
    void paintChart(QPainter& painter, const QRect& area) const;
    QImage renderImage(const QSize& size) const;

    // Where the series is drawn inside `area`, and the pie's bounding square there.
    QRectF plotRect(const QRect& area) const;
    QRectF pieRect(const QRect& area) const;
    // The colour of a row (from 1), from a fixed palette.
    static QColor rowColor(int row);

    QSize sizeHint() const override { return {400, 300}; }
    QSize minimumSizeHint() const override { return {160, 120}; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    struct Row {
        QList<double> values; // one per column
        QString label;
    };
    struct Layout {
        QRectF title, plot, legend;
        int legendColumns = 1;
        qreal entryWidth = 0, lineHeight = 0;
    };
    Layout layoutFor(const QRect& area) const;
    void paintPie(QPainter& p, const QRectF& plot) const;
    void paintBars(QPainter& p, const QRectF& plot, bool depth) const;
    void paintLegend(QPainter& p, const Layout& l) const;
    double maxValue() const;

    int m_type = Pie2D;
    int m_columnCount = 1;
    int m_column = 1;
    int m_row = 1;
    QList<Row> m_rows;
    QString m_title;
};

} // namespace Platform
