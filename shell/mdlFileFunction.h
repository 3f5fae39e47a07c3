#pragma once
#include <QString>

namespace MirtManage {

// The value of key in the settings file at path; "" when the file or the key is missing.
QString fnReadIni(const QString& path, const QString& key);

} // namespace MirtManage
