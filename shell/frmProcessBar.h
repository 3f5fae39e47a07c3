#pragma once
// A borderless window with one progress bar, shown by a loop that loads many rows. The caller shows
// it, calls fnInitProcessBar once, fnSetProcessBar per row and fnEndProcessBar at the end, then unloads it.
#include "ui/Forms.h"

#include <QWidget>

namespace MirtProcessBar {
class Processbar;
}

namespace MirtManage {

class frmProcessBar : public QWidget, public Platform::FormBase {
    Q_OBJECT
public:
    frmProcessBar();

    void fnInitProcessBar(qint32 lngMax);
    void fnSetProcessBar(int intStep);
    void fnEndProcessBar();

    qint32 CurrentValue() const { return m_currentValue; }
    void setCurrentValue(qint32 value) { m_currentValue = value; }

    MirtProcessBar::Processbar* processbar1() const { return m_bar; }

private:
    MirtProcessBar::Processbar* m_bar;
    qint32 m_currentValue = 0;
    QString m_drawnText; // what the bar showed last
    qint64 m_drawnLength = -1;
};

// The progress window for a loop over `count` rows, shown only above `threshold` rows (a short loop ends
// before a window could be seen); it is ended and unloaded when the scope ends, on every path, or earlier
// by finish() (before a message box, say).
class ProgressScope {
public:
    explicit ProgressScope(qint32 count, qint32 threshold = 100);
    ~ProgressScope();
    ProgressScope(const ProgressScope&) = delete;
    ProgressScope& operator=(const ProgressScope&) = delete;

    void step(int rows); // nothing when the window is not shown
    void finish();
    bool shown() const { return m_bar != nullptr; }

private:
    frmProcessBar* m_bar = nullptr;
};

} // namespace MirtManage
