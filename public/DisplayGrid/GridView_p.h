#pragma once
#include <QKeyEvent>
#include <QTableView>
#include <functional>

namespace MirtDisplayGrid::detail {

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
