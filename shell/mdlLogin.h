#pragma once
// The connection settings and the opening of the shared connection.
#include "data/Connection.h"

namespace MirtManage {

void fnLoadDbSetting();
// False when a database password was given but could not be kept (no protect key or no credential
// store): it is then not kept at all, never written in clear.
bool fnSaveDbSetting();
// The description for the current intDbType; kind 0 also sets strMdbPath. Any other kind gives a
// description that no engine opens.
Platform::ConnectionInfo fnGetConnectString();
// Opens cnnMain, then runs the start-up initialisation and builds the code-name maps.
// On failure `reason` (when given) receives the database's description of what went wrong.
bool fnOpenConnection(QString* reason = nullptr);

extern const QString strRegistryPath; // "SoftWare\Quorvik\MirtPeople\"

} // namespace MirtManage
