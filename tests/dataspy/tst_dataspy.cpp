/*
 * Tests DataSpy, which copies a Recordset given to SetMainRecordSet into rows of its own when
 * GetRecordSet runs, then serves cells, field names and type numbers through a cursor that keeps
 * separate before-first and end flags. The helpers build in-memory recordsets with
 * Recordset::fromRows. Relations registered through SetRelationField read their lookup recordset
 * straight away and, at read time, put display text in place of key values in the matching main
 * column. Failures are checked as numbers through TestSupport::errorOf, which gives 0 when a call
 * raises nothing. The last test runs once for each database engine row.
 */
#include "Dataspy/DataSpy.h"
#include "TestSupport.h"
#include "data/Connection.h"
#include "data/DbError.h"

#include <QtTest>

using namespace Platform;
using MirtDataSpy::DataSpy;
using MirtDataSpy::RecordsetRelation;

using TestSupport::errorOf;

namespace {

// Three people with IDs 1 to 3. The third person's DEPT is null, so reads of it show the null
// case.
Recordset people(int rows = 3) {
    QVector<QVector<QVariant>> data = {
        {1, QStringLiteral("张三"), 10},
        {2, QStringLiteral("李四"), 20},
        {3, QStringLiteral("王五"), QVariant()},
    };
    // A count below three drops rows from the end. With 0 the recordset still declares all three
    // columns, which emptyView relies on.
    data.resize(rows);
    return Recordset::fromRows({QStringLiteral("ID"), QStringLiteral("NAME"), QStringLiteral("DEPT")},
                               {QMetaType::Int, QMetaType::QString, QMetaType::Int}, data);
}

// Departments: key CODE_ID, display columns CODE_NAME and PY_CODE.
Recordset departments() {
    // Key 10 has both display columns, 30 has a null PY_CODE, and 40 has a null name and an empty
    // code, so one lookup covers the full, partial and blank display cases.
    return Recordset::fromRows(
        {QStringLiteral("CODE_ID"), QStringLiteral("CODE_NAME"), QStringLiteral("PY_CODE")},
        {QMetaType::Int, QMetaType::QString, QMetaType::QString},
        {{10, QStringLiteral("车间"), QStringLiteral("CJ")},
         {30, QStringLiteral("仓库"), QVariant()},
         {40, QVariant(), QString()}});
}

} // namespace

class tst_dataspy : public QObject {
    Q_OBJECT

private slots:
    // With no rows both flags start set and stay set through every move, while the row number
    // still changes.
    void emptyView() {
        Recordset rs = people(0);
        DataSpy spy;
        spy.SetMainRecordSet(rs);
        spy.GetRecordSet();
        QCOMPARE(spy.RecordCount(), 0);
        QCOMPARE(spy.FieldCount(), 3);
        QCOMPARE(spy.FieldName(1), QStringLiteral("NAME"));
        QVERIFY(spy.BOF() && spy.Eof());
        // The cursor starts at row 0 even though there is no row 0.
        QCOMPARE(spy.CurrentRow(), 0);
        spy.MoveFirst();
        QVERIFY(spy.BOF() && spy.Eof());
        spy.MoveLast();
        QVERIFY(spy.BOF() && spy.Eof());
        // MoveLast goes to RecordCount() - 1, which is -1 when there are no rows.
        QCOMPARE(spy.CurrentRow(), -1);
        spy.MoveNext();
        QCOMPARE(spy.CurrentRow(), 0);
        // Row 0 does not exist, so both cell reads raise error 9.
        QCOMPARE(errorOf([&] { spy.GetFields(0, 0); }), 9);
        QCOMPARE(errorOf([&] { spy.Fields(0); }), 9);
    }

