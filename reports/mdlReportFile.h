#pragma once
// Small pieces the report file windows share: the save dialog and file names.
#include <QString>

class QWidget;

namespace MirtManage {

// The save dialog with `filter`, proposing `proposed`; the accepted file with `.suffix` added when it is
// missing (any letter case, before the dialog asks about overwriting), or "" when the operator cancelled.
QString fnAskSaveFile(QWidget* parent, const QString& proposed, const QString& filter, const QString& suffix);

// A text as a file name: characters no file name may hold become "_".
QString fnFileTitle(QString title);

} // namespace MirtManage
