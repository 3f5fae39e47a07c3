/*
 * Drives the people editor form and its identity-card box through Qt Test, on each database engine
 * the fixture offers. The card rules are checked alone first, then inside a real widget with keys
 * and focus. The editor is built through helpers that set its static mode (new with a healthy
 * flag, or edit with a person id) before calling its init or edit routine. Each editor test opens
 * a rights fixture session and records message boxes instead of showing them. It then compares
 * message text, field snapshots and database rows before and after a save.
 */
#include "NumberText/NumericText.h"
#include "PeopleFixture.h"
#include "RelationLink/cmbRelationLink.h"
#include "WindowDriving.h"
#include "personnel/HumanCard.h"
#include "personnel/frmPeopleModify.h"
#include "shell/frmFrame.h"
#include "shell/mdlDbProcess.h"
#include "ui/Clock.h"
#include "ui/DateField.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QSignalSpy>
#include <QTabBar>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>

using namespace MirtManage;
using namespace PeopleFixture;
using MirtComboRelation::cmbRelationLink;
using Platform::ModalDriver;
using RightsFixture::allowWrites;
using RightsFixture::count;
using RightsFixture::exec;
using RightsFixture::refuseWrites;

namespace {
// Fixed day for the clock set in initTestCase; every expected age and default date below is
// computed from it, so a card born in 1980 gives age 24.
const QDate kToday(2004, 3, 15);

// Builds bare card rules from text with no widget, so the table test checks parsing alone.
CardRules card(const QString& text) {
    CardRules c;
    c.fnSetCard(text);
    return c;
}

// The static healthy flag must be set before fnInitForm, which reads it to choose the tabs and the
// 是/非 choice. When the rights refuse the window the form is null and the init is skipped.
frmPeopleModify* newEditor(bool healthy) {
    frmPeopleModify::setIsNewJk(healthy);
    frmPeopleModify* w = Platform::form<frmPeopleModify>(); // none when the rights refuse it
    if (w) w->fnInitForm();
    return w;
}

// Same order for edit mode: the static person id is set first, because fnEditForm loads the row of
// that id.
frmPeopleModify* editEditor(qint32 id) {
    frmPeopleModify::setPeopleId(id);
    frmPeopleModify* w = Platform::form<frmPeopleModify>();
    if (w) w->fnEditForm();
    return w;
}

// Clears every box first because fnSetCard writes only as many boxes as the text has characters.
// Without the clear, a shorter number would keep the tail of the previous one, like the leftover 0
// in cardInitAndPartialSet.
void setCard(frmPeopleModify* w, const QString& text) {
    for (QLineEdit* box : w->txtSFZH->txtCard)
        box->clear();
    w->txtSFZH->fnSetCard(text);
}

// Presses the toolbar Save button through the modal driver. A failed QVERIFY here returns only
// from this helper, but the failure is still recorded for the test.
void save(frmPeopleModify* w) {
    QVERIFY(ModalDriver::click(w, QStringLiteral("Save")));
}

// Lists each tab's data key in order, so tabs are identified without relying on their captions.
QStringList tabKeys(const QTabBar* tabs) {
    QStringList keys;
    for (int i = 0; i < tabs->count(); ++i)
        keys << tabs->tabData(i).toString();
    return keys;
}

// The relation combos whose hidden code fieldsOf records; a new form sets each of them to 1.
QList<cmbRelationLink*> codeCombos(frmPeopleModify* w) {
    return {w->cmbBm, w->cmbGZ, w->cmbHYZK, w->cmbZZMM, w->cmbMZ,   w->cmbSF,      w->cmbJG,
            w->cmbZC, w->cmbXL, w->cmbRYZT, w->cmbYGFS, w->cmbYGQX, w->cmbSGZFZJG, w->cmbCJZFZJG};
}

// Every date field, in the order roundTrip gives them dates 40 days apart.
QList<Platform::DateField*> dateFields(frmPeopleModify* w) {
    return {w->dtCSRQ,   w->dtJCRQ, w->dtSYKSRQ,  w->dtSYJSRQ,  w->dtHTKSRQ,
            w->dtHTJSRQ, w->dtHDRQ, w->dtSGZFZRQ, w->dtCJZFZRQ, w->dtBXJCSRQ};
}

// Single-line text boxes that fieldsOf compares and roundTrip fills with their own names.
QList<QLineEdit*> textBoxes(frmPeopleModify* w) {
    return {w->txtXM,   w->txtZGBM, w->txtZY,   w->txtLXDH, w->txtBYXX, w->txtJTZZ, w->txtYHZH,
            w->txtSGZH, w->txtCJQK, w->txtCJCD, w->txtCJYY, w->txtBXJH, w->txtDJBH};
}

// Every field of the editor as "name=value".
QStringList fieldsOf(frmPeopleModify* w) {
    // Each kind of control is read through its own accessor, so comparing two results shows any
    // field that changed, whatever its type.
    QStringList out;
    for (QLineEdit* t : textBoxes(w))
        out << t->objectName() + QLatin1Char('=') + t->text();
    for (QPlainTextEdit* t : {w->txtGZJL, w->txtBZ})
        out << t->objectName() + QLatin1Char('=') + t->toPlainText();
    for (MirtNumberText::NumericText* t : {w->txtNL, w->txtPXF, w->txtCJZH})
        out << t->objectName() + QLatin1Char('=') + t->Text();
    for (QComboBox* c : {w->cmbJkcj, w->cmbRYLX, w->cmbXB})
        out << c->objectName() + QLatin1Char('=') + QString::number(c->currentIndex());
    // The card is read as one string over all boxes, so a stray character in any box shows.
    out << QStringLiteral("txtSFZH=") + w->txtSFZH->fnGetCardValue();
    for (Platform::DateField* d : dateFields(w))
        out << d->objectName() + QLatin1Char('=') + d->value().toString(Qt::ISODate);
    for (cmbRelationLink* c : codeCombos(w))
        out << c->objectName() + QLatin1Char('=') + QString::number(c->HiddenValue().toInt());
    return out;
}

// A valid new disabled person.
void fillValid(frmPeopleModify* w) {
    // Only the values a new disabled person needs beyond the form's defaults: name, an
    // 18-character card, the disability description, certificate and permit numbers. The codes and
    // dates keep the values the form gave them.
    w->txtXM->setText(QStringLiteral("王五"));
    setCard(w, QStringLiteral("110105198001011234"));
    w->txtCJQK->setText(QStringLiteral("肢体"));
    // Text with a leading zero, kept as typed.
    w->txtCJZH->setText(QStringLiteral("0123"));
    w->txtSGZH->setText(QStringLiteral("S-1"));
}
} // namespace