    // The end flag is set only by moving onto row 3 (RecordCount), and the before-first flag only
    // by moving onto row -1. Neither is cleared except by MoveFirst or MoveLast.
    void cursorAtBothEnds() {
        Recordset rs = people();
        DataSpy spy;
        spy.SetMainRecordSet(rs);
        spy.GetRecordSet();
        QCOMPARE(spy.CurrentRow(), 0);
        QVERIFY(!spy.BOF() && !spy.Eof());
        for (int expected : {1, 2, 3}) {
            spy.MoveNext();
            QCOMPARE(spy.CurrentRow(), expected);
            QCOMPARE(spy.Eof(), expected == 3);
        }
        // A MoveNext past the end leaves the row at 3 rather than going to 4.
        spy.MoveNext();
        QCOMPARE(spy.CurrentRow(), 3);
        QVERIFY(spy.Eof());
        // MovePrevious never clears the end flag.
        spy.MovePrevious();
        QCOMPARE(spy.CurrentRow(), 2);
        QVERIFY(spy.Eof());

        // MoveFirst clears both flags.
        spy.MoveFirst();
        QVERIFY(!spy.BOF() && !spy.Eof());
        spy.MovePrevious();
        QCOMPARE(spy.CurrentRow(), -1);
        QVERIFY(spy.BOF());
        // A second MovePrevious at -1 stays at -1.
        spy.MovePrevious();
        QCOMPARE(spy.CurrentRow(), -1);
        // MoveNext never clears the before-first flag.
        spy.MoveNext();
        QCOMPARE(spy.CurrentRow(), 0);
        QVERIFY(spy.BOF());

        // MoveLast also clears both flags and goes to row 2, the last of three.
        spy.MoveLast();
        QCOMPARE(spy.CurrentRow(), 2);
        QVERIFY(!spy.BOF() && !spy.Eof());
        QCOMPARE(spy.Fields(QStringLiteral("NAME")), QStringLiteral("王五"));

        // Setting the row leaves the flags alone.
        spy.MovePrevious();
        // The third MovePrevious from row 2 reaches -1 and sets the before-first flag again.
        spy.MovePrevious();
        spy.MovePrevious();
        QVERIFY(spy.BOF());
        // setCurrentRow places the cursor directly, and reads then use that row even while BOF()
        // is still true.
        spy.setCurrentRow(1);
        QCOMPARE(spy.CurrentRow(), 1);
        QVERIFY(spy.BOF());
        QCOMPARE(spy.Fields(1), QStringLiteral("李四"));
    }

    // Covers cell access by index and by name, type numbers, and the errors for bad rows, bad
    // columns and a missing recordset.
    void cells() {
        Recordset rs = people();
        // After one moveNext the read takes only the last two people, so row 0 of the spy is the
        // recordset's second row.
        rs.moveNext(); // reading starts where the recordset stands and leaves it at its end
        DataSpy spy;
        // Before any recordset is set, GetRecordSet raises 91, while name and type lookups on the
        // empty field list raise 9.
        QCOMPARE(errorOf([&] { spy.GetRecordSet(); }), 91);
        QCOMPARE(errorOf([&] { spy.FieldName(0); }), 9);
        QCOMPARE(errorOf([&] { spy.FieldType(0); }), 9);
        spy.SetMainRecordSet(rs);
        spy.GetRecordSet();
        // GetRecordSet reads the source up to its end and leaves it there.
        QVERIFY(rs.eof());
        QCOMPARE(spy.RecordCount(), 2);
        QCOMPARE(spy.GetFields(0, 1), QStringLiteral("李四"));
        QCOMPARE(spy.GetFields(1, 2), QString()); // Null
        // Type numbers come back as decimal text, one per Int and QString column.
        QCOMPARE(spy.FieldType(0), QStringLiteral("3"));
        QCOMPARE(spy.FieldType(1), QStringLiteral("202"));

        // A number, a numeric text and a name all reach the same cell.
        QCOMPARE(spy.Fields(1), QStringLiteral("李四"));
        // Text that holds a number, with or without surrounding spaces, is taken as a column
        // index, not as a field name.
        QCOMPARE(spy.Fields(QStringLiteral("1")), QStringLiteral("李四"));
        QCOMPARE(spy.Fields(QStringLiteral(" 1 ")), QStringLiteral("李四"));
        QCOMPARE(spy.Fields("NAME"), QStringLiteral("李四"));
        // Names fold to lower case on the server engine, so any letter case finds the field.
        QCOMPARE(spy.Fields(QStringLiteral("name")), QStringLiteral("李四"));
        // An unknown field name raises 3265, unlike the 9 raised for an index out of range.
        QCOMPARE(errorOf([&] { spy.Fields(QStringLiteral("NOSUCH")); }), 3265);

        // Rows must be 0 to RecordCount() - 1 (0 to 1 here) and columns 0 to FieldCount() - 1 (0
        // to 2). Cell 1,2 is valid but null, so it raises nothing.
        const struct {
            int row, col, error;
        } bounds[] = {{-1, 0, 9}, {2, 0, 9}, {0, -1, 9}, {0, 3, 9}, {1, 2, 0}};
        for (const auto& b : bounds)
            QVERIFY2(errorOf([&] { spy.GetFields(b.row, b.col); }) == b.error,
                     qPrintable(QStringLiteral("cell %1,%2").arg(b.row).arg(b.col)));
        QCOMPARE(errorOf([&] { spy.FieldName(3); }), 9);

        // Reading at before-first or after-last fails.
        spy.MovePrevious();
        // Two steps back from row 0 reach -1.
        spy.MovePrevious();
        QCOMPARE(errorOf([&] { spy.Fields(0); }), 9);
        // Row 2 is one past the last of the two rows.
        spy.setCurrentRow(spy.RecordCount());
        QCOMPARE(errorOf([&] { spy.Fields(0); }), 9);
    }

