#include "Processbar.h"

#include "data/Values.h"

#include <QColor>
#include <QFontMetrics>
#include <QFrame>
#include <QImage>
#include <QPainter>
#include <QResizeEvent>

#include <climits>
#include <cmath>

namespace MirtProcessBar {

namespace {

const QColor kWhite(255, 255, 255);
const QColor kDefaultBar(0, 0, 255);

// A colour number in the order 0x00BBGGRR; false for a value that is no such number.
bool colourNumber(const QVariant& value, QColor* colour) {
    bool ok = false;
    const double n = value.toDouble(&ok);
    if (!ok || !(n >= 0 && n <= 0xFFFFFF)) return false;
    const long bgr = std::lround(n);
    *colour = QColor(int(bgr & 0xFF), int((bgr >> 8) & 0xFF), int((bgr >> 16) & 0xFF));
    return true;
}

int roundedInt(double value) {
    return int(Platform::roundHalfEven(value));
}

} // namespace

// The drawing surface: keeps what was drawn in an image of its inner size, with the pen state of the
// drawing methods.
class ProcessSurface : public QFrame {
public:
    explicit ProcessSurface(QWidget* parent) : QFrame(parent) {
        setFrameStyle(QFrame::Box | QFrame::Plain);
        setLineWidth(1);
        QFont f = font();
        // One-bit text, so that the inverted percentage stays exactly the two colours of the bar.
        f.setStyleStrategy(QFont::NoAntialias);
        setFont(f);
        syncImage();
    }

    void setBorder(bool single) {
        setFrameStyle(single ? (QFrame::Box | QFrame::Plain) : QFrame::NoFrame);
        syncImage();
        update();
    }

    int innerWidth() const { return m_image.width(); }
    int innerHeight() const { return m_image.height(); }

    // A filled box from (x1, y1) to (x2, y2) in the current pen mode; a box that ends before it starts
    // (a negative value) draws nothing.
    void fillBox(int x1, int y1, int x2, int y2, const QColor& colour) {
        const QRect box(x1, y1, x2 - x1, y2 - y1);
        if (m_image.isNull() || box.isEmpty()) return;
        QPainter p(&m_image);
        p.setCompositionMode(m_notXor ? QPainter::RasterOp_NotSourceXorDestination
                                      : QPainter::CompositionMode_Source);
        p.fillRect(box, colour);
    }

    void printText(int x, int y, int width, int height, const QString& text) {
        if (m_image.isNull()) return;
        QPainter p(&m_image);
        p.setFont(font());
        p.setPen(m_pen);
        p.drawText(QRect(x, y, width, height), Qt::AlignLeft | Qt::AlignTop, text);
    }

    void clear() { m_image.fill(m_back); }

    QColor m_back = kWhite;
    QColor m_pen = Qt::black;
    bool m_notXor = false;

protected:
    void paintEvent(QPaintEvent* event) override {
        QFrame::paintEvent(event);
        QPainter p(this);
        p.drawImage(contentsRect().topLeft(), m_image);
    }
    void resizeEvent(QResizeEvent* event) override {
        QFrame::resizeEvent(event);
        syncImage();
    }

private:
    // The image follows the inner size and keeps what was drawn; new area shows the background.
    void syncImage() {
        const QSize size = contentsRect().size().expandedTo(QSize(0, 0));
        if (m_image.size() == size) return;
        QImage grown(size, QImage::Format_RGB32);
        grown.fill(m_back);
        if (!m_image.isNull() && !grown.isNull()) {
            QPainter p(&grown);
            p.drawImage(0, 0, m_image);
        }
        m_image = grown;
    }

