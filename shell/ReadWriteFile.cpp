#include "shell/ReadWriteFile.h"

#include <QFile>
#include <QFileInfo>
#include <QTextStream>

namespace MirtManage {

namespace {
QString trimSpaces(const QString& text) {
    qsizetype first = 0, last = text.size();
    while (first < last && text.at(first) == QLatin1Char(' '))
        ++first;
    while (last > first && text.at(last - 1) == QLatin1Char(' '))
        --last;
    return text.mid(first, last - first);
}
} // namespace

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
        } else if (trimSpaces(line.left(eq)) == key) {
            value = trimSpaces(line.mid(eq + 1));
            return;
        }
    }
}

} // namespace MirtManage