    // Shows that relation and key field names match the main and lookup columns in any letter
    // case, and that the replaced column changes its name and type.
    void relationReplacesCodes() {
        Recordset rs =
            Recordset::fromRows({QStringLiteral("ID"), QStringLiteral("dept"), QStringLiteral("KIND")},
                                {QMetaType::Int, QMetaType::Int, QMetaType::QString},
                                {{1, 10, QStringLiteral("ab")},
                                 {2, 30, QStringLiteral("AB")},
                                 {3, 40, QStringLiteral("zz")},
                                 {4, 99, QVariant()},
                                 {5, QVariant(), QStringLiteral("ab")}});
        // Keys 10 and 30 are in the lookup. The main rows also use 40, which has no display text,
        // 99, which is absent, and a null key.
        Recordset depts = departments();
        // The lookup key "Ab" has to match both "ab" and "AB" in the main rows. Row zz has an
        // empty B column, which shows that empty values get no separator.
        Recordset kinds =
            Recordset::fromRows({QStringLiteral("K"), QStringLiteral("A"), QStringLiteral("B")},
                                {QMetaType::QString, QMetaType::QString, QMetaType::QString},
                                {{QStringLiteral("Ab"), QStringLiteral("x"), QStringLiteral("y")},
                                 {QStringLiteral("zz"), QStringLiteral("z"), QString()}});
        DataSpy spy;
        RecordsetRelation dept;
        dept.strFieldName = QStringLiteral("DEPT"); // the main column is spelled "dept"
        dept.rsRelationRecordset = &depts;
        dept.strRelationFieldName = QStringLiteral("code_id");
        dept.strReplaceFieldName = QStringLiteral("DEPT_NAME");
        spy.SetRelationField(dept);
        // Registering the relation reads the whole lookup recordset at once, before any main read.
        QVERIFY(depts.eof());
        RecordsetRelation kind;
        kind.strFieldName = QStringLiteral("KIND");
        kind.rsRelationRecordset = &kinds;
        kind.strRelationFieldName = QStringLiteral("K");
        kind.strSplit = QStringLiteral("--");
        spy.SetRelationField(kind);
        spy.SetMainRecordSet(rs);
        spy.GetRecordSet();

        QCOMPARE(spy.FieldName(1), QStringLiteral("DEPT_NAME"));
        // A replaced column reports 200 whatever its key column's type was.
        QCOMPARE(spy.FieldType(1), QStringLiteral("200"));
        QCOMPARE(spy.FieldName(2), QStringLiteral("KIND")); // empty replacement name keeps the column's own
        QCOMPARE(spy.FieldType(2), QStringLiteral("200"));
        QCOMPARE(spy.FieldType(0), QStringLiteral("3"));

        // The two display columns are joined by a space with no space at the end, a null display
        // column is skipped, and no match, a blank match or a null key gives a null cell.
        const QStringList dept_ = {QStringLiteral("车间 CJ"), QStringLiteral("仓库"), QString(), QString(),
                                   QString()};
        // Keys match in any case; a separator longer than one character stays at the end.
        const QStringList kind_ = {QStringLiteral("x--y--"), QStringLiteral("x--y--"), QStringLiteral("z--"),
                                   QString(), QStringLiteral("x--y--")};
        for (int r = 0; r < 5; ++r) {
            QCOMPARE(spy.GetFields(r, 1), dept_[r]);
            QCOMPARE(spy.GetFields(r, 2), kind_[r]);
        }
        // Reads by name use the replacement name, not the main column's own name.
        QCOMPARE(spy.Fields(QStringLiteral("DEPT_NAME")), QStringLiteral("车间 CJ"));

        // A relation added afterwards loads its lookup but changes no row already read.
        Recordset more = departments();
        // The lookup has no key 1, so a replacement would have left row 0 empty. Reading "1" shows
        // the row was not read again.
        RecordsetRelation id;
        id.strFieldName = QStringLiteral("ID");
        id.rsRelationRecordset = &more;
        id.strRelationFieldName = QStringLiteral("CODE_ID");
        spy.SetRelationField(id);
        QCOMPARE(spy.GetFields(0, 0), QStringLiteral("1"));
    }

