#pragma once
#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>
#include <functional>

namespace MirtDisplayGrid::detail {

// The row-number column. The grid fixes its width, so the view's layout takes that width whatever the
// hint says: the hint skips measuring the texts of up to 200 rows, which each fill would repeat.
class GridRowHeader : public QHeaderView {
public:
    explicit GridRowHeader(QWidget* parent) : QHeaderView(Qt::Vertical, parent) {
        setSectionsClickable(true); // as the view's own header
        setHighlightSections(true);
    }
    QSize sizeHint() const override {
        if (minimumWidth() != maximumWidth()) return QHeaderView::sizeHint();
        return {minimumWidth(), defaultSectionSize()};
    }
};

// The table inside the grid. The arrow keys are reported after the view has moved its current row,
// so a listener sees the row the user arrived at.
class GridView : public QTableView {
public:
    using QTableView::QTableView;
    std::function<void()> onArrow;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        const int key = event->key();
        QTableView::keyPressEvent(event);
        if ((key == Qt::Key_Up || key == Qt::Key_Down) && onArrow) onArrow();
    }
};

} // namespace MirtDisplayGrid::detail