class tst_peoplemodify : public QObject {
    Q_OBJECT

private slots:
    // Runs once before any test.
    void initTestCase() {
        TestSupport::usePrivateSettings();
        // A fixed now makes the ages and default dates the form computes the same on every run.
        Platform::setFixedNow(QDateTime(kToday, QTime(9, 0)));
    }
    // Runs after each test function. It destroys every form and then delivers deferred deletes, so
    // no editor from one test is still loaded in the next. editKeepsStoredDates also calls it
    // between its cases.
    void cleanup() {
        Platform::destroyAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // --- the card box ---

    void cardTable_data() {
        QTest::addColumn<QString>("number");
        QTest::addColumn<QString>("date");
        QTest::addColumn<bool>("error");
        QTest::addColumn<int>("age");
        // One row per case: card text, expected date text, error flag and age.
        auto row = [](const char* name, const char* number, const char* date, bool error, int age) {
            QTest::newRow(name) << QString::fromUtf8(number) << QString::fromLatin1(date) << error << age;
        };
        // Age is the fixed year minus the birth year: 24 for 1980.
        row("18 digits", "110105198001011234", "1980-01-01", false, 24);
        // Year 1899 and month 13 are out of range. The date read back is repaired to 1980-01-01
        // and the flag is set, and the age comes from the repaired year.
        row("repaired year, month and day", "110105189913001234", "1980-01-01", true, 24);
        // February 30 has no calendar date. The date text comes back as typed, it is flagged, and
        // the age falls to 0.
        row("no calendar date", "110105198002301234", "1980-02-30", true, 0);
        row("29 February", "110105198002291234", "1980-02-29", false, 24);
        // X is accepted only as the last character; in any other place it is an error.
        row("X last", "11010519800101123X", "1980-01-01", false, 24);
        row("X elsewhere", "1101051980010112X4", "1980-01-01", true, 24);
        // A 15-character number gives a two-digit year: 80 reads as 1980, and 99 as 1999, age 5.
        row("15 digits", "110105800101123", "1980-01-01", false, 24);
        row("15 digits, born 1999", "110105991231123", "1999-12-31", false, 5);
        row("15 digits, month 13", "110105801301123", "1980-01-01", true, 24);
        // Lengths other than 15 and 18 are errors, though the date still reads from the characters
        // present.
        row("14 digits", "11010580010112", "1980-01-01", true, 24);
        row("16 digits", "1101051980010112", "1980-01-01", true, 24);
        row("17 digits", "11010519800101123", "1980-01-01", true, 24);
        row("a letter", "11010519800101a234", "1980-01-01", true, 24);
        // Quote-bearing text is just a bad card. The seven-character name below falls back to
        // 1900-01-01 and age 104.
        row("hostile text", "'; DROP TABLE MIRTPEOPLE; --", "1980-01-01", true, 24);
        row("apostrophe", "O'Brien", "1900-01-01", true, 104);
    }
    void cardTable() {
        QFETCH(QString, number);
        QFETCH(QString, date);
        QFETCH(bool, error);
        QFETCH(int, age);
        CardRules c = card(number);
        // Characters after the 18th are dropped, hence left(18).
        QCOMPARE(c.fnGetCardValue(), number.left(18));
        QCOMPARE(c.fnGetDate(), date);
        QCOMPARE(c.IsError(), error);
        QCOMPARE(c.fnGetAge(), age);
        // Checked again after fnGetDate and fnGetAge have run, to show that reading them leaves
        // the flag as it was.
        QCOMPARE(c.IsError(), error); // reading the date does not clear it
    }

    void cardInitAndPartialSet() {
        CardRules c;
        // An initialised card holds only 190, reads as 1900-01-01 and is flagged incomplete.
        c.fnInitCard();
        QCOMPARE(c.fnGetCardValue(), QStringLiteral("190"));
        QCOMPARE(c.fnGetDate(), QStringLiteral("1900-01-01"));
        QVERIFY(c.IsError());
        // 15 characters over an initialised box keep its 0 in box 17: incomplete.
        c.fnSetCard(QStringLiteral("110105800101123"));
        QCOMPARE(c.fnGetCardValue(), QStringLiteral("1101058001011230"));
        QVERIFY(c.IsError());
        // Emptying box 17 leaves 15 characters, which is a valid short number.
        c.setBox(17, QString());
        QVERIFY(!c.IsError());
        c.fnSetCard(QStringLiteral("1101051980010112345")); // the 19th character is ignored
        QCOMPARE(c.fnGetCardValue(), QStringLiteral("110105198001011234"));
        QVERIFY(!c.IsError());
        // A flag set by the host stands until the next key.
        c.setIsError(true);
        QVERIFY(c.IsError());
        c.keyDone();
        QVERIFY(!c.IsError());

        // typedText accepts x or X in box 17 and gives upper case; box 16 refuses x. A digit is
        // accepted in box 3 and a space is not.
        QCOMPARE(CardRules::typedText(17, QLatin1Char('x')), QStringLiteral("X"));
        QCOMPARE(CardRules::typedText(17, QLatin1Char('X')), QStringLiteral("X"));
        QCOMPARE(CardRules::typedText(16, QLatin1Char('x')), QString());
        QCOMPARE(CardRules::typedText(3, QLatin1Char('7')), QStringLiteral("7"));
        QCOMPARE(CardRules::typedText(3, QLatin1Char(' ')), QString());
        // arrowTarget stops at both ends: Left or Up from 0 stays 0, and Right or Down from 17
        // stays 17. Elsewhere Up moves back one box and Right moves forward one.
        QCOMPARE(CardRules::arrowTarget(0, Qt::Key_Left), 0);
        QCOMPARE(CardRules::arrowTarget(0, Qt::Key_Up), 0);
        QCOMPARE(CardRules::arrowTarget(17, Qt::Key_Right), 17);
        QCOMPARE(CardRules::arrowTarget(17, Qt::Key_Down), 17);
        QCOMPARE(CardRules::arrowTarget(5, Qt::Key_Up), 4);
        QCOMPARE(CardRules::arrowTarget(5, Qt::Key_Right), 6);
    }

    // Typing, arrows, Enter, Delete and leaving the box, as the operator does it.
    void cardKeys() {
        // A host with the card box and one other control, so focus can leave the card box.
        QWidget host;
        auto* layout = new QVBoxLayout(&host);
        auto* cardBox = new HumanCard(&host);
        auto* other = new QLineEdit(&host);
        layout->addWidget(cardBox);
        layout->addWidget(other);
        host.show();
        host.activateWindow();
        // Key clicks and focus changes need an active window.
        QVERIFY(QTest::qWaitForWindowActive(&host));
        QSignalSpy enter(cardBox, &HumanCard::EnterKey);
        QSignalSpy left(cardBox, &HumanCard::LostFocus);
        cardBox->fnInitCard();
        // Shortcut to one of the card box's line edits by index.
        auto box = [&](int i) { return cardBox->txtCard[size_t(i)]; };

        box(0)->setFocus();
        // A digit fills the box and moves focus to the next box.
        QTest::keyClick(box(0), Qt::Key_4);
        QCOMPARE(box(0)->text(), QStringLiteral("4"));
        QCOMPARE(QApplication::focusWidget(), box(1));
        // Letters, space, Backspace and minus change nothing in an empty box and keep focus there.
        for (Qt::Key k : {Qt::Key_A, Qt::Key_Space, Qt::Key_Backspace, Qt::Key_Minus})
            QTest::keyClick(box(1), k);
        QCOMPARE(box(1)->text(), QString());
        QCOMPARE(QApplication::focusWidget(), box(1));
        // Left from box 1 goes to box 0; Left at box 0 stays put.
        QTest::keyClick(box(1), Qt::Key_Left);
        QTest::keyClick(box(0), Qt::Key_Left);
        QCOMPARE(QApplication::focusWidget(), box(0));
        // Backspace in a filled box keeps its digit.
        QTest::keyClick(box(0), Qt::Key_Backspace);
        QCOMPARE(box(0)->text(), QStringLiteral("4"));

        box(17)->setFocus();
        // X in the last box is stored upper case, and focus stays there because there is no next
        // box.
        QTest::keyClick(box(17), Qt::Key_X);
        QCOMPARE(box(17)->text(), QStringLiteral("X"));
        QCOMPARE(QApplication::focusWidget(), box(17));
        QTest::keyClick(box(17), Qt::Key_Right);
        QCOMPARE(QApplication::focusWidget(), box(17));
        box(16)->setFocus();
        // X in box 16 is refused, and the rules still hold the X typed into box 17.
        QTest::keyClick(box(16), Qt::Key_X);
        QCOMPARE(box(16)->text(), QString());
        QCOMPARE(cardBox->rules().box(17), QStringLiteral("X"));

        // Enter tells the host; a repaired month still counts as an error afterwards.
        cardBox->fnSetCard(QStringLiteral("110105198013011234"));
        // Month 13 is repaired to January, and the error flag still holds after the Enter key.
        QTest::keyClick(box(16), Qt::Key_Return);
        QCOMPARE(enter.count(), 1);
        QVERIFY(cardBox->IsError());
        QCOMPARE(cardBox->fnGetDate(), QStringLiteral("1980-01-01"));

        // Delete empties the box's selected character.
        box(3)->setFocus();
        // The character is selected first so that Delete removes it; both the widget and the rules
        // then read the box as empty.
        box(3)->selectAll();
        QTest::keyClick(box(3), Qt::Key_Delete);
        QCOMPARE(box(3)->text(), QString());
        QCOMPARE(cardBox->rules().box(3), QString());

        // Moving between boxes is not leaving the box; going to another control is.
        QCOMPARE(left.count(), 0);
        other->setFocus();
        QCOMPARE(left.count(), 1);
    }

    // --- the editor ---

    void newModeAndTabs_data() { TestSupport::addEngineRows(); }
    void newModeAndTabs() {
        MIRT_FETCH_ENGINE(kind);
        // Session on this test row's engine.
        RightsFixture::Session s(kind);
        // Records message boxes; the end of the test expects none.
        Platform::MsgBoxRecorder msgs;
        // Not healthy, so the third tab and 是 are expected.
        frmPeopleModify* w = newEditor(false);
        QCOMPARE(w->windowTitle(), QStringLiteral("新增人员信息"));
        QVERIFY(frmPeopleModify::IsNew());
        QCOMPARE(frmPeopleModify::PeopleId(), 0);
        QCOMPARE(tabKeys(w->Tab1), QStringList({"BaseInfo", "OtherInfo", "CjInfo"}));
        QCOMPARE(w->cmbJkcj->currentText(), QStringLiteral("是"));
        QCOMPARE(w->Tab1->currentIndex(), 0);
        QVERIFY(!w->frmBaseInfo->isHidden() && w->frmOtherInfo->isHidden() && w->frmCjInfo->isHidden());
        QCOMPARE(w->txtNL->Text(), QStringLiteral("0"));
        QCOMPARE(w->txtPXF->Text(), QString());
        QCOMPARE(w->txtSFZH->fnGetCardValue(), QStringLiteral("190"));
        for (Platform::DateField* d : dateFields(w)) {
            // Contract end defaults to 365 days ahead, probation end to 90 days ahead, and every
            // other date to today.
            const QDate expected = d == w->dtHTJSRQ   ? kToday.addDays(365)
                                   : d == w->dtSYJSRQ ? kToday.addDays(90)
                                                      : kToday;
            QVERIFY2(d->value() == expected, qPrintable(d->objectName()));
        }
        for (cmbRelationLink* c : codeCombos(w))
            QVERIFY2(c->HiddenValue().toInt() == 1, qPrintable(c->objectName()));
        QVERIFY(w->FromBuffer());

        // Tab change shows the frame of the chosen tab; "非" takes the third tab away, keeping its fields.
        w->Tab1->setCurrentIndex(1);
        QVERIFY(w->frmBaseInfo->isHidden() && !w->frmOtherInfo->isHidden());
        w->txtSGZH->setText(QStringLiteral("kept"));
        // Index 1 is 非: the third tab goes away but its field keeps its text, and index 0 brings
        // the tab back.
        w->cmbJkcj->setCurrentIndex(1);
        QCOMPARE(tabKeys(w->Tab1), QStringList({"BaseInfo", "OtherInfo"}));
        QCOMPARE(w->txtSGZH->text(), QStringLiteral("kept"));
        w->cmbJkcj->setCurrentIndex(0);
        QCOMPARE(tabKeys(w->Tab1), QStringList({"BaseInfo", "OtherInfo", "CjInfo"}));

        // Re-initialised in place with the healthy flag: two tabs, 非, and the third tab's fields
        // emptied.
        frmPeopleModify::setIsNewJk(true);
        w->fnInitForm();
        QCOMPARE(tabKeys(w->Tab1), QStringList({"BaseInfo", "OtherInfo"}));
        QCOMPARE(w->cmbJkcj->currentText(), QStringLiteral("非"));
        QCOMPARE(w->txtSGZH->text(), QString());

        // The card fill: age from the year, the date unless it is no calendar date.
        setCard(w, QStringLiteral("110105198506071234"));
        // Enter from the card box fills the age (the fixed year minus 1985 gives 19) and the birth
        // date.
        emit w->txtSFZH->EnterKey();
        QCOMPARE(w->txtNL->Text(), QStringLiteral("19"));
        QCOMPARE(w->dtCSRQ->value(), QDate(1985, 6, 7));
        // February 30: the age becomes 0 but the birth date keeps its previous value, and no
        // message is shown.
        setCard(w, QStringLiteral("110105198002301234"));
        emit w->txtSFZH->LostFocus();
        QCOMPARE(w->txtNL->Text(), QStringLiteral("0"));
        QCOMPARE(w->dtCSRQ->value(), QDate(1985, 6, 7));
        QCOMPARE(msgs.count(), 0);
    }

    // A cancelled department shows when editing and is not offered for a new person.
    void codeListsByMode_data() { TestSupport::addEngineRows(); }
    void codeListsByMode() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        // Marks department code 5 cancelled and stores person 11 in that department.
        MIRT_NOTHROW(exec(QStringLiteral("UPDATE CODES SET CANCELFLAG=1 WHERE CODE_TYPE=8 AND CODE_ID=5")));
        MIRT_NOTHROW(addPerson(11, {{QStringLiteral("BM"), 5}}));
        Platform::MsgBoxRecorder msgs;

        frmPeopleModify* w = editEditor(11);
        QCOMPARE(w->windowTitle(), QStringLiteral("编辑人员信息"));
        // Editing still shows the cancelled code with its caption.
        QCOMPARE(w->cmbBm->HiddenValue().toInt(), 5);
        QCOMPARE(w->cmbBm->TEXT(), QStringLiteral("后勤科"));
        // Unloads and flushes deletes so the next newEditor does not meet the editing form.
        Platform::unloadForm(w);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        w = newEditor(true);
        // A new person's list leaves out cancelled code 5.
        QCOMPARE(w->cmbBm->ListCount(), 5); // the blank item and codes 1 to 4
        // Editing from these lists: a code they do not hold shows as none, not as the previous choice.
        w->cmbBm->SelectItem(3);
        frmPeopleModify::setPeopleId(11);
        w->fnEditForm();
        QCOMPARE(w->cmbBm->HiddenValue().toInt(), 0);
        QCOMPARE(msgs.count(), 0);
    }