    QImage m_image;
};

QString percentText(double value, int maxValue) {
    if (maxValue <= 0) return {};
    const float fraction = float(value / maxValue);
    const float hundredths = fraction * 100.0f;
    return QString::number(qlonglong(std::floor(double(hundredths) + 0.5))) + QLatin1Char('%');
}

Processbar::Processbar(QWidget* parent) : QWidget(parent), m_picbox(new ProcessSurface(this)) {
    m_picbox->setObjectName(QStringLiteral("picbox"));
    m_picbox->setGeometry(QRect(QPoint(0, 0), sizeHint()));
    resize(m_picbox->size());
}

Processbar::~Processbar() = default;

QSize Processbar::sizeHint() const {
    return QSize(4425 / 15, 330 / 15);
}

void Processbar::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_picbox->setGeometry(rect());
}

void Processbar::setBorderStyle(const QVariant& value) {
    m_borderStyle = Platform::leadingNumber(value.toString()) == 1.0 ? 1 : 0;
    m_picbox->setBorder(m_borderStyle == 1);
}

bool Processbar::setMaxValue(const QVariant& value) {
    const QString text = value.toString();
    if (!(Platform::leadingNumber(text) > 0)) {
        m_maxValue = 100;
        return true;
    }
    bool ok = false;
    const double number = text.trimmed().toDouble(&ok);
    if (!ok) return false;
    const double whole = Platform::roundHalfEven(number);
    if (whole > INT_MAX) return false;
    // A maximum that rounds to 0 would leave nothing to divide by.
    m_maxValue = whole >= 1 ? int(whole) : 100;
    return true;
}

// Above the maximum a value draws one less than the maximum; below 0 it is taken as it is.
double Processbar::limited(double value) const {
    return value > m_maxValue ? m_maxValue - 1 : value;
}

void Processbar::processbar(double nPercent) {
    const double fraction = limited(nPercent) / m_maxValue;
    QColor colour;
    if (colourNumber(m_foreColor, &colour))
        m_picbox->fillBox(0, 0, int(std::lround(fraction * m_picbox->innerWidth())), m_picbox->innerHeight(),
                          colour);
    m_picbox->repaint();
}

void Processbar::ProcessbarEx(double sngPercent) {
    const double value = limited(sngPercent);
    const float fraction = float(value / m_maxValue);

    // A colour of 0 draws blue; one that is no colour number (outside 0..0xFFFFFF, or not a number) sets no
    // pen and draws no bar, only the percentage in the pen colour the surface had.
    QColor bar;
    const bool usable = colourNumber(m_foreColor, &bar);
    if (usable && bar == QColor(Qt::black)) bar = kDefaultBar;
    ProcessSurface& s = *m_picbox;
    if (usable) s.m_pen = bar;
    s.m_back = kWhite;
    s.clear();

    const QString text = percentText(value, m_maxValue);
    const QFontMetrics metrics(s.font());
    const int tw = metrics.horizontalAdvance(text);
    const int th = metrics.height();
    const int x = roundedInt(s.width() / 2.0 - tw / 2.0);
    const int y = roundedInt(s.height() / 2.0 - th / 2.0);
    s.m_notXor = false;
    s.fillBox(x, y, x + tw, y + th, s.m_back);
    s.printText(x, y, tw, th, text);

    // Not-xor turns white into the bar colour and the bar-coloured text into white.
    s.m_notXor = true;
    if (usable && fraction > 0)
        s.fillBox(0, 0, int(std::lround(fraction * s.innerWidth())), s.innerHeight(), bar);
    s.repaint();
}

void Processbar::processbarStardard(double sngPercent) {
    ProcessSurface& s = *m_picbox;
    const int blockWidth = s.innerHeight() - 3;
    const int gap = 1;
    const double fraction = limited(sngPercent) / m_maxValue;

    QColor colour;
    if (colourNumber(m_foreColor, &colour))
        s.fillBox(0, gap, int(std::lround(fraction * s.innerWidth())), s.innerHeight() - 2 * gap, colour);
    if (blockWidth > 0) {
        const int blocks = roundedInt(double(s.innerWidth()) / blockWidth);
        for (int i = 1; i <= blocks; ++i)
            s.fillBox((blockWidth + gap) * i - gap, 0, (blockWidth + gap) * i, s.innerHeight(), s.m_back);
    }
    s.repaint();
}

} // namespace MirtProcessBar
