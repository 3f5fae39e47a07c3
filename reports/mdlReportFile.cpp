#include "mdlReportFile.h"

#include "ui/FileDialogs.h"

#include <QWidget>

namespace MirtManage {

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