    // Keys that differ only in letter case count as duplicates: "a" and "A" raise 457 while the
    // relation is being loaded.
    void relationFailures() {
        Recordset dup = Recordset::fromRows({QStringLiteral("CODE_ID"), QStringLiteral("CODE_NAME")},
                                            {QMetaType::QString, QMetaType::QString},
                                            {{QStringLiteral("a"), QStringLiteral("first")},
                                             {QStringLiteral("A"), QStringLiteral("second")},
                                             {QStringLiteral("b"), QStringLiteral("third")}});
        DataSpy spy;
        RecordsetRelation rel;
        rel.strFieldName = QStringLiteral("CODE");
        rel.rsRelationRecordset = &dup;
        rel.strRelationFieldName = QStringLiteral("CODE_ID");
        QCOMPARE(errorOf([&] { spy.SetRelationField(rel); }), 457);

        // The relation stays registered with what was loaded before the duplicate.
        Recordset rs = Recordset::fromRows({QStringLiteral("CODE")}, {QMetaType::QString},
                                           {{QStringLiteral("a")}, {QStringLiteral("b")}});
        spy.SetMainRecordSet(rs);
        spy.GetRecordSet();
        // The relation is in force, since the column reports the replaced type 200.
        QCOMPARE(spy.FieldType(0), QStringLiteral("200"));
        // "a" finds the row loaded before the duplicate. "b" comes after it and was never loaded,
        // so its cell is null.
        QCOMPARE(spy.GetFields(0, 0), QStringLiteral("first"));
        QCOMPARE(spy.GetFields(1, 0), QString());

        DataSpy noRecordset;
        RecordsetRelation unset;
        unset.strFieldName = QStringLiteral("CODE");
        // A relation with no lookup recordset raises 91.
        QCOMPARE(errorOf([&] { noRecordset.SetRelationField(unset); }), 91);
    }

    // A OneToMore relation still reads its lookup and renames and retypes the column, but cells
    // keep the key value as text.
    void oneToMoreIsListedButNotLookedUp() {
        Recordset rs = people();
        Recordset depts = departments();
        RecordsetRelation rel;
        rel.strFieldName = QStringLiteral("DEPT");
        rel.rsRelationRecordset = &depts;
        rel.strRelationFieldName = QStringLiteral("CODE_ID");
        rel.strReplaceFieldName = QStringLiteral("DEPTS");
        rel.enumRelation = MirtDataSpy::OneToMore;
        DataSpy spy;
        spy.SetRelationField(rel);
        QVERIFY(depts.eof());
        spy.SetMainRecordSet(rs);
        spy.GetRecordSet();
        QCOMPARE(spy.FieldName(2), QStringLiteral("DEPTS"));
        QCOMPARE(spy.FieldType(2), QStringLiteral("200"));
        // The first person's DEPT is 10, shown as the key itself rather than its display text.
        QCOMPARE(spy.GetFields(0, 2), QStringLiteral("10"));
        // The third person's null DEPT stays null.
        QCOMPARE(spy.GetFields(2, 2), QString());
    }

