#include "mdlLogin.h"
#include "RegistryAccess.h"
#include "mdlCodesMap.h"
#include "mdlDbProcess.h"
#include "mdlDefineValue.h"
#include "mdlInitApp.h"

#include "data/Connection.h"
#include "data/DbError.h"
#include "data/Values.h"

#include <QDir>

namespace MirtManage {

const QString strRegistryPath = QStringLiteral("SoftWare\\Quorvik\\MirtPeople\\");

void fnLoadDbSetting() {
    RegistryAccess& reg = objRegistry();
    double kind = Platform::roundHalfEven(
        Platform::leadingNumber(reg.ReadValue(strRegistryPath, QStringLiteral("DbType"))));
    intDbType = (kind >= -32768 && kind <= 32767) ? int(kind) : -1;
    strServerName = reg.ReadValue(strRegistryPath, QStringLiteral("ServerName"));
    strDbName = reg.ReadValue(strRegistryPath, QStringLiteral("DbName"));
    strDbUserName = reg.ReadValue(strRegistryPath, QStringLiteral("DbUserName"));
    // Only the credential store holds the password; without a protect key there is none.
    const QString key = fnProtectKey();
    strDbPassword =
        key.isEmpty() ? QString() : reg.ReadValue(strRegistryPath, QStringLiteral("DbPassword"), key);
}

bool fnSaveDbSetting() {
    RegistryAccess& reg = objRegistry();
    reg.WriteValue(strRegistryPath, QStringLiteral("DbType"), QString::number(intDbType));
    reg.WriteValue(strRegistryPath, QStringLiteral("ServerName"), strServerName);
    reg.WriteValue(strRegistryPath, QStringLiteral("DbName"), strDbName);
    reg.WriteValue(strRegistryPath, QStringLiteral("DbUserName"), strDbUserName);
    // A clear copy left by an older settings file goes whatever happens next.
    reg.RemoveValue(strRegistryPath, QStringLiteral("DbPassword"));
    const QString key = fnProtectKey();
    const bool kept =
        !key.isEmpty() && reg.WriteValue(strRegistryPath, QStringLiteral("DbPassword"), strDbPassword, key);
    return kept || strDbPassword.isEmpty();
}

Platform::ConnectionInfo fnGetConnectString() {
    Platform::ConnectionInfo info;
    info.kind = intDbType;
    if (intDbType == Platform::DbSqlite) {
        strMdbPath = QDir(strAppPath).filePath(QStringLiteral("mdb/mirtmanage.db"));
        info.filePath = strMdbPath;
        info.password = fnLocalDbPassword();
    } else if (intDbType == Platform::DbPostgres) {
        info.user = strDbUserName;
        info.password = strDbPassword;
        info.database = strDbName;
        info.server = strServerName;
    }
    return info;
}

bool fnOpenConnection(QString* reason) {
    try {
        strConnection = fnGetConnectString();
        // Writes go to the database just chosen, never through a connection kept for the last one.
        Platform::closeKeptConnections();
        if (cnnMain.isOpen()) cnnMain.close();
        cnnMain.open(strConnection);
        fnInitApp();
        // Only now is the database known to be the system's (its company table was read): what the program
        // adds to it (an index, the save marks' table) may be made.
        fnEnsureIndexes();
        Platform::ensureSaveMarks(cnnMain);
    } catch (const Platform::DbError& e) {
        if (reason) *reason = e.description();
        return false;
    }
    fnSetCodesMap();
    return true;
}

} // namespace MirtManage
