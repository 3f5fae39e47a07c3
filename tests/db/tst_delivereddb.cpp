/*
 * Checks the database that the delivered builder makes (TestSupport::DeliveredDb), once for each
 * engine row from addEngineRows. It covers the table set and column lists, a single first operator
 * whose stored hash matches only the empty password, a rights catalogue of the guarded windows,
 * the code dictionaries, accounting months, display field sets, reports and the character code
 * table. It also checks that keys refuse bad rows while the program's own statements are accepted.
 * kTables, kPeopleColumns and kGuarded are the expectations the tests compare against. Other tests
 * run the mirtdb tool as a child process through runMirtdb to check create, init and how their
 * arguments are refused.
 */
#include "TestSupport.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/PasswordHash.h"

#include <QFile>
#include <QFileInfo>
#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <QtTest>

using namespace Platform;

namespace {
// tablesAndColumns selects from each of these tables and sameRowsOnBothEngines counts rows in
// each. SAVEMARK is not in the list and is checked on its own.
const QStringList kTables = {
    QStringLiteral("USERGROUP"),      QStringLiteral("USERS"),       QStringLiteral("MODULES"),
    QStringLiteral("FUNCTIONS"),      QStringLiteral("GRIGHT"),      QStringLiteral("SYSPARAM"),
    QStringLiteral("CODES"),          QStringLiteral("COMPANYINFO"), QStringLiteral("MONTHDATE"),
    QStringLiteral("MAPFIELD"),       QStringLiteral("MIRTPEOPLE"),  QStringLiteral("PEOPLETURN"),
    QStringLiteral("GZKQ"),           QStringLiteral("GZ_STRUCT"),   QStringLiteral("BXQK"),
    QStringLiteral("RELATIONREPORT"), QStringLiteral("REPORTFIELD"), QStringLiteral("CHS_CODE")};

// The personnel columns in the order the conversions copy them.
const QString kPeopleColumns = QStringLiteral("ID,ZGBM,XM,XB,SFZH,CSRQ,NL,JG,MZ,SF,BYXX,XL,ZY,ZZMM,HYZK,RYLX,"
                                              "JKCJ,BM,GZ,ZC,JCRQ,JTZZ,LXDH,HTKSRQ,HTJSRQ,SYKSRQ,"
                                              "SYJSRQ,PXF,YHZH,RYZT,GZJL,BZ,CJQK,CJYY,CJZH,SGZH,CJZFZJG,"
                                              "CJZFZRQ,CJCD,YGFS,YGQX,HDRQ,SGZFZJG,SGZFZRQ,BXJH,"
                                              "BXJCSRQ,DJBBH,YXX,LCRQ,LZYY");

// The guarded windows: name, caption, command buttons, toolbar keys.
struct Guarded {
    // Compared with MODULES.MODULE_CODE.
    const char* name;
    // Compared with MODULES.MODULE_NAME.
    const char* caption;
    // Comma-separated FUNC_CODE values of type BUTTON. An empty string means the window has none.
    const char* buttons;
    // Comma-separated FUNC_CODE values of type TOOLBAR. An empty string means none.
    const char* keys;
};
// MODULES must hold exactly one row per entry, since rightsCatalogue compares its row count with
// std::size of this array.
const Guarded kGuarded[] = {
    {"frmPeople", "人员信息管理", "cmdSearch",
     "New,Edit,Deleted,Retrive,Retire,Turn,Exchange,Total,Search,Preview"},
    {"frmPeopleModify", "新增人员信息", "", "New,Save"},
    {"frmUser", "操作员管理", "", "NewUserGroup,EditUserGroup,DelUserGroup,NewUser,EditUser,DelUser"},
    {"frmChangePassword", "修改密码", "cmdOk,cmdCancel", ""},
    {"frmCodes", "代码字典维护", "", "NewCode,EditCode,DelCode,Reset,Filter"},
    {"frmWarning", "警界线设置", "cmdOK,cmdCancel", ""},
    {"frmCompanyInfo", "企业基本信息设置", "cmdOK,cmdCancel", ""},
    {"frmRetireAge", "退休年龄设置", "cmdOK,cmdCancel", ""},
    {"frmMapFieldSturcture", "显示内容设置", "cmdSort,cmdCancel", ""},
    {"frmMoney", "工资考勤", "cmdOK,cmdCancel", ""},
    {"frmMoneyDetail", "工资录入", "cmdOK", "Preview,Print,Copy,Table,Total"},
    {"frmMoneyStruct", "工资项目定义", "", "New,Edit,Deleted,Sort"},
    {"frmBxqk", "保险情况", "", "strNew,strEdit,strDelete,strSearch,strTotal,s_printview,s_print"},
    {"frmPreview", "打印预览", "", "Save,Excel,Preview,Print"},
    {"frmTotalChart", "统计分析", "", "LX,ZT,XL,NL"},
    {"frmReportUpload", "报表管理", "", "Export,Save,Preview,Print"},
    {"frmReportView", "报表查阅", "", "open,save,excel,printview,print"},
    {"frmPeopleHmc", "花名册", "select,selectall,unselect,unselectall,cmdOK,cmdCancel", ""},
    {"frmReportQkyb", "情况月报表", "cmdOK,cmdCancel", ""},
    {"frmReportRsyb", "人事月报表", "cmdOK,cmdCancel", ""},
    {"frmReportYearSelect", "条件选择", "cmdOK,cmdCancel", ""},
    {"frmReportUpdateSelect", "日期选择", "cmdOk,cmdCancel", ""},
};

// Thanks to SkipEmptyParts an empty list gives an empty QStringList, not one empty item.
QStringList split(const char* list) {
    return QString::fromUtf8(list).split(QLatin1Char(','), Qt::SkipEmptyParts);
}

// Returns the first cell of the first row as an int, so it serves COUNT(*) as well as MAX. A null
// result reads as 0.
int count(Connection& c, const QString& sql) {
    return c.query(sql).valueAt(0, 0).toInt();
}

QString mirtdb() {
    // The directory comes from the MIRT_BIN_DIR macro set when the tests are built.
    return QStringLiteral(MIRT_BIN_DIR "/mirtdb");
}

// code stays -1 when the child did not finish normally. err holds the child's standard error, and
// standard output is never read.
struct Run {
    int code = -1;
    QString err;
};
// The password reaches the tool only through PGPASSWORD. The inherited variable is always removed
// first, so without setPassword the tool has to prompt.
Run runMirtdb(const QStringList& args, const QString& password = {}, bool setPassword = false) {
    QProcess p;
    QProcessEnvironment e = QProcessEnvironment::systemEnvironment();
    e.remove(QStringLiteral("PGPASSWORD"));
    if (setPassword) e.insert(QStringLiteral("PGPASSWORD"), password);
    p.setProcessEnvironment(e);
    p.start(mirtdb(), args);
    p.closeWriteChannel(); // a password prompt reads an empty line
    Run r;
    // A child still running after 300000 ms (five minutes), or one that crashed, gives the default
    // Run with code -1 and empty err.
    if (!p.waitForFinished(300000) || p.exitStatus() != QProcess::NormalExit) return r;
    r.code = p.exitCode();
    r.err = QString::fromLocal8Bit(p.readAllStandardError());
    return r;
}

// No password argument is built, because the tool refuses --password (see initRefusals).
QStringList initArgs(const ConnectionInfo& info) {
    return {QStringLiteral("init"),
            QStringLiteral("--host"),
            info.host(),
            QStringLiteral("--port"),
            QString::number(info.port()),
            QStringLiteral("--db"),
            info.database,
            QStringLiteral("--user"),
            info.user};
}

// Lists only the tables of the connection's current schema, upper-cased and sorted so they compare
// equal on any engine.
QStringList presentTables(Connection& c) {
    QStringList names;
    Recordset rs = c.query(QStringLiteral("SELECT table_name FROM information_schema.tables "
                                          "WHERE table_schema = current_schema()"));
    for (int i = 0; i < rs.recordCount(); ++i)
        names << rs.valueAt(i, 0).toString().toUpper();
    names.sort();
    return names;
}
} // namespace