    // A second read replaces rows and fields rather than adding to them. After rewinding, the
    // counts are 3 and 3, not 6.
    void secondReadRebuildsLists() {
        Recordset rs = people();
        DataSpy spy;
        spy.SetMainRecordSet(rs);
        spy.GetRecordSet();
        rs.moveFirst();
        spy.GetRecordSet();
        QCOMPARE(spy.RecordCount(), 3);
        QCOMPARE(spy.FieldCount(), 3);
        QCOMPARE(errorOf([&] { spy.FieldName(3); }), 9);
    }

    // Computed numbers read as the operator would write them, never with the binary rest of a sum.
    void numberTexts() {
        // The expected texts match doubles rounded to 15 significant digits and floats to 7,
        // written with no exponent and no trailing zeros. So 0.1 + 0.2 gives 0.3, the float 1/3
        // gives 0.3333333, and 1e20 is written in full.
        Recordset rs = Recordset::fromRows({QStringLiteral("D"), QStringLiteral("F")},
                                           {QMetaType::Double, QMetaType::Float},
                                           {{0.1 + 0.2, QVariant::fromValue(0.1f)},
                                            {1234.56 * 3, QVariant::fromValue(2.5f)},
                                            {-0.000015, QVariant::fromValue(1.0f / 3)},
                                            {5e9, QVariant::fromValue(0.0f)},
                                            {1e20, QVariant::fromValue(-7.25f)}});
        DataSpy spy;
        spy.SetMainRecordSet(rs);
        spy.GetRecordSet();
        const QStringList doubles = {QStringLiteral("0.3"), QStringLiteral("3703.68"),
                                     QStringLiteral("-0.000015"), QStringLiteral("5000000000"),
                                     QStringLiteral("100000000000000000000")};
        const QStringList singles = {QStringLiteral("0.1"), QStringLiteral("2.5"),
                                     QStringLiteral("0.3333333"), QStringLiteral("0"),
                                     QStringLiteral("-7.25")};
        for (int r = 0; r < doubles.size(); ++r) {
            QCOMPARE(spy.GetFields(r, 0), doubles[r]);
            QCOMPARE(spy.GetFields(r, 1), singles[r]);
        }
    }

    // What was read stays as it was read, whatever the recordset does afterwards.
    void readRowsOutliveTheRecordset() {
        // Moving, filtering and closing the source after GetRecordSet leave the read rows as they
        // were. A copy of the spy carries them too.
        Recordset rs = people();
        DataSpy spy;
        spy.SetMainRecordSet(rs);
        spy.GetRecordSet();
        rs.moveFirst();
        rs.setFilter(QStringLiteral("ID = 2"));
        QCOMPARE(spy.RecordCount(), 3);
        QCOMPARE(spy.GetFields(0, 1), QStringLiteral("张三"));
        rs.close();
        // The copy is taken after the source is closed and still holds all three rows, including
        // the null DEPT.
        const DataSpy copy = spy;
        QCOMPARE(copy.GetFields(2, 1), QStringLiteral("王五"));
        QCOMPARE(copy.GetFields(2, 2), QString());
    }

