/*
 * Holds the storage for the program-wide values the header declares. The numbers start at 0, the
 * texts and lists empty and blnDataChanged false, until connecting and login fill them.
 */
#include "mdlDefineValue.h"

namespace MirtManage {

Platform::Connection cnnMain;
Platform::ConnectionInfo strConnection;
int intDbType = 0;
QString strServerName, strDbName, strDbUserName, strDbPassword;
QString strMdbPath;
QString strAppPath;
QString strUserCode;
int intUserId = 0;
QString strUserName;
int intGroupId = 0;
int intStartYear = 0;
std::array<QString, 7> strSearchFields;
QString strCompanyName;
int intFscRybl = 0;
int intCjRybl = 0;
QString strIniFile;
bool blnDataChanged = false;
QString strEditMode, strEditKey, strEditName, strEditId;
QStringList strEditValues;
QVector<std::array<QString, 4>> strPeopleColumns;

} // namespace MirtManage
