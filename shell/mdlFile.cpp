#include "shell/mdlFile.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace MirtManage {

qint64 fnDeleteFiles(const QString& folder, const QString& extension, int& fileCount, int& folderCount) {
    // An empty path would mean the current folder, which was never asked for.
    if (folder.isEmpty()) return 0;
    QDir dir(folder);
    qint64 total = 0;
    const QDir::Filters all = QDir::NoDotAndDotDot | QDir::Hidden | QDir::System;

    // Subfolders first, remembered for later; a link to a folder could lead out of the tree.
    QStringList subfolders;
    for (const QFileInfo& entry : dir.entryInfoList(QDir::Dirs | all, QDir::Name)) {
        if (entry.isSymLink()) continue;
        subfolders << entry.fileName();
        ++folderCount;
    }

    QDir matching(folder);
    matching.setNameFilters({QStringLiteral("*") + extension});
    for (const QFileInfo& entry : matching.entryInfoList(QDir::Files | all, QDir::Name)) {
        if (entry.isDir()) continue;
        // A link counts as a file of no size of its own: the file it points to is not ours to weigh or
        // delete.
        total += entry.isSymLink() ? 0 : entry.size();
        ++fileCount;
        QFile::remove(entry.filePath()); // a file that cannot be deleted stays
    }

    for (const QString& name : subfolders)
        total += fnDeleteFiles(dir.filePath(name), extension, fileCount, folderCount);
    return total;
}

int fnMakeDir(const QString& path) {
    if (fnDirExists(path)) return 0;
    return QDir().mkdir(path) ? 1 : 0;
}

bool fnDirExists(const QString& path) {
    return !path.isEmpty() && QFileInfo(path).isDir();
}

QString fnTrimNull(QString& text) {
    qsizetype nul = text.indexOf(QChar(u'\0'));
    if (nul >= 0) text.truncate(nul);
    return text;
}

} // namespace MirtManage
