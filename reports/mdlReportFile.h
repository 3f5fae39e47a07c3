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

// The file a window's sheet shows, opened whole. Every window that opens a sheet file and saves it back (the
// government form, the template designer, the report viewer) opens through one and asks it before each save
// and export: a sheet whose file failed to open is empty, and written over that file, or exported, it would
// lose what the file held.
class ReportFile {
public:
    // Reads `file` aside. Opened: it replaces what `sheet` shows and is the file saved to; 1. Otherwise the
    // failure is said, `text` (its "错误码=" included) with the code and the reason on a second line; with
    // `keepShown` the sheet and its file stay as they were, else the sheet is emptied and nothing is saved
    // until a file opens. The code.
    int open(Platform::SheetView* sheet, const QString& file, const QString& text, bool keepShown = false);
    // A failure found before `file` could be read (a template outside its folder, a form that cannot be
    // made): said as above with `reason`, the sheet emptied.
    void refuse(Platform::SheetView* sheet, const QString& file, const QString& text, int code,
                const QString& reason);
    // No file any more; the sheet stays as it is, but is not saved.
    void forget() {
        m_file.clear();
        m_failed.clear();
    }
    // The file the sheet shows; "" when none is open.
    const QString& file() const { return m_file; }
    // Before a save or export: true when a file is open; otherwise says `text` with -1 and why, and false.
    bool mayWrite(const QString& text) const;
    // Before a print or preview, the same: an empty sheet printed would be a blank page over nothing the
    // clerk asked for.
    bool mayPrint(const QString& text) const;
    // A print or preview of the sheet, refused as mayPrint says; the printer's answer shown as
    // fnPrintResult does.
    void print(Platform::SheetView* sheet, bool preview, bool chooser) const;

private:
    bool mayUse(const QString& text, const QString& nothing, const QString& blank) const;

    QString m_file;
    QString m_failed; // the file that failed to open, while none is open
};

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
