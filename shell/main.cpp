// MirtManage: the program's entry. Finds the application home, fills a new one from the delivered
// files, then shows the login window.
#include "mdlDefineValue.h"
#include "mdlInitApp.h"
#include "mdlPictures.h"

#include "ui/MsgBox.h"

#include <QApplication>
#include <QDir>
#include <QFileInfo>

#include <csignal>

namespace {
// The delivered files lie beside the program when it runs from the build, or in the shared data
// folder when it is installed. No build folder is compiled in: an installed program must not depend
// on, or reveal, the machine it was built on.
QString deliveredDir() {
    const QString exeDir = QCoreApplication::applicationDirPath();
    const QString installed = exeDir + QStringLiteral("/../share/mirtpeople/delivered");
    for (const QString& candidate : {exeDir + QStringLiteral("/delivered"), installed})
        if (QFileInfo::exists(candidate + QStringLiteral("/mdb/mirtmanage.db")))
            return QDir(candidate).absolutePath();
    return QDir(installed).absolutePath();
}
} // namespace

int main(int argc, char* argv[]) {
    // A file written past the user's file-size limit fails with an error the writer reports and rolls back;
    // the default signal would end the program with the clerk's unsaved work.
    std::signal(SIGXFSZ, SIG_IGN);
    QApplication app(argc, argv);
    QApplication::setOrganizationName(QStringLiteral("Quorvik"));
    QApplication::setApplicationName(QStringLiteral("MirtPeople"));
    // No display name: X11 would append it to the caption of every window and message box.
    QApplication::setQuitOnLastWindowClosed(false);
    MirtManage::fnLoadQtTranslations();
    QApplication::setWindowIcon(QIcon(MirtManage::fnPanelPicture(QStringLiteral("rsxxgl"), 0, 32)));

    QString error, warning;
    const QString home = MirtManage::fnResolveHome(QApplication::arguments(), &error);
    if (home.isEmpty() || !MirtManage::fnPrepareHome(home, deliveredDir(), &error, &warning)) {
        Platform::msgBox(error, Platform::MsgOkOnly, Platform::MsgCritical, QStringLiteral("错误提示"));
        return 1;
    }
    if (!warning.isEmpty())
        Platform::msgBox(warning, Platform::MsgOkOnly, Platform::MsgExclamation, QStringLiteral("错误提示"));
    MirtManage::strAppPath = home;

    const int result = MirtManage::Main() ? QApplication::exec() : 0; // no login: the program ends
    // The shared connection goes while Qt's database registry still exists.
    MirtManage::cnnMain.close();
    return result;
}
