// Writes the program's own icon, the picture its windows carry, as PNG files for the desktop's icon
// theme: mirticon FOLDER SIZE... writes FOLDER/SIZExSIZE/apps/mirtpeople.png for each size.
#include "shell/mdlPictures.h"

#include <QDir>
#include <QGuiApplication>
#include <QPixmap>
#include <cstdio>

int main(int argc, char* argv[]) {
    // Run by the build, where there may be no display.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    const QStringList args = QGuiApplication::arguments();
    if (args.size() < 3) {
        std::fprintf(stderr, "usage: mirticon FOLDER SIZE...\n");
        return 2;
    }
    for (const QString& arg : args.mid(2)) {
        bool ok = false;
        const int size = arg.toInt(&ok);
        if (!ok || size < 1 || size > 1024) {
            std::fprintf(stderr, "mirticon: not a size: %s\n", qPrintable(arg));
            return 2;
        }
        const QString folder = QStringLiteral("%1/%2x%2/apps").arg(args.at(1)).arg(size);
        const QString file = folder + QStringLiteral("/mirtpeople.png");
        // The same picture main.cpp gives every window.
        if (!QDir().mkpath(folder) ||
            !MirtManage::fnPanelPicture(QStringLiteral("rsxxgl"), 0, size).save(file, "PNG")) {
            std::fprintf(stderr, "mirticon: cannot write %s\n", qPrintable(file));
            return 1;
        }
    }
    return 0;
}
