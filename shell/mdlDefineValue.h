#pragma once
// Program-wide values shared by every window. They live for the whole run and start empty.
#include "data/Connection.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <array>

namespace MirtManage {

// The one shared connection and the description that opened it; a transaction writes through the
// program's kept writing connection for strConnection.
extern Platform::Connection cnnMain;
extern Platform::ConnectionInfo strConnection;

// Database kind: 0 the local SQLite file, 1 PostgreSQL; any other value builds no connection.
extern int intDbType;
extern QString strServerName, strDbName, strDbUserName, strDbPassword;
extern QString strMdbPath;

// The application home (the "program folder"): database, templates, forms, settings file, help pages.
extern QString strAppPath;

// The logged-in operator. The typed password is never kept.
extern QString strUserCode;
extern int intUserId;
extern QString strUserName;
extern int intGroupId;

extern int intStartYear;
extern std::array<QString, 7> strSearchFields;
extern QString strCompanyName;
extern int intFscRybl; // non-production ceiling, percent
extern int intCjRybl;  // disabled ratio, percent
extern QString strIniFile;

// Edit-dialog hand-over between a list window and its entry dialog.
extern bool blnDataChanged;
extern QString strEditMode, strEditKey, strEditName, strEditId;
extern QStringList strEditValues;

// The personnel list's shown columns, one row each: FIELDNAME, ALLIGNMENT, TYPECODE, WIDTH (twips) as
// texts; an empty row ends the table.
extern QVector<std::array<QString, 4>> strPeopleColumns;

} // namespace MirtManage
