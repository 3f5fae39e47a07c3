/*
 * Exercises the NumericText and NumericValueText boxes with QtTest. Each slot builds a fresh box
 * and sets its style, limit or flags. It then feeds the box text through setText or setValue,
 * simulated keys or mouse events, and compares the inner line edit's text with what Text() or
 * Value() reads back. Data-driven slots pair a _data function that adds named rows with a body
 * that fetches them by column name, so each row runs as its own case. The typeKeys helper listens
 * to KeyPress only while it types, so a test can tell which characters were passed on and which
 * were turned into 0.
 */
#include "NumericText.h"
#include "ui/LengthLimit.h"
#include "ui/MsgBox.h"

#include <QClipboard>
#include <QGuiApplication>
#include <QLineEdit>
#include <QMetaObject>
#include <QTest>

using namespace MirtNumberText;

namespace {

// Types the keys into the inner box and collects the characters the host saw in KeyPress.
QList<int> typeKeys(NumericTextBase& box, const QString& keys) {
    QList<int> seen;
    // The lambda holds a reference to the local list, so the connection must not outlive this
    // call; the disconnect below ensures no later KeyPress writes into a list that no longer
    // exists.
    auto c = QObject::connect(&box, &NumericTextBase::KeyPress, [&](int& k) { seen << k; });
    for (QChar ch : keys) {
        // Only ASCII characters go through keyClick, which takes a plain char and derives the key
        // and its text from it.
        if (ch.unicode() < 0x80) {
            QTest::keyClick(box.txtNumeric(), char(ch.unicode()));
        } else { // beyond what keyClick can spell: a key press that types the character
            QTest::sendKeyEvent(QTest::Press, box.txtNumeric(), Qt::Key_unknown, QString(ch), {});
            QTest::sendKeyEvent(QTest::Release, box.txtNumeric(), Qt::Key_unknown, QString(ch), {});
        }
    }
    QObject::disconnect(c);
    return seen;
}

// Thirty digits exceed both a 64-bit integer, whose limit has 20 digits, and the 15 to 17
// significant digits of a double. Rows that expect this value back unchanged therefore show the
// digits are kept exactly. It is also longer than the default limit of 20.
const QString kThirtyDigits = QStringLiteral("123456789012345678901234567890");

} // namespace

// QtTest runs every private slot as a test, calling a slot's _data companion first to build its
// rows.
class tst_NumberText : public QObject {
    Q_OBJECT

private slots:
    void contentStyles_data();
    void contentStyles();
    void keyFilter_data();
    void keyFilter();
    void controlKeysAreRefused();
    void hostSeesAndChangesKeys();
    void mouseAndChangeEvents();
    void focusSelection();
    void maxLength();
    void properties();
    void valueFace_data();
    void valueFace();
    void valueFaceKeys();
};

void tst_NumberText::contentStyles_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");

    // Integer style reads the leading number and drops leading zeros, trailing fraction zeros and
    // any text after the number; a zero value reads as empty. Traced on "-012.50": the sign stays,
    // "012" becomes "12" and ".50" becomes ".5", giving "-12.5".
    QTest::newRow("integer leading zero") << int(txtInteger) << "012"
                                          << "12";
    QTest::newRow("integer keeps decimals") << int(txtInteger) << "1.50"
                                            << "1.5";
    QTest::newRow("integer two points") << int(txtInteger) << "1.2.3"
                                        << "1.2";
    QTest::newRow("integer no number") << int(txtInteger) << "abc"
                                       << "";
    QTest::newRow("integer zero") << int(txtInteger) << "0"
                                  << "";
    QTest::newRow("integer zero with decimals") << int(txtInteger) << "-0.00"
                                                << "";
    QTest::newRow("integer empty") << int(txtInteger) << ""
                                   << "";
    QTest::newRow("integer negative") << int(txtInteger) << "-012.50"
                                      << "-12.5";
    QTest::newRow("integer point first") << int(txtInteger) << ".5"
                                         << "0.5";
    QTest::newRow("integer blanks and tail") << int(txtInteger) << "  42kg"
                                             << "42";
    // The row name stands in for the given text, so the second and third columns both come from
    // kThirtyDigits.
    QTest::newRow("integer 30 digits") << int(txtInteger) << kThirtyDigits << kThirtyDigits;
    QTest::newRow("integer 30 digits negative")
        << int(txtInteger) << "-" + kThirtyDigits << "-" + kThirtyDigits;
    // This text is 39 characters long, 20 digits, a point and 18 decimals, which is why the test
    // body raises the limit to 40.
    QTest::newRow("integer long fraction") << int(txtInteger) << "99999999999999999999.000000000000000001"
                                           << "99999999999999999999.000000000000000001";
    QTest::newRow("integer beyond 16 bits") << int(txtInteger) << "40000"
                                            << "40000";
    // Number style leaves the text exactly as given, zeros included.
    QTest::newRow("number as typed") << int(txtNumber) << "012.50"
                                     << "012.50";
    // Money style pads to two decimals and never cuts extra ones: "7" becomes "7.00" and "12.345"
    // stays as it is. An empty value still shows ".00".
    QTest::newRow("money empty") << int(txtMoney) << ""
                                 << ".00";
    QTest::newRow("money whole") << int(txtMoney) << "7"
                                 << "7.00";
    QTest::newRow("money one decimal") << int(txtMoney) << "12.5"
                                       << "12.50";
    QTest::newRow("money three decimals") << int(txtMoney) << "12.345"
                                          << "12.345";
    // The value 7 reaches the box through the TxtContentStyle cast in contentStyles, and the row
    // expects a style outside the named ones to yield empty text.
    QTest::newRow("unknown style") << 7 << "12"
                                   << "";
}