    // Null columns load by their rules; Null dates stay Null through a save.
    void editNulls_data() { TestSupport::addEngineRows(); }
    void editNulls() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        // Person 10 with Null in several code, date, text and number columns. Work type is 2, so
        // only the age and department can be missing.
        MIRT_NOTHROW(addPerson(10, {{QStringLiteral("SFZH"), QStringLiteral("110105198001011234")},
                                    {QStringLiteral("YGFS"), QVariant()},
                                    {QStringLiteral("YGQX"), QVariant()},
                                    {QStringLiteral("SGZFZJG"), QVariant()},
                                    {QStringLiteral("BM"), QVariant()},
                                    {QStringLiteral("JG"), QVariant()},
                                    {QStringLiteral("CSRQ"), QVariant()},
                                    {QStringLiteral("HDRQ"), QVariant()},
                                    {QStringLiteral("ZY"), QVariant()},
                                    {QStringLiteral("NL"), QVariant()},
                                    {QStringLiteral("XB"), QVariant()},
                                    {QStringLiteral("GZ"), 2}}));
        Platform::MsgBoxRecorder msgs;
        frmPeopleModify* w = editEditor(10);
        QCOMPARE(msgs.count(), 0);
        QVERIFY(!frmPeopleModify::IsNew());
        // Null YGFS, YGQX and SGZFZJG load as code 1; Null BM and JG load as 0.
        QCOMPARE(w->cmbYGFS->HiddenValue().toInt(), 1);
        QCOMPARE(w->cmbYGQX->HiddenValue().toInt(), 1);
        QCOMPARE(w->cmbSGZFZJG->HiddenValue().toInt(), 1);
        QCOMPARE(w->cmbBm->HiddenValue().toInt(), 0);
        QCOMPARE(w->cmbJG->HiddenValue().toInt(), 0);
        QVERIFY(w->dtCSRQ->isEmpty());
        QVERIFY(w->dtHDRQ->isEmpty());
        QCOMPARE(w->txtZY->text(), QString());
        QCOMPARE(w->txtNL->Text(), QString());
        QCOMPARE(w->cmbXB->currentIndex(), 0);
        QCOMPARE(w->txtSFZH->fnGetCardValue(), QStringLiteral("110105198001011234"));

