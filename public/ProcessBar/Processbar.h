#pragma once
#include "processbar_export.h"

#include <QString>
#include <QVariant>
#include <QWidget>

namespace MirtProcessBar {

// The percentage ProcessbarEx shows for a value on the scale 0 to maxValue: 50 of 200 gives "25%".
PROCESSBAR_EXPORT QString percentText(double value, int maxValue);

class ProcessSurface;

// A horizontal progress bar drawn on one surface `picbox` that fills the control. The drawing methods take
// a value on the scale 0 to MaxValue and repaint at once, so a caller's loop shows its progress without
// returning to the event loop. The surface keeps its drawing, its pen colour and pen mode between calls.
class PROCESSBAR_EXPORT Processbar : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int BorderStyle READ BorderStyle WRITE setBorderStyle)
    Q_PROPERTY(int MaxValue READ MaxValue WRITE setMaxValue)
    Q_PROPERTY(QVariant ForeColor READ ForeColor WRITE setForeColor)

public:
    explicit Processbar(QWidget* parent = nullptr);
    ~Processbar() override;

    // A plain bar in ForeColor, drawn over what the surface shows with its current pen mode.
    void processbar(double nPercent);
    // Clears the surface, shows the percentage centred and the bar over it, the text inverted where the
    // bar covers it.
    void ProcessbarEx(double sngPercent);
    // A bar in ForeColor cut into blocks by gaps in the background colour.
    void processbarStardard(double sngPercent);

    int BorderStyle() const { return m_borderStyle; }
    // 1 (a single line) when the value reads as the number 1, else 0 (no border).
    void setBorderStyle(const QVariant& value);
    int MaxValue() const { return m_maxValue; }
    // A value that is not a positive number stores 100. Returns false, and keeps the stored value, for a
    // maximum beyond the integer range or a text that starts with a positive number but is not one.
    bool setMaxValue(const QVariant& value);
    // The bar colour as a number in the order 0x00BBGGRR, kept as given.
    QVariant ForeColor() const { return m_foreColor; }
    void setForeColor(const QVariant& value) { m_foreColor = value; }

    QSize sizeHint() const override;

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    double limited(double value) const;

    ProcessSurface* m_picbox;
    int m_borderStyle = 1;
    int m_maxValue = 100;
    QVariant m_foreColor = 0xFF0000;
};

} // namespace MirtProcessBar
