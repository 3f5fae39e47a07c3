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

// A failed save or export (`rc` below 1) shows `text` (its "错误码=" included) with the code and the reason
// on a second line; false then.
bool fnFileWritten(int rc, const QString& text);
// A failed print (`rc` negative: the printer did not start, the PDF file was refused or not written) shows
// so; a cancelled print shows nothing.
void fnPrintResult(int rc);

// A text as a file name: characters no file name may hold become "_".
QString fnFileTitle(QString title);
// Where a report's save dialog starts and what its print to PDF proposes (with ".pdf"): the report's title as
// a file name, in the folder the clerk used last; "报表" without a title, never the folder itself.
QString fnProposedFile(const QString& title);

} // namespace MirtManage