// The value is normalised both when it is set and when it is read.
void tst_NumberText::contentStyles() {
    QFETCH(int, style);
    QFETCH(QString, given);
    QFETCH(QString, expected);
    NumericText box;
    // The limit of 40 keeps the 30-digit and 39-character rows from being cut by the default limit
    // of 20.
    box.setMaxLength(40);
    box.setContentStyle(TxtContentStyle(style));
    box.setText(given);
    QCOMPARE(box.txtNumeric()->text(), expected);
    QCOMPARE(box.Text(), expected);
    // Guards against a long value coming back in exponent form.
    QVERIFY(!box.Text().contains(QLatin1Char('e')));
}

void tst_NumberText::keyFilter_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<bool>("isFz");
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("read");

    // The integer filter lets every point through at typing time, and only reading normalises the
    // text: the box shows "1.2.3" while Text() gives "1.2".
    QTest::newRow("integer lets every point through") << int(txtInteger) << false << "1.2.3"
                                                      << "1.2.3"
                                                      << "1.2";
    QTest::newRow("number refuses a second point") << int(txtNumber) << false << "1.2.3"
                                                   << "1.23"
                                                   << "1.23";
    QTest::newRow("money refuses a second point") << int(txtMoney) << false << "7.5.1"
                                                  << "7.51"
                                                  << "7.51";
    QTest::newRow("letters and blanks refused") << int(txtNumber) << false << "a1 b2,+"
                                                << "12"
                                                << "12";
    QTest::newRow("minus refused without IsFz") << int(txtInteger) << false << "-5"
                                                << "5"
                                                << "5";
    // IsFz is what lets a minus be typed at all, and even then only one is taken.
    QTest::newRow("one minus with IsFz") << int(txtInteger) << true << "-5"
                                         << "-5"
                                         << "-5";
    QTest::newRow("minus anywhere, once") << int(txtNumber) << true << "5-3-"
                                          << "5-3"
                                          << "5-3";
    QTest::newRow("negative money") << int(txtMoney) << true << "-3.5"
                                    << "-3.5"
                                    << "-3.50";
    // Only the ASCII 3 survives; characters outside ASCII are refused even when they stand for
    // digits.
    QTest::newRow("non-latin character") << int(txtNumber) << false << QString::fromUtf8("１二3") << "3"
                                         << "3";
}

void tst_NumberText::keyFilter() {
    QFETCH(int, style);
    QFETCH(bool, isFz);
    QFETCH(QString, keys);
    QFETCH(QString, shown);
    QFETCH(QString, read);
    NumericText box;
    box.setContentStyle(TxtContentStyle(style));
    box.setIsFz(isFz);
    const QList<int> seen = typeKeys(box, keys);
    QCOMPARE(box.txtNumeric()->text(), shown);
    QCOMPARE(box.Text(), read);
    // Every character reaches the host, refused ones as 0.
    QCOMPARE(seen.size(), keys.size());
    // Refused characters show up in the count as zeros. For "1.2.3" in number style, five keys
    // leave four shown characters, so one zero is counted.
    QCOMPARE(seen.count(0), keys.size() - shown.size());
}

