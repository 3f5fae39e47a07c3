/*
 * Tests the filter component: the field-spec helpers, the condition builder, the frmFilter dialog
 * reached through clsdll, and the cmbCodes and cmbFatherLink combos. Dialog tests install a show
 * hook with Hook, which fills the grid and presses OK or Cancel. InitFilter then shows the dialog,
 * which runs the hook, and GetData returns the built condition. selectIds runs that condition
 * against the people fixture from makeFixture in a scratch database. MsgBoxRecorder captures
 * message boxes so their text, icon and title can be checked, and g_filterState is one global that
 * every clsdll and combo shares.
 */
#include "Filter/clsdll.h"
#include "Filter/cmbCodes.h"
#include "Filter/cmbFatherLink.h"
#include "Filter/frmFilter.h"
#include "Filter/mdlFilter.h"
#include "TestSupport.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "ui/Clock.h"
#include "ui/MsgBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QtTest>

using namespace Platform;
using namespace MirtFilter;

namespace {

// Seven field specs: a plain column, or a column followed by a bracketed, pipe-separated list. BM
// and QT take names from CODES types 8 and 9. DW and DWBH show DEPT.NAME and store DEPT.ID.
const QString kSpecs =
    QStringLiteral("XM,NL,CSRQ,BM[CODES|8],DW[DEPT|NAME|ID],DWBH[DEPT|NAME|ID],QT[CODES|9]");
// Captions pair with kSpecs by position, and the tests pick fields and rows by these captions.
const QString kCaptions = QStringLiteral("姓名,年龄,出生日期,部门,单位,单位编号,其他");
// Field kinds by position, as the conditions show: 0 gives quoted text (LIKE for equality), 1 an
// unquoted number, 2 a date. DWBH is kind 0, so its key is quoted ('1'), while DW, kind 1, is not.
const QString kTypes = QStringLiteral("0,1,2,1,1,0,1");

// The names of the fixture's people, by ID from 1: plain names, names that look like SQL or like patterns.
const QStringList kNames = {
    QStringLiteral("张三"),     QStringLiteral("李四"),        QStringLiteral("王五"),
    QStringLiteral("张小明"),   QStringLiteral("O'Brien"),     QStringLiteral("50% off"),
    QStringLiteral("a_b"),      QStringLiteral("axb"),         QStringLiteral("C:\\tmp"),
    QStringLiteral("Mary Ann"), QStringLiteral("' OR '1'='1"), QStringLiteral("it\\'s"),
};

// People with age, birth date, a department code (type 8), a unit of DEPT by number and by text key.
void makeFixture(Connection& c) {
    // Code table for the BM and QT fields. The combos list 3 names for type 8, so the CODE_ID 0
    // row is not offered, and type 9 offers none.
    c.execute(QStringLiteral("CREATE TABLE CODES (CODE_TYPE INTEGER NOT NULL, CODE_ID INTEGER NOT NULL, "
                             "CODE_NAME VARCHAR(40))"));
    const QVariantList codes[] = {{8, 0, QStringLiteral("部门")},
                                  {8, 1, QStringLiteral("办公室")},
                                  {8, 2, QStringLiteral("车间")},
                                  {8, 3, QStringLiteral("仓库")},
                                  {9, 0, QStringLiteral("其他")}};
    for (const QVariantList& row : codes)
        c.execute(QStringLiteral("INSERT INTO CODES VALUES (?, ?, ?)"), row);
    // ID 2 is inserted before ID 1, so a combo that lists 一厂 first must be ordering by key rather
    // than by insertion.
    c.execute(QStringLiteral("CREATE TABLE DEPT (ID INTEGER, NAME VARCHAR(40))"));
    c.execute(QStringLiteral("INSERT INTO DEPT VALUES (2, '二厂')"));
    c.execute(QStringLiteral("INSERT INTO DEPT VALUES (1, '一厂')"));
    // QT is never filled, so every row holds NULL there and no comparison on it matches.
    c.execute(QStringLiteral("CREATE TABLE FT (ID INTEGER, XM VARCHAR(60), NL BIGINT, CSRQ DATE, BM INTEGER, "
                             "DW INTEGER, DWBH VARCHAR(10), QT INTEGER)"));
    // A null QVariant, used for the columns a person lacks.
    const QVariant n;
    // Rows hold ID, NL, CSRQ as ISO text, BM, DW and DWBH; the name is inserted later. The ages
    // cover zero, a negative, 70000 and 5000000000, which does not fit in 32 bits.
    const QVariantList people[] = {
        {1, 30, QStringLiteral("1990-01-05"), 1, 1, QStringLiteral("1")},
        {2, 45, QStringLiteral("1980-06-30"), 2, 2, QStringLiteral("2")},
        {3, 70000, QStringLiteral("1975-12-31"), 2, 1, QStringLiteral("1")},
        {4, Q_INT64_C(5000000000), QStringLiteral("2000-02-29"), 3, n, n},
        {5, 0, QStringLiteral("1990-01-05"), 1, 2, QStringLiteral("2")},
        {6, -7, QStringLiteral("2010-10-10"), n, n, n},
        {7, 12, n, n, n, n},
        {8, 12, n, n, n, n},
        {9, n, n, n, n, n},
        {10, n, n, n, n, n},
        {11, n, n, n, n, n},
        {12, n, n, n, n, n},
    };
    // Each row gets its name from kNames by ID - 1, which shifts CSRQ to index 3. There it becomes
    // a QDate so the engine stores a date rather than text, and the 7 values match the 7 listed
    // columns.
    for (const QVariantList& p : people) {
        QVariantList row = p;
        row.insert(1, kNames[p[0].toInt() - 1]);
        row[3] = row[3].isNull() ? QVariant() : QVariant(QDate::fromString(row[3].toString(), Qt::ISODate));
        c.execute(
            QStringLiteral("INSERT INTO FT (ID, XM, NL, CSRQ, BM, DW, DWBH) VALUES (?, ?, ?, ?, ?, ?, ?)"),
            row);
    }
}

// The condition is pasted into the statement as it stands, so a condition that is not valid SQL
// throws here. ORDER BY ID lets the result be compared with the ascending ID lists of the cases.
QList<int> selectIds(Connection& c, const QString& condition) {
    Recordset rs =
        c.query(QStringLiteral("SELECT ID FROM FT WHERE ") + condition + QStringLiteral(" ORDER BY ID"));
    QList<int> ids;
    for (int i = 0; i < rs.recordCount(); ++i)
        ids << rs.valueAt(i, 0).toInt();
    return ids;
}

// Joins IDs with commas, used only in failure messages.
QString idsText(const QList<int>& ids) {
    QStringList parts;
    for (int id : ids)
        parts << QString::number(id);
    return parts.join(QLatin1Char(','));
}

// Installs a dialog hook for one scope.
struct Hook {
    explicit Hook(frmFilter::ShowHook hook) { frmFilter::setShowHook(std::move(hook)); }
    ~Hook() { frmFilter::setShowHook({}); }
};

// Unlike child, this does not check that the button exists.
void clickOk(frmFilter& f) {
    f.findChild<QPushButton*>(QStringLiteral("cmdOK"))->click();
}

// Looks a dialog control up by object name and aborts the test run with qFatal when it is missing.
template <typename T> T* child(frmFilter& f, const char* name) {
    T* w = f.findChild<T*>(QLatin1String(name));
    if (!w) qFatal("no control %s", name);
    return w;
}

// Builds the state fnBuildCondition reads, without a dialog. The default "MSSQL" is the type
// okAtOnce expects when InitFilter gets an empty one.
FilterState fixtureFields(const QString& dbType = QStringLiteral("MSSQL")) {
    FilterState s;
    s.specs = kSpecs.split(QLatin1Char(','));
    s.captions = kCaptions.split(QLatin1Char(','));
    s.types = kTypes.split(QLatin1Char(','));
    s.dbType = dbType;
    return s;
}

} // namespace

