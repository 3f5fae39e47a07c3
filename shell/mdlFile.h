#pragma once
#include <QString>

namespace MirtManage {

// Deletes every file whose name ends with extension (any letter case) in folder and all its subfolders,
// keeping the folders and every other file. Returns the total size of the matched files; adds 1 to
// fileCount per matched file and 1 to folderCount per subfolder. Symbolic links are never followed:
// a matching link is removed itself, its target stays; a linked folder is not entered.
qint64 fnDeleteFiles(const QString& folder, const QString& extension, int& fileCount, int& folderCount);

// Creates the folder (its last level only) when it is missing: non-zero when created, else 0.
int fnMakeDir(const QString& path);

// Whether path is a folder.
bool fnDirExists(const QString& path);

// The text up to its first NUL character; text is shortened the same way.
QString fnTrimNull(QString& text);

} // namespace MirtManage