void tst_NumberText::controlKeysAreRefused() {
    NumericText box;
    box.setContentStyle(txtNumber);
    box.setText(QStringLiteral("12"));
    // The clipboard is preloaded with letters, so an accepted paste would be visible, and a copy
    // or cut would overwrite it.
    QGuiApplication::clipboard()->setText(QStringLiteral("abc"));

    QList<int> seen;
    connect(&box, &NumericTextBase::KeyPress, [&](int& k) { seen << k; });
    QLineEdit* inner = box.txtNumeric();
    // Selecting all gives copy and cut something to act on, so their refusal is actually tested.
    inner->selectAll();
    QTest::keyClick(inner, Qt::Key_C, Qt::ControlModifier);
    QTest::keyClick(inner, Qt::Key_V, Qt::ControlModifier);
    QTest::keyClick(inner, Qt::Key_X, Qt::ControlModifier);
    QTest::keyClick(inner, Qt::Key_Escape);
    QCOMPARE(seen, QList<int>({0, 0, 0, 0}));
    QCOMPARE(inner->text(), QStringLiteral("12"));
    QCOMPARE(QGuiApplication::clipboard()->text(), QStringLiteral("abc"));

    // Backspace and Enter pass as themselves.
    seen.clear();
    inner->end(false);
    QTest::keyClick(inner, Qt::Key_Backspace);
    QTest::keyClick(inner, Qt::Key_Return);
    // Backspace and Enter arrive as their character codes 8 and 13. The Backspace removes the last
    // digit because the cursor was moved to the end first.
    QCOMPARE(seen, QList<int>({8, 13}));
    QCOMPARE(inner->text(), QStringLiteral("1"));
}

void tst_NumberText::hostSeesAndChangesKeys() {
    NumericText box;
    QList<int> downs, ups, shifts;
    // KeyDown passes both values by reference, so the host can rewrite the key code; zeroing
    // Delete's code 46 makes the box ignore that key.
    connect(&box, &NumericTextBase::KeyDown, [&](int& code, int& shift) {
        downs << code;
        shifts << shift;
        if (code == 46) code = 0; // the host keeps Delete for itself
    });
    connect(&box, &NumericTextBase::KeyUp, [&](int code, int) { ups << code; });
    // KeyPress may rewrite the character or zero it: "159" is typed, the 5 becomes 6 and the 9 is
    // dropped, leaving "16".
    connect(&box, &NumericTextBase::KeyPress, [&](int& k) {
        if (k == '5')
            k = '6';
        else if (k == '9')
            k = 0;
    });
    QLineEdit* inner = box.txtNumeric();
    QTest::keyClicks(inner, QStringLiteral("159"));
    QCOMPARE(inner->text(), QStringLiteral("16"));

    inner->home(false);
    // With the cursor at the start, Delete would remove the 1, but the host has zeroed it, so the
    // text stays "16".
    QTest::keyClick(inner, Qt::Key_Delete);
    QCOMPARE(inner->text(), QStringLiteral("16"));
    QTest::keyClick(inner, Qt::Key_Return, Qt::ControlModifier);
    QTest::keyClick(inner, Qt::Key_Up);

    // Ctrl comes down before Enter and goes up after it.
    QCOMPARE(downs, QList<int>({49, 53, 57, 46, 17, 13, 38}));
    QCOMPARE(ups, QList<int>({49, 53, 57, 46, 13, 17, 38}));
    // Index 5 is Enter's KeyDown, whose shift value is 2 because Ctrl is held.
    QCOMPARE(shifts.at(5), 2);
}

