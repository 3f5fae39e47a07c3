/*
 * Reads one settings value through a fresh ReadWriteFile; value stays empty if the reader sets
 * nothing.
 */
#include "shell/mdlFileFunction.h"
#include "shell/ReadWriteFile.h"

namespace MirtManage {

QString fnReadIni(const QString& path, const QString& key) {
    ReadWriteFile reader;
    QString value;
    reader.ReadFromIni(path, key, value);
    return value;
}

} // namespace MirtManage
