// The text of the PDFs the sheets are written to, read back through pdftotext as a reader's search does.
#include "TestSupport.h"

#include "data/Connection.h"
#include "data/Recordset.h"
#include "sheet/SheetDocument.h"
#include "sheet/SheetPdfText.h"
#include "sheet/SheetPrint.h"
#include "sheet/SheetRenderer.h"

#include <QBuffer>
#include <QDirIterator>
#include <QFile>
#include <QPdfWriter>
#include <QProcess>
#include <QRandomGenerator>
#include <QRawFont>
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

// A one-page PDF laid out as the PDF writer lays it out, drawing glyphs 1..7 of a font named `font` whose
// character map is `map`.
QByteArray pdfWithMap(const QByteArray& font, const QByteArray& map) {
    const QByteArray content = "BT /F1 12 Tf 10 40 Td <00010002000300040005000600070008> Tj ET";
    const QList<QByteArray> objects{
        "<< /Type /Catalog /Pages 2 0 R >>",
        "<< /Type /Pages /Kids [3 0 R] /Count 1 >>",
        "<< /Type /Page /Parent 2 0 R /MediaBox [0 0 400 100] /Resources << /Font << /F1 4 0 R >> >> "
        "/Contents 5 0 R >>",
        "<< /Type /Font\n/Subtype /Type0\n/BaseFont /" + font +
            "\n/Encoding /Identity-H\n/DescendantFonts [6 0 R]\n/ToUnicode 7 0 R>>",
        "<<\n/Length " + QByteArray::number(content.size()) + "\n>>\nstream\n" + content + "\nendstream",
        "<< /Type /Font /Subtype /CIDFontType2 /BaseFont /" + font +
            " /CIDSystemInfo << /Registry (Adobe) /Ordering (Identity) /Supplement 0 >> /FontDescriptor 8 0 "
            "R "
            "/CIDToGIDMap /Identity /DW 1000 >>",
        "<< /Length " + QByteArray::number(map.size()) + " >>\nstream\n" + map + "\nendstream",
        "<< /Type /FontDescriptor /FontName /" + font +
            " /Flags 4 /FontBBox [0 -120 1000 880] /ItalicAngle 0 /Ascent 880 /Descent -120 /CapHeight 700 "
            "/StemV 80 >>"};
    QByteArray pdf = "%PDF-1.4\n";
    QList<qsizetype> offsets;
    for (int i = 0; i < objects.size(); ++i) {
        offsets << pdf.size();
        pdf += QByteArray::number(i + 1) + " 0 obj\n" + objects[i] + "\nendobj\n";
    }
    const qsizetype xref = pdf.size();
    pdf += "xref\n0 " + QByteArray::number(objects.size() + 1) + "\n0000000000 65535 f \n";
    for (const qsizetype o : offsets)
        pdf += QByteArray::number(o).rightJustified(10, '0') + " 00000 n \n";
    pdf += "trailer\n<< /Size " + QByteArray::number(objects.size() + 1) + " /Root 1 0 R >>\nstartxref\n" +
           QByteArray::number(xref) + "\n%%EOF\n";
    return pdf;
}

// A character map as the PDF writer frames it, around `sections`.
QByteArray mapWith(const QByteArray& sections) {
    return "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
           "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
           "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
           "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n" +
           sections + "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
}

QString textOf(const QByteArray& pdf) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("map.pdf"));
    QFile f(path);
    if (!f.open(QIODevice::WriteOnly) || f.write(pdf) != pdf.size()) return QString();
    f.close();
    return withoutSpace(pdftotext(path).text);
}

// The largest character map (ToUnicode) of a PDF, as written.
QByteArray largestMap(const QByteArray& pdf) {
    QByteArray largest;
    for (qsizetype begin = pdf.indexOf("begincmap"); begin >= 0;
         begin = pdf.indexOf("begincmap", begin + 1)) {
        const qsizetype start = pdf.lastIndexOf("stream\n", begin);
        const qsizetype end = pdf.indexOf("endstream", begin);
        if (start < 0 || end < 0) break;
        QByteArray map = pdf.mid(start + 7, end - start - 7);
        if (map.endsWith('\n')) map.chop(1);
        if (map.size() > largest.size()) largest = map;
        begin = end;
    }
    return largest;
}

