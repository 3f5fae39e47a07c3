#pragma once
// The connection settings and the opening of the shared connection.
#include "data/Connection.h"

namespace MirtManage {

void fnLoadDbSetting();
void fnSaveDbSetting();
// The description for the current intDbType; kind 0 also sets strMdbPath. Any other kind gives a
// description that no engine opens.
Platform::ConnectionInfo fnGetConnectString();
// Opens cnnMain, then runs the start-up initialisation and builds the code-name maps.
bool fnOpenConnection();

extern const QString strRegistryPath; // "SoftWare\Quorvik\MirtPeople\"

} // namespace MirtManage
