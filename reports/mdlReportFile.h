#pragma once
// Small pieces the report file windows share: their toolbars and the save dialog.
#include <QList>
#include <QString>
#include <QStyle>

class QWidget;

namespace Platform {
class KeyedToolBar;
}

namespace MirtManage {

struct ReportButton {
    const char* key;
    const char* caption;
    const char* tip;
    const char* theme; // the desktop's icon where it has one
    QStyle::StandardPixmap icon;
};

// Adds the buttons in order, each with the desktop's icon or a standard one.
void fnAddReportButtons(Platform::KeyedToolBar* bar, const QList<ReportButton>& buttons);

// The save dialog with `filter`, proposing `proposed`; the accepted file with `.suffix` added when it is
// missing (any letter case, before the dialog asks about overwriting), or "" when the operator cancelled.
QString fnAskSaveFile(QWidget* parent, const QString& proposed, const QString& filter, const QString& suffix);

// A text as a file name: characters no file name may hold become "_".
QString fnFileTitle(QString title);

} // namespace MirtManage