// Every character of the CJK blocks and after (to FFFF) a font draws, and the text each must extract as: its
// glyph's name in the text layer, the unified ideograph owning the glyph, else the lowest code point the
// font gives the glyph. Characters that are spaces, marks or controls are left out, and so are those
// beyond FFFF, which the writer gives no text at all.
std::pair<QString, QString> charactersOf(const QString& family) {
    const QRawFont raw = QRawFont::fromFont(QFont(family, 10));
    const auto isUnified = [](char16_t u) { return u >= 0x4E00 && u <= 0x9FFF; };
    QHash<quint32, char16_t> name;
    QList<std::pair<char16_t, quint32>> drawn;
    for (uint u = 0x20; u <= 0xFFFF; ++u) {
        if (u >= 0xD800 && u <= 0xDFFF) continue;
        const quint32 g = raw.glyphIndexesForString(QString(QChar(char16_t(u)))).value(0);
        if (!g) continue;
        const auto it = name.find(g);
        if (it == name.end())
            name.insert(g, char16_t(u));
        else if (isUnified(char16_t(u)) && !isUnified(*it))
            *it = char16_t(u);
        const QChar c{char16_t(u)};
        if (u >= 0x2E80 && (c.isLetterOrNumber() || c.isPunct() || c.isSymbol()))
            drawn.append({char16_t(u), g});
    }
    QString chars, expected;
    for (const auto& [u, g] : drawn) {
        const QChar n{name.value(g)};
        if (!(n.isLetterOrNumber() || n.isPunct() || n.isSymbol())) continue;
        chars.append(QChar(u));
        expected.append(n);
    }
    return {chars, expected};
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

    // Each font keeps its own map: ideographs whose glyphs radicals (both radical blocks) or an extension
    // ideograph share, in a bold face, a serif family and a Latin family whose Chinese comes from a fallback
    // font, written by the export and by the print dialog's print to a PDF file.
    void everyFontAndRoute_data() {
        QTest::addColumn<QString>("family");
        QTest::addColumn<bool>("bold");
        QTest::addColumn<bool>("printer");
        for (const bool printer : {false, true}) {
            const char* route = printer ? "print to file" : "export";
            QTest::addRow("default, %s", route) << QString() << false << printer;
            QTest::addRow("bold, %s", route) << QString() << true << printer;
            QTest::addRow("serif, %s", route) << QStringLiteral("Noto Serif CJK SC") << false << printer;
            QTest::addRow("latin, %s", route) << QStringLiteral("DejaVu Sans") << false << printer;
        }
    }
    void everyFontAndRoute() {
        QFETCH(QString, family);
        QFETCH(bool, bold);
        QFETCH(bool, printer);
        const QString chars =
            QStringLiteral("部门一车间人民胶八十月身工儿入八冂冖冫几凵刀力勹匕匚匸十卜abc123");
        const SheetDocument doc = sheetOf(chars, 12, family, bold);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("fonts.pdf"));
        if (printer) {
            Platform::SheetPrintRecorder recorder(dir.path());
            recorder.setPrinterInstalled(false);
            recorder.setPrintToFile(pdf);
            QCOMPARE(Platform::sheetPrint(doc, true), 1);
        } else {
            QCOMPARE(Platform::sheetExportPdf(doc, pdf), 1);
        }
        const Extracted got = pdftotext(pdf);
        QCOMPARE(got.errors, QString());
        QCOMPARE(withoutSpace(got.text), chars);
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::ReadOnly));
        QCOMPARE(misplacedObjects(f.readAll()), QString());
    }

    // Every form a character map takes: a glyph of its own (bfchar), a range from a first target, a range of
    // targets, and a section the writer left with a stale copy and garbage ahead of its last entries. A font
    // that is not installed keeps Unicode's own mappings (the Kangxi radicals) only.
    void everyFormOfTheMap_data() {
        QTest::addColumn<QByteArray>("font");
        QTest::addColumn<QString>("text");
        QTest::newRow("installed font")
            << QByteArray("NotoSansCJKsc-Regular") << QStringLiteral("门人儿入民胶AB");
        QTest::newRow("subset of it")
            << QByteArray("ABCDEF+NotoSansCJKsc-Regular") << QStringLiteral("门人儿入民胶AB");
        QTest::newRow("font not installed")
            << QByteArray("NoSuchFont-Regular") << QStringLiteral("\u2ED4人儿入\u2EA0\u3B35AB");
    }
    void everyFormOfTheMap() {
        QFETCH(QByteArray, font);
        QFETCH(QString, text);
        const QByteArray map = "/CIDInit /ProcSet findresource begin\n12 dict begin\nbegincmap\n"
                               "/CIDSystemInfo << /Registry (Adobe) /Ordering (UCS) /Supplement 0 >> def\n"
                               "/CMapName /Adobe-Identity-UCS def\n/CMapType 2 def\n"
                               "1 begincodespacerange\n<0000> <FFFF>\nendcodespacerange\n"
                               "3 beginbfrange\n<0000> <0000> <0000>\n<0002> <0004> <2F08>\n"
                               "<0005> <0006> [<2EA0> <3B35> ]\nendbfrange\n"
                               "1 beginbfchar\n<0001> <2ED4>\nendbfchar\n"
                               "3 beginbfrange\n\x01\xa9\x3e\x11U\x02\x02<0002> <0004> <2F08>\n<0005> <00"
                               "<0007> <0007> <0041>\n<0008> <0008> <0042>\nendbfrange\n"
                               "endcmap\nCMapName currentdict /CMap defineresource pop\nend\nend\n";
        const QByteArray before = pdfWithMap(font, map);
        QCOMPARE(misplacedObjects(before), QString());
        const QByteArray after = Platform::pdfTextAsDrawn(before);
        QCOMPARE(misplacedObjects(after), QString());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("map.pdf"));
        QFile f(pdf);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(after) == after.size());
        f.close();
        QCOMPARE(withoutSpace(pdftotext(pdf).text), text);
        // A file written again unchanged; one of a structure not known (an update) left as it is.
        QCOMPARE(Platform::pdfTextAsDrawn(after), after);
        QByteArray updated = before;
        updated.replace("/Root 1 0 R", "/Root 1 0 R /Prev 9");
        QCOMPARE(Platform::pdfTextAsDrawn(updated), updated);
    }

    // Maps no writer makes: codes past the two-byte code space (a range ending at FFFFFFFF would never
    // end, an array there would be read past its end), a reversed range, codes of another width. The file
    // stays exactly as written, at once, and the reason is logged; the same map without that line is mended.
    void mapOutsideItsCodeSpaceLeftAsWritten_data() {
        QTest::addColumn<QByteArray>("line");
        QTest::addColumn<bool>("array");
        QTest::newRow("range to FFFFFFFF") << QByteArray("<FFFF0000> <FFFFFFFF> <0041>") << false;
        QTest::newRow("array at FFFFFFFF") << QByteArray("<FFFFFFFF> <FFFFFFFF> [<0041>]") << false;
        QTest::newRow("cut array at FFFFFFFF") << QByteArray("<FFFFFFFE> <FFFFFFFF> [<0041> <00") << false;
        QTest::newRow("range of two widths") << QByteArray("<FFF0> <00010000> <0041>") << false;
        QTest::newRow("reversed range") << QByteArray("<0010> <0001> <0041>") << false;
        QTest::newRow("reversed array") << QByteArray("<0010> <000F> [<0041> <0042>]") << false;
        QTest::newRow("glyph past FFFF") << QByteArray("<00010000> <0041>") << true;
        QTest::newRow("glyph of one byte") << QByteArray("<41> <0041>") << true;
    }
    void mapOutsideItsCodeSpaceLeftAsWritten() {
        QFETCH(QByteArray, line);
        QFETCH(bool, array);
        const QByteArray good = "1 beginbfchar\n<0001> <2F08>\nendbfchar\n";
        const QByteArray bad = array ? "1 beginbfchar\n" + line + "\nendbfchar\n"
                                     : "2 beginbfrange\n" + line + "\n<0002> <0002> <0042>\nendbfrange\n";
        const QByteArray mended = pdfWithMap("NoSuchFont-Regular", mapWith(good));
        QVERIFY(Platform::pdfTextAsDrawn(mended) != mended); // the radical is renamed
        const QByteArray before = pdfWithMap("NoSuchFont-Regular", mapWith(good + bad));
        QTest::ignoreMessage(QtWarningMsg,
                             QRegularExpression(QStringLiteral("^PDF text layer left as written")));
        QCOMPARE(Platform::pdfTextAsDrawn(before), before);
    }

    // An array line cut before it closes ends where it is cut, and every line after it is read as what it
    // is: entries, or garbage that opened an array of its own. Every glyph keeps its text.
    void cutArrayEndsWhereCut() {
        const QByteArray sections = "3 beginbfrange\n<0000> <0000> <0000>\n"
                                    "<0001> <0004> [<4E00> <4E8C> <4E09> <56DB> <4E\n"
                                    "<0005> <0005> <4E94>\nendbfrange\n"
                                    "3 beginbfrange\n\x01\xa9[\x11U\x02\n<0006> <0006> <516D>\n"
                                    "<0007> <0008> [<4E03> <516B>]\nendbfrange\n";
        const QByteArray after =
            Platform::pdfTextAsDrawn(pdfWithMap("NoSuchFont-Regular", mapWith(sections)));
        QCOMPARE(misplacedObjects(after), QString());
        QCOMPARE(textOf(after), QStringLiteral("一二三四五六七八"));
    }

    // A sheet of every character a CJK font draws up to FFFF (some 41,000): the writer's map of
    // far more than a hundred ranges, cut and with stale copies, still names every glyph the writer mapped,
    // on both routes to a PDF.
    void everyCharacterOfACjkFont_data() {
        QTest::addColumn<bool>("printer");
        QTest::newRow("export") << false;
        QTest::newRow("print to file") << true;
    }
    void everyCharacterOfACjkFont() {
        QFETCH(bool, printer);
        const QString family = QStringLiteral("Noto Sans CJK SC");
        const auto [chars, expected] = charactersOf(family);
        qInfo("%lld characters", qlonglong(chars.size()));
        QVERIFY(chars.size() > 40000);
        const SheetDocument doc = sheetOf(chars, 40, family);
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("all.pdf"));
        if (printer) {
            Platform::SheetPrintRecorder recorder(dir.path());
            recorder.setPrinterInstalled(false);
            recorder.setPrintToFile(pdf);
            QCOMPARE(Platform::sheetPrint(doc, true), 1);
        } else {
            QCOMPARE(Platform::sheetExportPdf(doc, pdf), 1);
        }
        const Extracted got = pdftotext(pdf);
        QCOMPARE(got.errors, QString());
        const QString wrong = wrongCharacters(expected, withoutSpace(got.text));
        QVERIFY2(wrong.isEmpty(), qPrintable(wrong.left(2000)));
    }

    // Qt's own maps and files, mutated: flipped bytes, lines of maps no writer makes spliced in, parts cut
    // out or doubled. The mend never crashes or runs on and always returns a file; maps that came to name
    // codes past their code space are left as written (the sanitizer build watches every read).
    void mutatedFiles() {
        // The maps as Qt wrote them: a few ranges, and more than a hundred (cut, with stale copies).
        QList<QByteArray> maps;
        const QString family = QStringLiteral("Noto Sans CJK SC");
        for (const QString& chars : {QStringLiteral("部门一车间人民胶八十月身工儿入八冂冖冫几凵刀力abc123"),
                                     charactersOf(family).first.left(30000)}) {
            QBuffer raw;
            QVERIFY(raw.open(QIODevice::WriteOnly));
            {
                QPdfWriter writer(&raw);
                QVERIFY(Platform::paintSheetPages(sheetOf(chars, 40, family), &writer) > 0);
            }
            maps << largestMap(raw.data());
        }
        QVERIFY(maps.last().count("beginbfrange") > 1);
        const QList<QByteArray> splices{"<FFFF0000> <FFFFFFFF> <0041>\n",
                                        "<FFFFFFFF> <FFFFFFFF> [<0041>]\n",
                                        "<0010> <0001> <0041>\n",
                                        "<0001> <0100> [<0041>\n",
                                        "]\n",
                                        "[\n",
                                        "1 beginbfrange\n",
                                        "endbfrange\n",
                                        "<0000> <FFFF> <FFFF>\n",
                                        "<0000> <FFFF> [",
                                        "endcmap\n",
                                        "<FFFF> <FFFF> <FFFFFFFFFFFF>\n",
                                        "<00010000> <0041>\n",
                                        "1 beginbfchar\n",
                                        "endbfchar\n"};
        static int refusals = 0;
        refusals = 0;
        const QtMessageHandler previous =
            qInstallMessageHandler([](QtMsgType, const QMessageLogContext&, const QString& text) {
                if (text.startsWith(QLatin1String("PDF text layer left as written"))) ++refusals;
            });
        QRandomGenerator random(66);
        for (int round = 0; round < 300; ++round) {
            QByteArray map = maps[round % maps.size()];
            const bool wholeFile = round % 4 == 3;
            for (int k = 0, n = 1 + random.bounded(4); k < n; ++k) {
                const qsizetype at = random.bounded(map.size());
                switch (random.bounded(4)) {
                case 0:
                    map[at] = char(random.bounded(256));
                    break;
                case 1: { // at a line's start, where the mend reads entries
                    const qsizetype line = map.lastIndexOf('\n', at) + 1;
                    map.insert(line, splices[random.bounded(splices.size())]);
                    break;
                }
                case 2:
                    map.remove(at, random.bounded(64));
                    break;
                default:
                    map.insert(at, map.mid(at, random.bounded(256)));
                }
            }
            QByteArray pdf = pdfWithMap("NotoSansCJKsc-Regular", map);
            if (wholeFile)
                for (int k = 0; k < 3; ++k)
                    pdf[random.bounded(pdf.size())] = char(random.bounded(256));
            const QByteArray out = Platform::pdfTextAsDrawn(pdf);
            QVERIFY(out.startsWith("%PDF-"));
        }
        qInstallMessageHandler(previous);
        qInfo("%d of 300 left as written for a map past its code space", refusals);
        QVERIFY(refusals > 0);
    }

    // A merge taller than a page is cut by the break: its text sits in the text layer of the page that shows
    // it, top or bottom, and of no other.
    void cutMergeTextOnItsPageOnly_data() {
        QTest::addColumn<int>("align");
        QTest::addColumn<QList<bool>>("onPage");
        QTest::newRow("top") << 9 << QList<bool>{true, false, false};
        QTest::newRow("bottom") << 17 << QList<bool>{false, false, true};
    }
    void cutMergeTextOnItsPageOnly() {
        QFETCH(int, align);
        QFETCH(QList<bool>, onPage);
        SheetDocument doc;
        doc.setSheetColCount(1);
        doc.setSheetRowCount(119);
        doc.SheetSetText(0, 0, QStringLiteral("甲乙丙"));
        doc.SheetSetAlign(0, 0, align);
        doc.SheetMerge(0, 0, 0, 119);
        doc.SheetSetText(1, 119, QStringLiteral("末"));
        QCOMPARE(Platform::sheetPages(doc).size(), onPage.size());
        QTemporaryDir dir;
        const QString pdf = dir.filePath(QStringLiteral("cut.pdf"));
        QCOMPARE(Platform::sheetExportPdf(doc, pdf), 1);
        for (int n = 0; n < onPage.size(); ++n) {
            QProcess p;
            p.start(QStringLiteral("pdftotext"),
                    {QStringLiteral("-f"), QString::number(n + 1), QStringLiteral("-l"),
                     QString::number(n + 1), pdf, QStringLiteral("-")});
            QVERIFY(p.waitForFinished(60000) && p.exitCode() == 0);
            QCOMPARE(QString::fromUtf8(p.readAllStandardOutput()).contains(QStringLiteral("甲乙丙")),
                     onPage[n]);
        }
    }
};

QTEST_MAIN(tst_pdftext)
#include "tst_pdftext.moc"
