// What killed saves leave beside a report file, and what the next save does with it.
#include "sheet/SheetDocument.h"
#include "ui/MsgBox.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QtTest>

#include <fcntl.h>
#include <sys/stat.h>

using Platform::SheetDocument;

namespace {

void put(const QString& path, const QByteArray& bytes) {
    QFile f(path);
    QVERIFY(f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size());
}

QByteArray bytesOf(const QString& path) {
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

QStringList entries(const QString& folder) {
    return QDir(folder).entryList(QDir::AllEntries | QDir::Hidden | QDir::System | QDir::NoDotAndDotDot,
                                  QDir::Name);
}

SheetDocument document() {
    SheetDocument d;
    d.setSheetColCount(3);
    d.setSheetRowCount(3);
    d.SheetSetText(1, 1, QStringLiteral("职工"));
    return d;
}

// A folder as a save of `name` killed at some step leaves it beside the target: the saver's, 0700, older
// than any save to come, with the copy inside or empty.
void leaveDebris(const QString& at, const QString& name, bool withCopy) {
    QVERIFY(QDir().mkdir(at));
    if (withCopy) put(at + QLatin1Char('/') + name, "copy");
    const QByteArray native = QFile::encodeName(at);
    QCOMPARE(::chmod(native.constData(), 0700), 0);
    const struct timespec old[2] = {{1000000000, 0}, {1000000000, 0}};
    QCOMPARE(::utimensat(AT_FDCWD, native.constData(), old, AT_SYMLINK_NOFOLLOW), 0);
}

} // namespace

class tst_savedebris : public QObject {
    Q_OBJECT

private slots:
    void killedAtEachStepLeavesNothing_data() {
        QTest::addColumn<QString>("suffix");
        QTest::addColumn<bool>("withCopy");
        QTest::newRow("made, not yet named") << ".new" << false;
        QTest::newRow("named, copy written") << ".tmp" << true;
        QTest::newRow("moved aside by a clean-up") << ".del" << true;
        QTest::newRow("copy removed by a clean-up") << ".del" << false;
    }
    // A save killed while making its folder, or a clean-up killed while removing a dead one, leaves a folder
    // provably the saver's own: the next save of the target removes it as it does a killed save's.
    void killedAtEachStepLeavesNothing() {
        QFETCH(QString, suffix);
        QFETCH(bool, withCopy);
        QTemporaryDir dir;
        const QString name = QStringLiteral("report.cll");
        const QString path = dir.filePath(name);
        put(path, "old content");
        leaveDebris(dir.filePath(QLatin1Char('.') + name + QStringLiteral(".0000abcd") + suffix), name,
                    withCopy);
        QCOMPARE(document().SheetSaveFile(path), 1);
        QCOMPARE(entries(dir.path()), QStringList{name});
    }

    // In a folder others may write, without the sticky bit, no clean-up runs: the clerk is told where a
    // killed save's copy lies, once, and the copy stays; a folder without a copy is not worth a word.
    void copyInASharedFolderIsToldOnce() {
        QTemporaryDir dir;
        const QString name = QStringLiteral("report.cll");
        const QString path = dir.filePath(name);
        put(path, "old content");
        const QString copy = dir.filePath(QLatin1Char('.') + name + QStringLiteral(".0000abcd.tmp"));
        const QString empty = dir.filePath(QLatin1Char('.') + name + QStringLiteral(".0000abce.del"));
        leaveDebris(copy, name, true);
        leaveDebris(empty, name, false);
        QCOMPARE(::chmod(QFile::encodeName(dir.path()).constData(), 0777), 0);
        Platform::MsgBoxRecorder rec;
        QCOMPARE(document().SheetSaveFile(path), 1);
        Platform::showNotes();
        QCOMPARE(rec.count(), 1);
        QVERIFY2(rec.lastText().contains(copy + QLatin1Char('/') + name) && !rec.lastText().contains(empty),
                 qPrintable(rec.lastText()));
        rec.clear();
        QCOMPARE(document().SheetSaveFile(path), 1);
        Platform::showNotes();
        QCOMPARE(rec.count(), 0);
        QCOMPARE(bytesOf(copy + QLatin1Char('/') + name), QByteArray("copy"));
        QVERIFY(QFileInfo(empty).isDir());
    }
};

QTEST_MAIN(tst_savedebris)
#include "tst_savedebris.moc"
