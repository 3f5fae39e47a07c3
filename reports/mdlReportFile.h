#pragma once
// Small pieces the report file windows share: their sheet, the save dialog and file names.
#include <QString>

class QWidget;

namespace Platform {
class SheetView;
}

namespace MirtManage {

// The window's sheet "Cell1" below its cool bar, a little clear of the bar and of the right and bottom edges
// and following the window, which opens at its usual size.
Platform::SheetView* fnAddReportSheet(QWidget* window, QWidget* coolBar);

// The save dialog with `filter`, proposing `proposed`; the accepted file with `.suffix` added when it is
// missing (any letter case, before the dialog asks about overwriting), or "" when the operator cancelled.
QString fnAskSaveFile(QWidget* parent, const QString& proposed, const QString& filter, const QString& suffix);

// A text as a file name: characters no file name may hold become "_".
QString fnFileTitle(QString title);

} // namespace MirtManage
