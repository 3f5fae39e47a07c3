/*
 * Checks that both encoders, clsdll working through a DataConnect and MirtEncode working on a
 * Connection directly, turn a name into the same code from the CHS_CODE table. Each test builds a
 * scratch database and fills it with makeCodes. It then feeds every case through both encoders and
 * compares each result with one expected string. FakeConnect sits between the encoder and the real
 * Connection, counting statements and faking a failed connection, while MsgBoxRecorder captures
 * message boxes so their count shows whether an error reached the operator.
 */
#include "Encode/MirtEncode.h"
#include "Encode/clsdll.h"
#include "TestSupport.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "ui/MsgBox.h"

#include <QtTest>

using namespace Platform;

namespace {

// A small CHS_CODE: 𠀀 lies outside the basic plane, 空 has a Null pinyin code, 低 is stored in lower case;
// 龘 and 𠀁 have no row.
void makeCodes(Connection& c) {
    c.execute(QStringLiteral(
        "CREATE TABLE CHS_CODE (CHS_CHAR VARCHAR(2), PY_CODE VARCHAR(10), JX_CODE VARCHAR(10), "
        "WB_CODE VARCHAR(10), SJ_CODE VARCHAR(10))"));
    const QString empty = QStringLiteral(""); // not Null
    // Values follow the column order CHS_CHAR, PY, JX, WB, SJ; only 张 and 三 carry JX and SJ codes,
    // which is why the JX, SJ and WB cases use those two characters.
    const QVariantList rows[] = {
        {QStringLiteral("张"), QStringLiteral("ZHANG"), QStringLiteral("JZ"), QStringLiteral("XTAY"),
         QStringLiteral("SZ")},
        {QStringLiteral("三"), QStringLiteral("SAN"), QStringLiteral("JS"), QStringLiteral("DGGG"),
         QStringLiteral("SS")},
        {QStringLiteral("小"), QStringLiteral("XIAO"), empty, QStringLiteral("IHTY"), empty},
        {QStringLiteral("明"), QStringLiteral("MING"), empty, QStringLiteral("JEG"), empty},
        {QStringLiteral("李"), QStringLiteral("LI"), empty, QStringLiteral("SBF"), empty},
        {QStringLiteral("四"), QStringLiteral("SI"), empty, QStringLiteral("LHNG"), empty},
        {QStringLiteral("王"), QStringLiteral("WANG"), empty, QStringLiteral("GGGG"), empty},
        {QStringLiteral("五"), QStringLiteral("WU"), empty, QStringLiteral("GGHG"), empty},
        {QStringLiteral("𠀀"), QStringLiteral("KAO"), empty, empty, empty},
        {QStringLiteral("空"), QVariant(), empty, empty, empty},
        {QStringLiteral("低"), QStringLiteral("di"), empty, empty, empty},
    };
    // Each row is one parameterised INSERT whose five values bind to the five columns in order.
    for (const QVariantList& row : rows)
        c.execute(QStringLiteral("INSERT INTO CHS_CODE VALUES (?, ?, ?, ?, ?)"), row);
}

// A data-connection object that counts its statements and can report a failed connection.
class FakeConnect : public MirtEncode::DataConnect {
public:
    // State 1, the default, stands for connected; failures() passes 2, the value an unopened
    // Connection also reports.
    explicit FakeConnect(Connection* cnn, int state = 1) : m_cnn(cnn), m_state(state) {}
    int IsConnection() const override { return m_state; }
    // Every statement is counted before it is passed on, so a test can tell whether a lookup
    // reached the database at all.
    Recordset Execute(const QString& sql, const QVariantList& params) override {
        ++statements;
        return m_cnn->query(sql, params);
    }
    int statements = 0;

private:
    Connection* m_cnn;
    int m_state;
};

} // namespace

class tst_encode : public QObject {
    Q_OBJECT

private slots:
    // One data row per database engine, so composition runs once for each kind.
    void composition_data() { TestSupport::addEngineRows(); }
    void composition() {
        MIRT_FETCH_ENGINE(kind);
        TestSupport::ScratchDb db(kind);
        Connection c;
        // The table is built before any encoder exists, since both look characters up on every
        // call.
        MIRT_NOTHROW(c.open(db.info()); makeCodes(c));
        // Codes follow the length of the trimmed text: one character takes four letters of its
        // code (ZHANG gives ZHAN), two take two each (ZH and SA), three take one, one and two (Z,
        // X, MI), four or more take one each; a character without a usable code stands for itself.
        const struct {
            const char* source;
            const char* option;
            const char* expected;
        } cases[] = {
            {"张", "PY", "ZHAN"},
            {"张三", "PY", "ZHSA"},
            {"张小明", "PY", "ZXMI"},
            {"张小明王", "PY", "ZXMW"},
            {"张三李四王五", "PY", "ZSLSWW"},
            {"张三", "WB", "XTDG"},
            {"张三", "JX", "JZJS"},
            {"张三", "SJ", "SZSS"},
            {"张A明", "PY", "ZAMI"},      // an ASCII letter in the middle
            {"A张", "PY", "AZH"},         // a one-letter piece gives what it has
            {"张三2024", "PY", "ZS2024"}, // four or more: one letter each
            {"龘", "PY", "龘"},           // no row: the character itself
            {"张龘", "PY", "ZH龘"},
            {"空", "PY", "空"}, // Null code: the character itself
            {"低", "PY", "di"}, // the stored letter case is kept
            {"小明", "JX", ""}, // an empty code contributes nothing
            {"  张三  ", " py ", "ZHSA"},
            {"张 三", "PY", "Z SA"},  // a blank inside is a character
            {"张𠀀三", "PY", "ZKSA"}, // a character outside the basic plane is one character
            {"张三李𠀁", "PY", "ZSL𠀁"},
            {"", "PY", ""},
            {"   ", "WB", ""},
        };
        // Both encoders share the one Connection, so every case is checked against the same rows.
        MirtEncode::clsdll encoder;
        MirtEncode::PlatformDataConnect connect(c);
        MirtEncode::MirtEncode mainCopy(c);
        // Created before the loop so it catches any message box either encoder shows.
        MsgBoxRecorder messages;
        for (const auto& t : cases) {
            const QString source = QString::fromUtf8(t.source), option = QString::fromUtf8(t.option);
            const QString expected = QString::fromUtf8(t.expected);
            QString got, gotMain;
            MIRT_NOTHROW(got = encoder.Encode(connect, source, option);
                         gotMain = mainCopy.Encode(source, option));
            QVERIFY2(got == expected, qPrintable(QStringLiteral("%1 %2 gave %3").arg(source, option, got)));
            QVERIFY2(gotMain == expected,
                     qPrintable(QStringLiteral("main copy: %1 %2 gave %3").arg(source, option, gotMain)));
        }
        // No case may show a message, not even the unknown characters or the empty text.
        QCOMPARE(messages.count(), 0);

        // Only characters of 256 and above are looked up, one statement each.
        FakeConnect counting(&c);
        // The trailing blank is trimmed, leaving four characters: A and é are below 256 and kept
        // as they are, 张 and 三 give one letter each, so AéZS.
        QCOMPARE(encoder.Encode(counting, QStringLiteral("Aé张三 "), QStringLiteral("PY")),
                 QStringLiteral("AéZS"));
        // Only 张 and 三 reach Execute; A and é never do.
        QCOMPARE(counting.statements, 2);
    }