class tst_filter : public QObject {
    Q_OBJECT

private:
    // One fixture and connection per engine for hostileInputs, indexed by the engine kind, so the
    // kinds used must be 0 and 1.
    std::unique_ptr<TestSupport::ScratchDb> m_hostileDb[2];
    Connection m_hostileConn[2];

private slots:
    // okAtOnce fixes the clock; clearing it after every test keeps later date defaults on the real
    // time.
    void cleanup() { Platform::setFixedNow({}); }
    // Each connection is closed before its scratch database is destroyed.
    void cleanupTestCase() {
        for (int kind : {0, 1}) {
            m_hostileConn[kind].close();
            m_hostileDb[kind].reset();
        }
    }

    // The real name is the text before "[". Related values are the pipe-separated elements inside
    // the brackets, by index. The CODES test is a case-sensitive substring search, so "XCODESY"
    // passes and lowercase "codes" fails.
    void fieldSpecs() {
        QCOMPARE(g_fnGetRealFieldName(QStringLiteral("BM[CODES|8]")), QStringLiteral("BM"));
        QCOMPARE(g_fnGetRealFieldName(QStringLiteral("XM")), QStringLiteral("XM"));
        QCOMPARE(g_fnGetRelaTableValue(QStringLiteral("BM[CODES|8]"), 0), QStringLiteral("CODES"));
        QCOMPARE(g_fnGetRelaTableValue(QStringLiteral("BM[CODES|8]"), 1), QStringLiteral("8"));
        QCOMPARE(g_fnGetRelaTableValue(QStringLiteral("DW[DEPT|NAME|ID]"), 2), QStringLiteral("ID"));
        // The last character closes the list whatever it is; no "[" or no such element gives empty text.
        QCOMPARE(g_fnGetRelaTableValue(QStringLiteral("DW[DEPT|NAME|ID)"), 2), QStringLiteral("ID"));
        QCOMPARE(g_fnGetRelaTableValue(QStringLiteral("XM"), 0), QString());
        QCOMPARE(g_fnGetRelaTableValue(QStringLiteral("BM[CODES]"), 1), QString());
        QVERIFY(g_fnIsRelaTable(QStringLiteral("DW[DEPT|NAME|ID]")));
        QVERIFY(!g_fnIsRelaTable(QStringLiteral("XM")));
        QVERIFY(g_fnIsFromCODES(QStringLiteral("BM[CODES|8]")));
        QVERIFY(g_fnIsFromCODES(QStringLiteral("XCODESY")));
        QVERIFY(!g_fnIsFromCODES(QStringLiteral("BM[codes|8]")));
    }

