#pragma once
// What the delivered database holds besides its tables: the rows every installation starts with.
#include <QString>
#include <QVariant>
#include <QVector>

namespace MirtDb {

struct Rows {
    QString table;
    QStringList columns;
    QVector<QVariantList> values;
};

// One window under the rights model and its buttons ("BUTTON" control name or "TOOLBAR" key, caption).
struct CatalogueButton {
    QString type;
    QString code;
    QString caption;
};
struct CatalogueWindow {
    QString code;
    QString caption;
    QVector<CatalogueButton> buttons;
};

// The guarded windows, in MODULE_ID order starting at 1.
const QVector<CatalogueWindow>& guardedWindows();

// A code type: its number, its caption (the heading row) and its delivered items from CODE_ID 1 on.
struct CodeType {
    int type;
    QString caption;
    QStringList items;
};
const QVector<CodeType>& codeTypes();

// The rows of every table but USERS and CHS_CODE (those need the password hash and the character data);
// CODES rows leave PY_CODE and WB_CODE to the builder.
QVector<Rows> fixedRows();

// The first operator and the protected group.
constexpr int kAdminUserId = 1;
constexpr int kAdminGroupId = 2;
inline QString adminCode() {
    return QStringLiteral("admin");
}
inline QString adminGroupName() {
    return QStringLiteral("系统管理员");
}

} // namespace MirtDb