    void failures() {
        TestSupport::ScratchDb db(DbSqlite);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()); makeCodes(c));
        MirtEncode::clsdll encoder;
        MsgBoxRecorder messages;

        // An unknown option is refused before any lookup, whatever the text holds.
        for (const char* source : {"ABC", "张三", ""}) {
            // A fresh FakeConnect per source keeps each zero count to that source alone; the empty
            // text shows the option is checked even when there is nothing to encode.
            FakeConnect connect(&c);
            QVERIFY_THROWS_EXCEPTION(
                DbError, encoder.Encode(connect, QString::fromUtf8(source), QStringLiteral("XX")));
            QCOMPARE(connect.statements, 0);
        }
        // The inner blank survives trimming, so P Y is not PY and MirtEncode refuses it as well.
        QVERIFY_THROWS_EXCEPTION(
            DbError, MirtEncode::MirtEncode(c).Encode(QStringLiteral("ABC"), QStringLiteral("P Y")));

        // A failed connection: the message, an empty code and no query.
        FakeConnect failed(&c, 2);
        // State 2 makes the encoder show one message and return an empty string before any
        // statement runs.
        QCOMPARE(encoder.Encode(failed, QStringLiteral("张三"), QStringLiteral("PY")), QString());
        QCOMPARE(failed.statements, 0);
        QCOMPARE(messages.count(), 1);
        QCOMPARE(messages.messages()[0].text, QStringLiteral("QMV数据库连接失败!"));
        // Buttons and icon are compared as a single sum.
        QCOMPARE(messages.messages()[0].buttons + messages.messages()[0].icon, 48);
        QCOMPARE(messages.messages()[0].title, QStringLiteral("系统提示"));

        // A Connection that was never opened is enough for PlatformDataConnect to report state 2.
        Connection closed;
        MirtEncode::PlatformDataConnect closedConnect(closed);
        QCOMPARE(closedConnect.IsConnection(), 2);
        QCOMPARE(encoder.Encode(closedConnect, QStringLiteral("张三"), QStringLiteral("PY")), QString());
        // The closed connection adds the second message, taking the same path as the fake failure.
        QCOMPARE(messages.count(), 2);

        // Database errors reach the caller.
        c.execute(QStringLiteral("DROP TABLE CHS_CODE"));
        MirtEncode::PlatformDataConnect connect(c);
        QVERIFY_THROWS_EXCEPTION(DbError,
                                 encoder.Encode(connect, QStringLiteral("张三"), QStringLiteral("PY")));
        // Text of ASCII letters only needs no lookup, so it still encodes after the table is
        // dropped.
        QCOMPARE(encoder.Encode(connect, QStringLiteral("AB"), QStringLiteral("PY")), QStringLiteral("AB"));
    }

    void deliveredTable() {
        // The delivered database is used, so these codes come from its own CHS_CODE instead of
        // makeCodes.
        TestSupport::DeliveredDb db(DbSqlite);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()));
        MirtEncode::PlatformDataConnect connect(c);
        MirtEncode::clsdll encoder;
        QCOMPARE(encoder.Encode(connect, QStringLiteral("张三"), QStringLiteral("PY")),
                 QStringLiteral("ZHSA"));
        // A lower-case option is accepted here too.
        QCOMPARE(encoder.Encode(connect, QStringLiteral("李四"), QStringLiteral("py")),
                 QStringLiteral("LISI"));
        QCOMPARE(encoder.Encode(connect, QStringLiteral("张三"), QStringLiteral("WB")),
                 QStringLiteral("XTDG"));
        // Four characters, one letter each.
        QCOMPARE(MirtEncode::MirtEncode(c).Encode(QStringLiteral("中华人民"), QStringLiteral("PY")),
                 QStringLiteral("ZHRM"));
    }
};

// QTEST_MAIN supplies main() and runs each private slot in turn.
QTEST_MAIN(tst_encode)
#include "tst_encode.moc"
