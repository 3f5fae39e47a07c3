/*
 * Qt Test suite for the shell's database helpers: the SQL literal and formatting helpers,
 * statement execution and recordsets, next-id allocation, value-exists checks, creating a year's
 * months, adding indexes on connect, and Enter-to-Tab focus handling. Most tests run once per
 * engine row from TestSupport::addEngineRows. Each builds a scratch database and points the
 * globals cnnMain and strConnection at it through MainDb, which closes the connection when the
 * test ends. Failure cases also count recorded message boxes, to check whether a helper reported
 * the error to the user or only returned a code. makeMonthDate and fillTemplate build a MONTHDATE
 * table holding a 2003 template, which the year-month tests expect fnCreateYearMonths to turn into
 * a new year.
 */
#include "TestSupport.h"
#include "data/DbError.h"
#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlPublicFunction.h"
#include "ui/MsgBox.h"

#include <QLineEdit>
#include <QVBoxLayout>
#include <QtTest>

using namespace MirtManage;
using Platform::Recordset;

namespace {
// Points cnnMain and strConnection at a scratch database for one test and closes it afterwards.
struct MainDb {
    // Opens cnnMain before setting strConnection, so helpers that open their own connection from
    // strConnection (such as the Transaction in maxId) reach the same database.
    explicit MainDb(const Platform::ConnectionInfo& info) {
        cnnMain.open(info);
        strConnection = info;
    }
    // Each test declares ScratchDb before MainDb, so this destructor runs first and the connection
    // is closed before the database object goes away.
    ~MainDb() { cnnMain.close(); }
};

// Returns the first column of the first row, which suits COUNT(*) statements; -1 on a failed query
// makes any comparison with a real count fail.
int countRows(const QString& sql) {
    Recordset rs;
    if (fnGetRecordset(sql, rs) != 0) return -1;
    return rs.value(0).toInt();
}

// The check text goes inside the column list after the primary key, so it must start with a comma,
// as in ", CHECK (...)"; the empty default adds nothing.
void makeMonthDate(const QString& check = QString()) {
    cnnMain.execute(
        QStringLiteral("CREATE TABLE MONTHDATE (YD INTEGER NOT NULL, YF INTEGER NOT NULL, KSRQ DATE, "
                       "JSRQ DATE, YCQ INTEGER, PRIMARY KEY (YD, YF)%1)")
            .arg(check));
}

// Calendar months of 2003, except that December's period ends on the 30th.
void fillTemplate(int months = 12) {
    for (int m = 1; m <= months; ++m) {
        QDate start(2003, m, 1);
        // February gives 2003-02-28 and December gives 2003-12-30, so the template has exactly one
        // period that does not end on its month's last day. Every row gets YCQ 22.
        QDate end = m == 12 ? QDate(2003, 12, 30) : QDate(2003, m, start.daysInMonth());
        cnnMain.execute(QStringLiteral("INSERT INTO MONTHDATE VALUES (2003, ?, ?, ?, 22)"), {m, start, end});
    }
}
} // namespace

