/*
 * Tests the data layer against SQLite and PostgreSQL scratch databases. It covers how stored
 * values come back as QVariants, snapshot recordsets with cursor, filter and requery, and
 * transactions that write through kept connections and roll back when not committed. It also
 * covers busy and read-only failures, one statement per call, and the pure helpers for numbers,
 * dates, amounts and plain names. Most engine tests take their engine from the data row and open a
 * Connection on a fresh scratch database before anything else. Several seed their rows with
 * makeTable.
 */
#include "TestSupport.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/SqlNames.h"
#include "data/Values.h"

#include <QElapsedTimer>
#include <QProcess>
#include <QScopeGuard>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QtTest>

using namespace Platform;

class tst_datalayer : public QObject {
    Q_OBJECT

private:
    // Seeds T with IDs 1 to 3, which later counts and lookups rely on. Row 2 binds a name with a
    // quote and a QDate, and leaves PAY NULL. Row 3 leaves BORN NULL and has PAY 3, so filters and
    // NULL checks each have one row to hit.
    static void makeTable(Connection& c) {
        c.execute(QStringLiteral(
            "CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), BORN DATE, PAY DOUBLE PRECISION)"));
        c.execute(QStringLiteral("INSERT INTO T VALUES (1, 'a', '2004-03-05', 1.5)"));
        c.execute(QStringLiteral("INSERT INTO T VALUES (2, ?, ?, NULL)"),
                  {QStringLiteral("O'Brien"), QDate(2004, 12, 25)});
        c.execute(QStringLiteral("INSERT INTO T VALUES (3, 'c', NULL, 3)"));
    }

private slots:
    // SQLite keeps dates as text: whatever is not a date stays as it was stored.
    void sqliteDateColumns() {
        TestSupport::ScratchDb db(DbSqlite);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()));
        c.execute(QStringLiteral("CREATE TABLE D (ID INTEGER PRIMARY KEY, BORN DATE)"));
        // Covers one stored value for each case: a valid date, a date with a time, an impossible
        // 29 February, plain text, NULL, an integer and a year below 1000.
        const QVariantList stored = {QStringLiteral("2004-03-05"),
                                     QStringLiteral("2004-02-29 10:20:30"),
                                     QStringLiteral("2003-02-29"),
                                     QStringLiteral("soon"),
                                     QVariant(),
                                     20040305,
                                     QStringLiteral("0999-01-02")};
        for (int i = 0; i < stored.size(); ++i)
            c.execute(QStringLiteral("INSERT INTO D VALUES (?, ?)"), {i, stored[i]});
        Recordset rs = c.query(QStringLiteral("SELECT BORN FROM D ORDER BY ID"));
        // Only the readable dates become QDate. The time part of row 1 is dropped, '2003-02-29'
        // and 'soon' stay strings, and the integer comes back as qlonglong.
        const QVariantList read = {QDate(2004, 3, 5),      QDate(2004, 2, 29), QStringLiteral("2003-02-29"),
                                   QStringLiteral("soon"), QVariant(),         qlonglong(20040305),
                                   QDate(999, 1, 2)};
        QCOMPARE(rs.recordCount(), read.size());
        for (int i = 0; i < read.size(); ++i) {
            const QVariant v = rs.valueAt(i, 0);
            // Both the type and the value must match, so a QString "2004-03-05" would fail where a
            // QDate is wanted.
            QVERIFY2(v.typeId() == read[i].typeId() && v == read[i],
                     qPrintable(QStringLiteral("row %1").arg(i)));
        }
    }

    // After the first row, SQLite rows are read from the driver's statement: every storage class must
    // come out as the driver itself gives it.
    void sqliteRowsAsTheDriverReadsThem() {
        TestSupport::ScratchDb db(DbSqlite);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()));
        c.execute(
            QStringLiteral("CREATE TABLE V (ID INTEGER PRIMARY KEY, N INTEGER, X DOUBLE, S VARCHAR(20), A)"));
        // By SQLite's type affinity, '12x' cannot be read as a number and stays text in INTEGER
        // column N, and 3 in DOUBLE column X is stored as a real. Column A has no declared type,
        // so each value keeps the class it was bound with. Row 3 holds an empty but non-null
        // string and a blob with a zero byte, and row 5 holds an empty blob.
        const QVector<QVariantList> stored = {
            {1, 7, 0.5, QStringLiteral("a"), 1},
            {2, Q_INT64_C(-9223372036854775807), 123456789012.345, QStringLiteral("职工 张三"), 2.25},
            {3, QVariant(), QVariant(), QString(QLatin1String("")), QByteArray("\0b\xff", 3)},
            {4, QStringLiteral("12x"), 3, QString(QStringLiteral("a\0b")), QStringLiteral("𝄞")},
            {5, 0, -0.1, QVariant(), QByteArray("")},
        };
        for (const QVariantList& row : stored)
            c.execute(QStringLiteral("INSERT INTO V VALUES (?, ?, ?, ?, ?)"), row);
        const QString select = QStringLiteral("SELECT N, X, S, A FROM V ORDER BY ID");
        Recordset rs = c.query(select);

        // The reference result comes from a second, unwrapped Qt SQLite connection on the same
        // file, under its own connection name.
        QSqlDatabase plain = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("plain"));
        auto drop = qScopeGuard([&] {
            // The handle is reset before removeDatabase so no QSqlDatabase copy still refers to
            // the connection when it is removed.
            plain = QSqlDatabase();
            QSqlDatabase::removeDatabase(QStringLiteral("plain"));
        });
        plain.setDatabaseName(db.info().filePath);
        QVERIFY(plain.open());
        QSqlQuery q(plain);
        QVERIFY(q.exec(select));
        int row = 0;
        for (; q.next(); ++row)
            for (int col = 0; col < 4; ++col) {
                const QVariant want = q.value(col), got = rs.valueAt(row, col);
                const QString where = QStringLiteral("row %1 column %2").arg(row).arg(col);
                // Where the driver gives NULL, the recordset must give an invalid QVariant, not
                // merely a null one of some type.
                if (want.isNull()) {
                    QVERIFY2(!got.isValid(), qPrintable(where));
                    continue;
                }
                QVERIFY2(got.typeId() == want.typeId() && got == want, qPrintable(where));
                // Separates the empty string in row 3 from a null string: both must agree on
                // whether toString() is null.
                QVERIFY2(got.toString().isNull() == want.toString().isNull(), qPrintable(where));
            }
        // The driver must not have more rows than the recordset; row ends as the number of rows it
        // read.
        QCOMPARE(row, rs.recordCount());
    }

    // A failure on a later row is an error on either engine, not a shorter result.
    void errorPartWay_data() { TestSupport::addEngineRows(); }
    void errorPartWay() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::ScratchDb db(kind);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()); makeTable(c));
        // The CASE evaluates the failing expression only where ID > 1. Row 1 yields 1 and row 2
        // fails: abs of the smallest 64-bit integer overflows in SQLite, and ID - ID divides by
        // zero on PostgreSQL.
        const QString overflow = kind == DbSqlite ? QStringLiteral("abs(-9223372036854775807 - 1)")
                                                  : QStringLiteral("1 / (ID - ID)");
        QVERIFY_THROWS_EXCEPTION(
            DbError, c.query(QStringLiteral("SELECT CASE WHEN ID > 1 THEN %1 ELSE 1 END FROM T ORDER BY ID")
                                 .arg(overflow)));
        QCOMPARE(c.query(QStringLiteral("SELECT * FROM T")).recordCount(), 3); // the connection reads on
    }

    void snapshot_data() { TestSupport::addEngineRows(); }
    void snapshot() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::ScratchDb db(kind);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()); makeTable(c));
        Recordset rs = c.query(QStringLiteral("SELECT * FROM T ORDER BY ID"));
        QCOMPARE(rs.recordCount(), 3);
        QVERIFY(!rs.bof() && !rs.eof());
        // Field lookup by name ignores letter case: "name" finds column NAME.
        QCOMPARE(rs.value(QStringLiteral("name")).toString(), QStringLiteral("a")); // any letter case
        QCOMPARE(rs.value(QStringLiteral("BORN")).typeId(), QMetaType::QDate);
        QCOMPARE(rs.value(QStringLiteral("BORN")).toDate(), QDate(2004, 3, 5));
        rs.moveNext();
        QCOMPARE(rs.value(1).toString(), QStringLiteral("O'Brien"));
        QVERIFY(rs.value(QStringLiteral("PAY")).isNull());
        rs.moveLast();
        QVERIFY(rs.value(QStringLiteral("BORN")).isNull());
        rs.moveNext();
        QVERIFY(rs.eof());
        // Reading a field while past the last row throws instead of returning an empty value.
        QVERIFY_THROWS_EXCEPTION(DbError, rs.value(0));
        rs.moveFirst();
        // Stepping back from the first row lands before it, which sets bof.
        rs.movePrevious();
        QVERIFY(rs.bof());
        QVERIFY_THROWS_EXCEPTION(DbError, rs.value(QStringLiteral("nosuch")));

        // The filter is an expression over the snapshot's rows, and its quote is doubled as in
        // SQL.
        rs.setFilter(QStringLiteral("NAME = 'O''Brien'"));
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.value(QStringLiteral("ID")).toInt(), 2);
        // Row 2 has PAY NULL, so only row 3 passes. An empty filter then brings back all three
        // rows.
        rs.setFilter(QStringLiteral("ID >= 2 AND PAY = 3"));
        QCOMPARE(rs.recordCount(), 1);
        rs.setFilter(QString());
        QCOMPARE(rs.recordCount(), 3);

        c.execute(QStringLiteral("DELETE FROM T WHERE ID = 1"));
        // requery runs the statement again; the snapshot does not follow later changes by itself.
        rs.requery();
        QCOMPARE(rs.recordCount(), 2);

        Recordset empty = c.query(QStringLiteral("SELECT * FROM T WHERE ID > 99"));
        QVERIFY(empty.bof() && empty.eof());
        QCOMPARE(empty.recordCount(), 0);
        // A result with no rows still reports its four columns.
        QCOMPARE(empty.fieldCount(), 4);

        QVERIFY_THROWS_EXCEPTION(DbError, c.execute(QStringLiteral("INSERT INTO NOSUCH VALUES (1)")));
        try {
            c.execute(QStringLiteral("INSERT INTO T VALUES (2, 'dup', NULL, NULL)"));
            QFAIL("duplicate key accepted");
        } catch (const DbError& e) {
            // A duplicate key must carry both an engine error number and a description.
            QVERIFY(e.number() != 0);
            QVERIFY(!e.description().isEmpty());
        }
    }

    void transactions_data() { TestSupport::addEngineRows(); }
    void transactions() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::ScratchDb db(kind);
        Connection shared;
        MIRT_NOTHROW(shared.open(db.info()); makeTable(shared));
        // held is read again at the end: its count stays 3 after row 11 is committed, because a
        // snapshot is not refreshed.
        Recordset held = shared.query(QStringLiteral("SELECT * FROM T")); // a snapshot keeps no lock
        {
            Transaction t(db.info());
            t.execute(QStringLiteral("INSERT INTO T VALUES (10, 'x', NULL, NULL)"));
        } // not committed: rolled back
        // The Transaction went out of scope without commit, so row 10 must be absent when read
        // from the shared connection.
        QCOMPARE(shared.query(QStringLiteral("SELECT * FROM T WHERE ID = 10")).recordCount(), 0);
        {
            Transaction t(db.info());
            t.execute(QStringLiteral("INSERT INTO T VALUES (11, 'y', NULL, NULL)"));
            MIRT_NOTHROW(t.commit());
        }
        QCOMPARE(shared.query(QStringLiteral("SELECT * FROM T WHERE ID = 11")).recordCount(), 1);
        QCOMPARE(held.recordCount(), 3);

        // A statement that failed inside the transaction: on PostgreSQL the transaction is then aborted and
        // its COMMIT would only roll back, so the commit fails and nothing is kept; SQLite keeps going.
        {
            Transaction t(db.info());
            t.execute(QStringLiteral("INSERT INTO T VALUES (12, 'z', NULL, NULL)"));
            QVERIFY_THROWS_EXCEPTION(DbError,
                                     t.execute(QStringLiteral("INSERT INTO T VALUES (12, 'z', NULL, NULL)")));
            // The duplicate insert fails on both engines. Whether the earlier insert of 12
            // survives depends on the engine, so the commit outcome and the count below are chosen
            // by kind.
            if (kind == DbPostgres)
                QVERIFY_THROWS_EXCEPTION(DbError, t.commit());
            else
                MIRT_NOTHROW(t.commit());
        }
        QCOMPARE(shared.query(QStringLiteral("SELECT * FROM T WHERE ID = 12")).recordCount(),
                 kind == DbPostgres ? 0 : 1);
        // Removes row 12 so both engines go on with rows 1, 2, 3 and 11.
        shared.execute(QStringLiteral("DELETE FROM T WHERE ID = 12"));

        // A transaction on the shared connection itself.
        shared.beginTransaction();
        shared.execute(QStringLiteral("DELETE FROM T"));
        shared.rollback();
        // The DELETE was rolled back, so the four rows 1, 2, 3 and 11 remain.
        QCOMPARE(shared.query(QStringLiteral("SELECT * FROM T")).recordCount(), 4);
    }

    // Every transaction writes through one kept connection; a failed or rolled-back one leaves it usable
    // and leaves nothing behind.
    void keptConnection_data() { TestSupport::addEngineRows(); }
    void keptConnection() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::ScratchDb db(kind);
        Connection shared;
        MIRT_NOTHROW(shared.open(db.info()); makeTable(shared));
        QString used;
        {
            Transaction t(db.info());
            // Records the name of the connection the first transaction runs on, so the later
            // transactions can be checked against it.
            used = t.connection().database().connectionName();
            t.execute(QStringLiteral("INSERT INTO T VALUES (10, 'x', NULL, NULL)"));
            QVERIFY_THROWS_EXCEPTION(
                DbError, t.execute(QStringLiteral("INSERT INTO T VALUES (1, 'dup', NULL, NULL)")));
        } // failed half way: rolled back
        {
            Transaction t(db.info());
            t.execute(QStringLiteral("INSERT INTO T VALUES (11, 'y', NULL, NULL)"));
            t.rollback();
        }
        {
            ConnectionInfo slower = db.info();
            // Only connectTimeout differs, and the test expects the same kept connection, so this
            // field does not pick a different one.
            slower.connectTimeout = 30; // the same database
            Transaction t(slower);
            QCOMPARE(t.connection().database().connectionName(), used);
            t.execute(QStringLiteral("INSERT INTO T VALUES (12, 'z', NULL, NULL)"));
            MIRT_NOTHROW(t.commit());
        }
        // Of rows 10, 11 and 12 only 12 survives: 10 went with the failed transaction and 11 was
        // rolled back.
        QCOMPARE(shared.query(QStringLiteral("SELECT ID FROM T WHERE ID >= 10")).recordCount(), 1);
        QCOMPARE(shared.query(QStringLiteral("SELECT ID FROM T WHERE ID = 12")).recordCount(), 1);

        // Another database gets its own connection; after closing, the next transaction opens a new one.
        TestSupport::ScratchDb other(kind);
        {
            Connection c;
            MIRT_NOTHROW(c.open(other.info()); makeTable(c));
        }
        {
            Transaction t(other.info());
            QVERIFY(t.connection().database().connectionName() != used);
            t.execute(QStringLiteral("DELETE FROM T"));
            MIRT_NOTHROW(t.commit());
        }
        // The DELETE committed on the other database leaves this one's four rows, 1, 2, 3 and 12,
        // untouched.
        QCOMPARE(shared.query(QStringLiteral("SELECT ID FROM T")).recordCount(), 4);
        // After the kept connections are closed, the next transaction must run on a connection
        // with a different name.
        closeKeptConnections();
        Transaction t(db.info());
        QVERIFY(t.connection().database().connectionName() != used);
    }

    // A transaction begun while another on the same description is open never joins it: on SQLite it
    // waits for the writer and fails as busy; on PostgreSQL it works on its own and commits alone.
    // Two descriptions of one database (two clerks) wait for each other's rows the same way.
    void overlappingTransactions_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("twoClerks");
        for (int kind : {DbSqlite, DbPostgres})
            for (bool two : {false, true})
                QTest::addRow("%s %s", kind == DbSqlite ? "sqlite" : "postgres",
                              two ? "two clerks" : "nested")
                    << kind << two;
    }
    void overlappingTransactions() {
        MIRT_FETCH_ENGINE(kind);
        QFETCH(bool, twoClerks);
        TestSupport::ScratchDb db(kind);
        ConnectionInfo info = db.info();
        // A short busy wait keeps the SQLite case fast. In the two-clerks rows the second
        // description differs only by one millisecond of wait, which makes it a distinct
        // description of the same database.
        info.busyTimeoutMs = 300;
        ConnectionInfo second = info;
        if (twoClerks) second.busyTimeoutMs = 301;
        Connection shared;
        MIRT_NOTHROW(shared.open(info); makeTable(shared));
        {
            Transaction first(info);
            first.execute(QStringLiteral("UPDATE T SET NAME = 'first' WHERE ID = 1"));
            // The try covers both the constructor and the statements of the later transaction. On
            // SQLite it throws busy at one of them and control goes to the catch; on PostgreSQL it
            // reaches the comparison after the locked-row update.
            try {
                Transaction later(second);
                QVERIFY(&later.connection() != &first.connection());
                later.execute(QStringLiteral("INSERT INTO T VALUES (20, 'later', NULL, NULL)"));
                // The row the first one holds waits for it.
                QVERIFY_THROWS_EXCEPTION(
                    DbError, later.execute(QStringLiteral("UPDATE T SET NAME = 'later' WHERE ID = 1")));
                QCOMPARE(kind, int(DbPostgres));
            } catch (const DbError& e) {
                QCOMPARE(kind, int(DbSqlite));
                QVERIFY2(e.isBusy(), qPrintable(e.description()));
            }
        } // the first one rolls back
        // The first transaction and the later one both left scope without commit, so row 1 keeps
        // 'a' and row 20 is absent on both engines.
        QCOMPARE(shared.query(QStringLiteral("SELECT NAME FROM T WHERE ID = 1")).value(0).toString(),
                 QStringLiteral("a"));
        QCOMPARE(shared.query(QStringLiteral("SELECT ID FROM T WHERE ID = 20")).recordCount(), 0);
        // With both gone, a new transaction on the same description takes the row and commits.
        Transaction after(info);
        after.execute(QStringLiteral("UPDATE T SET NAME = 'after' WHERE ID = 1"));
        MIRT_NOTHROW(after.commit());
        QCOMPARE(shared.query(QStringLiteral("SELECT NAME FROM T WHERE ID = 1")).value(0).toString(),
                 QStringLiteral("after"));
    }

    // A connection the server dropped is opened again once, and the transaction goes ahead.
    void droppedConnectionReopens() {
        MIRT_REQUIRE_ENGINE(DbPostgres);
        TestSupport::ScratchDb db(DbPostgres);
        Connection shared;
        MIRT_NOTHROW(shared.open(db.info()); makeTable(shared));
        QVariant backend;
        {
            Transaction t(db.info());
            // Notes the server process id of the kept connection. It is terminated below and
            // compared against afterwards.
            backend = t.query(QStringLiteral("SELECT pg_backend_pid()")).value(0);
            t.commit();
        }
        QVERIFY(shared.query(QStringLiteral("SELECT pg_terminate_backend(?)"), {backend}).value(0).toBool());
        // Termination is asynchronous, so QTRY_COMPARE polls until the backend has left
        // pg_stat_activity.
        QTRY_COMPARE(
            shared.query(QStringLiteral("SELECT COUNT(*) FROM pg_stat_activity WHERE pid = ?"), {backend})
                .value(0)
                .toInt(),
            0);
        // The first pass hits the dropped connection and must get a new backend. The second pass
        // checks that the reopened connection keeps working.
        for (int id : {30, 31}) {
            Transaction t(db.info());
            QVERIFY(t.query(QStringLiteral("SELECT pg_backend_pid()")).value(0) != backend);
            t.execute(QStringLiteral("INSERT INTO T VALUES (?, 'back', NULL, NULL)"), {id});
            MIRT_NOTHROW(t.commit());
        }
        QCOMPARE(shared.query(QStringLiteral("SELECT ID FROM T WHERE NAME = 'back'")).recordCount(), 2);
    }

    void openFailures() {
        Connection c;
        ConnectionInfo missing;
        // The folder does not exist, so the SQLite file cannot be created there.
        missing.filePath = QStringLiteral("/nonexistent/mirtmanage.db");
        QVERIFY_THROWS_EXCEPTION(DbError, c.open(missing));
        ConnectionInfo other;
        // 7 is not an engine the layer knows, and the failed opens leave c closed.
        other.kind = 7;
        QVERIFY_THROWS_EXCEPTION(DbError, c.open(other));
        QVERIFY(!c.isOpen());
        // A value with ';' or quotes stays part of its value: it cannot add connection options.
        ConnectionInfo pg;
        pg.kind = DbPostgres;
        // Port 1 with a one-second timeout makes the open fail quickly. The expected result is a
        // DbError, not a connection on options taken from the database or user text.
        pg.server = QStringLiteral("127.0.0.1:1");
        pg.database = QStringLiteral("x' host=evil");
        pg.user = QStringLiteral("u;sslmode=disable");
        pg.connectTimeout = 1;
        QVERIFY_THROWS_EXCEPTION(DbError, c.open(pg));
    }

    void values_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<double>("lead");
        QTest::addColumn<double>("rounded");
        QTest::newRow("plain") << "1995" << 1995.0 << 1995.0;
        QTest::newRow("blanks") << "  2001 " << 2001.0 << 2001.0;
        // leadingNumber skips leading blanks, reads the number at the start and ignores what
        // follows. Text with no leading number gives 0.
        QTest::newRow("trailing text") << "12abc" << 12.0 << 12.0;
        QTest::newRow("letters") << "abc" << 0.0 << 0.0;
        QTest::newRow("empty") << "" << 0.0 << 0.0;
        // Ties go to the even neighbour: 2.5 gives 2, 3.5 gives 4 and -2.5 gives -2. 1999.7 is not
        // a tie and rounds to 2000.
        QTest::newRow("half even down") << "2.5" << 2.5 << 2.0;
        QTest::newRow("half even up") << "3.5" << 3.5 << 4.0;
        QTest::newRow("negative half") << "-2.5" << -2.5 << -2.0;
        QTest::newRow("fraction") << "1999.7x" << 1999.7 << 2000.0;
    }
    void values() {
        QFETCH(QString, text);
        QFETCH(double, lead);
        QFETCH(double, rounded);
        QCOMPARE(leadingNumber(text), lead);
        QCOMPARE(roundHalfEven(leadingNumber(text)), rounded);
    }

    void numberTexts() {
        QCOMPARE(numberText(1.5), QStringLiteral("1.5"));
        QCOMPARE(numberText(3), QStringLiteral("3"));
        QCOMPARE(numberText(0.1), QStringLiteral("0.1"));
        QCOMPARE(numberText(-1234567.25), QStringLiteral("-1234567.25"));
        // Large values are written out in full, with no exponent.
        QCOMPARE(numberText(1e20), QStringLiteral("100000000000000000000"));
        // isDate takes months without a leading zero and rejects 29 February of a non-leap year.
        QVERIFY(isDate(QStringLiteral("2004-2-29")));
        QVERIFY(!isDate(QStringLiteral("2003-2-29")));
        QVERIFY(!isDate(QStringLiteral("abc")));
    }

    // Decimal rounding decides on the digits as written, never on the binary fraction.
    void amountTexts_data() {
        QTest::addColumn<double>("value");
        QTest::addColumn<int>("decimals");
        QTest::addColumn<QString>("text");
        QTest::newRow("cents cut") << 1234567.891 << 2 << "1234567.89";
        // The digits as written decide: 0.125 ties and keeps the even 2, giving 0.12. 2.675 ties
        // and 7 goes up to 8, although its binary value lies below the tie.
        QTest::newRow("tie to even down") << 0.125 << 2 << "0.12";
        QTest::newRow("tie to even up") << 2.675 << 2 << "2.68";
        QTest::newRow("above tie") << 0.1251 << 2 << "0.13";
        // 9.995 rounds to 10.00, and trailing zeros are dropped, giving "10". 3.5 likewise stays
        // "3.5".
        QTest::newRow("carry") << 9.995 << 2 << "10";
        QTest::newRow("no trailing zeros") << 3.5 << 2 << "3.5";
        QTest::newRow("large plain") << 12345678.0 << 2 << "12345678";
        // -2.345 ties on an even 4 and stays -2.34. 33.35 to one decimal goes from an odd 3 up to
        // 33.4.
        QTest::newRow("negative") << -2.345 << 2 << "-2.34";
        QTest::newRow("one decimal") << 33.35 << 1 << "33.4";
        QTest::newRow("to whole") << 2.5 << 0 << "2";
        // 0.001 rounds to 0.00, which is written as "0".
        QTest::newRow("tiny") << 0.001 << 2 << "0";
    }
    void amountTexts() {
        QFETCH(double, value);
        QFETCH(int, decimals);
        QFETCH(QString, text);
        QCOMPARE(amountText(value, decimals), text);
    }
    // A second statement after the first is refused whole on both engines, with or without bound
    // values, and nothing of it runs.
    void oneStatementPerCall_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("sql");
        QTest::addColumn<bool>("bound");
        // Each text has a second statement after a semicolon. Some also carry a semicolon inside a
        // literal or comment, or quoting that hides where the first statement ends. The second
        // statement must be refused in every case.
        const QStringList stacked = {
            QStringLiteral("SELECT * FROM T WHERE 1=1; DELETE FROM T"),
            QStringLiteral("SELECT * FROM T WHERE 1=1; DELETE FROM T; SELECT * FROM T"),
            QStringLiteral("DELETE FROM T WHERE ID = 99;DELETE FROM T"),
            QStringLiteral("SELECT ';' FROM T; DELETE FROM T --"),
            QStringLiteral("SELECT 1 /* ; */ ; DELETE FROM T"),
            QStringLiteral("SELECT E'\\'';' ; DELETE FROM T; --'"),
            QStringLiteral("SELECT $$'$$; DELETE FROM T; --'"),
        };
        for (int kind : {DbSqlite, DbPostgres})
            for (int i = 0; i < stacked.size(); ++i) {
                const char* engine = kind == DbSqlite ? "sqlite" : "postgres";
                QTest::addRow("%s %d", engine, i) << kind << stacked[i] << false;
                QTest::addRow("%s %d bound", engine, i) << kind << stacked[i] << true;
            }
    }
    void oneStatementPerCall() {
        MIRT_FETCH_ENGINE(kind);
        QFETCH(QString, sql);
        QFETCH(bool, bound);
        TestSupport::ScratchDb db(kind);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()); makeTable(c));
        // With bound set, the placeholder is appended to the end, so it falls in the last
        // statement of the text.
        const QString run = bound ? sql + QStringLiteral(" AND 1=?") : sql;
        const QVariantList params = bound ? QVariantList{1} : QVariantList{};
        QVERIFY_THROWS_EXCEPTION(DbError, c.query(run, params));
        try {
            c.execute(run, params);
            QFAIL("a second statement was accepted");
        } catch (const DbError& e) {
            // SQLite's text for a success status is "not an error"; the check makes sure the
            // refusal carries a real reason.
            QVERIFY2(!e.description().contains(QLatin1String("not an error")), qPrintable(e.description()));
        }
        // All three seeded rows remain, so no DELETE ran through either query or execute.
        QCOMPARE(c.query(QStringLiteral("SELECT * FROM T")).recordCount(), 3);
    }

    // A row another client holds gives the busy failure within the wait, the same way on both engines.
    void busyLock_data() { TestSupport::addEngineRows(); }
    void busyLock() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::ScratchDb db(kind);
        ConnectionInfo info = db.info();
        info.busyTimeoutMs = 500;
        Connection shared;
        MIRT_NOTHROW(shared.open(info); makeTable(shared));
        // other takes the row lock on ID 1 through its own connection before shared tries to write
        // that row.
        Transaction other(info);
        other.execute(QStringLiteral("UPDATE T SET NAME = 'held' WHERE ID = 1"));
        QElapsedTimer clock;
        clock.start();
        try {
            shared.execute(QStringLiteral("UPDATE T SET NAME = 'mine' WHERE ID = 1"));
            QFAIL("a locked row was written");
        } catch (const DbError& e) {
            QVERIFY2(e.isBusy(), qPrintable(QStringLiteral("%1 %2").arg(e.number()).arg(e.description())));
            // The busy failure's description must contain the layer's busy text, whichever engine
            // produced it.
            QVERIFY(e.description().contains(QStringLiteral("数据库忙")));
        }
        // Allows far more than the 500 ms wait, so only a wait far past the timeout fails.
        QVERIFY2(clock.elapsed() < 8000, "waited for the lock far beyond its timeout");
        // Once the lock is released, the same update must go through on the shared connection.
        other.rollback();
        MIRT_NOTHROW(shared.execute(QStringLiteral("UPDATE T SET NAME = 'mine' WHERE ID = 1")));
    }

    // A database file or folder that may not be written opens for reading; a write then fails with the
    // engine's reason. Root passes file modes, so the test makes the file immutable instead.
    void readOnlyFile_data() {
        QTest::addColumn<bool>("wal");
        QTest::addColumn<bool>("folder");
        QTest::newRow("file") << false << false;
        QTest::newRow("file in WAL mode") << true << false;
        QTest::newRow("folder, WAL mode") << true << true;
    }
    void readOnlyFile() {
        QFETCH(bool, wal);
        QFETCH(bool, folder);
        TestSupport::ScratchDb db(DbSqlite);
        {
            Connection maker;
            MIRT_NOTHROW(maker.open(db.info()); makeTable(maker));
            // Rows without WAL switch the file to the rollback journal before it is frozen.
            if (!wal) maker.query(QStringLiteral("PRAGMA journal_mode=DELETE"));
        }
        const QString file = db.info().filePath;
        // In the folder case the directory is made immutable, so no new file can be created beside
        // the database.
        const QString target = folder ? QFileInfo(file).absolutePath() : file;
        auto chattr = [&](const char* flag) {
            return QProcess::execute(QStringLiteral("chattr"), {QLatin1String(flag), target}) == 0;
        };
        // chattr fails without the right privilege or on file systems without the flag, and then
        // the test is skipped.
        if (!chattr("+i")) QSKIP("chattr is not available here");
        // The flag is cleared on every way out, so the scratch database can still be removed.
        auto undo = qScopeGuard([&] { chattr("-i"); });
        Connection c;
        MIRT_NOTHROW(c.open(db.info()));
        // The open succeeds even though the file or folder cannot be written, and reports
        // read-only.
        QVERIFY(c.isReadOnly());
        QCOMPARE(c.query(QStringLiteral("SELECT * FROM T")).recordCount(), 3);
        try {
            c.execute(QStringLiteral("DELETE FROM T"));
            QFAIL("wrote a read-only database");
        } catch (const DbError& e) {
            // The write fails with the engine's reason, which here contains "readonly".
            QVERIFY2(e.description().contains(QLatin1String("readonly")), qPrintable(e.description()));
        }
    }

    void plainNames_data() {
        QTest::addColumn<QString>("text");
        QTest::addColumn<bool>("plain");
        QTest::addColumn<bool>("qualified");
        QTest::newRow("column") << "USER_ID" << true << true;
        QTest::newRow("lower, digits") << "col_2" << true << true;
        QTest::newRow("underscore first") << "_x" << true << true;
        // A single dot is accepted only when the qualified flag is passed. Two dots or a trailing
        // dot fail in both modes.
        QTest::newRow("table.column") << "USERS.GROUP_ID" << false << true;
        QTest::newRow("empty") << "" << false << false;
        QTest::newRow("digit first") << "2X" << false << false;
        QTest::newRow("blank around") << " XM" << false << false;
        QTest::newRow("two dots") << "a.b.c" << false << false;
        QTest::newRow("dot at end") << "USERS." << false << false;
        QTest::newRow("stacked") << "ID; DELETE FROM GRIGHT" << false << false;
        QTest::newRow("comment") << "ID--" << false << false;
        QTest::newRow("quote") << "\"ID\"" << false << false;
        QTest::newRow("function") << "MAX(ID)" << false << false;
        // Only ASCII letters, digits and underscore are accepted, so CJK and full-width letters
        // fail. A name of 64 characters is too long.
        QTest::newRow("non-ASCII letter") << QStringLiteral("姓名") << false << false;
        QTest::newRow("full-width letter") << QStringLiteral("\uFF21") << false << false;
        QTest::newRow("too long") << QString(64, QLatin1Char('a')) << false << false;
    }
    void plainNames() {
        QFETCH(QString, text);
        QFETCH(bool, plain);
        QFETCH(bool, qualified);
        QCOMPARE(isPlainName(text), plain);
        QCOMPARE(isPlainName(text, true), qualified);
    }
};

// Runs the tests under a QCoreApplication, without a GUI. The moc include is needed because the
// Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(tst_datalayer)
#include "tst_datalayer.moc"
