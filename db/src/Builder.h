#pragma once
// Creates the delivered schema and rows on an open connection (either engine).
#include "data/Connection.h"

#include <QHash>
#include <QString>
#include <QStringList>

namespace MirtDb {

// The statements of the schema, in order.
QStringList schemaStatements(); // throws Platform::DbError when the embedded schema is missing
// The names of the tables the schema creates, in order.
QStringList tableNames();

// Character -> (pinyin, wubi) from the embedded character-code file.
struct CharCodes {
    QString py;
    QString wb;
};
QHash<QChar, CharCodes> characterCodes(); // throws Platform::DbError

// Creates every table and fills the delivered rows. Runs inside the caller's transaction.
void build(Platform::Connection& c); // throws Platform::DbError

} // namespace MirtDb