class tst_dbprocess : public QObject {
    Q_OBJECT

private slots:
    // The expected values show that fnSqlStr trims outer spaces and doubles single quotes, and
    // fnSpaceOut puts a space after each character while keeping a surrogate pair such as U+20000
    // whole. fnZeroToOne changes only zero, and fnZeroToEmpty gives empty text for zero and the
    // shortest number text otherwise.
    void sqlHelpers() {
        QCOMPARE(fnSqlStr(QStringLiteral("  王 小明 ")), QStringLiteral("'王 小明'"));
        QCOMPARE(fnSqlStr(QStringLiteral("O'Brien ")), QStringLiteral("'O''Brien'"));
        QCOMPARE(fnSqlStr(QString()), QStringLiteral("''"));
        QCOMPARE(fnFormatDate(QDate(2004, 3, 5)), QStringLiteral("2004-03-05"));
        QCOMPARE(fnFormatDate(QDate(2004, 12, 25)), QStringLiteral("2004-12-25"));
        QCOMPARE(fnSpaceOut(QStringLiteral("ABC")), QStringLiteral("A B C "));
        QCOMPARE(fnSpaceOut(QString()), QString());
        QCOMPARE(fnSpaceOut(QStringLiteral("姓\U00020000")), QStringLiteral("姓 \U00020000 "));
        QCOMPARE(fnZeroToOne(0), 1);
        QCOMPARE(fnZeroToOne(-3), -3);
        QCOMPARE(fnZeroToEmpty(0.0f), QString());
        QCOMPARE(fnZeroToEmpty(1.1f), QStringLiteral("1.1"));
        QCOMPARE(fnZeroToEmpty(-24.0f), QStringLiteral("-24"));
        QCOMPARE(fnExchangeNull(QVariant()).toString(), QString());
        QCOMPARE(fnExchangeNull(QVariant(), 0).toInt(), 0);
        // A null QVariant that has a type keeps its QString type instead of becoming untyped.
        QCOMPARE(fnExchangeNull(QVariant(QMetaType::fromType<QString>())).typeId(), QMetaType::QString);
        QCOMPARE(fnExchangeNull(7, 0).toInt(), 7);

        // intDbType is global state, so it is saved and restored for the tests that follow. With
        // 0, empty text becomes a single space; with 1, it stays empty.
        const int saved = intDbType;
        intDbType = 0;
        QCOMPARE(fnBlankIfEmpty(QString()), QStringLiteral(" "));
        QCOMPARE(fnBlankIfEmpty(QStringLiteral("x")), QStringLiteral("x"));
        intDbType = 1;
        QCOMPARE(fnBlankIfEmpty(QString()), QString());
        QCOMPARE(fnBlankIfEmpty(QStringLiteral("x")), QStringLiteral("x"));
        intDbType = saved;
    }