class tst_delivereddb : public QObject {
    Q_OBJECT

private slots:
    void tablesAndColumns_data() { TestSupport::addEngineRows(); }
    // Each SELECT * runs under MIRT_NOTHROW, so any table missing from kTables fails the test.
    void tablesAndColumns() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::DeliveredDb db(kind);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()));
        for (const QString& t : kTables)
            MIRT_NOTHROW(c.query(QStringLiteral("SELECT * FROM %1").arg(t)));
        // The save marks: the builder makes the table on both engines.
        Recordset marks;
        MIRT_NOTHROW(marks = c.query(QStringLiteral("SELECT MARK, STORED, MADE FROM SAVEMARK")));
        // On PostgreSQL the build's own transaction left its mark; SQLite loses no answer and marks nothing.
        QCOMPARE(marks.recordCount(), kind == DbPostgres ? 1 : 0);
        // Nothing but the delivered rows: the working tables start empty.
        for (const char* t : {"MIRTPEOPLE", "PEOPLETURN", "GZKQ", "BXQK", "SYSPARAM"})
            QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM %1").arg(QLatin1String(t))), 0);

        // The column names are joined in order and upper-cased, so both the set and the order must
        // match kPeopleColumns.
        Recordset people = c.query(QStringLiteral("SELECT * FROM MIRTPEOPLE"));
        QCOMPARE(people.fieldNames().join(QLatin1Char(',')).toUpper(), kPeopleColumns);
        Recordset gzkq = c.query(QStringLiteral("SELECT * FROM GZKQ"));
        // GZKQ has exactly 38 columns. The three named ones are sampled from its numbered groups.
        QCOMPARE(gzkq.fieldCount(), 38);
        for (const char* col : {"YCQ1", "SJCQ12", "MONEY7"})
            QVERIFY(gzkq.fieldIndex(QLatin1String(col)) >= 0);
        // COMPANYINFO's key is its first column: the government forms fill every other column by name.
        Recordset company = c.query(QStringLiteral("SELECT * FROM COMPANYINFO"));
        QCOMPARE(company.recordCount(), 1);
        QCOMPARE(company.fieldName(0).toUpper(), QStringLiteral("ID"));
        QCOMPARE(company.valueAt(0, 0).toInt(), 1);
        // One row with 26 columns. REPORTFIELD links are checked against these columns in
        // monthsLayoutAndReports.
        QCOMPARE(company.fieldCount(), 26);
    }

    void firstOperator_data() { TestSupport::addEngineRows(); }
    // Runs the login statement for 'admin' and checks that the only operator is in group 2 and
    // that the stored value is an argon2id hash.
    void firstOperator() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::DeliveredDb db(kind);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()));
        // The login's own statement.
        Recordset rs = c.query(QStringLiteral(
            "SELECT USER_CODE,USER_ID,USER_NAME,USER_PASS,USERGROUP.GROUP_ID,GROUP_NAME FROM USERS,USERGROUP "
            "WHERE USERS.GROUP_ID=USERGROUP.GROUP_ID AND USER_CODE='admin'"));
        QCOMPARE(rs.recordCount(), 1);
        QCOMPARE(rs.value(QStringLiteral("USER_ID")).toInt(), 1);
        QCOMPARE(rs.value(QStringLiteral("GROUP_ID")).toInt(), 2);
        QCOMPARE(rs.value(QStringLiteral("GROUP_NAME")).toString(), QStringLiteral("系统管理员"));
        const QString stored = rs.value(QStringLiteral("USER_PASS")).toString();
        QVERIFY(stored.startsWith(QLatin1String("$argon2id$")));
        // The stored hash matches the empty password only. "admin" and a single space both fail.
        QVERIFY(verifyPassword(QString(), stored));
        QVERIFY(!verifyPassword(QStringLiteral("admin"), stored));
        QVERIFY(!verifyPassword(QStringLiteral(" "), stored));
        // No other operator or group, and no text column anywhere holds the password in clear (it is empty).
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM USERS")), 1);
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM USERGROUP")), 1);
    }

    // Two hashes of the same text differ yet both verify, and a one-character change or a trailing
    // space fails.
    void passwordHash() {
        const QString a = hashPassword(QStringLiteral("秘密 pass'1"));
        const QString b = hashPassword(QStringLiteral("秘密 pass'1"));
        QVERIFY(a.startsWith(QLatin1String("$argon2id$")));
        QVERIFY(a != b); // salted
        // A hash of this mixed Chinese and ASCII text fits in 255 characters.
        QVERIFY(a.size() <= 255);
        QVERIFY(verifyPassword(QStringLiteral("秘密 pass'1"), a));
        QVERIFY(verifyPassword(QStringLiteral("秘密 pass'1"), b));
        QVERIFY(!verifyPassword(QStringLiteral("秘密 pass'2"), a));
        QVERIFY(!verifyPassword(QStringLiteral("秘密 pass'1 "), a));
        // Stored values that are not hashes never match, not even themselves.
        for (const QString& stored : {QString(), QStringLiteral("abc"), QStringLiteral("$argon2id$"),
                                      a.left(30), a + QStringLiteral("x"), QString(300, QLatin1Char('a'))})
            QVERIFY(!verifyPassword(stored, stored));
        // A plain, non-hash stored value never matches, even when it equals the password.
        QVERIFY(!verifyPassword(QStringLiteral("abc"), QStringLiteral("abc")));
    }

    void rightsCatalogue_data() { TestSupport::addEngineRows(); }
    // For each guarded window, the test rebuilds the expected functions as "TYPE CODE" from
    // kGuarded and compares them, sorted, with FUNCTIONS rows joined the same way. It then checks
    // that group 2 holds exactly one grant per function code.
    void rightsCatalogue() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::DeliveredDb db(kind);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()));
        // MODULES holds no module beyond the guarded windows.
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM MODULES")), int(std::size(kGuarded)));
        for (const Guarded& g : kGuarded) {
            const QString name = QString::fromUtf8(g.name);
            Recordset module = c.query(
                QStringLiteral("SELECT MODULE_ID,MODULE_NAME FROM MODULES WHERE MODULE_CODE = ?"), {name});
            QVERIFY2(module.recordCount() == 1, g.name);
            QCOMPARE(module.value(QStringLiteral("MODULE_NAME")).toString(), QString::fromUtf8(g.caption));
            const int id = module.value(QStringLiteral("MODULE_ID")).toInt();

            QStringList expected;
            for (const QString& b : split(g.buttons))
                expected << QStringLiteral("BUTTON ") + b;
            for (const QString& k : split(g.keys))
                expected << QStringLiteral("TOOLBAR ") + k;
            Recordset funcs =
                c.query(QStringLiteral("SELECT FUNC_TYPE,FUNC_CODE,FUNC_NAME,MODULE_CODE FROM FUNCTIONS "
                                       "WHERE MODULE_ID = ?"),
                        {id});
            QStringList found;
            for (int i = 0; i < funcs.recordCount(); ++i) {
                found << funcs.valueAt(i, 0).toString() + QLatin1Char(' ') + funcs.valueAt(i, 1).toString();
                QVERIFY2(!funcs.valueAt(i, 2).toString().isEmpty(),
                         g.name); // the rights tree needs a caption
                // Each function row also carries its window's MODULE_CODE.
                QCOMPARE(funcs.valueAt(i, 3).toString(), name);
            }
            expected.sort();
            found.sort();
            QCOMPARE(found, expected);

            // The window check's own statement, for group 2: one grant per button.
            Recordset grants = c.query(
                QStringLiteral(
                    " SELECT GROUP_ID,SYS_CODE,GROUP_CODE,GRIGHT.MODULE_ID,FUNC_CODE FROM GRIGHT,MODULES "
                    " WHERE GRIGHT.MODULE_ID = MODULES.MODULE_ID AND GRIGHT.GROUP_ID = 2 AND "
                    "MODULES.MODULE_CODE = '%1'")
                    .arg(name));
            QStringList granted;
            for (int i = 0; i < grants.recordCount(); ++i)
                granted << grants.valueAt(i, grants.fieldIndex(QStringLiteral("FUNC_CODE"))).toString();
            QStringList codes;
            for (const QString& e : expected)
                codes << e.section(QLatin1Char(' '), 1);
            granted.sort();
            codes.sort();
            QCOMPARE(granted, codes);
        }
        // No grant exists for any group other than 2, or with SYS_CODE or GROUP_CODE other than 1.
        QCOMPARE(
            count(c, QStringLiteral("SELECT COUNT(*) FROM GRIGHT WHERE GROUP_ID <> 2 OR SYS_CODE <> 1 OR "
                                    "GROUP_CODE <> 1")),
            0);
    }

    void codes_data() { TestSupport::addEngineRows(); }
    // Code types 1 and 3 to 17 each hold items 0 and 1, with item 1 active. Type 2 is empty, and
    // type 1 has 56 items besides item 0.
    void codes() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::DeliveredDb db(kind);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()));
        QList<int> types{1};
        for (int t = 3; t <= 17; ++t)
            types << t;
        for (int t : types) {
            Recordset rs =
                c.query(QStringLiteral("SELECT CODE_ID,CODE_NAME,CANCELFLAG FROM CODES WHERE CODE_TYPE=%1 "
                                       "AND CODE_ID IN (0,1) ORDER BY CODE_ID")
                            .arg(t));
            QVERIFY2(rs.recordCount() == 2, qPrintable(QStringLiteral("type %1").arg(t)));
            // Row 1 of the ordered result is CODE_ID 1, and column 2 is CANCELFLAG.
            QCOMPARE(rs.valueAt(1, 2).toInt(), 0); // item 1 is in use: it is a new person's default
        }
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM CODES WHERE CODE_TYPE=2")), 0);
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM CODES WHERE CODE_TYPE=1 AND CODE_ID<>0")), 56);
        Recordset status =
            c.query(QStringLiteral("SELECT CODE_NAME FROM CODES WHERE CODE_TYPE=14 AND CODE_ID>0 "
                                   "ORDER BY CODE_ID"));
        QStringList names;
        for (int i = 0; i < status.recordCount(); ++i)
            names << status.valueAt(i, 0).toString();
        // Type 14 lists four states in CODE_ID order.
        QCOMPARE(names, (QStringList{QStringLiteral("在职"), QStringLiteral("离职"), QStringLiteral("退休"),
                                     QStringLiteral("其他")}));
        // Input codes: capitals only and within the dialog's 10 letters.
        static const QRegularExpression letters(QStringLiteral("^[A-Z]{1,10}$"));
        Recordset all = c.query(QStringLiteral("SELECT CODE_NAME,PY_CODE,WB_CODE FROM CODES"));
        // Every code row, item 0 included, has non-empty PY_CODE and WB_CODE made only of
        // capitals.
        for (int i = 0; i < all.recordCount(); ++i) {
            QVERIFY2(letters.match(all.valueAt(i, 1).toString()).hasMatch(),
                     qPrintable(all.valueAt(i, 0).toString()));
            QVERIFY2(letters.match(all.valueAt(i, 2).toString()).hasMatch(),
                     qPrintable(all.valueAt(i, 0).toString()));
        }
        Recordset han =
            c.query(QStringLiteral("SELECT PY_CODE,WB_CODE FROM CODES WHERE CODE_TYPE=1 AND CODE_ID=1"));
        QCOMPARE(han.valueAt(0, 0).toString(), QStringLiteral("HAZU")); // 汉族: two letters of each
        QCOMPARE(han.valueAt(0, 1).toString(), QStringLiteral("ICYT"));
    }

    void monthsLayoutAndReports_data() { TestSupport::addEngineRows(); }
    // Checks the twelve accounting months of 2003, then the two display field sets, the active
    // salary items, the active report list and the report field links.
    void monthsLayoutAndReports() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::DeliveredDb db(kind);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()));

        Recordset months = c.query(QStringLiteral("SELECT * FROM MONTHDATE WHERE YD=2003 ORDER BY YF"));
        QCOMPARE(months.recordCount(), 12);
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM MONTHDATE")), 12);
        QDate expectedStart(2003, 1, 1);
        // Each month must start the day after the previous one ended, starting on 2003-01-01. The
        // end date of December then gives 2004-01-01.
        for (int i = 0; i < 12; ++i) {
            months.moveTo(i);
            QCOMPARE(months.value(QStringLiteral("YF")).toInt(), i + 1);
            // KSRQ must come back as a QDate on every engine, not as text.
            QCOMPARE(months.value(QStringLiteral("KSRQ")).typeId(), QMetaType::QDate);
            QCOMPARE(months.value(QStringLiteral("KSRQ")).toDate(), expectedStart);
            expectedStart = months.value(QStringLiteral("JSRQ")).toDate().addDays(1);
            QCOMPARE(months.value(QStringLiteral("YCQ")).toInt(), 24);
        }
        QCOMPARE(expectedStart, QDate(2004, 1, 1));

        // Both field sets name every personnel column but the key once; the list's own statement works.
        const QStringList columns = kPeopleColumns.split(QLatin1Char(',')).mid(1);
        // Each field set lists every personnel column except ID exactly once. Its shown columns,
        // five or more and including XM, must work in the program's list statement ordered by the
        // first of them.
        for (int set : {1, 2}) {
            Recordset rs =
                c.query(QStringLiteral("SELECT FIELDNAME FROM MAPFIELD WHERE INTTYPE=%1").arg(set));
            QStringList names;
            for (int i = 0; i < rs.recordCount(); ++i)
                names << rs.valueAt(i, 0).toString();
            names.sort();
            QStringList want = columns;
            want.sort();
            QCOMPARE(names, want);
            Recordset shown =
                c.query(QStringLiteral("SELECT FIELDNAME,CHNAME,WIDTH,ALLIGNMENT,TYPECODE FROM MAPFIELD "
                                       "WHERE INTTYPE=%1 AND ISSHOW=1 ORDER BY SORTID")
                            .arg(set));
            QVERIFY(shown.recordCount() >= 5);
            QStringList shownNames;
            for (int i = 0; i < shown.recordCount(); ++i)
                shownNames << shown.valueAt(i, 0).toString();
            QVERIFY(shownNames.contains(QStringLiteral("XM")));
            MIRT_NOTHROW(c.query(QStringLiteral("SELECT ID,%1 FROM MIRTPEOPLE ORDER BY %2")
                                     .arg(shownNames.join(QLatin1Char(',')), shownNames.first())));
        }
        // The largest MAPFIELD id stays below 32768.
        QCOMPARE(count(c, QStringLiteral("SELECT MAX(ID) FROM MAPFIELD")) < 32768, true);

        // Item states are compared as the text '1'. The first active item in sort order must be
        // the name item.
        Recordset items = c.query(QStringLiteral("select * from gz_struct where state='1' order by sort_id"));
        QVERIFY(items.recordCount() >= 2);
        QCOMPARE(items.valueAt(0, items.fieldIndex(QStringLiteral("S_NAME"))).toString(),
                 QStringLiteral("姓名"));
        QCOMPARE(
            count(c, QStringLiteral("SELECT COUNT(*) FROM GZ_STRUCT WHERE S_NAME='银行帐号' AND STATE='1'")),
            1);
        // No item from sort position 3 onward has IS_CHANGE '1'.
        QCOMPARE(
            count(c, QStringLiteral("SELECT COUNT(*) FROM GZ_STRUCT WHERE IS_CHANGE='1' AND SORT_ID>=3")), 0);

        Recordset reports = c.query(QStringLiteral("SELECT REPORTNAME,REPORTPATH FROM RELATIONREPORT WHERE "
                                                   "CANCELFLAG=0 ORDER BY ID"));
        // Exactly five active reports, and their paths are compared in ID order.
        QCOMPARE(reports.recordCount(), 5);
        QStringList paths;
        for (int i = 0; i < 5; ++i)
            paths << reports.valueAt(i, 1).toString();
        QCOMPARE(paths, (QStringList{QStringLiteral("relationreport/qyjbqk_sw.cll"),
                                     QStringLiteral("relationreport/qyjysszkb_sw.cll"),
                                     QStringLiteral("relationreport/qylsfpb_sw.cll"),
                                     QStringLiteral("relationreport/ydqyjbqk_mz.cll"),
                                     QStringLiteral("relationreport/jmssyqk_mz.cll")}));
        // Every linkable field names a column of the company row (the only table the forms fill).
        Recordset company = c.query(QStringLiteral("SELECT * FROM COMPANYINFO"));
        // Every FIELDNAME has the form COMPANYINFO.<column>.
        Recordset fields = c.query(QStringLiteral("SELECT * FROM REPORTFIELD "));
        QVERIFY(fields.recordCount() > 0);
        for (int i = 0; i < fields.recordCount(); ++i) {
            const QString key = fields.valueAt(i, fields.fieldIndex(QStringLiteral("FIELDNAME"))).toString();
            QVERIFY2(key.startsWith(QLatin1String("COMPANYINFO.")), qPrintable(key));
            // mid(12) drops the twelve characters of "COMPANYINFO.". Requiring an index above 0
            // rules out the ID key in column 0.
            QVERIFY2(company.fieldIndex(key.mid(12)) > 0, qPrintable(key));
            QVERIFY(!fields.valueAt(i, fields.fieldIndex(QStringLiteral("SHOWNAME"))).toString().isEmpty());
        }
    }

    void characterCodes_data() { TestSupport::addEngineRows(); }
    // The character table holds over 20000 rows. Four sample characters are read with the
    // encoder's statement, then every row's codes are checked for shape.
    void characterCodes() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::DeliveredDb db(kind);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()));
        QVERIFY(count(c, QStringLiteral("SELECT COUNT(*) FROM CHS_CODE")) > 20000);
        struct Case {
            const char* ch;
            const char* py;
            const char* wb;
        };
        for (const Case& k : {Case{"张", "ZHANG", "XTAY"}, Case{"绿", "LV", "XVIY"}, Case{"一", "YI", "GGLL"},
                              Case{"行", "XING", "TFHH"}}) {
            // The encoder's own statement.
            Recordset rs = c.query(
                QStringLiteral("SELECT * FROM CHS_CODE WHERE CHS_CHAR ='%1'").arg(QString::fromUtf8(k.ch)));
            QVERIFY2(rs.recordCount() == 1, k.ch);
            QCOMPARE(rs.value(QStringLiteral("PY_CODE")).toString(), QString::fromLatin1(k.py));
            QCOMPARE(rs.value(QStringLiteral("WB_CODE")).toString(), QString::fromLatin1(k.wb));
            // Comparing with QString() accepts either a null or an empty JX_CODE.
            QCOMPARE(rs.value(QStringLiteral("JX_CODE")).toString(), QString());
            QVERIFY(!rs.value(QStringLiteral("SJ_CODE")).isNull());
        }
        // No character sorts below 一 or above 鿿.
        QCOMPARE(count(c, QStringLiteral(
                              "SELECT COUNT(*) FROM CHS_CODE WHERE CHS_CHAR < '一' OR CHS_CHAR > '鿿'")),
                 0);
        Recordset py = c.query(QStringLiteral("SELECT PY_CODE,WB_CODE FROM CHS_CODE"));
        // Every pinyin code holds 1 to 6 capitals. A wubi code may be empty but holds at most 4.
        static const QRegularExpression pinyin(QStringLiteral("^[A-Z]{1,6}$")),
            wubi(QStringLiteral("^[A-Z]{0,4}$"));
        for (int i = 0; i < py.recordCount(); ++i) {
            QVERIFY(pinyin.match(py.valueAt(i, 0).toString()).hasMatch());
            QVERIFY(wubi.match(py.valueAt(i, 1).toString()).hasMatch());
        }
    }

    // The keys the program relies on hold, and statements the program runs as written fit the column kinds.
    void keysAndStatements_data() { TestSupport::addEngineRows(); }
    // Two policies are added first so that the refused statements can repeat their keys. The
    // program's own statements then must all succeed, and their stored results are read back.
    void keysAndStatements() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::DeliveredDb db(kind);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()));
        // Two policies of one person in two years.
        MIRT_NOTHROW(
            for (int year
                 : {2005, 2006})
                c.execute(
                    QStringLiteral("INSERT INTO BXQK(ID,RY_ID,BD_BH,CB_ZL,CB_DATE,CB_YEAR,CB_JE,CB_COMPANY) "
                                   "VALUES(?,1,?,1,?,?,500,1)"),
                    {year - 2004, QStringLiteral("B-%1").arg(year), QDate(year, 3, 1), year}));
        // Each statement repeats a key already held (a person's policy year, a policy number, a
        // code, an operator code, a module code, a month) or breaks a reference or a required
        // value. Each must raise DbError.
        const QStringList refused = {
            QStringLiteral("INSERT INTO BXQK(ID,RY_ID,BD_BH,CB_ZL,CB_DATE,CB_YEAR,CB_JE,CB_COMPANY) "
                           "VALUES(3,1,'B-3',1,'2005-05-01',2005,500,1)"),
            QStringLiteral("INSERT INTO BXQK(ID,RY_ID,BD_BH,CB_ZL,CB_DATE,CB_YEAR,CB_JE,CB_COMPANY) "
                           "VALUES(3,2,'B-2005',1,'2005-05-01',2005,500,1)"),
            QStringLiteral(
                "INSERT INTO CODES(CODE_TYPE,CODE_ID,CODE_NAME,PY_CODE,WB_CODE,OTHER_CODE,CANCELFLAG) "
                "VALUES (14,1,'x','','','',0)"),
            QStringLiteral("INSERT INTO USERS(USER_ID,GROUP_ID,USER_CODE,USER_NAME,USER_PASS) VALUES "
                           "(2,2,'admin','','')"),
            QStringLiteral("INSERT INTO USERS(USER_ID,GROUP_ID,USER_CODE,USER_NAME,USER_PASS) VALUES "
                           "(2,7,'other','','')"),
            QStringLiteral("DELETE FROM USERGROUP WHERE GROUP_ID=2"),
            QStringLiteral("INSERT INTO MODULES(MODULE_ID,MODULE_CODE,MODULE_NAME,MODULE_DESC,DLL_VALUE) "
                           "VALUES(99,'frmCodes','x','','')"),
            QStringLiteral(
                "insert into monthdate(yf,ksrq,jsrq,yd,ycq) values(1,'2003-01-01','2003-01-31',2003,24)"),
            QStringLiteral("INSERT INTO CODES(CODE_TYPE,CODE_ID,CODE_NAME) VALUES (8,9,NULL)"),
        };
        for (const QString& sql : refused) {
            bool failed = false;
            try {
                c.execute(sql);
            } catch (const DbError&) {
                failed = true;
            }
            // A statement that went through without a DbError fails the test, and the message
            // shows its SQL.
            QVERIFY2(failed, qPrintable(sql));
        }
        // The refused DELETE left group 2 in place.
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM USERGROUP WHERE GROUP_ID=2")), 1);

        // Every statement here must run without throwing. They give a second month 1 for a new
        // year, an active item stored with unquoted numbers, and two people, the second copied
        // from the first.
        MIRT_NOTHROW({
            // A new year of accounting months, a user salary item written with unquoted numbers into its
            // text columns, a person and a conversion copy that takes a date as quoted text.
            c.execute(QStringLiteral(
                "insert into monthdate(yf,ksrq,jsrq,yd,ycq) values(1,'2004-01-01','2004-01-31',2004,24)"));
            c.execute(
                QStringLiteral("INSERT INTO GZ_STRUCT(ID,S_NAME,COL_WIDTH,SORT_ID,ADD_SUB,IS_CHANGE,STATE) "
                               "VALUES(3,'奖金',3,3,1,2,1)"));
            c.execute(QStringLiteral("INSERT INTO MIRTPEOPLE(ID,XM,RYLX,JKCJ,JCRQ,PXF,YXX,RYZT,LCRQ,LZYY) "
                                     "VALUES(1,'张三',0,1,'2004-02-01',12.5,0,1,'2999-12-12',' ')"));
            // (SQLite refuses the SELECT of INSERT ... SELECT in parentheses; PostgreSQL takes both forms.)
            c.execute(QStringLiteral(
                "INSERT INTO MIRTPEOPLE(ID,XM,RYLX,JKCJ,JCRQ,PXF,YXX,RYZT,LCRQ,LZYY) "
                "SELECT 2,XM,1,JKCJ,'2005-03-01',PXF,YXX,RYZT,LCRQ,LZYY FROM MIRTPEOPLE WHERE ID=1"));
            c.execute(QStringLiteral(
                "INSERT INTO GZKQ(PEOPLEID,MONEYYEAR) SELECT ID,2005 FROM MIRTPEOPLE WHERE ID> 0"));
            c.execute(QStringLiteral("UPDATE GZKQ SET MONEY3=1234.5 WHERE PEOPLEID=2 AND MONEYYEAR=2005"));
        });
        // The unquoted STATE 1 now counts as the text '1', which makes three active items.
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(ID) AS ROWS1 FROM GZ_STRUCT WHERE STATE='1'")), 3);
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM GZ_STRUCT WHERE IS_CHANGE='2'")), 1);
        Recordset copy = c.query(QStringLiteral("SELECT JCRQ,LCRQ,PXF FROM MIRTPEOPLE WHERE ID=2"));
        QCOMPARE(copy.value(QStringLiteral("JCRQ")).toDate(), QDate(2005, 3, 1));
        QCOMPARE(copy.value(QStringLiteral("LCRQ")).toDate(), QDate(2999, 12, 12));
        QCOMPARE(copy.value(QStringLiteral("PXF")).toDouble(), 12.5);
        // Both people joined by 2005-03-01 and leave in 2999, so comparing dates with quoted text
        // counts both.
        QCOMPARE(
            count(c, QStringLiteral("SELECT COUNT(ID) AS RSCOUNT FROM MIRTPEOPLE WHERE JCRQ<'2005-03-02' AND "
                                    "LCRQ>'2005-03-01'")),
            2);
        QCOMPARE(c.query(QStringLiteral("SELECT MONEY3 FROM GZKQ WHERE PEOPLEID=2")).valueAt(0, 0).toDouble(),
                 1234.5);
    }

    void sameRowsOnBothEngines() {
        // MIRT_REQUIRE_ENGINE stops the test when no PostgreSQL server is set up, since it builds
        // the database on both engines.
        MIRT_REQUIRE_ENGINE(Platform::DbPostgres)
        TestSupport::DeliveredDb lite(DbSqlite);
        TestSupport::DeliveredDb pg(DbPostgres);
        Connection a, b;
        MIRT_NOTHROW(a.open(lite.info()); b.open(pg.info()));
        // Each listed table must hold as many rows on SQLite as on PostgreSQL.
        for (const QString& t : kTables) {
            const QString sql = QStringLiteral("SELECT COUNT(*) FROM %1").arg(t);
            QVERIFY2(count(a, sql) == count(b, sql), qPrintable(t));
        }
        // Same catalogue identifiers and the same codes, not only as many.
        const QString sum =
            QStringLiteral("SELECT SUM(CODE_TYPE*1000+CODE_ID), COUNT(DISTINCT CODE_NAME) FROM CODES");
        // CODE_TYPE * 1000 + CODE_ID gives each code pair its own value as long as CODE_ID stays
        // below 1000, so equal sums point to the same pairs, not just the same count.
        QCOMPARE(a.query(sum).valueAt(0, 0).toLongLong(), b.query(sum).valueAt(0, 0).toLongLong());
        QCOMPARE(a.query(sum).valueAt(0, 1).toInt(), b.query(sum).valueAt(0, 1).toInt());
    }

    // A junk file already sits at the target before mirtdb create runs.
    void createWritesPrivateFileAndReplacesAtomically() {
        QTemporaryDir dir;
        const QString target = dir.filePath(QStringLiteral("mdb/mirtmanage.db"));
        QDir().mkpath(dir.filePath(QStringLiteral("mdb")));
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::WriteOnly));
            old.write("not a database");
        }
        // An existing file is left alone unless --force is given.
        Run r = runMirtdb({QStringLiteral("create"), target});
        // Without --force the tool exits with 1, names the flag in its message and leaves the junk
        // file as it was.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QLatin1String("--force")), qPrintable(r.err));
        {
            QFile old(target);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("not a database"));
        }
        r = runMirtdb({QStringLiteral("create"), QStringLiteral("--force"), target});
        QVERIFY2(r.code == 0, qPrintable(r.err));
        // With --force the new file can be read and written by its owner and by no one else.
        const QFile::Permissions mode = QFile::permissions(target);
        QVERIFY(mode.testFlags(QFile::ReadOwner | QFile::WriteOwner));
        QVERIFY(!(mode & (QFile::ReadGroup | QFile::WriteGroup | QFile::ReadOther | QFile::WriteOther)));
        // The directory holds only the database file afterwards, so no temporary file is left next
        // to it.
        QCOMPARE(QDir(dir.filePath(QStringLiteral("mdb"))).entryList(QDir::Files),
                 QStringList{QStringLiteral("mirtmanage.db")});
        ConnectionInfo info;
        // Setting only filePath opens the file as SQLite. The new database holds the single first
        // operator.
        info.filePath = target;
        Connection c;
        MIRT_NOTHROW(c.open(info));
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM USERS")), 1);
        c.close();

        // A target that cannot be replaced: a clear message, and no temporary file left behind.
        const QString blocked = dir.filePath(QStringLiteral("blocked"));
        // The target is a directory that is not empty, so the finished file cannot be moved onto
        // it.
        QDir().mkpath(blocked + QStringLiteral("/inside"));
        r = runMirtdb({QStringLiteral("create"), QStringLiteral("--force"), blocked});
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QLatin1String("cannot move")), qPrintable(r.err));
        // QDir::Files lists no directories, so the mdb and blocked folders are not counted. Any
        // file left in the temporary directory fails the test.
        QCOMPARE(QDir(dir.path()).entryList(QDir::Files), QStringList());
    }

    // Argument errors exit with 2, and the message names what is wrong. The text "secret" given to
    // the refused --password must never appear in the output.
    void initRefusals() {
        struct Case {
            QStringList args;
            int code;
            const char* message;
        };
        const QList<Case> cases = {
            {{}, 2, "usage"},
            {{QStringLiteral("init"), QStringLiteral("--user"), QStringLiteral("u")}, 2, "--db"},
            {{QStringLiteral("init"), QStringLiteral("--db"), QStringLiteral("d"), QStringLiteral("--user"),
              QStringLiteral("u"), QStringLiteral("--password"), QStringLiteral("secret")},
             2,
             "unknown argument --password"},
            {{QStringLiteral("init"), QStringLiteral("--port"), QStringLiteral("x"), QStringLiteral("--db"),
              QStringLiteral("d"), QStringLiteral("--user"), QStringLiteral("u")},
             2,
             "bad port"},
            {{QStringLiteral("create")}, 2, "exactly one path"},
            {{QStringLiteral("drop")}, 2, "unknown command"},
        };
        for (const Case& k : cases) {
            Run r = runMirtdb(k.args);
            QVERIFY2(r.code == k.code,
                     qPrintable(k.args.join(QLatin1Char(' ')) + QStringLiteral(": ") + r.err));
            QVERIFY2(r.err.contains(QLatin1String(k.message)), qPrintable(r.err));
            QVERIFY(!r.err.contains(QLatin1String("secret")));
        }
    }

    // Checks that init refuses a database that already has the system's tables or any table with
    // one of its names, leaving it unchanged. A build that fails half way leaves no table, and a
    // bad or missing password gives a clear message.
    void initOnServer() {
        MIRT_REQUIRE_ENGINE(Platform::DbPostgres)
        // A second run on a database that has the tables changes nothing.
        TestSupport::DeliveredDb built(DbPostgres);
        Connection c;
        MIRT_NOTHROW(c.open(built.info()));
        // One character row is deleted so the test can tell whether the second run filled the
        // table again.
        c.execute(QStringLiteral("DELETE FROM CHS_CODE WHERE CHS_CHAR='张'"));
        Run r = runMirtdb(initArgs(built.info()), built.info().password, true);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QLatin1String("already holds")), qPrintable(r.err));
        // The deleted row is still gone and the operator count is still 1, so the second run wrote
        // nothing.
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM CHS_CODE WHERE CHS_CHAR='张'")), 0);
        QCOMPARE(count(c, QStringLiteral("SELECT COUNT(*) FROM USERS")), 1);

        // A database not the system's that holds a table of one of its names: refused, and nothing is added
        // to it, not even the save marks' table.
        {
            TestSupport::ScratchDb foreign(DbPostgres, QString(), false);
            Connection f;
            MIRT_NOTHROW(f.open(foreign.info()); f.execute(QStringLiteral("CREATE TABLE USERS (NAME TEXT)")));
            r = runMirtdb(initArgs(foreign.info()), foreign.info().password, true);
            QCOMPARE(r.code, 1);
            QVERIFY2(r.err.contains(QLatin1String("already holds")) &&
                         r.err.contains(QLatin1String("nothing")),
                     qPrintable(r.err));
            // The foreign database still holds only its own USERS table.
            QCOMPARE(presentTables(f), QStringList{QStringLiteral("USERS")});
        }

        // A failure half way leaves no table behind: an object already holds the name of one of the indexes.
        TestSupport::ScratchDb scratch(DbPostgres, QString(), false);
        Connection s;
        MIRT_NOTHROW(s.open(scratch.info());
                     s.execute(QStringLiteral("CREATE TABLE GRIGHT_GROUP_MODULE (X INTEGER)")));
        r = runMirtdb(initArgs(scratch.info()), scratch.info().password, true);
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QLatin1String("nothing was created")), qPrintable(r.err));
        // Only the blocking table is left, so every table the failed run created was removed.
        QCOMPARE(presentTables(s), QStringList{QStringLiteral("GRIGHT_GROUP_MODULE")});

        // A wrong password: a clear message that does not repeat it.
        r = runMirtdb(initArgs(scratch.info()), QStringLiteral("wrong-secret"), true);
        // Exit code 1 with a connect message, and the wrong password does not appear in it.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QLatin1String("cannot connect")), qPrintable(r.err));
        QVERIFY(!r.err.contains(QLatin1String("wrong-secret")));
        // Without PGPASSWORD the tool asks; an empty answer cannot log in either.
        r = runMirtdb(initArgs(scratch.info()));
        // The closed input gives the prompt an empty answer, which cannot log in, and the prompt
        // text appears on standard error.
        QCOMPARE(r.code, 1);
        QVERIFY2(r.err.contains(QLatin1String("Password for PostgreSQL user")), qPrintable(r.err));
        // Neither failed login added anything to the scratch database.
        QCOMPARE(presentTables(s), QStringList{QStringLiteral("GRIGHT_GROUP_MODULE")});
    }
};

// QTEST_GUILESS_MAIN runs the tests with a core application object and no GUI.
QTEST_GUILESS_MAIN(tst_delivereddb)
#include "tst_delivereddb.moc"
