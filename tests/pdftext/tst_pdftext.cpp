// The text of the PDFs the sheets are written to, read back through pdftotext as a reader's search does.
#include "TestSupport.h"

#include "data/Connection.h"
#include "data/Recordset.h"
#include "sheet/SheetDocument.h"
#include "sheet/SheetPdfText.h"
#include "sheet/SheetPrint.h"

#include <QDirIterator>
#include <QFile>
#include <QProcess>
#include <QSet>
#include <QStringDecoder>
#include <QTemporaryDir>
#include <QtTest>
#include <algorithm>

using Platform::SheetDocument;

namespace {

struct Extracted {
    QString text;
    QString errors; // what poppler said about the file
};

Extracted pdftotext(const QString& pdf) {
    QProcess p;
    p.start(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")});
    if (!p.waitForFinished(120000) || p.exitCode() != 0)
        return {QString(), QStringLiteral("pdftotext failed")};
    return {QString::fromUtf8(p.readAllStandardOutput()), QString::fromUtf8(p.readAllStandardError())};
}

QString withoutSpace(const QString& s) {
    QString out;
    for (const QChar c : s)
        if (!c.isSpace()) out.append(c);
    return out;
}

// Every object of a PDF where its cross-reference table says it is; "" when all are.
QString misplacedObjects(const QByteArray& pdf) {
    const qsizetype key = pdf.lastIndexOf("startxref");
    if (key < 0) return QStringLiteral("no startxref");
    const qsizetype table = pdf.mid(key + 9, 24).trimmed().split('\n').value(0).trimmed().toLongLong();
    if (!pdf.mid(table, 4).startsWith("xref")) return QStringLiteral("no table at startxref");
    const QList<QByteArray> lines = pdf.mid(table, key - table).split('\n');
    QStringList wrong;
    int object = 0;
    for (int i = 1; i < lines.size(); ++i) {
        const QList<QByteArray> f = lines[i].trimmed().split(' ');
        if (f.size() == 2) {
            object = f[0].toInt();
        } else if (f.size() == 3) {
            if (f[2] == "n" &&
                !pdf.mid(f[0].toLongLong(), 20).startsWith(QByteArray::number(object) + " 0 obj"))
                wrong << QString::number(object);
            ++object;
        } else {
            break;
        }
    }
    return wrong.join(QLatin1Char(' '));
}

// Appends every character (code point) of `text` but spaces and controls.
void gather(QSet<uint>& set, const QString& text) {
    for (const uint c : text.toUcs4())
        if (c > 0x20 && c != 0x7F && !QChar::isSpace(c) && QChar::category(c) != QChar::Other_Control &&
            QChar::category(c) != QChar::Other_Format)
            set.insert(c);
}

void gatherFiles(QSet<uint>& set, const QString& folder, const QStringList& patterns) {
    QDirIterator it(folder, patterns, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        QFile f(it.next());
        QVERIFY(f.open(QIODevice::ReadOnly));
        gather(set, QString::fromUtf8(f.readAll()));
    }
}

// The characters the program prints: the delivered templates, the delivered database's rows (its code tables
// among them), the program's own texts (messages and captions), and the 3,755 most common ideographs
// (GB 2312 level 1).
QString programCharacters() {
    QSet<uint> set;
    gatherFiles(set, TestSupport::deliveredDir(), {QStringLiteral("*.cll")});
    Platform::Connection db;
    const TestSupport::DeliveredDb delivered(Platform::DbSqlite);
    db.open(delivered.info());
    Platform::Recordset tables =
        db.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type='table' ORDER BY name"));
    for (tables.moveFirst(); !tables.eof(); tables.moveNext()) {
        Platform::Recordset rows =
            db.query(QStringLiteral("SELECT * FROM \"%1\"").arg(tables.value(0).toString()));
        for (rows.moveFirst(); !rows.eof(); rows.moveNext())
            for (int i = 0; i < rows.fieldCount(); ++i)
                if (rows.value(i).typeId() == QMetaType::QString) gather(set, rows.value(i).toString());
    }
    for (const char* folder :
         {"db", "personnel", "platform", "public", "reports", "salary", "settings", "shell"})
        gatherFiles(set, QStringLiteral(MIRT_SOURCE_DIR "/") + QLatin1String(folder),
                    {QStringLiteral("*.cpp"), QStringLiteral("*.h")});
    QByteArray level1;
    for (int hi = 0xB0; hi <= 0xD7; ++hi)
        for (int lo = 0xA1; lo <= (hi == 0xD7 ? 0xF9 : 0xFE); ++lo)
            level1 += char(hi), level1 += char(lo);
    QStringDecoder gb2312("GB2312");
    const QString common = gb2312.isValid() ? gb2312(level1) : QString();
    if (common.size() != 3755 || gb2312.hasError()) return QString();
    gather(set, common);
    QList<uint> sorted(set.begin(), set.end());
    std::sort(sorted.begin(), sorted.end());
    return QString::fromUcs4(reinterpret_cast<const char32_t*>(sorted.constData()), sorted.size());
}

// Rows of `perRow` characters in one wide column, in the given font family (empty: the document's default).
SheetDocument sheetOf(const QString& chars, int perRow, const QString& family = QString(),
                      bool bold = false) {
    SheetDocument doc;
    const QList<uint> u = chars.toUcs4();
    const int rows = int((u.size() + perRow - 1) / perRow);
    doc.setSheetColCount(0);
    doc.setSheetRowCount(qMax(0, rows - 1));
    doc.SheetSetColWidth(0, 700);
    for (int r = 0; r < rows; ++r) {
        const qsizetype from = qsizetype(r) * perRow;
        doc.SheetSetText(0, r,
                         QString::fromUcs4(reinterpret_cast<const char32_t*>(u.constData()) + from,
                                           qMin<qsizetype>(perRow, u.size() - from)));
        if (!family.isEmpty() || bold) {
            Platform::SheetFont f;
            f.family = family;
            f.pointSize = 10;
            f.bold = bold;
            doc.setCellFont(0, r, f);
        }
    }
    return doc;
}

// The characters drawn that extract as another: "drawn>extracted" pairs, or both texts when they no longer
// pair up.
QString wrongCharacters(const QString& drawn, const QString& extracted) {
    const QList<uint> a = drawn.toUcs4(), b = extracted.toUcs4();
    if (a.size() != b.size()) {
        QMap<uint, int> count;
        for (const uint c : a)
            ++count[c];
        for (const uint c : b)
            --count[c];
        QStringList diff;
        for (auto it = count.cbegin(); it != count.cend(); ++it)
            if (*it)
                diff << QStringLiteral("%1 U+%2 %3")
                            .arg(QString::fromUcs4(reinterpret_cast<const char32_t*>(&it.key()), 1))
                            .arg(it.key(), 4, 16, QLatin1Char('0'))
                            .arg(*it > 0 ? "missing" : "extra");
        return QStringLiteral("drawn %1 characters, extracted %2: ").arg(a.size()).arg(b.size()) +
               diff.join(QStringLiteral(", "));
    }
    QStringList wrong;
    for (qsizetype i = 0; i < a.size(); ++i)
        if (a[i] != b[i])
            wrong << QString::fromUcs4(reinterpret_cast<const char32_t*>(&a[i]), 1) + QLatin1Char('>') +
                         QString::fromUcs4(reinterpret_cast<const char32_t*>(&b[i]), 1) +
                         QStringLiteral(" U+%1").arg(uint(b[i]), 4, 16, QLatin1Char('0')).toUpper();
    return wrong.isEmpty() ? QString()
                           : QStringLiteral("%1 wrong: ").arg(wrong.size()) + wrong.join(QLatin1Char(' '));
}

} // namespace

class tst_pdftext : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::usePrivateSettings(); }

    // Every character the program prints extracts from its PDF as drawn, and the rewritten file's table still
    // finds every object.
    void everyPrintedCharacterExtractsAsDrawn() {
        const QString chars = programCharacters();
        QVERIFY2(chars.size() > 3755, "the characters could not be gathered (GB2312 decoder?)");
        qInfo("%lld characters", qlonglong(chars.toUcs4().size()));
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("all.pdf"));
        QCOMPARE(Platform::sheetExportPdf(sheetOf(chars, 40), pdf), 1);
        const Extracted got = pdftotext(pdf);
        QCOMPARE(got.errors, QString());
        const QString wrong = wrongCharacters(withoutSpace(chars), withoutSpace(got.text));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(misplacedObjects(f.readAll()), QString());
    }
};

QTEST_MAIN(tst_pdftext)
#include "tst_pdftext.moc"