    // Texts that would end the literal early are stored exactly as typed and change nothing else.
    void literalsRoundTrip_data() { TestSupport::addEngineRows(); }
    // Each text goes through fnSqlStr into an INSERT. Reading the rows back in ID order must give
    // the typed text, including the backslash case, where the backslash must not escape the quote
    // that follows it.
    void literalsRoundTrip() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::ScratchDb db(kind);
        MainDb main(db.info());
        QCOMPARE(fnExecuteSql(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(100))")),
                 0);
        const QStringList texts = {QStringLiteral("O'Brien"), QStringLiteral("'; DROP TABLE T; --"),
                                   QStringLiteral("x'); DELETE FROM T; --"), QStringLiteral("back\\slash'"),
                                   QStringLiteral("''")};
        for (int i = 0; i < texts.size(); ++i)
            QCOMPARE(
                fnExecuteSql(QStringLiteral("INSERT INTO T VALUES (%1, %2)").arg(i).arg(fnSqlStr(texts[i]))),
                0);
        Recordset rs;
        QCOMPARE(fnGetRecordset(QStringLiteral("SELECT ID, NAME FROM T ORDER BY ID"), rs), 0);
        // Five rows means none of the embedded DROP or DELETE statements ran.
        QCOMPARE(rs.recordCount(), texts.size());
        for (const QString& text : texts) {
            QCOMPARE(rs.value(QStringLiteral("NAME")).toString(), text);
            rs.moveNext();
        }
        // Using the quoted text as a WHERE value must match exactly one row, and fnIsValueExist
        // with its default quoting must find it too.
        for (const QString& text : texts) {
            QCOMPARE(fnGetRecordset(QStringLiteral("SELECT ID FROM T WHERE NAME = ") + fnSqlStr(text), rs),
                     0);
            QCOMPARE(rs.recordCount(), 1);
            QVERIFY(fnIsValueExist(QStringLiteral("NAME"), text, QStringLiteral("T")));
        }
    }

    void recordsetAndExecute_data() { TestSupport::addEngineRows(); }
    void recordsetAndExecute() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::ScratchDb db(kind);
        MainDb main(db.info());
        // Captures message boxes. The zero counts checked later show that these two helpers report
        // failure only through a nonzero return.
        Platform::MsgBoxRecorder msgs;
        QCOMPARE(fnExecuteSql(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY)")), 0);
        QCOMPARE(fnExecuteSql(QStringLiteral("INSERT INTO T VALUES (1)")), 0);
        QCOMPARE(fnExecuteSql(QStringLiteral("INSERT INTO T VALUES (2)")), 0);
        // A duplicate primary key gives a nonzero result, just as a missing table does on the next
        // line.
        QVERIFY(fnExecuteSql(QStringLiteral("INSERT INTO T VALUES (1)")) != 0);
        QVERIFY(fnExecuteSql(QStringLiteral("INSERT INTO NOSUCH VALUES (1)")) != 0);

        Recordset rs;
        QCOMPARE(fnGetRecordset(QStringLiteral("SELECT * FROM T"), rs), 0);
        QCOMPARE(rs.recordCount(), 2);
        // An open recordset is closed and opened again with the new statement.
        QCOMPARE(fnGetRecordset(QStringLiteral("SELECT * FROM T WHERE ID = 2"), rs), 0);
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.value(0).toInt(), 2);
        QVERIFY(fnGetRecordset(QStringLiteral("SELECT * FROM NOSUCH"), rs) != 0);
        // A failed open leaves the recordset closed instead of still holding the previous result.
        QVERIFY(!rs.isOpen());
        QCOMPARE(msgs.count(), 0);

        // With the main connection closed, both helpers fail quietly and show no message box.
        cnnMain.close();
        QVERIFY(fnExecuteSql(QStringLiteral("DELETE FROM T")) != 0);
        QVERIFY(fnGetRecordset(QStringLiteral("SELECT * FROM T"), rs) != 0);
        QCOMPARE(msgs.count(), 0);
    }

    void maxId_data() { TestSupport::addEngineRows(); }
    // The expected values show fnGetMaxId returning the field's maximum plus one, or 1 when no row
    // matches. With rows 41, 7 and 2 it returns 42; with CODE_TYPE=5 only 2 matches, giving 3;
    // with type 9 nothing matches, giving 1.
    void maxId() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::ScratchDb db(kind);
        MainDb main(db.info());
        MIRT_NOTHROW(cnnMain.execute(QStringLiteral(
            "CREATE TABLE CODES (CODE_TYPE INTEGER, CODE_ID INTEGER, PRIMARY KEY (CODE_TYPE, CODE_ID))")));
        // Opens a Transaction from strConnection and passes its connection, so the transaction
        // ends when the lambda returns.
        auto next = [](const QString& table, const QString& field, const QString& condition = QString(),
                       const QVariantList& values = {}) {
            Platform::Transaction t(strConnection);
            return fnGetMaxId(t.connection(), table, field, condition, values);
        };
        const QString codes = QStringLiteral("CODES"), id = QStringLiteral("CODE_ID");
        QCOMPARE(next(codes, id), 1);
        MIRT_NOTHROW(cnnMain.execute(QStringLiteral("INSERT INTO CODES VALUES (3, 41), (3, 7), (5, 2)")));
        QCOMPARE(next(codes, id), 42);
        QCOMPARE(next(codes, id, QStringLiteral("CODE_TYPE=?"), {5}), 3);
        QCOMPARE(next(codes, id, QStringLiteral("CODE_TYPE=?"), {9}), 1);
        QVERIFY_THROWS_EXCEPTION(Platform::DbError, next(QStringLiteral("NOSUCH"), QStringLiteral("ID")));
        // Only inside a writing transaction: outside one the key could be taken twice.
        QVERIFY_THROWS_EXCEPTION(Platform::DbError, fnGetMaxId(cnnMain, codes, id));
        // Names that are not plain never reach the statement.
        for (const auto& [table, field] : std::initializer_list<std::pair<QString, QString>>{
                 {QStringLiteral("CODES; DELETE FROM CODES"), id},
                 {codes, QStringLiteral("CODE_ID) FROM CODES; DELETE FROM CODES; --")},
                 {QStringLiteral("CODES WHERE 1=0"), id},
                 {codes, QStringLiteral("1")}})
            QVERIFY_THROWS_EXCEPTION(Platform::DbError, next(table, field));
        // Still three rows, so none of the refused names ran its embedded DELETE.
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM CODES")), 3);
        MIRT_NOTHROW(cnnMain.execute(QStringLiteral("INSERT INTO CODES VALUES (3, 2147483647)")));
        // With 2147483647 stored, the maximum plus one does not fit a 32-bit int, and fnGetMaxId
        // throws instead of returning a value.
        QVERIFY_THROWS_EXCEPTION(Platform::DbError, next(codes, id));
    }

    void valueExist_data() { TestSupport::addEngineRows(); }
    // The quote flag defaults to true, and surrounding spaces are trimmed, so "  车间 " matches.
    // With quote false, both 2 and " 2" match the integer column.
    void valueExist() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::ScratchDb db(kind);
        MainDb main(db.info());
        MIRT_NOTHROW(cnnMain.execute(QStringLiteral(
            "CREATE TABLE CODES (CODE_TYPE INTEGER, CODE_ID INTEGER, CODE_NAME VARCHAR(40))")));
        MIRT_NOTHROW(cnnMain.execute(QStringLiteral("INSERT INTO CODES VALUES (3, 1, '车间')")));
        MIRT_NOTHROW(cnnMain.execute(QStringLiteral("INSERT INTO CODES VALUES (3, 2, '仓库')")));
        const QString codes = QStringLiteral("CODES");
        const QString name = QStringLiteral("CODE_NAME");
        const QString id = QStringLiteral("CODE_ID");

        Platform::MsgBoxRecorder msgs;
        QVERIFY(fnIsValueExist(name, QStringLiteral("  车间 "), codes));
        QVERIFY(!fnIsValueExist(name, QStringLiteral("办公室"), codes));
        QVERIFY(fnIsValueExist(name, QStringLiteral("仓库"), codes, QStringLiteral("CODE_TYPE=3")));
        QVERIFY(!fnIsValueExist(name, QStringLiteral("仓库"), codes, QStringLiteral("CODE_TYPE=4")));
        QVERIFY(fnIsValueExist(id, 2, codes, QString(), nullptr, false));
        QVERIFY(fnIsValueExist(id, QStringLiteral(" 2"), codes, QString(), nullptr, false));
        QVERIFY(!fnIsValueExist(id, 9, codes, QString(), nullptr, false));
        QCOMPARE(msgs.count(), 0);

        // Anything but a number is refused unquoted; a failed query is reported the same way.
        struct Case {
            // The message QVERIFY2 prints when the case fails.
            const char* what;
            QVariant value;
            // Selects the text column with quoting, or the integer column without it.
            bool quote;
            QString table;
        };
        const Case failures[] = {
            {"condition smuggled in", QStringLiteral("9 OR 1=1"), false, codes},
            {"statement smuggled in", QStringLiteral("1; DELETE FROM CODES"), false, codes},
            {"empty", QString(), false, codes},
            {"missing table", QStringLiteral("车间"), true, QStringLiteral("NOSUCH")},
            {"table with a statement", QStringLiteral("车间"), true,
             QStringLiteral("CODES; DELETE FROM CODES")},
            {"table with a condition", QStringLiteral("车间"), true, QStringLiteral("CODES WHERE 1=1 OR 1")},
        };
        for (const Case& c : failures) {
            // Cleared before each case so exactly one message box is counted for that case.
            msgs.clear();
            QVERIFY2(!fnIsValueExist(c.quote ? name : id, c.value, c.table, QString(), nullptr, c.quote),
                     c.what);
            QCOMPARE(msgs.count(), 1);
            // The text, then the reason on a second line where the database gave one.
            QCOMPARE(msgs.messages()[0].text.section(QLatin1Char('\n'), 0, 0),
                     QStringLiteral("查询内容错误！"));
            QCOMPARE(msgs.messages()[0].icon, int(Platform::MsgExclamation));
            QCOMPARE(msgs.messages()[0].buttons, int(Platform::MsgOkOnly));
            QCOMPARE(msgs.messages()[0].title, QStringLiteral("提示信息"));
        }
        // A field or a condition that carries a second statement is refused whole, on both engines.
        struct Smuggled {
            QString field;
            QString condition;
        };
        const Smuggled smuggled[] = {
            {QStringLiteral("CODE_NAME FROM CODES; DELETE FROM CODES; SELECT CODE_NAME"), QString()},
            {name, QStringLiteral("1=1; DELETE FROM CODES; SELECT CODE_NAME FROM CODES WHERE 1=1")},
            {name, QStringLiteral("1=1; DELETE FROM CODES --")},
            {name,
             QStringLiteral("1=1 /* x */; DELETE FROM CODES; SELECT CODE_NAME FROM CODES WHERE ';'=';'")},
        };
        for (const Smuggled& s : smuggled) {
            msgs.clear();
            QVERIFY(!fnIsValueExist(s.field, QStringLiteral("车间"), codes, s.condition));
            QCOMPARE(msgs.count(), 1);
        }
        // Two rows remain, so none of the smuggled DELETEs ran.
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM CODES")), 2);
    }

    void yearMonths_data() { TestSupport::addEngineRows(); }
    // From the 2003 template, 2004 gets twelve months with YCQ 24, each starting on the 1st. An
    // end on the month's last day moves to the new month's last day (February 28 becomes February
    // 29), while December's 30th is kept.
    void yearMonths() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::ScratchDb db(kind);
        MainDb main(db.info());
        MIRT_NOTHROW(makeMonthDate(); fillTemplate());

        QCOMPARE(fnCreateYearMonths(QStringLiteral("2004")), 0);
        Recordset rs;
        QCOMPARE(fnGetRecordset(QStringLiteral("SELECT * FROM MONTHDATE WHERE YD=2004 ORDER BY YF"), rs), 0);
        QCOMPARE(rs.recordCount(), 12);
        for (int m = 1; m <= 12; ++m, rs.moveNext()) {
            QCOMPARE(rs.value(QStringLiteral("YF")).toInt(), m);
            QCOMPARE(rs.value(QStringLiteral("YCQ")).toInt(), 24);
            QCOMPARE(rs.value(QStringLiteral("KSRQ")).toDate(), QDate(2004, m, 1));
        }
        // Reads one month's JSRQ; the return code of fnGetRecordset is not checked here.
        auto endOf = [](const QString& year, int month) {
            Recordset r;
            fnGetRecordset(
                QStringLiteral("SELECT JSRQ FROM MONTHDATE WHERE YD=%1 AND YF=%2").arg(year).arg(month), r);
            return r.value(0).toDate();
        };
        QCOMPARE(endOf(QStringLiteral("2004"), 2), QDate(2004, 2, 29)); // month end stays month end
        QCOMPARE(endOf(QStringLiteral("2004"), 4), QDate(2004, 4, 30));
        QCOMPARE(endOf(QStringLiteral("2004"), 12), QDate(2004, 12, 30)); // a mid-month end keeps its day

        // A year that has its months already is refused and left as it was.
        QVERIFY(fnCreateYearMonths(QStringLiteral("2004")) != 0);
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM MONTHDATE WHERE YD=2004")), 12);

        // Only exactly four digits are accepted. A short text, five digits, a leading space, a
        // trailing newline and appended SQL are all refused.
        for (const QString& bad :
             {QStringLiteral("04"), QStringLiteral("20050"), QString(), QStringLiteral(" 2005"),
              QStringLiteral("2005 OR 1=1"), QStringLiteral("2005,24); DELETE FROM MONTHDATE; --"),
              QStringLiteral("2030\n")})
            QVERIFY2(fnCreateYearMonths(bad) != 0, qPrintable(bad));
        // 24 is 12 template rows of 2003 plus 12 rows of 2004, so no refused input added or
        // removed a row.
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM MONTHDATE")), 24);

        QCOMPARE(fnCreateYearMonths(QStringLiteral("2005")), 0);
        // 2005 is not a leap year, so February's end moves from the template's 28th to the 28th.
        QCOMPARE(endOf(QStringLiteral("2005"), 2), QDate(2005, 2, 28));
    }

    // All twelve months or none: a statement failing half way leaves no row of the year.
    void yearMonthsAllOrNothing_data() { TestSupport::addEngineRows(); }
    void yearMonthsAllOrNothing() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::ScratchDb db(kind);
        MainDb main(db.info());
        // The check rejects only July of 2006, so the insert fails part way through the year; zero
        // rows afterwards shows the earlier months were rolled back.
        MIRT_NOTHROW(makeMonthDate(QStringLiteral(", CHECK (YF <> 7 OR YD <> 2006)")); fillTemplate());
        QVERIFY(fnCreateYearMonths(QStringLiteral("2006")) != 0);
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM MONTHDATE WHERE YD=2006")), 0);
        // Nothing is left holding the database: the next year goes in.
        QCOMPARE(fnCreateYearMonths(QStringLiteral("2007")), 0);
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM MONTHDATE WHERE YD=2007")), 12);
    }

    void yearMonthsTemplateIncomplete_data() { TestSupport::addEngineRows(); }
    void yearMonthsTemplateIncomplete() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::ScratchDb db(kind);
        MainDb main(db.info());
        // Refused while the MONTHDATE table does not exist yet.
        QVERIFY(fnCreateYearMonths(QStringLiteral("2004")) != 0); // no table at all
        // A template with only eleven months is also refused and adds no row.
        MIRT_NOTHROW(makeMonthDate(); fillTemplate(11));
        QVERIFY(fnCreateYearMonths(QStringLiteral("2004")) != 0);
        QCOMPARE(countRows(QStringLiteral("SELECT COUNT(*) FROM MONTHDATE WHERE YD=2004")), 0);
    }

    // An older database gets the personnel table's indexes when the program connects; again changes nothing.
    void ensureIndexes_data() { TestSupport::addEngineRows(); }
    void ensureIndexes() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::DeliveredDb db(kind);
        MainDb main(db.info());
        const QStringList expected{"MIRTPEOPLE_BM"};
        // Lists the non-automatic indexes on MIRTPEOPLE. On SQLite, sql IS NOT NULL skips indexes
        // the engine made itself; on PostgreSQL the table name is lower case and the primary-key
        // index is skipped. Upper-casing and sorting let both engines compare with the same list.
        const auto indexes = [kind] {
            Recordset rs = cnnMain.query(
                kind == Platform::DbSqlite
                    ? QStringLiteral(
                          "SELECT name FROM sqlite_master WHERE type='index' AND tbl_name='MIRTPEOPLE' "
                          "AND sql IS NOT NULL")
                    : QStringLiteral("SELECT indexname FROM pg_indexes WHERE tablename='mirtpeople' AND "
                                     "indexname<>'mirtpeople_pkey'"));
            QStringList names;
            for (rs.moveFirst(); !rs.eof(); rs.moveNext())
                names << rs.value(0).toString().toUpper();
            names.sort();
            return names;
        };
        QCOMPARE(indexes(), expected); // a new database has them from the schema
        for (const QString& name : expected)
            cnnMain.execute(QStringLiteral("DROP INDEX ") + name);
        // The row shows fnEnsureIndexes working on a table that already has data; the final count
        // checks that the row is still found by BM and JCRQ.
        cnnMain.execute(QStringLiteral("INSERT INTO MIRTPEOPLE (ID,XM,BM,JCRQ) VALUES (1,'甲',2,?)"),
                        {QDate(2001, 2, 3)});
        QCOMPARE(indexes(), QStringList());
        fnEnsureIndexes();
        QCOMPARE(indexes(), expected);
        // A second call must not throw even though the index now exists.
        MIRT_NOTHROW(fnEnsureIndexes());
        QCOMPARE(indexes(), expected);
        QCOMPARE(
            countRows(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE WHERE BM=2 AND JCRQ<'2001-03-01'")), 1);
    }

    // The window must be active before focus moves, hence the wait and QTRY_COMPARE. Key code 65
    // leaves focus where it is, while 13 (Enter) moves it to the next edit.
    void enterToTab() {
        QWidget window;
        auto* layout = new QVBoxLayout(&window);
        auto* first = new QLineEdit(&window);
        auto* second = new QLineEdit(&window);
        layout->addWidget(first);
        layout->addWidget(second);
        window.show();
        window.activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        first->setFocus();
        QTRY_COMPARE(QApplication::focusWidget(), first);
        fnEnterToTab(65);
        QCOMPARE(QApplication::focusWidget(), first);
        fnEnterToTab(13);
        QCOMPARE(QApplication::focusWidget(), second);
    }
};

QTEST_MAIN(tst_dbprocess)
#include "tst_dbprocess.moc"
