#pragma once
// Shared by the salary-area tests: the delivered database as the shared connection (RightsFixture), a
// trigger that makes chosen writes fail on either engine, and message texts.
#include "../rights/RightsFixture.h"

#include "ui/MsgBox.h"

#include <QStringList>

namespace SalaryFixture {

// Makes `event` ("INSERT" or "UPDATE") on `table` fail with "refused" whenever `when` (a condition on
// NEW, or empty for always) holds.
inline void refuseWrites(const QString& table, const QString& event, const QString& when = QString()) {
    using RightsFixture::exec;
    if (MirtManage::cnnMain.kind() == Platform::DbSqlite) {
        exec(QStringLiteral(
                 "CREATE TRIGGER refuse_%1 BEFORE %1 ON %2 %3 BEGIN SELECT RAISE(ABORT,'refused'); END")
                 .arg(event, table, when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when));
    } else {
        exec(QStringLiteral(
            "CREATE OR REPLACE FUNCTION refuse_write() RETURNS trigger AS $$ BEGIN RAISE EXCEPTION "
            "'refused'; END $$ LANGUAGE plpgsql"));
        exec(QStringLiteral(
                 "CREATE TRIGGER refuse_%1 BEFORE %1 ON %2 FOR EACH ROW %3 EXECUTE FUNCTION refuse_write()")
                 .arg(event, table,
                      when.isEmpty() ? QString() : QStringLiteral("WHEN (") + when + QLatin1Char(')')));
    }
}

inline QStringList texts(const Platform::MsgBoxRecorder& rec) {
    QStringList out;
    for (const Platform::MsgRecord& m : rec.messages())
        out << m.text;
    return out;
}

} // namespace SalaryFixture
