#include "mdlReportFile.h"

#include "ui/FileDialogs.h"
#include "ui/KeyedToolBar.h"

#include <QIcon>
#include <QWidget>

namespace MirtManage {

void fnAddReportButtons(Platform::KeyedToolBar* bar, const QList<ReportButton>& buttons) {
    for (const ReportButton& b : buttons)
        bar->addButton(QString::fromLatin1(b.key), QString::fromUtf8(b.caption),
                       QIcon::fromTheme(QString::fromLatin1(b.theme), bar->style()->standardIcon(b.icon)),
                       QString::fromUtf8(b.tip));
}

QString fnAskSaveFile(QWidget* parent, const QString& proposed, const QString& filter,
                      const QString& suffix) {
    return Platform::getSaveFileName(parent, QString(), proposed, filter, suffix);
}

QString fnFileTitle(QString title) {
    for (const QChar c : QStringLiteral("/\\:*?\"<>|"))
        title.replace(c, QLatin1Char('_'));
    return title;
}

} // namespace MirtManage