void tst_NumberText::mouseAndChangeEvents() {
    NumericText box;
    box.resize(120, 24);
    box.show();
    int clicks = 0, doubles = 0, changes = 0;
    connect(&box, &NumericTextBase::Click, [&] { ++clicks; });
    connect(&box, &NumericTextBase::DblClick, [&] { ++doubles; });
    connect(&box, &NumericTextBase::Change, [&] { ++changes; });

    QLineEdit* inner = box.txtNumeric();
    // The inner line edit fills the whole box, so a click on the line edit is a click on the box.
    QCOMPARE(inner->geometry(), QRect(0, 0, 120, 24));
    const QPoint at(10, 10);
    QTest::mouseClick(inner, Qt::LeftButton, {}, at);
    QCOMPARE(clicks, 1);
    // A double click arrives as press, release, press, double click, release: one Click and one DblClick.
    QTest::mousePress(inner, Qt::LeftButton, {}, at);
    QTest::mouseRelease(inner, Qt::LeftButton, {}, at);
    QTest::mousePress(inner, Qt::LeftButton, {}, at);
    QTest::mouseDClick(inner, Qt::LeftButton, {}, at);
    QTest::mouseRelease(inner, Qt::LeftButton, {}, at);
    QCOMPARE(clicks, 2);
    QCOMPARE(doubles, 1);

    // Setting text from the program fires Change just as a typed key does.
    box.setText(QStringLiteral("5"));
    QCOMPARE(changes, 1);
    QTest::keyClick(inner, Qt::Key_7);
    QCOMPARE(changes, 2);
}

void tst_NumberText::focusSelection() {
    QWidget window;
    NumericText full(&window);
    NumericValueText reduced(&window);
    reduced.move(0, 40);
    full.setText(QStringLiteral("123"));
    reduced.setValue(QStringLiteral("456"));
    window.show();
    window.activateWindow();
    // Focus only lands in an active window, so the test must wait for activation before checking
    // hasFocus.
    QVERIFY(QTest::qWaitForWindowActive(&window));

    // SetFocus on the full box selects all of its text.
    full.SetFocus();
    QVERIFY(full.txtNumeric()->hasFocus());
    QCOMPARE(full.txtNumeric()->selectedText(), QStringLiteral("123"));

    // The value box takes focus without selecting, whether it gets focus through SetFocus or
    // through Tab.
    reduced.SetFocus();
    QVERIFY(reduced.txtNumeric()->hasFocus());
    QVERIFY(!reduced.txtNumeric()->hasSelectedText());
    full.SetFocus();
    QTest::keyClick(full.txtNumeric(), Qt::Key_Tab);
    QVERIFY(reduced.txtNumeric()->hasFocus());
    QVERIFY(!reduced.txtNumeric()->hasSelectedText());
}

void tst_NumberText::maxLength() {
    Platform::MsgBoxRecorder rec;
    NumericText box;
    // A new box starts with a limit of 20.
    QCOMPARE(box.MaxLength(), 20);
    box.setMaxLength(3);
    typeKeys(box, QStringLiteral("12345"));
    QCOMPARE(box.Text(), QStringLiteral("123"));
    // The first digit past the limit says so; the next, with the box unchanged, only beeps.
    QCOMPARE(rec.count(), 1);
    QCOMPARE(rec.lastText(), Platform::tooLongMessage(3));

    // A longer value given by the program is shown whole, and the limit still holds for typing.
    box.setText(kThirtyDigits);
    QCOMPARE(box.Text(), kThirtyDigits);
    box.setText(QString());
    typeKeys(box, QStringLiteral("98765"));
    QCOMPARE(box.Text(), QStringLiteral("987"));
    // The second typing round adds exactly one more message, for the fourth digit.
    QCOMPARE(rec.count(), 2);

    box.setMaxLength(-1); // passed over
    QCOMPARE(box.MaxLength(), 3);
    // Zero lifts the limit, so all 60 typed digits are kept.
    box.setMaxLength(0); // no limit
    box.setText(QString());
    typeKeys(box, kThirtyDigits + kThirtyDigits);
    QCOMPARE(box.Text(), kThirtyDigits + kThirtyDigits);
}

