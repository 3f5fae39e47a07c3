#pragma once
#include <QString>

namespace MirtManage {

// Reader of the settings file: lines of key = value, no sections, no comments.
class ReadWriteFile {
public:
    // Puts the value of the first line whose key matches (letter case included) into value; leaves
    // value unchanged when the file is missing or unreadable or no line matches.
    void ReadFromIni(const QString& path, const QString& key, QString& value);
};

} // namespace MirtManage