        save(w);
        // The name line opens the text and every later line starts with CRLF, so the text starts
        // with CRLF when the name is present.
        QCOMPARE(msgs.lastText(), QStringLiteral("\r\n年龄不能为空！\r\n部门末选择！"));
        QCOMPARE(msgs.messages().last().icon, int(Platform::MsgCritical));
        w->txtNL->setText(QStringLiteral("24"));
        w->cmbBm->SelectItem(2);
        save(w);
        QCOMPARE(msgs.lastText(), QStringLiteral("修改人员（人员10）信息成功！"));
        QCOMPARE(msgs.messages().last().icon, int(Platform::MsgInformation));
        // The Null dates are written back as Null, JG as 0, and YGFS as the 1 it loaded with.
        const QVariantMap row = readPerson(10);
        QCOMPARE(row.value(QStringLiteral("CSRQ")).toString(), QString());
        QCOMPARE(row.value(QStringLiteral("HDRQ")).toString(), QString());
        QCOMPARE(row.value(QStringLiteral("BM")).toString(), QStringLiteral("2"));
        QCOMPARE(row.value(QStringLiteral("YGFS")).toString(), QStringLiteral("1"));
        QCOMPARE(row.value(QStringLiteral("JG")).toString(), QStringLiteral("0"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE WHERE CSRQ IS NULL AND HDRQ IS NULL")),
                 1);

        // A missing row: the message, fields as they were; a Null name or an index outside a list: the
        // loading error.
        msgs.clear();
        // Every field before loading a missing id; the form must leave them untouched.
        const QStringList before = fieldsOf(w);
        frmPeopleModify::setPeopleId(999);
        w->fnEditForm();
        QCOMPARE(msgs.lastText(), QStringLiteral("人员信息未找到，可能已被删除！"));
        QCOMPARE(fieldsOf(w), before);
        // Person 12 has a Null name and person 13 has RYLX 5, outside its list; both raise the
        // loading error.
        MIRT_NOTHROW(addPerson(12, {{QStringLiteral("XM"), QVariant()}}));
        MIRT_NOTHROW(addPerson(13, {{QStringLiteral("RYLX"), 5}}));
        for (qint32 id : {12, 13}) {
            frmPeopleModify::setPeopleId(id);
            w->fnEditForm();
            // The text, and the reason on a line of its own.
            const QStringList lines = msgs.lastText().split(QLatin1Char('\n'));
            QVERIFY2(lines.size() == 2 && lines.first() == QStringLiteral("初始化人员信息错误，错误原因：") &&
                         !lines.last().isEmpty(),
                     qPrintable(msgs.lastText()));
        }
    }

