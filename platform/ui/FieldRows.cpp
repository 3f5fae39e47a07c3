/*
 * Makes a dialog's entry fields: makeLabel and makeLineEdit create named children of a parent, and
 * fieldRows lays caption and field pairs into a two-column grid, one pair per row.
 */
#include "FieldRows.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace Platform {

QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption) {
    auto* label = new QLabel(caption, parent);
    label->setObjectName(QLatin1String(name));
    return label;
}

QLineEdit* makeLineEdit(QWidget* parent, const char* name) {
    auto* box = new QLineEdit(parent);
    box->setObjectName(QLatin1String(name));
    return box;
}

QGridLayout* fieldRows(const QList<std::pair<QLabel*, QWidget*>>& rows) {
    // The grid has no parent here; it belongs to whatever widget the caller sets it on.
    auto* grid = new QGridLayout;
    for (int r = 0; r < rows.size(); ++r) {
        grid->addWidget(rows[r].first, r, 0);
        grid->addWidget(rows[r].second, r, 1);
    }
    return grid;
}

} // namespace Platform