// Saved windows restore the controls through their properties.
void tst_NumberText::properties() {
    NumericText box;
    QCOMPARE(box.Appearance(), txt3D);
    QCOMPARE(box.ContentStyle(), txtInteger);
    QVERIFY(!box.IsFz());
    QVERIFY(box.Enabled());

    // setProperty returns true only for a declared property. Under the default integer style, "0"
    // is normalised away at set time, so the inner box shows nothing.
    QVERIFY(box.setProperty("Text", QStringLiteral("0")));
    QCOMPARE(box.txtNumeric()->text(), QString());
    QVERIFY(box.setProperty("ContentStyle", QVariant::fromValue(txtMoney)));
    QVERIFY(box.setProperty("Text", QStringLiteral("3.5")));
    // Reading the property goes through money formatting, so "3.5" comes back as "3.50".
    QCOMPARE(box.property("Text").toString(), QStringLiteral("3.50"));
    QVERIFY(box.setProperty("Appearance", QVariant::fromValue(txtFlat)));
    QVERIFY(!box.txtNumeric()->hasFrame());
    QVERIFY(box.setProperty("Enabled", false));
    QVERIFY(!box.txtNumeric()->isEnabled());
    QVERIFY(!box.Enabled());
    QFont font(QStringLiteral("Monospace"), 17);
    font.setBold(true);
    QVERIFY(box.setProperty("Font", font));
    QCOMPARE(box.txtNumeric()->font().pointSize(), 17);
    QVERIFY(box.Font().bold());

    // Changing the style leaves the shown text as it is.
    box.setContentStyle(txtInteger);
    QCOMPARE(box.txtNumeric()->text(), QStringLiteral("3.50"));
    // The shown "3.50" is read through integer normalisation and comes back as "3.5".
    QCOMPARE(box.Text(), QStringLiteral("3.5"));
}

void tst_NumberText::valueFace_data() {
    QTest::addColumn<int>("style");
    QTest::addColumn<QString>("given");
    QTest::addColumn<QString>("expected");

    // The value face rounds to a whole number, sending exact halves to the even neighbour: 2.5
    // gives 2 and 3.5 gives 4. Anything above a half rounds up, and a result of zero reads as
    // empty.
    QTest::newRow("whole") << int(txtInteger) << "0012"
                           << "12";
    QTest::newRow("half to even down") << int(txtInteger) << "2.5"
                                       << "2";
    QTest::newRow("half to even up") << int(txtInteger) << "3.5"
                                     << "4";
    QTest::newRow("above half") << int(txtInteger) << "2.5000001"
                                << "3";
    // The carry runs through every digit: 99.5 rounds to 100, and the 30-digit row's last digit 0
    // becomes 1.
    QTest::newRow("carry") << int(txtInteger) << "99.5"
                           << "100";
    QTest::newRow("below one") << int(txtInteger) << "0.4"
                               << "";
    QTest::newRow("negative") << int(txtInteger) << "-2.5"
                              << "-2";
    QTest::newRow("beyond 16 bits") << int(txtInteger) << "40000"
                                    << "40000";
    QTest::newRow("30 digits") << int(txtInteger) << kThirtyDigits + ".9"
                               << "123456789012345678901234567891";
    QTest::newRow("no number") << int(txtInteger) << "abc"
                               << "";
    // The value face returns nothing for number style, even for a plain whole number.
    QTest::newRow("number style") << int(txtNumber) << "12"
                                  << "";
}

void tst_NumberText::valueFace() {
    QFETCH(int, style);
    QFETCH(QString, given);
    QFETCH(QString, expected);
    NumericValueText box;
    // The limit of 40 admits the 32-character row of thirty digits plus ".9".
    box.setMaxLength(40);
    box.setContentStyle(TxtContentStyle(style));
    box.setValue(given);
    QCOMPARE(box.Value(), expected);
}

void tst_NumberText::valueFaceKeys() {
    NumericValueText box;
    const QMetaObject* mo = box.metaObject();
    // Only Value is published as a property; Text, Enabled and IsFz are checked to be absent from
    // the meta-object.
    QVERIFY(mo->indexOfProperty("Value") >= 0);
    for (const char* absent : {"Text", "Enabled", "IsFz"})
        QCOMPARE(mo->indexOfProperty(absent), -1);

    // Only digits are typed; the value reads back as typed, without normalising.
    const QList<int> seen = typeKeys(box, QStringLiteral("0.-a12"));
    // The point, the minus and the letter are each reported to the host as 0, and the leading zero
    // is kept as typed.
    QCOMPARE(seen, QList<int>({'0', 0, 0, 0, '1', '2'}));
    QCOMPARE(box.Value(), QStringLiteral("012"));
    QTest::keyClick(box.txtNumeric(), Qt::Key_Backspace);
    QCOMPARE(box.Value(), QStringLiteral("01"));
}

// QTEST_MAIN supplies main, and the .moc include is needed because the Q_OBJECT class is declared
// in this .cpp file.
QTEST_MAIN(tst_NumberText)
#include "tst_numbertext.moc"
