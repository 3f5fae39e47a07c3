/*
 * Checks the personnel data routines for each engine that TestSupport::addEngineRows lists. They
 * cover conversions that copy a person to a new row and close the old one, and transfers recorded
 * in PEOPLETURN. They also cover single-field lookups, the search by a field, the check whether a
 * number belongs to another person, and the date conditions for totals. Each test opens a
 * RightsFixture::Session for its engine and seeds rows with addPerson or exec. It then compares
 * whole rows through readPerson or whole tables through snapshot. Platform::MsgBoxRecorder
 * captures message boxes, so both the failures that must stay silent and those that must speak are
 * checked.
 */
#include "PeopleFixture.h"
#include "personnel/mdlPeopleSaveData.h"
#include "personnel/mdlSearchData.h"
#include "shell/mdlDbProcess.h"
#include "ui/MsgBox.h"

#include <QtTest>
#include <functional>

using namespace MirtManage;
using namespace PeopleFixture;
using RightsFixture::allowWrites;
using RightsFixture::count;
using RightsFixture::exec;
using RightsFixture::refuseWrites;

// Each test has a matching _data slot, so QtTest runs it once per engine row.
class tst_personneldata : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::usePrivateSettings(); }

    // The copy holds the old row's 50 columns but for the conversion's own; the old row is closed.
    void conversions_data() { TestSupport::addEngineRows(); }
    void conversions() {
        // MIRT_FETCH_ENGINE takes the engine column of the current data row into kind, which the
        // session below opens.
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        Platform::MsgBoxRecorder msgs;
        // Persons 7 and 3 are bystanders that no conversion touches; the final row count of 2 plus
        // 2 per case relies on them.
        MIRT_NOTHROW(addPerson(7, {{QStringLiteral("RYLX"), 1}}));
        MIRT_NOTHROW(addPerson(3));
        // These texts carry quotes, SQL comment marks, LIKE wildcards and a backslash; the last
        // case expects them stored character for character.
        const QString hostile = QStringLiteral("'; DROP TABLE MIRTPEOPLE; --");
        const QString odd = QStringLiteral("%_\\O'Brien");

        // run performs one conversion on the given ID and returns its status; changed lists the
        // columns the copy differs in besides ID and JCRQ; reason is the LZYY text the closed row
        // must get.
        struct Case {
            const char* what;
            std::function<int(qint32)> run;
            QVariantMap changed;
            QString reason;
        };
        // D is the date every case must store, although the inputs pad it with spaces before,
        // after or around it, so the routines trim it.
        const QString D = QStringLiteral("2004-12-31");
        const Case cases[] = {
            {"to non-production",
             [](qint32 id) {
                 return fnExchangeRylx(id, QStringLiteral(" 2004-12-31 "), QStringLiteral("SCTOFSC"));
             },
             {{QStringLiteral("RYLX"), QStringLiteral("1")}},
             QStringLiteral("由生产人员转成")},
            {"to production",
             [](qint32 id) {
                 return fnExchangeRylx(id, QStringLiteral("2004-12-31"), QStringLiteral("FSCTOSC"));
             },
             {{QStringLiteral("RYLX"), QStringLiteral("0")}},
             QStringLiteral("由非生产人员转成")},
            {"empty key converts to production",
             [](qint32 id) { return fnExchangeRylx(id, QStringLiteral("2004-12-31"), QString()); },
             {{QStringLiteral("RYLX"), QStringLiteral("0")}},
             QStringLiteral("由非生产人员转成")},
            {"disabled to healthy",
             [](qint32 id) { return fnExchangeCjToJk(id, QStringLiteral("2004-12-31 ")); },
             {{QStringLiteral("JKCJ"), QStringLiteral("1")},
              {QStringLiteral("CJQK"), QString()},
              {QStringLiteral("CJYY"), QString()},
              {QStringLiteral("CJZH"), QString()},
              {QStringLiteral("CJZFZJG"), QStringLiteral("0")},
              {QStringLiteral("CJCD"), QString()},
              {QStringLiteral("SGZFZJG"), QStringLiteral("0")}},
             QStringLiteral("由残疾转健康人员转成")},
            {"healthy to disabled, texts trimmed and literal",
             [&](qint32 id) {
                 // Spaces are added around both texts, and the expected CJQK and CJZH are the bare
                 // values: the third argument goes to CJQK, the fourth to CJZH.
                 return fnExchangeJkToCj(id, QStringLiteral(" 2004-12-31"),
                                         QLatin1Char(' ') + odd + QLatin1Char(' '),
                                         hostile + QLatin1Char(' '));
             },
             {{QStringLiteral("JKCJ"), QStringLiteral("0")},
              {QStringLiteral("CJQK"), odd},
              {QStringLiteral("CJZH"), hostile}},
             QStringLiteral("由健康转残疾人员转成")},
        };
        // person takes the values 100 to 500; person % 2 is 0 for each, so every person starts
        // with JKCJ 0 whichever conversion runs.
        int person = 0;
        for (const Case& c : cases) {
            person += 100; // the copy takes MAX+1, so persons stand apart
            MIRT_NOTHROW(addPerson(person, {{QStringLiteral("JKCJ"), person % 2}}));
            // Read before the conversion: in the first round the rows are 3, 7 and 100, so the
            // copy must get 101, well below the next person, 200.
            const qint32 newId =
                cnnMain.query(QStringLiteral("SELECT MAX(ID) + 1 FROM MIRTPEOPLE")).value(0).toInt();
            const QVariantMap before = readPerson(person);
            // Status 0 means the conversion took place; any other status fails with the case name.
            QVERIFY2(c.run(person) == 0, c.what);

            QVariantMap expected = before;
            // readPerson gives values as text, so the new ID is compared as a string.
            expected[QStringLiteral("ID")] = QString::number(newId);
            expected[QStringLiteral("JCRQ")] = D;
            for (auto it = c.changed.begin(); it != c.changed.end(); ++it)
                expected[it.key()] = it.value();
            // Every column of the old row is checked in the copy, so a column not carried over is
            // reported with its name and both values.
            const QVariantMap copy = readPerson(newId);
            for (auto it = expected.begin(); it != expected.end(); ++it)
                QVERIFY2(copy.value(it.key()) == it.value(),
                         qPrintable(QStringLiteral("%1: %2 is '%3', expected '%4'")
                                        .arg(QLatin1String(c.what), it.key(), copy.value(it.key()).toString(),
                                             it.value().toString())));

            // The old row may differ only in state 2, the leaving date and the reason; comparing
            // the whole map catches any other change.
            QVariantMap closed = before;
            closed[QStringLiteral("RYZT")] = QStringLiteral("2");
            closed[QStringLiteral("LCRQ")] = D;
            closed[QStringLiteral("LZYY")] = c.reason;
            QCOMPARE(readPerson(person), closed);

            // Converted once: the closed row is no longer in service.
            const QStringList kept = snapshot();
            // A second run on the closed row returns 1 and leaves every table as the snapshot had
            // it.
            QVERIFY2(c.run(person) == 1, c.what);
            QCOMPARE(snapshot(), kept);
        }
        // Two bystanders plus an original and a copy per case: with five cases, 2 + 2 * 5 = 12
        // rows.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE")), 2 + 2 * int(std::size(cases)));

        // Left, retired, deleted and unknown persons are not converted; a date that is no date is refused.
        MIRT_NOTHROW(addPerson(20, {{QStringLiteral("RYZT"), 2}}));
        // State 3 and, below, YXX 1 give the retired and the deleted person; 999 is an ID no row
        // has.
        MIRT_NOTHROW(addPerson(21, {{QStringLiteral("RYZT"), 3}}));
        MIRT_NOTHROW(addPerson(22, {{QStringLiteral("YXX"), 1}}));
        const QStringList kept = snapshot();
        for (qint32 id : {20, 21, 22, 999}) {
            QCOMPARE(fnExchangeRylx(id, D, QStringLiteral("SCTOFSC")), 1);
            QCOMPARE(fnExchangeCjToJk(id, D), 1);
            QCOMPARE(fnExchangeJkToCj(id, D, QStringLiteral("x"), QStringLiteral("1")), 1);
            // Transfers refuse the same persons as the conversions.
            QCOMPARE(fnPeopleTurn(id, D, 5, 5, 1, 1), 1);
        }
        // February 30 does not exist, so a well-formed date that is no real day is refused just
        // like plain text.
        QCOMPARE(fnExchangeRylx(3, QStringLiteral("2004-02-30"), QStringLiteral("SCTOFSC")), 1);
        QCOMPARE(fnPeopleTurn(3, QStringLiteral("someday"), 5, 5, 1, 1), 1);
        QCOMPARE(snapshot(), kept);
        // Neither these refusals nor the successes above show any message box.
        QCOMPARE(msgs.count(), 0);
    }

    // A statement refused by the database leaves both tables as they were.
    void forcedFailures_data() { TestSupport::addEngineRows(); }
    void forcedFailures() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        MIRT_NOTHROW(addPerson(1));
        // A history row for person 1 makes PEOPLETURN part of the snapshot, so a leftover history
        // row from a failed transfer would show.
        MIRT_NOTHROW(exec(QStringLiteral("INSERT INTO PEOPLETURN VALUES (4, 1, 2, 3, '2003-01-01', 0)")));
        const QStringList kept = snapshot();
        const QString D = QStringLiteral("2004-12-31");

        // With updates to MIRTPEOPLE refused, each routine returns 1, and the snapshot shows that
        // no copy or history row remains either.
        MIRT_NOTHROW(refuseWrites(QStringLiteral("MIRTPEOPLE"), QStringLiteral("UPDATE")));
        QCOMPARE(fnExchangeRylx(1, D, QStringLiteral("SCTOFSC")), 1);
        QCOMPARE(fnExchangeCjToJk(1, D), 1);
        QCOMPARE(fnExchangeJkToCj(1, D, QStringLiteral("a"), QStringLiteral("1")), 1);
        QCOMPARE(fnPeopleTurn(1, D, 9, 9, 1, 1), 1);
        QCOMPARE(snapshot(), kept);
        // Writes are allowed again, so the next refusal is tested on its own.
        MIRT_NOTHROW(allowWrites(QStringLiteral("MIRTPEOPLE"), QStringLiteral("UPDATE")));

        // Now only the history insert fails; the snapshot shows the department and work change is
        // not kept either.
        MIRT_NOTHROW(refuseWrites(QStringLiteral("PEOPLETURN"), QStringLiteral("INSERT")));
        QCOMPARE(fnPeopleTurn(1, D, 9, 9, 1, 1), 1);
        QCOMPARE(snapshot(), kept);
        MIRT_NOTHROW(allowWrites(QStringLiteral("PEOPLETURN"), QStringLiteral("INSERT")));

        // The save connection cannot be opened.
        const Platform::ConnectionInfo good = strConnection;
        // Both the file path and the database name are spoiled, and good keeps the original for
        // restoring.
        strConnection.filePath += QStringLiteral(".missing");
        strConnection.database += QStringLiteral("_missing");
        QCOMPARE(fnExchangeCjToJk(1, D), 1);
        QCOMPARE(fnPeopleTurn(1, D, 9, 9, 1, 1), 1);
        // Restored before the snapshot so that the rest of the run uses the real connection
        // settings.
        strConnection = good;
        QCOMPARE(snapshot(), kept);
    }

    // The history keeps what the row held, whatever the caller believes; only BM and GZ change.
    void transfer_data() { TestSupport::addEngineRows(); }
    void transfer() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        MIRT_NOTHROW(addPerson(5, {{QStringLiteral("BM"), 3}, {QStringLiteral("GZ"), 4}}));
        // Row 41 belongs to person 9; the new history rows follow it as 42 and 43.
        MIRT_NOTHROW(exec(QStringLiteral("INSERT INTO PEOPLETURN VALUES (41, 9, 1, 1, '2003-01-01', 1)")));
        const QVariantMap before = readPerson(5);

        // The caller claims old codes 99 and 98, yet row 42 records 3 and 4, the values read from
        // person 5; the padded date is stored trimmed.
        QCOMPARE(fnPeopleTurn(5, QStringLiteral(" 2004-05-06 "), 7, 8, 99, 98), 0);
        QVariantMap expected = before;
        expected[QStringLiteral("BM")] = QStringLiteral("7");
        expected[QStringLiteral("GZ")] = QStringLiteral("8");
        QCOMPARE(readPerson(5), expected);
        // A transfer to the codes already held is recorded as well.
        QCOMPARE(fnPeopleTurn(5, QStringLiteral("2004-06-01"), 7, 8, 7, 8), 0);
        // The codes stay 7 and 8, and row 43 records 7 and 8 as the held codes, with CANCELFLAG 0
        // like row 42.
        QCOMPARE(readPerson(5), expected);
        QCOMPARE(
            RightsFixture::rows(QStringLiteral(
                "SELECT ID, PEOPLE_ID, DEPARTMENT_ID, WORK_ID, TURN_DATE, CANCELFLAG FROM PEOPLETURN")),
            QStringList({QStringLiteral("41|9|1|1|2003-01-01|1"), QStringLiteral("42|5|3|4|2004-05-06|0"),
                         QStringLiteral("43|5|7|8|2004-06-01|0")}));
    }

    void lookups_data() { TestSupport::addEngineRows(); }
    void lookups() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        // Person 4 is deleted and has left, yet its lookups below still answer.
        MIRT_NOTHROW(addPerson(4, {{QStringLiteral("YXX"), 1},
                                   {QStringLiteral("RYZT"), 2},
                                   {QStringLiteral("RYLX"), 1},
                                   {QStringLiteral("JKCJ"), 0},
                                   {QStringLiteral("SFZH"), QStringLiteral("A1")}}));
        // Person 2 has NULL in each looked-up field and must give the same results as the missing
        // ID 999.
        MIRT_NOTHROW(addPerson(2, {{QStringLiteral("XM"), QVariant()},
                                   {QStringLiteral("RYLX"), QVariant()},
                                   {QStringLiteral("JKCJ"), QVariant()},
                                   {QStringLiteral("JCRQ"), QVariant()},
                                   {QStringLiteral("SFZH"), QStringLiteral("A1")}}));
        // Person 3's number has a trailing space, which shows whether the search trims.
        MIRT_NOTHROW(addPerson(3, {{QStringLiteral("SFZH"), QStringLiteral("A1 ")}}));
        MIRT_NOTHROW(exec(QStringLiteral("DELETE FROM GZ_STRUCT")));
        // Three rows, two of state '1', so fnGetGzStructCount must give 2.
        MIRT_NOTHROW(
            exec(QStringLiteral("INSERT INTO GZ_STRUCT (ID, STATE) VALUES (1,'1'),(2,'0'),(3,'1')")));
        Platform::MsgBoxRecorder msgs;

        // Deleted and left rows are found; missing rows and Null give "" or -1, silently.
        QCOMPARE(fnGetPeopleName(4), QStringLiteral("人员4"));
        QCOMPARE(fnGetPeopleRylx(4), 1);
        QCOMPARE(fnGetPeopleJkcj(4), 0);
        QCOMPARE(fnGetPeopleJcrq(4), QDate(2001, 2, 1));
        for (qint32 id : {2, 999}) {
            QCOMPARE(fnGetPeopleName(id), QString());
            QCOMPARE(fnGetPeopleRylx(id), -1);
            QCOMPARE(fnGetPeopleJkcj(id), -1);
            QVERIFY(fnGetPeopleJcrq(id).isNull());
        }
        QCOMPARE(fnGetGzStructCount(), 2);

        // The first row by ID, the value untrimmed; no row gives "" and 0.
        QString name = QStringLiteral("x");
        // name and id start with junk so the test sees both overwritten.
        qint32 id = -5;
        // Rows 2 and 4 both hold A1; row 2 comes first by ID and its name is NULL, so name becomes
        // empty and id 2.
        QCOMPARE(fnSearchPeople(QStringLiteral("SFZH"), QStringLiteral("A1"), name, id), QString());
        QCOMPARE(name, QString());
        QCOMPARE(id, 2);
        // With the space, only row 3 matches and row 2 does not, so the value is compared as
        // given.
        fnSearchPeople(QStringLiteral("SFZH"), QStringLiteral("A1 "), name, id);
        QCOMPARE(id, 3);
        // The quoted text matches no number, so it gives empty name and id 0 rather than every
        // row.
        fnSearchPeople(QStringLiteral("CJZH"), QStringLiteral("' OR '1'='1"), name, id);
        QCOMPARE(name, QString());
        QCOMPARE(id, 0);
        QCOMPARE(msgs.count(), 0);

        // A failed query: each lookup's own message, the arguments kept; the count throws.
        name = QStringLiteral("kept");
        id = 8;
        // A search on the XM field ends in the name failure message while the connection is still
        // open; that message is cleared before the closed-connection checks.
        fnSearchPeople(QStringLiteral("XM"), QStringLiteral("x"), name, id);
        QCOMPARE(msgs.lastText(), QStringLiteral("取姓名失败!"));
        cnnMain.close();
        msgs.clear();
        fnSearchPeople(QStringLiteral("SFZH"), QStringLiteral("A1"), name, id);
        // The failed search leaves name and id as the caller set them.
        QCOMPARE(name, QStringLiteral("kept"));
        QCOMPARE(id, 8);
        QCOMPARE(fnGetPeopleName(4), QString());
        QCOMPARE(fnGetPeopleJcrq(4), QDate());
        QCOMPARE(fnGetPeopleRylx(4), -1);
        QCOMPARE(fnGetPeopleJkcj(4), -1);
        QStringList texts;
        for (const auto& m : msgs.messages()) {
            texts << m.text;
            QCOMPARE(m.icon, int(Platform::MsgExclamation));
            QCOMPARE(m.title, QStringLiteral("提示信息"));
        }
        // One message per failed call, in call order; the search and fnGetPeopleName share the
        // name text.
        QCOMPARE(texts, QStringList({QStringLiteral("取姓名失败!"), QStringLiteral("取姓名失败!"),
                                     QStringLiteral("取进厂日期失败!"), QStringLiteral("取人员类型失败!"),
                                     QStringLiteral("取健康残疾失败!")}));
        // The count reports its failure by throwing, not by a message box.
        QVERIFY(TestSupport::errorOf([] { fnGetGzStructCount(); }) != 0);
    }

    // A number is taken by any other row of another name, deleted rows included.
    void numberOwner_data() { TestSupport::addEngineRows(); }
    void numberOwner() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        // yxx defaults to 0, so person 4 is the only deleted row.
        auto add = [](int id, const QString& name, const QString& number, int yxx = 0) {
            addPerson(id, {{QStringLiteral("XM"), name},
                           {QStringLiteral("SGZH"), number},
                           {QStringLiteral("YXX"), yxx}});
        };
        MIRT_NOTHROW(add(1, QStringLiteral("张三"), QStringLiteral("A")));
        MIRT_NOTHROW(add(2, QStringLiteral("张三"), QStringLiteral("A")));
        MIRT_NOTHROW(add(3, QString(), QStringLiteral("A")));
        MIRT_NOTHROW(add(4, QStringLiteral("李四"), QStringLiteral("B"), 1));
        MIRT_NOTHROW(add(5, QStringLiteral("赵六"), QStringLiteral("D")));
        MIRT_NOTHROW(add(6, QStringLiteral("钱七"), QStringLiteral("D")));
        MIRT_NOTHROW(add(7, QStringLiteral("孙八"), QStringLiteral("D")));
        MIRT_NOTHROW(add(0, QStringLiteral("周九"), QStringLiteral("E")));
        // A number with a trailing space, an empty one and a blank one, for the edge cases below.
        MIRT_NOTHROW(add(8, QStringLiteral("吴十"), QStringLiteral("F ")));
        MIRT_NOTHROW(add(9, QStringLiteral("郑一"), QStringLiteral("")));
        MIRT_NOTHROW(add(10, QStringLiteral("冯二"), QStringLiteral(" ")));

        // own is the caller's row ID, 0 for a new person; owner is the expected name of another
        // holder, empty if there is none.
        struct Case {
            const char* what;
            QString number;
            qint32 own;
            QString ownName;
            QString owner;
        };
        // For D, row 5 has the caller's name, so the owner is 钱七 from row 6, not 孙八 from row 7.
        const Case cases[] = {
            {"own row", QStringLiteral("A"), 1, QStringLiteral("张三"), QString()},
            {"same-name rows, new person", QStringLiteral("A"), 0, QStringLiteral(" 张三 "), QString()},
            {"same-name rows, another of them renamed", QStringLiteral("A"), 2, QStringLiteral("张四"),
             QStringLiteral("张三")},
            {"deleted row of another name", QStringLiteral("B"), 0, QStringLiteral("王五"),
             QStringLiteral("李四")},
            {"same name first, other name later", QStringLiteral("D"), 0, QStringLiteral("赵六"),
             QStringLiteral("钱七")},
            {"row 0 never counts", QStringLiteral("E"), 0, QStringLiteral("王五"), QString()},
            {"untrimmed value", QStringLiteral("F"), 0, QStringLiteral("王五"), QString()},
            {"free number", QStringLiteral("Z"), 0, QStringLiteral("王五"), QString()},
            {"empty number, held empty by others", QStringLiteral(""), 0, QStringLiteral("王五"), QString()},
            {"blank number, held blank by others", QStringLiteral(" "), 0, QStringLiteral("王五"), QString()},
        };
        Platform::MsgBoxRecorder msgs;
        for (const Case& c : cases) {
            // owner starts stale, so each case shows it is overwritten, and emptied where no owner
            // is found.
            QString owner = QStringLiteral("stale");
            QVERIFY2(fnFindNumberOwner(QStringLiteral("SGZH"), c.number, c.own, c.ownName, owner), c.what);
            QVERIFY2(owner == c.owner, c.what);
        }
        QCOMPARE(msgs.count(), 0);

        QString owner;
        // A field name carrying statement text makes the call return false.
        QVERIFY(!fnFindNumberOwner(QStringLiteral("SGZH); DROP TABLE MIRTPEOPLE; --"), QStringLiteral("A"), 0,
                                   QStringLiteral("x"), owner));
        cnnMain.close();
        QVERIFY(
            !fnFindNumberOwner(QStringLiteral("SFZH"), QStringLiteral("A"), 0, QStringLiteral("x"), owner));
        QCOMPARE(owner, QString());
        // Each of the two failed calls shows one message, the last being the name failure text.
        QCOMPARE(msgs.count(), 2);
        QCOMPARE(msgs.lastText(), QStringLiteral("取姓名失败!"));
    }

    void dateConditions_data() { TestSupport::addEngineRows(); }
    void dateConditions() {
        MIRT_FETCH_ENGINE(kind);
        // other never appears in the expected text, so each case shows which date argument the
        // condition reads.
        const QDate d(2004, 12, 31), other(2000, 1, 1);
        // Index 0 with Before puts the first date after HTJSRQ<=, with a space before the quote
        // that the other forms lack.
        QCOMPARE(fnDateTotalCondition(0, DateTotalBefore, d, other, other, other),
                 QStringLiteral(" AND HTJSRQ<= '2004-12-31'"));
        QCOMPARE(fnDateTotalCondition(1, DateTotalAfter, other, d, other, other),
                 QStringLiteral(" AND SYKSRQ>='2004-12-31'"));
        // Beside gives a half-open range: the third date inclusive, the fourth exclusive.
        QCOMPARE(fnDateTotalCondition(3, DateTotalBeside, other, other, QDate(2004, 1, 5), d),
                 QStringLiteral(" AND LCRQ>='2004-01-05' AND LCRQ<'2004-12-31'"));
        // Mode None and index 7 both give an empty condition.
        QCOMPARE(fnDateTotalCondition(2, DateTotalNone, d, d, d, d), QString());
        QCOMPARE(fnDateTotalCondition(7, DateTotalBefore, d, d, d, d), QString());

        // The session opens only here; the string checks above ran without one.
        RightsFixture::Session s(kind);
        for (int i = 0; i < 3; ++i)
            MIRT_NOTHROW(addPerson(i + 1, {{QStringLiteral("HTJSRQ"), d.addDays(i - 1)}}));
        auto found = [](const QString& condition) {
            return count(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE WHERE YXX=0 AND RYZT=1") +
                         condition);
        };
        // <= d takes 12-30 and 12-31; >= d below takes 12-31 and 2005-01-01.
        QCOMPARE(found(fnDateTotalCondition(0, DateTotalBefore, d, d, d, d)), 2);
        QCOMPARE(found(fnDateTotalCondition(0, DateTotalAfter, d, d, d, d)), 2);
        // From d to before d is empty; widening to d-1 up to d+1 takes 12-30 and 12-31, with the
        // upper end excluded.
        QCOMPARE(found(fnDateTotalCondition(0, DateTotalBeside, d, d, d, d)), 0);
        QCOMPARE(found(fnDateTotalCondition(0, DateTotalBeside, d, d, d.addDays(-1), d.addDays(1))), 2);
        // In service, the leaving date is 2999-12-12: "after" finds everybody, "before" and "between" nobody.
        QCOMPARE(found(fnDateTotalCondition(2, DateTotalAfter, d, d, d, d)), 3);
        QCOMPARE(found(fnDateTotalCondition(3, DateTotalBefore, d, d, d, d)), 0);
        QCOMPARE(found(fnDateTotalCondition(3, DateTotalBeside, d, d, other, d)), 0);
    }
};

// QTEST_MAIN builds the application and runs every slot of the class.
QTEST_MAIN(tst_personneldata)
#include "tst_personneldata.moc"
