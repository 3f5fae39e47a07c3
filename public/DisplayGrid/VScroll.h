#pragma once
// The page control of a display grid: a row bar over a page bar. It keeps nothing between sessions.
#include "displaygrid_export.h"

#include <QWidget>

class QScrollBar;

namespace MirtDisplayGrid {

class MIRTDISPLAYGRID_EXPORT VScroll : public QWidget {
    Q_OBJECT
    Q_PROPERTY(int RowMaxValue READ RowMaxValue WRITE setRowMaxValue STORED false)
    Q_PROPERTY(int PageMaxValue READ PageMaxValue WRITE setPageMaxValue STORED false)
    Q_PROPERTY(int RowCurrentValue READ RowCurrentValue WRITE setRowCurrentValue STORED false)
    Q_PROPERTY(int PageCurrentValue READ PageCurrentValue WRITE setPageCurrentValue STORED false)
    Q_PROPERTY(bool SetCurrentValue READ SetCurrentValue WRITE setSetCurrentValue STORED false)

public:
    explicit VScroll(QWidget* parent = nullptr);

    int RowMaxValue() const { return m_rowMax; }
    void setRowMaxValue(int value);
    int PageMaxValue() const { return m_pageMax; }
    void setPageMaxValue(int value);
    int RowCurrentValue() const;
    void setRowCurrentValue(int value);
    int PageCurrentValue() const;
    void setPageCurrentValue(int value);
    // While true, moving a bar raises no event (the grid moves them itself).
    bool SetCurrentValue() const { return m_silent; }
    void setSetCurrentValue(bool silent) { m_silent = silent; }

    QScrollBar* ScrollRow() const { return m_row; }
    QScrollBar* ScrollPage() const { return m_page; }

signals:
    void PageChanged();
    void RowChanged();

protected:
    void resizeEvent(QResizeEvent* event) override;

private:
    QScrollBar* m_row;
    QScrollBar* m_page;
    int m_rowMax = 0;
    int m_pageMax = 0;
    bool m_silent = false;
};

} // namespace MirtDisplayGrid