    // The entry date is required on every save; a new person keeps every date the form gave him; an edited
    // person's date loaded empty may stay empty. A refusal names the dates and shows the first one.
    void requiredDates_data() { TestSupport::addEngineRows(); }
    void requiredDates() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        // Person 5 with Null entry date and contract end. Department and work type are set so only
        // dates can be refused.
        MIRT_NOTHROW(addPerson(5, {{QStringLiteral("JCRQ"), QVariant()},
                                   {QStringLiteral("HTJSRQ"), QVariant()},
                                   {QStringLiteral("BM"), 2},
                                   {QStringLiteral("GZ"), 2}}));
        Platform::MsgBoxRecorder msgs;
        const QString nl = QStringLiteral("\r\n");
        struct Case {
            const char* what;
            bool healthy;
            std::function<void(frmPeopleModify*)> change;
            QString message;
            const char* focus; // the field shown, on its tab
            const char* tab;
        };
        // Each case names what it changes, the one expected message, and the field and tab shown
        // after the refusal.
        const Case cases[] = {
            {"entry date deleted", false,
             [](frmPeopleModify* w) { QTest::keyClick(w->dtJCRQ, Qt::Key_Delete); },
             nl + "进厂时间不能为空！", "dtJCRQ", "OtherInfo"},
            {"defaulted dates emptied, with another fault", false,
             [](frmPeopleModify* w) {
                 // The name line comes first, then the birth date before the approval date, and
                 // focus goes to the birth date, the first date named, on BaseInfo.
                 w->txtXM->clear();
                 w->dtHDRQ->clear();
                 w->dtCSRQ->clear();
             },
             QStringLiteral("姓名不能为空！") + nl + "出生日期不能为空！" + nl + "核定日期不能为空！",
             "dtCSRQ", "BaseInfo"},
            {"a date of the absent tab", true,
             [](frmPeopleModify* w) {
                 // Shows the third tab to clear its date, then hides it again. The hidden date is
                 // still checked, the tab stays on BaseInfo, and focus is not checked.
                 w->cmbJkcj->setCurrentIndex(0);
                 w->dtBXJCSRQ->clear();
                 w->cmbJkcj->setCurrentIndex(1);
             },
             nl + "保险金初始日期不能为空！", nullptr, "BaseInfo"},
        };
        // Database before any save; each refused case must leave it equal.
        const QStringList before = snapshot();
        for (const Case& c : cases) {
            frmPeopleModify* w = newEditor(c.healthy);
            fillValid(w);
            c.change(w);
            msgs.clear();
            save(w);
            QVERIFY2(msgs.lastText() == c.message,
                     qPrintable(QLatin1String(c.what) + ": " + msgs.lastText()));
            QCOMPARE(msgs.count(), 1);
            QCOMPARE(msgs.messages().last().icon, int(Platform::MsgCritical));
            // The tab shown after the refusal is compared by its data key.
            QCOMPARE(w->Tab1->tabData(w->Tab1->currentIndex()).toString(), QLatin1String(c.tab));
            if (c.focus) QCOMPARE(w->focusWidget(), w->findChild<QWidget*>(QLatin1String(c.focus)));
            QCOMPARE(snapshot(), before);
            // A refusal keeps the form in new mode.
            QVERIFY(frmPeopleModify::IsNew());
        }