    // Texts of the common kinds, including the edges of the quick ways they are written.
    void valueTexts() {
        // The integer 9007199254740993 is 2^53 + 1, which a double cannot hold, so the full digits
        // show that integers are not written through a double. -0.0 is written as 0, and an
        // invalid date gives a null cell.
        const QVector<QPair<QVariant, QString>> cases = {
            {123456789012345.6, QStringLiteral("123456789012346")},
            {123456789012345.0, QStringLiteral("123456789012345")},
            {1000000000000000.25, QStringLiteral("1000000000000000")},
            {2.5e-7, QStringLiteral("0.00000025")},
            {-1234.5, QStringLiteral("-1234.5")},
            {-0.0, QStringLiteral("0")},
            {0, QStringLiteral("0")},
            {1023, QStringLiteral("1023")},
            {1024, QStringLiteral("1024")},
            {-1, QStringLiteral("-1")},
            {qlonglong(9007199254740993), QStringLiteral("9007199254740993")},
            {QDate(2004, 2, 29), QStringLiteral("2004-02-29")},
            {QDate(9999, 12, 31), QStringLiteral("9999-12-31")},
            {QDate(), QString()},
        };
        QVector<QVector<QVariant>> rows;
        for (const auto& c : cases)
            rows << QVector<QVariant>{c.first};
        // The column is declared with UnknownType, so the text of each cell depends on the type of
        // its own value.
        Recordset rs = Recordset::fromRows({QStringLiteral("V")}, {QMetaType::UnknownType}, rows);
        DataSpy spy;
        spy.SetMainRecordSet(rs);
        spy.GetRecordSet();
        for (int r = 0; r < cases.size(); ++r)
            QCOMPARE(spy.GetFields(r, 0), cases[r].second);
    }

    // Adds one data row for each database engine, which MIRT_FETCH_ENGINE then reads into kind.
    void fieldTypesFromTheEngines_data() { TestSupport::addEngineRows(); }
    void fieldTypesFromTheEngines() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::ScratchDb db(kind);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()));
        // The columns cover integer, text, date, double, fixed-point and 64-bit types. The second
        // row is null in every column that allows it, except RATE and BIG.
        c.execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, NAME VARCHAR(40), BORN DATE, "
                                 "PAY DOUBLE PRECISION, RATE NUMERIC(10,2), BIG BIGINT)"));
        c.execute(QStringLiteral("INSERT INTO T VALUES (1, 'a', '2004-03-05', 1.5, 12.25, 9)"));
        c.execute(QStringLiteral("INSERT INTO T VALUES (2, NULL, NULL, NULL, 3, 10)"));
        Recordset rs = c.query(QStringLiteral("SELECT ID, NAME, BORN, PAY, RATE, BIG FROM T ORDER BY ID"));
        DataSpy spy;
        spy.SetMainRecordSet(rs);
        spy.GetRecordSet();
        // The display grid sorts numbers and dates by these type numbers.
        const QStringList types = {QStringLiteral("3"), QStringLiteral("202"), QStringLiteral("133"),
                                   QStringLiteral("5"), QStringLiteral("5"),   QStringLiteral("3")};
        // NUMERIC and DOUBLE PRECISION share one type number, and BIGINT reports the same number
        // as INTEGER.
        for (int i = 0; i < types.size(); ++i)
            QCOMPARE(spy.FieldType(i), types[i]);
        const QStringList first = {QStringLiteral("1"),          QStringLiteral("a"),
                                   QStringLiteral("2004-03-05"), QStringLiteral("1.5"),
                                   QStringLiteral("12.25"),      QStringLiteral("9")};
        // The fixed-point 12.25 and a date keep their plain forms on every engine.
        for (int i = 0; i < first.size(); ++i)
            QCOMPARE(spy.GetFields(0, i), first[i]);
        QCOMPARE(spy.GetFields(1, 1), QString());
        QCOMPARE(spy.GetFields(1, 2), QString());
        // NUMERIC(10,2) holding 3 is written as "3", not "3.00".
        QCOMPARE(spy.GetFields(1, 4), QStringLiteral("3"));
        // MoveLast goes to the second row, so a read by name gets ID 2.
        spy.MoveLast();
        QCOMPARE(spy.Fields(QStringLiteral("ID")), QStringLiteral("2"));
    }
};

// QTEST_MAIN builds the application object the test runner needs and runs every private slot in
// order.
QTEST_MAIN(tst_dataspy)
#include "tst_dataspy.moc"
