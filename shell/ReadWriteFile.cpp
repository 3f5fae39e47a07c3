#include "shell/ReadWriteFile.h"
#include "shell/mdlPublicFunction.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace MirtManage {

void ReadWriteFile::ReadFromIni(const QString& path, const QString& key, QString& value) {
    // Only a regular file is opened: a pipe or device in its place would keep the reader waiting.
    if (!QFileInfo(path).isFile()) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    QTextStream in(&file);
    QString line;
    while (in.readLineInto(&line)) {
        if (!line.contains(key)) continue;
        qsizetype eq = line.indexOf(QLatin1Char('='));
        if (eq < 0) {
            if (line == key) {
                value = QString();
                return;
            }
        } else if (fnTrimBlanks(line.left(eq)) == key) {
            value = fnTrimBlanks(line.mid(eq + 1));
            return;
        }
    }
}

} // namespace MirtManage
