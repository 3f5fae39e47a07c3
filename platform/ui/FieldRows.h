#pragma once
// The entry fields of a dialog: a caption at the left of each field, one row each.
#include "platform_export.h"

#include <QList>
#include <utility>

class QGridLayout;
class QLabel;
class QLineEdit;
class QString;
class QWidget;

namespace Platform {

PLATFORM_EXPORT QLabel* makeLabel(QWidget* parent, const char* name, const QString& caption);
PLATFORM_EXPORT QLineEdit* makeLineEdit(QWidget* parent, const char* name);
// The pairs as rows of a grid, caption in column 0, field in column 1.
PLATFORM_EXPORT QGridLayout* fieldRows(const QList<std::pair<QLabel*, QWidget*>>& rows);

} // namespace Platform