    // Conditions of each field kind and each operator, alone and linked, built by the dialog from its grid
    // and run against the fixture: the text and the rows it selects.
    void conditions_data() { TestSupport::addEngineRows(); }
    // One scratch fixture per engine row from addEngineRows.
    void conditions() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::ScratchDb db(kind);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()); makeFixture(c));

        using Row = QStringList; // field caption, operator caption, value, link caption
        // Each case is grid rows, the expected condition and the IDs it selects. Text equality
        // becomes LIKE '%v%', and an empty text becomes '% %', which matches names with a space
        // (6, 10, 11). Numbers keep their leading digits ("45abc" gives 45, "012" gives 12), and
        // an empty number gives 0. Dates are normalised to ISO. Links are written without
        // parentheses, so "A OR B AND C" selects {1,4} OR {3} = {1,3,4}, since SQL binds AND
        // first.
        const struct {
            QList<Row> rows;
            const char* condition;
            QList<int> ids;
        } cases[] = {
            {{{"姓名", "等于", "张", ""}}, "XM LIKE '%张%'", {1, 4}},
            {{{"姓名", "不等于", "张三", ""}}, "XM <> '张三'", {2, 3, 4, 5, 6, 7, 8, 9, 10, 11, 12}},
            {{{"姓名", "小于", "C", ""}}, "XM < 'C'", {6, 11}},
            {{{"姓名", "大于等于", "it", ""}}, "XM >= 'it'", {1, 2, 3, 4, 12}}, // the names in CJK sort last
            {{{"姓名", "等于", "", ""}}, "XM LIKE '% %'", {6, 10, 11}},
            {{{"年龄", "等于", "", ""}}, "NL = 0", {5}},
            {{{"年龄", "大于", "70000", ""}}, "NL > 70000", {4}},
            {{{"年龄", "等于", "5000000000", ""}}, "NL = 5000000000", {4}},
            {{{"年龄", "小于", "0", ""}}, "NL < 0", {6}},
            {{{"年龄", "大于等于", "45abc", ""}}, "NL >= 45", {2, 3, 4}},
            {{{"年龄", "小于等于", "012", ""}}, "NL <= 12", {5, 6, 7, 8}},
            {{{"年龄", "不等于", "12", ""}}, "NL <> 12", {1, 2, 3, 4, 5, 6}},
            {{{"出生日期", "等于", "1990-01-05", ""}}, "CSRQ = '1990-01-05'", {1, 5}},
            {{{"出生日期", "小于", "1980/6/30", ""}}, "CSRQ < '1980-06-30'", {3}},
            {{{"出生日期", "大于等于", "20000229", ""}}, "CSRQ >= '2000-02-29'", {4, 6}},
            {{{"出生日期", "小于等于", "1980-06-30", ""}}, "CSRQ <= '1980-06-30'", {2, 3}},
            {{{"部门", "等于", "车间", ""}}, "BM = 2", {2, 3}},
            // A name that is not in the code type stands for its first name.
            {{{"部门", "不等于", "不存在", ""}}, "BM <> 1", {2, 3, 4}},
            {{{"单位", "等于", "一厂", ""}}, "DW = 1", {1, 3}},
            {{{"单位编号", "大于", "一厂", ""}}, "DWBH > '1'", {2, 5}},
            // A code type without names gives no value: NULL selects nothing.
            {{{"其他", "等于", "", ""}}, "QT = NULL", {}},
            {{{"姓名", "等于", "张", "与"}, {"部门", "等于", "仓库", ""}}, "XM LIKE '%张%' AND BM = 3", {4}},
            {{{"部门", "等于", "车间", "或者"}, {"年龄", "小于", "1", ""}}, "BM = 2 OR NL < 1", {2, 3, 5, 6}},
            {{{"姓名", "等于", "张", "或者"}, {"部门", "等于", "车间", "与"}, {"年龄", "大于", "50000", ""}},
             "XM LIKE '%张%' OR BM = 2 AND NL > 50000",
             {1, 3, 4}},
            // Two filled rows without a link are joined by AND, never left as two bare terms.
            {{{"姓名", "等于", "张", ""}, {"年龄", "大于", "40", ""}}, "XM LIKE '%张%' AND NL > 40", {4}},
            // Building stops at the first row without a field.
            {{{"年龄", "等于", "30", "与"}, {"", "", "", ""}, {"姓名", "等于", "李", ""}}, "NL = 30", {1}},
            // An unknown caption is the first field, an unknown operator "=".
            {{{"无此字段", "??", "王", ""}}, "XM LIKE '%王%'", {3}},
        };

        // One recorder spans every case, because the QT case and any other code combo loads may
        // each raise a box.
        MsgBoxRecorder messages;
        for (const auto& tc : cases) {
            // Rows start at 1 because row 0 is the header. Columns 0 to 3 are field, operator,
            // value and link, and a fresh Hook per case replaces the previous one.
            Hook hook([&](frmFilter& f) {
                for (int r = 0; r < tc.rows.size(); ++r)
                    for (int col = 0; col < 4; ++col)
                        f.setTextMatrix(r + 1, col, tc.rows[r][col]);
                clickOk(f);
            });
            // A new entry object per case; InitFilter shows the dialog, the hook fills it and
            // presses OK, and GetData then returns the condition.
            clsdll filter;
            filter.InitFilter(kSpecs, kCaptions, kTypes, c);
            const QString condition = filter.GetData();
            QCOMPARE(condition, QString::fromUtf8(tc.condition));
            QList<int> ids;
            // Running must not throw, which also proves the text parses, even "QT = NULL".
            MIRT_NOTHROW(ids = selectIds(c, condition));
            QVERIFY2(ids == tc.ids, qPrintable(condition + QStringLiteral(" selected ") + idsText(ids)));
        }
        // Only the empty code type complained, once per time its combo was loaded.
        for (const MsgRecord& m : messages.messages())
            QCOMPARE(m.text, QStringLiteral("填充代码表错误！"));
    }

    // Typed values that look like SQL or like patterns select exactly what their literal text matches.
    void hostileInputs_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("caption");
        QTest::addColumn<QString>("op");
        QTest::addColumn<QString>("value");
        QTest::addColumn<QList<int>>("ids");
        // Texts with quotes, comment markers, LIKE wildcards and backslashes; several equal
        // fixture names exactly.
        const QStringList texts = {
            QStringLiteral("' OR '1'='1"), QStringLiteral("'; DROP TABLE FT; --"),
            QStringLiteral("%"),           QStringLiteral("_"),
            QStringLiteral("50%"),         QStringLiteral("a_b"),
            QStringLiteral("\\"),          QStringLiteral("\\'"),
            QStringLiteral("'"),           QStringLiteral("O'Brien"),
            QStringLiteral("--"),          QStringLiteral("%' OR XM LIKE '%"),
            QStringLiteral("it\\'s"),      QStringLiteral("C:\\tmp"),
        };
        // Number and date values with trailing SQL. A number keeps only its leading part: "-7--1"
        // becomes NL > -7 and selects every non-null age except -7, and "0x10" becomes 0, which
        // selects ID 5. The dates with extra text select nothing.
        const struct {
            const char* caption;
            const char* op;
            const char* value;
            QList<int> ids;
        } others[] = {
            {"年龄", "等于", "30 OR 1=1", {1}},
            {"年龄", "等于", "30; DELETE FROM FT", {1}},
            {"年龄", "大于", "-7--1", {1, 2, 3, 4, 5, 7, 8}},
            {"年龄", "等于", "0x10", {5}},
            {"出生日期", "等于", "1990-01-05' OR '1'='1", {}},
            {"出生日期", "小于", "2999-01-01 OR 1=1", {}},
        };
        // Both engines get every row, named by engine so failures show which one.
        for (int kind : {int(DbSqlite), int(DbPostgres)}) {
            const char* engine = kind == DbSqlite ? "sqlite" : "postgres";
            for (const QString& text : texts) {
                QList<int> contains, differs;
                // Expected IDs come from literal substring and inequality tests on kNames. The
                // rows pass only if wildcards, quotes and backslashes in the value act as plain
                // characters.
                for (int i = 0; i < kNames.size(); ++i) {
                    if (kNames[i].contains(text)) contains << i + 1;
                    if (kNames[i] != text) differs << i + 1;
                }
                QTest::addRow("%s contains %s", engine, qPrintable(text))
                    << kind << QStringLiteral("姓名") << QStringLiteral("等于") << text << contains;
                QTest::addRow("%s differs %s", engine, qPrintable(text))
                    << kind << QStringLiteral("姓名") << QStringLiteral("不等于") << text << differs;
            }
            for (const auto& o : others)
                QTest::addRow("%s %s %s", engine, o.caption, o.value)
                    << kind << QString::fromUtf8(o.caption) << QString::fromUtf8(o.op)
                    << QString::fromUtf8(o.value) << o.ids;
        }
    }
    void hostileInputs() {
        MIRT_FETCH_ENGINE(kind);
        QFETCH(QString, caption);
        QFETCH(QString, op);
        QFETCH(QString, value);
        QFETCH(QList<int>, ids);
        // One fixture per engine serves every row.
        if (!m_hostileDb[kind]) {
            m_hostileDb[kind] = std::make_unique<TestSupport::ScratchDb>(kind);
            MIRT_NOTHROW(m_hostileConn[kind].open(m_hostileDb[kind]->info());
                         makeFixture(m_hostileConn[kind]));
        }
        Connection& c = m_hostileConn[kind];

        // Builds the condition straight from one FilterRow of caption, operator, value and an
        // empty link, without the dialog.
        const QString condition = fnBuildCondition(fixtureFields(), {{caption, op, value, QString()}}, {});
        QList<int> selected;
        MIRT_NOTHROW(selected = selectIds(c, condition));
        QVERIFY2(selected == ids, qPrintable(condition + QStringLiteral(" selected ") + idsText(selected)));
        Recordset all;
        // FT must still hold all 12 rows, so no typed text ran as a statement of its own.
        MIRT_NOTHROW(all = c.query(QStringLiteral("SELECT COUNT(*) FROM FT")));
        QCOMPARE(all.valueAt(0, 0).toInt(), int(kNames.size()));
    }

    void otherDatabaseKinds() {
        // "2001-2-3" has one-digit parts and comes out padded as 2001-02-03 for both server types.
        const QList<FilterRow> rows = {
            {QStringLiteral("出生日期"), QStringLiteral("大于"), QStringLiteral("2001-2-3"), {}}};
        QCOMPARE(fnBuildCondition(fixtureFields(QStringLiteral("ORACLE")), rows, {}),
                 QStringLiteral("CSRQ > TO_DATE('2001-02-03','YYYY-MM-DD')"));
        QCOMPARE(fnBuildCondition(fixtureFields(QStringLiteral("SQLSERVER")), rows, {}),
                 QStringLiteral("CSRQ > '2001-02-03'"));
    }

    // The body, body-detail and modality tables offer only the names of the caller's type code; other related
    // tables offer all. A name outside the offered ones stands for the first offered name.
    void typeCodeTables_data() {
        // Every table holds IDs 1 'a' type 1, 2 'b' type 2 and 3 'c' type 2. With type code 2, a
        // table of the three named kinds offers only b and c, so 'a' falls back to b and gives M =
        // 2. The name check ignores case ("modality"). DEPT2 offers all, so 'a' gives M = 1.
        QTest::addColumn<QString>("table");
        QTest::addColumn<QString>("condition");
        QTest::newRow("BODY") << "BODY"
                              << "M = 2";
        QTest::newRow("BODY_DETAIL") << "BODY_DETAIL"
                                     << "M = 2";
        QTest::newRow("MODALITY") << "MODALITY"
                                  << "M = 2";
        QTest::newRow("lower case") << "modality"
                                    << "M = 2";
        QTest::newRow("other table") << "DEPT2"
                                     << "M = 1";
    }
    void typeCodeTables() {
        QFETCH(QString, table);
        QFETCH(QString, condition);
        TestSupport::ScratchDb db(DbSqlite);
        Connection c;
        // Creates the related table under the case's name with a TYPE_CODE column.
        MIRT_NOTHROW(c.open(db.info()); c.execute(
            QStringLiteral("CREATE TABLE %1 (ID INTEGER, NAME VARCHAR(20), TYPE_CODE INTEGER)").arg(table));
                     c.execute(QStringLiteral("INSERT INTO %1 VALUES (1, 'a', 1), (2, 'b', 2), (3, 'c', 2)")
                                   .arg(table)));
        Hook hook([&](frmFilter& f) {
            const QStringList row = {QStringLiteral("部位"), QStringLiteral("等于"), QStringLiteral("a")};
            for (int col = 0; col < 3; ++col)
                f.setTextMatrix(1, col, row[col]);
            clickOk(f);
        });
        MsgBoxRecorder messages;
        clsdll filter;
        // The arguments after the connection are an empty database type and the type code 2.
        filter.InitFilter(QStringLiteral("M[%1|NAME|ID]").arg(table), QStringLiteral("部位"),
                          QStringLiteral("1"), c, QString(), 2);
        // Loading the filtered names must raise no message.
        QCOMPARE(messages.count(), 0);
        QCOMPARE(filter.GetData(), condition);
    }

    void initFilterChecks_data() {
        QTest::addColumn<QString>("specs");
        QTest::addColumn<QString>("captions");
        QTest::addColumn<QString>("types");
        QTest::addColumn<QString>("message");
        // Each message is framed by CRLF on both sides.
        QTest::newRow("all empty") << ""
                                   << ""
                                   << ""
                                   << "\r\n字段设置不能为空!\r\n";
        QTest::newRow("blank specs") << "  "
                                     << " "
                                     << " "
                                     << "\r\n字段设置不能为空!\r\n";
        QTest::newRow("two specs, one caption") << "XM,NL"
                                                << "姓名"
                                                << "0,1"
                                                << "\r\n初始化值的个数不对应！\r\n";
        // With captions empty rather than blank, blank specs report the count mismatch, not the
        // empty-setting message.
        QTest::newRow("blank specs, no captions") << " "
                                                  << ""
                                                  << ""
                                                  << "\r\n初始化值的个数不对应！\r\n";
        // Every name of an entry goes into a statement: only plain names are taken.
        QTest::newRow("field with a statement") << "XM; DELETE FROM FT; --"
                                                << "姓名"
                                                << "0"
                                                << "\r\n字段名无效：XM; DELETE FROM FT; --\r\n";
        QTest::newRow("field with a condition") << "XM,1=1 OR NL"
                                                << "姓名,年龄"
                                                << "0,1"
                                                << "\r\n字段名无效：1=1 OR NL\r\n";
        // The whole offending spec is quoted in the message, brackets included.
        QTest::newRow("related table") << "BM[DEPT WHERE 1=1;|NAME|ID]"
                                       << "部门"
                                       << "1"
                                       << "\r\n字段名无效：BM[DEPT WHERE 1=1;|NAME|ID]\r\n";
        QTest::newRow("related key") << "BM[DEPT|NAME|ID);DROP TABLE FT]"
                                     << "部门"
                                     << "1"
                                     << "\r\n字段名无效：BM[DEPT|NAME|ID);DROP TABLE FT]\r\n";
    }
    // A rejected setup must not show the dialog, must show exactly one exclamation box with the
    // prompt title, and must leave GetData empty.
    void initFilterChecks() {
        QFETCH(QString, specs);
        QFETCH(QString, captions);
        QFETCH(QString, types);
        QFETCH(QString, message);
        TestSupport::ScratchDb db(DbSqlite);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()));
        bool shown = false;
        Hook hook([&](frmFilter& f) {
            shown = true;
            clickOk(f);
        });
        MsgBoxRecorder messages;
        clsdll filter;
        filter.InitFilter(specs, captions, types, c);
        QVERIFY(!shown);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.lastText(), message);
        QCOMPARE(messages.messages().last().icon, int(MsgExclamation));
        QCOMPARE(messages.messages().last().title, QStringLiteral("提示信息"));
        QCOMPARE(filter.GetData(), QString());
    }

    // OK at once takes the first field, "等于" and the value editor's starting value.
    void okAtOnce_data() {
        QTest::addColumn<QString>("specs");
        QTest::addColumn<QString>("types");
        QTest::addColumn<QString>("dbType");
        QTest::addColumn<QString>("condition");
        // The text default is a space, so it becomes LIKE '% %'.
        QTest::newRow("text") << "XM,NL"
                              << "0,1"
                              << ""
                              << "XM LIKE '% %'";
        QTest::newRow("number") << "NL,XM"
                                << "1,0"
                                << ""
                                << "NL = 0";
        // The date default is today from the fixed clock, 2024-03-15.
        QTest::newRow("date") << "CSRQ,XM"
                              << "2,0"
                              << "SQLSERVER"
                              << "CSRQ = '2024-03-15'";
        QTest::newRow("date, other server") << "CSRQ,XM"
                                            << "2,0"
                                            << "ORACLE"
                                            << "CSRQ = TO_DATE('2024-03-15','YYYY-MM-DD')";
        // The code default is the first offered name of type 8, 办公室, which is code 1.
        QTest::newRow("code") << "BM[CODES|8],XM"
                              << "1,0"
                              << ""
                              << "BM = 1";
        // The DEPT default is the first name in key order, 一厂, whose ID 1 is quoted because the
        // field kind is text.
        QTest::newRow("other table, text key") << "DWBH[DEPT|NAME|ID],XM"
                                               << "0,0"
                                               << ""
                                               << "DWBH = '1'";
    }
    void okAtOnce() {
        QFETCH(QString, specs);
        QFETCH(QString, types);
        QFETCH(QString, dbType);
        QFETCH(QString, condition);
        // Pins "today" so the date editor starts on a known day.
        Platform::setFixedNow(QDateTime(QDate(2024, 3, 15), QTime(10, 0)));
        TestSupport::ScratchDb db(DbSqlite);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()); makeFixture(c));
        // A plain function converts to ShowHook: the dialog is accepted untouched.
        Hook hook(clickOk);
        MsgBoxRecorder messages;
        clsdll filter;
        // Two placeholder captions, one per spec.
        filter.InitFilter(specs, QStringLiteral("甲,乙"), types, c, dbType);
        // An empty database type is stored as "MSSQL" in the shared state.
        QCOMPARE(g_filterState().dbType, dbType.isEmpty() ? QStringLiteral("MSSQL") : dbType);
        QString result;
        // The out-parameter form of GetData must give the same text.
        filter.GetData(result);
        QCOMPARE(result, condition);
        QCOMPARE(messages.count(), 0);
    }

    // The operator's road through the editors: a text value, a link, a new row, a code picked from its list.
    void operatorRoad() {
        TestSupport::ScratchDb db(DbSqlite);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()); makeFixture(c));
        // Row 1 starts filled with the first field and "等于" before anything is typed.
        Hook hook([](frmFilter& f) {
            QCOMPARE(f.windowTitle(), QStringLiteral("组合查询"));
            QCOMPARE(f.TextMatrix(0, 2), QStringLiteral("值"));
            QCOMPARE(f.TextMatrix(1, 0), QStringLiteral("姓名"));
            QCOMPARE(f.TextMatrix(1, 1), QStringLiteral("等于"));
            QTest::keyClicks(child<QLineEdit>(f, "txtStringValue"), QStringLiteral("O'B"));
            QCOMPARE(f.TextMatrix(1, 2), QStringLiteral("O'B"));
            // Link index 1 is AND ("与"), and choosing it lets row 2 be started.
            child<QComboBox>(f, "cmbOther")->setCurrentIndex(1);
            QCOMPARE(f.TextMatrix(1, 3), QStringLiteral("与"));
            f.gridClick(2, 0);
            QCOMPARE(f.TextMatrix(2, 0), QStringLiteral("姓名")); // a complete condition with the first field
            // Field index 3 is the fourth caption, 部门, a CODES field. The value cell takes its
            // first name, and the text box gives way to the code combo.
            child<QComboBox>(f, "cmbField")->setCurrentIndex(3);
            QCOMPARE(f.TextMatrix(2, 0), QStringLiteral("部门"));
            QCOMPARE(f.TextMatrix(2, 2), QStringLiteral("办公室"));
            QVERIFY(!child<QLineEdit>(f, "txtStringValue")->isVisibleTo(&f));
            QVERIFY(child<cmbCodes>(f, "cmbCodes")->isVisibleTo(&f));
            child<QComboBox>(f, "cmbCode")->setCurrentIndex(1);
            QCOMPARE(f.TextMatrix(2, 2), QStringLiteral("车间"));
            child<QComboBox>(f, "cmbOperator")->setCurrentIndex(1);
            QCOMPARE(f.TextMatrix(2, 1), QStringLiteral("不等于"));
            // After OK the dialog empties its grid; the condition has already been built.
            clickOk(f);
            QCOMPARE(f.TextMatrix(1, 0), QString()); // the grid is emptied
        });
        clsdll filter;
        filter.InitFilter(kSpecs, kCaptions, kTypes, c);
        // The typed quote is doubled inside the literal. Only ID 5 (O'Brien, BM 1) matches both
        // terms.
        QCOMPARE(filter.GetData(), QStringLiteral("XM LIKE '%O''B%' AND BM <> 2"));
        QCOMPARE(selectIds(c, filter.GetData()), QList<int>{5});
    }

    // Row 1 becomes a date, row 2 and row 3 are started, and then row 1's link is cleared. Only
    // row 1 is read, because building stops at the emptied row 2.
    void gridRows() {
        TestSupport::ScratchDb db(DbSqlite);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()); makeFixture(c));
        Hook hook([](frmFilter& f) {
            auto* link = child<QComboBox>(f, "cmbOther");
            // Row 3 cannot be started while row 2 has no field.
            f.gridClick(3, 1);
            QCOMPARE(f.CurrentSelectRow(), 1);
            QCOMPARE(f.gridRow(), 1);
            QCOMPARE(f.TextMatrix(3, 0), QString());
            // A picked date survives choosing the row's link.
            child<QComboBox>(f, "cmbField")->setCurrentIndex(2);
            child<QDateEdit>(f, "dtpDate")->setDate(QDate(2001, 2, 3));
            QCOMPARE(f.TextMatrix(1, 2), QStringLiteral("2001-02-03"));
            link->setCurrentIndex(1);
            QCOMPARE(f.TextMatrix(1, 2), QStringLiteral("2001-02-03"));
            f.gridClick(2, 0);
            // Link index 2 on row 2 allows row 3 to start with the first field.
            link->setCurrentIndex(2);
            f.gridClick(3, 0);
            QCOMPARE(f.TextMatrix(3, 0), QStringLiteral("姓名"));
            // The empty link empties only the next row; the row after it is kept but no longer read.
            f.gridClick(1, 3);
            link->setCurrentIndex(0);
            QCOMPARE(f.TextMatrix(2, 0), QString());
            QCOMPARE(f.TextMatrix(2, 3), QString());
            QCOMPARE(f.TextMatrix(3, 0), QStringLiteral("姓名"));
            // The last row has no next row.
            f.setTextMatrix(18, 0, QStringLiteral("姓名"));
            f.gridClick(19, 0);
            QCOMPARE(f.gridRow(), 19);
            // Setting and clearing the link on the last row empties nothing, since no row follows.
            link->setCurrentIndex(1);
            link->setCurrentIndex(0);
            QCOMPARE(f.TextMatrix(19, 0), QStringLiteral("姓名"));
            clickOk(f);
        });
        clsdll filter;
        filter.InitFilter(kSpecs, kCaptions, kTypes, c);
        QCOMPARE(filter.GetData(), QStringLiteral("CSRQ = '2001-02-03'"));
    }

    // Cancel clears the shared result, so an earlier OK is not returned afterwards.
    void cancelForgetsEarlierResult() {
        TestSupport::ScratchDb db(DbSqlite);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()));
        clsdll filter;
        {
            Hook hook(clickOk);
            filter.InitFilter(QStringLiteral("XM"), QStringLiteral("姓名"), QStringLiteral("0"), c);
        }
        QCOMPARE(filter.GetData(), QStringLiteral("XM LIKE '% %'"));
        Hook hook([](frmFilter& f) { child<QPushButton>(f, "cmdCancel")->click(); });
        filter.InitFilter(QStringLiteral("XM"), QStringLiteral("姓名"), QStringLiteral("0"), c);
        QCOMPARE(filter.GetData(), QString());
        // A new entry object reads the same shared state, so it is also empty.
        QCOMPARE(clsdll().GetData(), QString()); // one state for every entry object
    }

    void codeCombos() {
        TestSupport::ScratchDb db(DbSqlite);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()); makeFixture(c);
                     c.execute(QStringLiteral("INSERT INTO DEPT VALUES (3, NULL)"));
                     c.execute(QStringLiteral("INSERT INTO DEPT VALUES (4, '四厂')")));
        // The combos query through the shared state's connection; it is reset at the end because c
        // dies with the test.
        g_filterState().conn = &c;
        MsgBoxRecorder messages;

        cmbCodes codes;
        QSignalSpy changes(&codes, &cmbCodes::Change);
        // Type 8 lists its 3 names. Change fires when item 0 is filled in and again when 车间 is
        // selected, and HiddenValue is that name's code.
        codes.fnFillCodeName(8, QStringLiteral("车间"));
        QCOMPARE(codes.list()->count(), 3);
        QCOMPARE(codes.Text(), QStringLiteral("车间"));
        QCOMPARE(codes.HiddenValue(), 2);
        QCOMPARE(changes.count(), 2); // item 0, then item 1
        // An unknown name to select falls back to the first item.
        codes.fnFillCodeName(8, QStringLiteral("无"));
        QCOMPARE(codes.Text(), QStringLiteral("办公室"));
        // Name-to-code lookup; a name not in the list gives a null QVariant.
        QCOMPARE(codes.fnGetValue(QStringLiteral("仓库")), QVariant(3));
        QVERIFY(codes.fnGetValue(QStringLiteral("无")).isNull());
        QCOMPARE(codes.list()->currentIndex(), 2); // the last item stays selected
        QCOMPARE(messages.count(), 0);

        // Keys reach the host by reference: a key code set to 0 keeps the key from the list.
        QList<int> downs;
        // 38 and 36 are the Up and Home key codes; zeroing Up must stop the list from moving.
        connect(&codes, &cmbCodes::KeyDown, [&](int& code, int&) {
            downs << code;
            if (code == 38) code = 0;
        });
        QTest::keyClick(codes.list(), Qt::Key_Up);
        QCOMPARE(codes.list()->currentIndex(), 2);
        QTest::keyClick(codes.list(), Qt::Key_Home);
        QCOMPARE(codes.list()->currentIndex(), 0);
        QCOMPARE(downs, QList<int>({38, 36}));

        // A code type without codes.
        codes.fnFillCodeName(9, QString());
        QCOMPARE(messages.lastText(), QStringLiteral("填充代码表错误！"));
        QCOMPARE(messages.messages().last().icon, int(MsgExclamation));
        QCOMPARE(messages.messages().last().title, QStringLiteral("提示信息"));
        QCOMPARE(codes.list()->count(), 0);
        QCOMPARE(codes.HiddenValue(), 0);
        QCOMPARE(codes.Text(), QString());

        cmbFatherLink link;
        // The last argument is a condition, ID<3, so only IDs 1 and 2 are listed, and the name 二厂
        // selects key 2.
        link.fnFillCodeName(QStringLiteral("DEPT"), QStringLiteral("NAME"), QStringLiteral("ID"),
                            QStringLiteral("ID"), QStringLiteral("二厂"), QStringLiteral("ID<3"));
        QCOMPARE(link.list()->count(), 2);
        QCOMPARE(link.list()->itemText(0), QStringLiteral("一厂")); // in key order
        QCOMPARE(link.HiddenValue(), 2);
        // A failed query reports its number and leaves the list as it was.
        messages.clear();
        // An unknown table fails the query; the message holds the error number, a new line and the
        // database's text, and the list keeps its two items.
        link.fnFillCodeName(QStringLiteral("NOSUCH"), QStringLiteral("NAME"), QStringLiteral("ID"),
                            QStringLiteral("ID"), QString());
        QCOMPARE(messages.count(), 1);
        // Its number, and the database's reason on the next line.
        const QStringList lines = messages.lastText().split(QLatin1Char('\n'));
        QVERIFY2(lines.size() == 2 &&
                     QRegularExpression(QStringLiteral("\\A填充代码表错误！错误号：-?[0-9]+\\z"))
                         .match(lines.first())
                         .hasMatch() &&
                     lines.last().contains(QStringLiteral("nosuch"), Qt::CaseInsensitive),
                 qPrintable(messages.lastText()));
        QCOMPARE(link.list()->count(), 2);
        QCOMPARE(link.Text(), QStringLiteral("二厂"));
        // A Null name ends the fill with a message; the items before it stay. No condition reads every row.
        messages.clear();
        // With no condition all four DEPT rows are read; the NULL name of ID 3 ends the fill with
        // a message, so 四厂 (ID 4) is never added.
        link.fnFillCodeName(QStringLiteral("DEPT"), QStringLiteral("NAME"), QStringLiteral("ID"),
                            QStringLiteral("ID"), QString());
        QCOMPARE(messages.lastText(), QStringLiteral("填充代码表错误！"));
        QCOMPARE(link.list()->count(), 2);
        // Names that are not plain column names never reach the statement.
        messages.clear();
        // A table name with a statement in it is refused with the fill message, and DEPT still has
        // its 4 rows.
        link.fnFillCodeName(QStringLiteral("DEPT; DELETE FROM DEPT"), QStringLiteral("NAME"),
                            QStringLiteral("ID"), QStringLiteral("ID"), QString());
        QCOMPARE(messages.lastText(), QStringLiteral("填充代码表错误！"));
        Recordset rs = c.query(QStringLiteral("SELECT COUNT(*) FROM DEPT"));
        QCOMPARE(rs.valueAt(0, 0).toInt(), 4);
        g_filterState().conn = nullptr;
    }
};

// Runs the test object under a QApplication, as the dialog and combos need widgets.
QTEST_MAIN(tst_filter)
#include "tst_filter.moc"
