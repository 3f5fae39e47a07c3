#include "shell/ReadWriteFile.h"
#include "shell/mdlPublicFunction.h"

#include <QFile>
#include <QFileInfo>

namespace MirtManage {

void ReadWriteFile::ReadFromIni(const QString& path, const QString& key, QString& value) {
    // Only a regular file is opened: a pipe or device in its place would keep the reader waiting.
    if (!QFileInfo(path).isFile()) return;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly | QIODevice::Text)) return;
    // Line by line, each line at most kLongestLine bytes: a huge or damaged file is never held whole.
    constexpr qint64 kLongestLine = 64 * 1024;
    bool first = true;
    while (!file.atEnd()) {
        QByteArray raw = file.readLine(kLongestLine);
        if (first && raw.startsWith("\xEF\xBB\xBF")) raw.remove(0, 3); // a byte-order mark
        first = false;
        if (raw.isEmpty() && file.error() != QFileDevice::NoError) return;
        if (raw.size() >= kLongestLine - 1 && !raw.endsWith('\n')) {
            // No setting is this long: skip the rest of the line.
            while (!file.atEnd() && !file.readLine(kLongestLine).endsWith('\n')) {
            }
            continue;
        }
        if (raw.endsWith('\n')) raw.chop(1);
        const QString line = QString::fromUtf8(raw);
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
