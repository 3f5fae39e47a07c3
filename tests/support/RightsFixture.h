#pragma once
// The delivered database opened as the shared connection, as after operator 1's login.
#include "TestSupport.h"
#include "shell/frmRight.h"
#include "shell/mdlDefineValue.h"

#include "data/DbError.h"
#include "data/PasswordHash.h"
#include "ui/Forms.h"

#include <QCoreApplication>
#include <QStringList>
#include <QTreeWidget>
#include <QtTest>
#include <memory>

namespace RightsFixture {

// Operator `userId` logged in, as the login window leaves it: number, code, name and group from the row.
inline void loginAs(int userId) {
    Platform::Recordset rs = MirtManage::cnnMain.query(
        QStringLiteral("SELECT USER_CODE,USER_NAME,GROUP_ID FROM USERS WHERE USER_ID=?"), {userId});
    MirtManage::intUserId = userId;
    MirtManage::strUserCode = rs.value(QStringLiteral("USER_CODE")).toString();
    MirtManage::strUserName = rs.value(QStringLiteral("USER_NAME")).toString();
    MirtManage::intGroupId = rs.value(QStringLiteral("GROUP_ID")).toInt();
}

struct Session {
    explicit Session(int kind) : db(kind) {
        MirtManage::strConnection = db.info();
        MirtManage::cnnMain.open(db.info());
        MirtManage::strAppPath = home.path();
        loginAs(1);
    }
    ~Session() {
        Platform::destroyAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        MirtManage::cnnMain.close();
        MirtManage::strAppPath.clear();
    }
    TestSupport::DeliveredDb db;
    TestSupport::TempHome home{false};
};

inline void exec(const QString& sql, const QVariantList& params = {}) {
    MirtManage::cnnMain.execute(sql, params);
}

inline int count(const QString& sql, const QVariantList& params = {}) {
    Platform::Recordset rs = MirtManage::cnnMain.query(sql, params);
    return rs.value(0).toInt();
}

// Every row of a query, one text per row with the columns joined by "|", sorted.
inline QStringList rows(const QString& sql, const QVariantList& params = {}) {
    Platform::Recordset rs = MirtManage::cnnMain.query(sql, params);
    QStringList out;
    for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
        QStringList cols;
        for (int i = 0; i < rs.fieldCount(); ++i)
            cols << rs.value(i).toString();
        out << cols.join(QLatin1Char('|'));
    }
    out.sort();
    return out;
}

inline int moduleId(const QString& code) {
    return count(QStringLiteral("SELECT MODULE_ID FROM MODULES WHERE MODULE_CODE=?"), {code});
}

// Makes `event` ("INSERT", "UPDATE" or "DELETE") on `table` fail with "refused by test" whenever `when` (a
// condition on NEW or OLD; empty for always) holds, on either engine, until allowWrites.
inline void refuseWrites(const QString& table, const QString& event, const QString& when = QString()) {
    const QString name = QStringLiteral("refuse_%1_%2").arg(table, event);
    if (MirtManage::cnnMain.kind() == Platform::DbSqlite) {
        exec(QStringLiteral(
                 "CREATE TRIGGER %1 BEFORE %2 ON %3 %4 BEGIN SELECT RAISE(ABORT,'refused by test'); END")
                 .arg(name, event, table, when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when));
    } else {
        exec(QStringLiteral(
            "CREATE OR REPLACE FUNCTION refuse_write() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
            "'refused by test'; END $$ LANGUAGE plpgsql"));
        exec(QStringLiteral(
                 "CREATE TRIGGER %1 BEFORE %2 ON %3 FOR EACH ROW %4 EXECUTE FUNCTION refuse_write()")
                 .arg(name, event, table,
                      when.isEmpty() ? QString() : QStringLiteral("WHEN (") + when + QLatin1Char(')')));
    }
}

inline void allowWrites(const QString& table, const QString& event) {
    const QString name = QStringLiteral("refuse_%1_%2").arg(table, event);
    exec(MirtManage::cnnMain.kind() == Platform::DbSqlite
             ? QStringLiteral("DROP TRIGGER %1").arg(name)
             : QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table));
}

// A second group with one operator in it.
inline void addGroup3() {
    exec(QStringLiteral("INSERT INTO USERGROUP (GROUP_ID,GROUP_NAME,GROUP_DECS) VALUES (3,'录入组','')"));
    exec(QStringLiteral("INSERT INTO USERS (USER_ID,GROUP_ID,USER_CODE,USER_NAME,USER_PASS) VALUES "
                        "(2,3,'clerk','录入员',?)"),
         {Platform::hashPassword(QStringLiteral("clerk"))});
}

// Group 3 with its operator 2 logged in.
inline void loginGroup3() {
    addGroup3();
    loginAs(2);
}

inline void grant(int group, const QString& module, const QString& func) {
    exec(QStringLiteral(
             "INSERT INTO GRIGHT (GROUP_ID,SYS_CODE,GROUP_CODE,MODULE_ID,FUNC_CODE) VALUES (?,1,1,?,?)"),
         {group, moduleId(module), func});
}

// The other clerk: a connection of its own to the same database.
struct OtherClerk {
    OtherClerk() { conn.open(MirtManage::strConnection); }
    void run(const QString& sql, const QVariantList& params = {}) { conn.execute(sql, params); }
    Platform::Connection conn;
};

// The rights editor opened as the dispatcher does, with the group clicked; nullptr when it does not show it.
inline MirtManage::frmRight* rightsEditorOf(int groupId) {
    auto* w = Platform::form<MirtManage::frmRight>();
    Platform::showMdiChild(w);
    if (!QTest::qWaitForWindowActive(w)) return nullptr;
    for (int i = 0; i < w->lvRole->topLevelItemCount(); ++i) {
        QTreeWidgetItem* item = w->lvRole->topLevelItem(i);
        if (MirtManage::frmRight::nodeKey(item) == QStringLiteral("UserGroup_%1").arg(groupId))
            QTest::mouseClick(w->lvRole->viewport(), Qt::LeftButton, {},
                              w->lvRole->visualItemRect(item).center());
    }
    return w->shownGroup() == groupId ? w : nullptr;
}

} // namespace RightsFixture