        // Edit mode: the entry date loaded Null must be given; the contract end loaded Null stays Null.
        frmPeopleModify* w = editEditor(5);
        // Both dates stored Null load empty.
        QVERIFY(w->dtJCRQ->isEmpty() && w->dtHTJSRQ->isEmpty());
        msgs.clear();
        save(w);
        QCOMPARE(msgs.lastText(), nl + "进厂时间不能为空！");
        QCOMPARE(snapshot(), before);
        // Once the entry date is given, the save passes while the contract end is still empty.
        w->dtJCRQ->setValue(QDate(2003, 5, 6));
        save(w);
        QCOMPARE(msgs.lastText(), QStringLiteral("修改人员（人员5）信息成功！"));
        const QVariantMap row = readPerson(5);
        QCOMPARE(row.value(QStringLiteral("JCRQ")).toString(), QStringLiteral("2003-05-06"));
        QCOMPARE(row.value(QStringLiteral("HTJSRQ")).toString(), QString());
    }

    // Edit mode: a date stored with a value cannot be emptied (the person would leave every age band or
    // period unsaid); one stored Null may stay Null, until a save gives it a value.
    void editKeepsStoredDates_data() { TestSupport::addEngineRows(); }
    void editKeepsStoredDates() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        MIRT_NOTHROW(addPerson(6, {{QStringLiteral("SFZH"), QStringLiteral("110105198001011234")},
                                   {QStringLiteral("HTJSRQ"), QVariant()},
                                   {QStringLiteral("BM"), 2},
                                   {QStringLiteral("GZ"), 2}}));
        Platform::MsgBoxRecorder msgs;
        const QString nl = QStringLiteral("\r\n");
        // Field names with their captions: every date person 6 stores with a value; the contract
        // end is stored Null.
        const std::pair<const char*, const char*> stored[] = {
            {"dtCSRQ", "出生日期"},          {"dtSYKSRQ", "试用开始时间"},    {"dtSYJSRQ", "试用结束时间"},
            {"dtHTKSRQ", "合同开始时间"},    {"dtHDRQ", "核定日期"},          {"dtSGZFZRQ", "上岗证发证日期"},
            {"dtCJZFZRQ", "残疾证发证日期"}, {"dtBXJCSRQ", "保险金初始日期"}, {"dtJCRQ", "进厂时间"}};
        const QStringList before = snapshot();
        // Each case opens the editor again, deletes one date by key, and expects only that date's
        // line. cleanup then destroys the form so the next editEditor loads anew.
        for (const auto& [name, caption] : stored) {
            frmPeopleModify* w = editEditor(6);
            auto* field = w->findChild<Platform::DateField*>(QLatin1String(name));
            QVERIFY(field && !field->isEmpty());
            QTest::keyClick(field, Qt::Key_Delete);
            QVERIFY(field->isEmpty());
            msgs.clear();
            save(w);
            QVERIFY2(msgs.lastText() == nl + QString::fromUtf8(caption) + QStringLiteral("不能为空！"),
                     qPrintable(QLatin1String(name) + ": " + msgs.lastText()));
            QCOMPARE(msgs.messages().last().icon, int(Platform::MsgCritical));
            QCOMPARE(snapshot(), before);
            cleanup();
        }

        // The contract end stored Null stays Null; given a value and saved, it is kept like the others.
        frmPeopleModify* w = editEditor(6);
        QVERIFY(w->dtHTJSRQ->isEmpty());
        // The contract end stored Null saves and stays Null.
        save(w);
        QCOMPARE(msgs.lastText(), QStringLiteral("修改人员（人员6）信息成功！"));
        QCOMPARE(readPerson(6).value(QStringLiteral("HTJSRQ")).toString(), QString());
        // Once given a value and saved, clearing it again is refused, and the stored value
        // remains.
        w->dtHTJSRQ->setValue(QDate(2005, 1, 31));
        save(w);
        QCOMPARE(msgs.lastText(), QStringLiteral("修改人员（人员6）信息成功！"));
        w->dtHTJSRQ->clear();
        save(w);
        QCOMPARE(msgs.lastText(), nl + QStringLiteral("合同结束时间不能为空！"));
        QCOMPARE(readPerson(6).value(QStringLiteral("HTJSRQ")).toString(), QStringLiteral("2005-01-31"));
    }

    // Inputs and the exact message lines; an empty message means the person is saved.
    void validation_data() { TestSupport::addEngineRows(); }
    void validation() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        // The global engine type is set for the case loop and reset to 0 after it.
        intDbType = kind;
        // Person 1 is stored with YXX 1, the row the cases call deleted, named 李四 and holding a
        // card and permit S-LI.
        MIRT_NOTHROW(addPerson(1, {{QStringLiteral("XM"), QStringLiteral("李四")},
                                   {QStringLiteral("YXX"), 1},
                                   {QStringLiteral("SFZH"), QStringLiteral("110105198001019999")},
                                   {QStringLiteral("SGZH"), QStringLiteral("S-LI")}}));
        // Person 2 is named 王五 like fillValid, so reusing that person's card or certificate is
        // accepted.
        MIRT_NOTHROW(addPerson(2, {{QStringLiteral("XM"), QStringLiteral("王五")},
                                   {QStringLiteral("SFZH"), QStringLiteral("110105198001018888")},
                                   {QStringLiteral("CJZH"), QStringLiteral("777")}}));
        // Healthy people without numbers, as each engine stores them: nobody's numbers.
        MIRT_NOTHROW(addPerson(3, {{QStringLiteral("XM"), QStringLiteral("赵六")},
                                   {QStringLiteral("CJZH"), QString("")},
                                   {QStringLiteral("SGZH"), QString("")}}));
        MIRT_NOTHROW(addPerson(4, {{QStringLiteral("XM"), QStringLiteral("钱七")},
                                   {QStringLiteral("CJZH"), QString(" ")},
                                   {QStringLiteral("SGZH"), QString(" ")}}));
        struct Case {
            const char* what;
            std::function<void(frmPeopleModify*)> change;
            QString message;
        };
        const QString nl = QStringLiteral("\r\n");
        // Each case changes a valid new person and gives the exact expected text; an empty text
        // means success.
        const Case cases[] = {
            {"valid", [](frmPeopleModify*) {}, QString()},
            {"name and age empty",
             [](frmPeopleModify* w) {
                 // A name of spaces counts as empty.
                 w->txtXM->setText(QStringLiteral("   "));
                 w->txtNL->setText(QString());
                 // Numbers nobody holds: with no name, every other holder's name differs.
                 setCard(w, QStringLiteral("110105198001015555"));
                 w->txtCJZH->setText(QStringLiteral("5555"));
                 w->txtSGZH->setText(QStringLiteral("S-5"));
             },
             QStringLiteral("姓名不能为空！\r\n年龄不能为空！")},
            {"only the department", [](frmPeopleModify* w) { w->cmbBm->SelectItem(0); }, nl + "部门末选择！"},
            {"the work type", [](frmPeopleModify* w) { w->cmbGZ->SelectItem(0); }, nl + "工种末选择！"},
            {"incomplete card", [](frmPeopleModify* w) { setCard(w, QStringLiteral("11010519800101")); },
             nl + "身份证号输入有误！"},
            {"card of a deleted row of another name",
             [](frmPeopleModify* w) { setCard(w, QStringLiteral("110105198001019999")); },
             nl + "身份证号已经存在，姓名为（李四）"},
            {"card of a row of the same name",
             [](frmPeopleModify* w) { setCard(w, QStringLiteral("110105198001018888")); }, QString()},
            {"disabled fields empty",
             [](frmPeopleModify* w) {
                 w->txtCJQK->setText(QStringLiteral("  "));
                 w->txtCJZH->setText(QString());
                 w->txtSGZH->setText(QString());
             },
             nl + "残疾情况不能为空！" + nl + "残疾证号不能为空！" + nl + "上岗证号不能为空！"},
            {"blank numbers",
             [](frmPeopleModify* w) {
                 w->txtCJZH->setText(QStringLiteral(" "));
                 w->txtSGZH->setText(QStringLiteral("   "));
             },
             nl + "残疾证号不能为空！" + nl + "上岗证号不能为空！"},
            {"work permit of a deleted row of another name",
             [](frmPeopleModify* w) { w->txtSGZH->setText(QStringLiteral("S-LI")); },
             nl + "上岗证号已经存在，姓名为（李四）"},
            {"certificate of the same name",
             [](frmPeopleModify* w) { w->txtCJZH->setText(QStringLiteral("777")); }, QString()},
            {"healthy: no disability checks",
             [](frmPeopleModify* w) {
                 // A healthy person skips the disability checks: empty fields and person 1's
                 // permit still save.
                 w->cmbJkcj->setCurrentIndex(1);
                 w->txtCJQK->setText(QString());
                 w->txtCJZH->setText(QString());
                 w->txtSGZH->setText(QStringLiteral("S-LI"));
             },
             QString()},
            {"hostile card",
             [](frmPeopleModify* w) { setCard(w, QStringLiteral("'; DROP TABLE MIRTPEOPLE; --")); },
             nl + "身份证号输入有误！"},
            {"hostile certificate stored literally",
             [](frmPeopleModify* w) { w->txtCJZH->setText(QStringLiteral("'; DROP TABLE MIRTPEOPLE; --")); },
             QString()},
            {"everything at once",
             [](frmPeopleModify* w) {
                 w->txtXM->setText(QString());
                 w->cmbGZ->SelectItem(0);
                 setCard(w, QStringLiteral("1101051980010112X4"));
                 w->txtCJQK->setText(QString());
                 w->txtCJZH->setText(QStringLiteral("5555"));
                 w->txtSGZH->setText(QStringLiteral("S-5"));
             },
             QStringLiteral("姓名不能为空！") + nl + "工种末选择！" + nl + "身份证号输入有误！" + nl +
                 "残疾情况不能为空！"},
        };
        Platform::MsgBoxRecorder msgs;
        for (const Case& c : cases) {
            // Each case gets a new editor in not-healthy mode.
            frmPeopleModify* w = newEditor(false);
            fillValid(w);
            c.change(w);
            // Row count before the save, so success must add exactly one row and a refusal none.
            const int rows = count(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE"));
            msgs.clear();
            save(w);
            QVERIFY2(msgs.count() == 1, c.what);
            if (c.message.isEmpty()) {
                QVERIFY2(msgs.lastText() == QStringLiteral("新增人员（王五）成功！"),
                         qPrintable(msgs.lastText()));
                QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE")), rows + 1);
            } else {
                QVERIFY2(msgs.lastText() == c.message,
                         qPrintable(QLatin1String(c.what) + ": " + msgs.lastText()));
                QCOMPARE(msgs.messages().last().icon, int(Platform::MsgCritical));
                QCOMPARE(msgs.messages().last().title, QStringLiteral("提示信息"));
                QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE")), rows);
                QVERIFY(frmPeopleModify::IsNew());
            }
        }
        // The certificate text is stored as typed; it is found as one row through a bound
        // parameter.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE WHERE CJZH=?"),
                       {QStringLiteral("'; DROP TABLE MIRTPEOPLE; --")}),
                 1);
        // The healthy person's empty texts: one blank on SQLite, empty on PostgreSQL.
        const QString empty = kind == Platform::DbSqlite ? QStringLiteral(" ") : QStringLiteral("");
        // The healthy case's CJQK, CJZH and BYXX, the last never typed, are stored in the engine's
        // empty form.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE WHERE CJQK=? AND CJZH=? AND BYXX=?"),
                       {empty, empty, empty}),
                 1);
        intDbType = 0;

        // A failed lookup stops the save after its own message (the rights, read as Save is pressed, still
        // read).
        frmPeopleModify* w = newEditor(false);
        fillValid(w);
        // Renaming the table makes the name lookup fail; only its message shows and no save
        // follows.
        exec(QStringLiteral("ALTER TABLE MIRTPEOPLE RENAME TO MIRTPEOPLE_GONE"));
        msgs.clear();
        save(w);
        QCOMPARE(msgs.count(), 1);
        QCOMPARE(msgs.lastText(), QStringLiteral("取姓名失败!"));
    }

    // What is typed is what is stored and loaded again; a second save updates the same row.
    void roundTrip_data() { TestSupport::addEngineRows(); }
    void roundTrip() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        // Person 7 exists first, so the new person gets ID 8.
        MIRT_NOTHROW(addPerson(7));
        Platform::MsgBoxRecorder msgs;
        frmPeopleModify* w = newEditor(false);
        int n = 0;
        for (QLineEdit* t : textBoxes(w))
            t->setText(QStringLiteral("%1-%2").arg(t->objectName()).arg(++n).left(t->maxLength()));
        w->txtXM->setText(QStringLiteral("O'Brien"));
        w->txtSGZH->setText(QStringLiteral("'; DROP TABLE MIRTPEOPLE; --"));
        w->txtGZJL->setPlainText(QStringLiteral("一行\n二行"));
        // Percent, underscore and backslash must come back unchanged.
        w->txtBZ->setPlainText(QStringLiteral("%_\\"));
        w->txtNL->setText(QStringLiteral("38"));
        w->txtPXF->setText(QStringLiteral("123.45"));
        w->txtCJZH->setText(QStringLiteral("00123"));
        w->cmbRYLX->setCurrentIndex(1);
        w->cmbXB->setCurrentIndex(1);
        setCard(w, QStringLiteral("11010519660203123X"));
        n = 0;
        for (Platform::DateField* d : dateFields(w))
            d->setValue(QDate(1966, 2, 3).addDays(++n * 40));
        n = 0;
        for (cmbRelationLink* c : codeCombos(w))
            c->SelectItem(++n % 2 + 2);
        const QStringList typed = fieldsOf(w);
        // CODES and USERS are captured to show that the save touches neither.
        const QStringList others = RightsFixture::rows(QStringLiteral("SELECT * FROM CODES")) +
                                   RightsFixture::rows(QStringLiteral("SELECT * FROM USERS"));

        save(w);
        QCOMPARE(msgs.lastText(), QStringLiteral("新增人员（O'Brien）成功！"));
        QCOMPARE(msgs.messages().last().icon, int(Platform::MsgInformation));
        // After a new save the form stays in new mode and is reset: name empty, age 0.
        QVERIFY(frmPeopleModify::IsNew());
        QCOMPARE(w->txtXM->text(), QString());
        QCOMPARE(w->txtNL->Text(), QStringLiteral("0"));
        // The quote is doubled inside the SQL literal; the count helper returns the ID selected.
        QCOMPARE(count(QStringLiteral("SELECT ID FROM MIRTPEOPLE WHERE XM='O''Brien'")), 8);
        const QVariantMap row = readPerson(8);
        // Columns the form never shows get fixed values: YXX 0, a fixed LCRQ and a single blank
        // for LZYY.
        QCOMPARE(row.value(QStringLiteral("YXX")).toString(), QStringLiteral("0"));
        QCOMPARE(row.value(QStringLiteral("LCRQ")).toString(), QStringLiteral("2999-12-12"));
        QCOMPARE(row.value(QStringLiteral("LZYY")).toString(), QStringLiteral(" "));
        QCOMPARE(row.value(QStringLiteral("SGZH")).toString(),
                 QStringLiteral("'; DROP TABLE MIRTPEOPLE; --"));
        QCOMPARE(row.value(QStringLiteral("PXF")).toDouble(), 123.45);
        QCOMPARE(RightsFixture::rows(QStringLiteral("SELECT * FROM CODES")) +
                     RightsFixture::rows(QStringLiteral("SELECT * FROM USERS")),
                 others);

        frmPeopleModify::setPeopleId(8);
        // Reloading must give back every field exactly as typed.
        w->fnEditForm();
        QCOMPARE(fieldsOf(w), typed);

        // Saved again unchanged: the same row, the same values.
        const QStringList stored = snapshot();
        save(w);
        QCOMPARE(msgs.lastText(), QStringLiteral("修改人员（O'Brien）信息成功！"));
        QCOMPARE(snapshot(), stored);
        QVERIFY(!frmPeopleModify::IsNew());
        QCOMPARE(fieldsOf(w), typed);

        // Removed meanwhile: the failure, nothing added, the input kept.
        MIRT_NOTHROW(exec(QStringLiteral("DELETE FROM MIRTPEOPLE WHERE ID=8")));
        // The update finds no row. An exclamation box names the person, only person 7 remains, and
        // the fields stay as typed.
        save(w);
        QCOMPARE(msgs.lastText(), QStringLiteral("人员（O'Brien）已被其他操作员删除，您所做的更改未保存！"));
        QCOMPARE(msgs.messages().last().icon, int(Platform::MsgExclamation));
        QCOMPARE(msgs.messages().last().title, QStringLiteral("提示信息"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE")), 1);
        QCOMPARE(fieldsOf(w), typed);
    }

    // A row the database refuses: nothing written, its reason shown, the input and the mode kept.
    // A card typed and saved at once, the focus still in the card box: the save takes the birth date and
    // age from the card, by the toolbar button and by its Alt key alike, for a new and an edited person. A
    // birth date half typed and saved by the toolbar button is refused with the date box's message, and
    // nothing is saved.
    void typedAndSavedAtOnce_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("route");
        QTest::addColumn<QString>("box");
        // Every engine, box, route and mode, except a date typed and saved with Alt+S.
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)})
            for (const char* box : {"card", "date"})
                for (const char* route : {"click", "Alt+S"})
                    for (bool edit : {false, true}) {
                        // Alt pressed in a date box being typed ends its typing already.
                        if (QLatin1String(box) == "date" && QLatin1String(route) == "Alt+S") continue;
                        QTest::addRow("%s %s %s %s", kind == Platform::DbSqlite ? "sqlite" : "postgres", box,
                                      edit ? "edit" : "new", route)
                            << kind << edit << QString::fromLatin1(route) << QString::fromLatin1(box);
                    }
    }
    void typedAndSavedAtOnce() {
        MIRT_FETCH_ENGINE(kind);
        QFETCH(bool, edit);
        QFETCH(QString, route);
        QFETCH(QString, box);
        RightsFixture::Session s(kind);
        MIRT_NOTHROW(addPerson(1, {{QStringLiteral("BM"), 2}, {QStringLiteral("GZ"), 2}}));
        Platform::MsgBoxRecorder msgs;
        // A new person is made healthy so the card alone is the test's input.
        frmPeopleModify* w = edit ? editEditor(1) : newEditor(true);
        QVERIFY(w);
        if (!edit) {
            fillValid(w);
            w->txtXM->setText(QStringLiteral("甲八"));
        }
        // Shown and active so that mouse clicks and typed keys reach real focus.
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w));
        const bool card = box == QLatin1String("card");
        // The date field's inner line edit takes the typed digits.
        QWidget* into =
            card ? static_cast<QWidget*>(w->txtSFZH->txtCard[0]) : w->dtCSRQ->findChild<QLineEdit*>();
        QTest::mouseClick(into, Qt::LeftButton);
        // Each character goes to whatever has focus, because the card box moves focus on by
        // itself.
        for (const QChar c : card ? QStringLiteral("110101197001012345") : QStringLiteral("197001"))
            QTest::keyClick(QApplication::focusWidget(), c.toLatin1());
        // After 18 characters focus rests on the last box and never left the card box, so no
        // LostFocus fill ran; the save itself must take the date and age.
        if (card) QCOMPARE(QApplication::focusWidget(), w->txtSFZH->txtCard[17]);
        const QStringList before = snapshot();
        if (route == QLatin1String("click"))
            TestSupport::press(w, QStringLiteral("Save"));
        else
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_S, Qt::AltModifier);
        // A half-typed date gives only the date box's message, and nothing is written.
        if (!card) {
            QVERIFY2(msgs.count() == 1, qPrintable(TestSupport::texts(msgs).join(QLatin1Char('|'))));
            QVERIFY2(msgs.lastText().startsWith(QStringLiteral("日期输入有误：")),
                     qPrintable(msgs.lastText()));
            QCOMPARE(snapshot(), before);
            return;
        }
        QCOMPARE(msgs.lastText(), edit ? QStringLiteral("修改人员（人员1）信息成功！")
                                       : QStringLiteral("新增人员（甲八）成功！"));
        // A new person gets ID 2, after person 1.
        const QVariantMap stored = readPerson(edit ? 1 : 2);
        QCOMPARE(stored.value(QStringLiteral("SFZH")).toString(), QStringLiteral("110101197001012345"));
        QCOMPARE(stored.value(QStringLiteral("CSRQ")).toString(), QStringLiteral("1970-01-01"));
        QCOMPARE(stored.value(QStringLiteral("NL")).toInt(), kToday.year() - 1970);
    }

    void refusedSave_data() { TestSupport::addEngineRows(); }
    void refusedSave() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        MIRT_NOTHROW(addPerson(3));
        // Inserts into MIRTPEOPLE now fail with a reason containing "refused by test".
        MIRT_NOTHROW(refuseWrites(QStringLiteral("MIRTPEOPLE"), QStringLiteral("INSERT")));
        const QStringList before = snapshot();
        Platform::MsgBoxRecorder msgs;
        frmPeopleModify* w = newEditor(false);
        fillValid(w);
        const QStringList typed = fieldsOf(w);
        save(w);
        QVERIFY2(msgs.lastText().startsWith(QStringLiteral("保存人员信息失败，失败原因：")),
                 qPrintable(msgs.lastText()));
        QVERIFY(msgs.lastText().contains(QStringLiteral("refused by test")));
        QCOMPARE(snapshot(), before);
        QCOMPARE(fieldsOf(w), typed);
        QVERIFY(frmPeopleModify::IsNew());
        // Once inserts are allowed, the same input saves unchanged.
        MIRT_NOTHROW(allowWrites(QStringLiteral("MIRTPEOPLE"), QStringLiteral("INSERT")));
        save(w);
        QCOMPARE(msgs.lastText(), QStringLiteral("新增人员（王五）成功！"));
        // The new row gets ID 4, the next after person 3.
        QCOMPARE(count(QStringLiteral("SELECT MAX(ID) FROM MIRTPEOPLE")), 4);
    }

    void rights_data() { TestSupport::addEngineRows(); }
    void rights() {
        MIRT_FETCH_ENGINE(kind);
        RightsFixture::Session s(kind);
        RightsFixture::addGroup3();
        Platform::MsgBoxRecorder msgs;
        {
            // The driver does nothing with a shown window; the refusal comes before any window
            // shows.
            ModalDriver driver([](QWidget*) {});
            // User 2 has no right to this window, so the editor is not loaded and the refusal
            // message shows.
            RightsFixture::loginAs(2);
            Platform::showModal(newEditor(true));
            QVERIFY(!Platform::isLoaded<frmPeopleModify>());
            QCOMPARE(msgs.lastText(), QStringLiteral("对不起，你没有使用该窗口的权限!"));
        }
        // Group 3 is granted New only. The window's FUNCTIONS rows are deleted so that Exit's
        // recording can be checked.
        RightsFixture::grant(3, QStringLiteral("frmPeopleModify"), QStringLiteral("New"));
        MIRT_NOTHROW(exec(QStringLiteral("DELETE FROM FUNCTIONS WHERE MODULE_CODE='frmPeopleModify'")));
        bool saveEnabled = true, newEnabled = false, exitEnabled = false;
        // Records the toolbar state while the window is modal, then closes it with Exit.
        ModalDriver driver([&](QWidget* dlg) {
            auto* w = static_cast<frmPeopleModify*>(dlg);
            saveEnabled = w->Toolbar1->isButtonEnabled(QStringLiteral("Save"));
            newEnabled = w->Toolbar1->isButtonEnabled(QStringLiteral("New"));
            exitEnabled = w->Toolbar1->isButtonEnabled(QStringLiteral("Exit"));
            ModalDriver::click(w, QStringLiteral("Exit"));
        });
        msgs.clear();
        Platform::showModal(newEditor(true));
        QCOMPARE(msgs.count(), 0);
        // Save is disabled because only New was granted; New and Exit stay enabled.
        QVERIFY(!saveEnabled);
        QVERIFY(newEnabled);
        QVERIFY(exitEnabled);
        QVERIFY(!Platform::isLoaded<frmPeopleModify>());
        // Exit recorded the window and its buttons.
        QCOMPARE(RightsFixture::rows(
                     QStringLiteral("SELECT FUNC_CODE FROM FUNCTIONS WHERE MODULE_CODE='frmPeopleModify'")),
                 QStringList({"New", "Save"}));
    }

    // From the control panel: the two entries, a person typed in and saved, the window emptied.
    void fromThePanel() {
        RightsFixture::Session s(Platform::DbSqlite);
        Platform::MsgBoxRecorder msgs;
        QStringList seen;
        ModalDriver driver([&](QWidget* dlg) {
            auto* w = static_cast<frmPeopleModify*>(dlg);
            seen << tabKeys(w->Tab1).join(QLatin1Char(',')) + QLatin1Char('|') + w->cmbJkcj->currentText();
            if (w->cmbJkcj->currentIndex() == 0) {
                fillValid(w);
                ModalDriver::click(w, QStringLiteral("Save"));
                seen << w->txtXM->text() + QLatin1Char('|') + w->txtSFZH->fnGetCardValue();
            }
            ModalDriver::click(w, QStringLiteral("Exit"));
        });
        // The first module opens the editor with 是 and three tabs; the second opens it with 非 and
        // two. Only the first is filled and saved.
        Platform::form<frmFrame>()->fnExecuteModule(QStringLiteral("xzcjry"));
        Platform::form<frmFrame>()->fnExecuteModule(QStringLiteral("xzjkry"));
        // After the save the form resets: an empty name and the card back to 190.
        QCOMPARE(seen, QStringList({"BaseInfo,OtherInfo,CjInfo|是", "|190", "BaseInfo,OtherInfo|非"}));
        QCOMPARE(msgs.lastText(), QStringLiteral("新增人员（王五）成功！"));
        // One 王五 row is stored with JKCJ 0.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE WHERE XM='王五' AND JKCJ=0")), 1);
    }
};

QTEST_MAIN(tst_peoplemodify)
#include "tst_peoplemodify.moc"
