/*
 * Drives the three company-settings dialogs (company details, warning ratios, retirement ages)
 * through the same modal path the main window uses, once per database engine row, and checks what
 * each dialog shows, what it writes to the single COMPANYINFO row, the program-wide values
 * intFscRybl and intCjRybl, and every message box. Each test opens a Session for its engine and
 * creates a MsgBoxRecorder before opening dialogs, so boxes are counted instead of shown. open()
 * runs a callback inside the modal loop, where the test edits fields and presses buttons. Rights
 * checks use the RightsFixture helpers to add a group, log in and grant single buttons.
 */
#include "RightsFixture.h"
#include "WindowDriving.h"
#include "settings/frmCompanyInfo.h"
#include "settings/frmRetireAge.h"
#include "settings/frmWarning.h"
#include "shell/frmFrame.h"

#include "ui/DateField.h"
#include "ui/MsgBox.h"

#include <QAbstractSpinBox>
#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QtTest>
#include <functional>

using namespace MirtManage;
using namespace RightsFixture;
using Platform::ModalDriver;
using Platform::MsgBoxRecorder;

namespace {
// The order matters: emptyTableOpensWithDefaults pairs this list index by index with its expected
// texts, and failedSaves pairs it with its failure messages.
const QStringList kDialogs = {"frmCompanyInfo", "frmWarning", "frmRetireAge"};

// Any name other than the first two yields frmRetireAge; loaded() falls through the same way.
QWidget* dialogNamed(const QString& name) {
    if (name == QLatin1String("frmCompanyInfo")) return Platform::form<frmCompanyInfo>();
    if (name == QLatin1String("frmWarning")) return Platform::form<frmWarning>();
    return Platform::form<frmRetireAge>();
}

// Tells a dialog that closed after OK or Cancel from one that stayed open after a failed save.
bool loaded(const QString& name) {
    if (name == QLatin1String("frmCompanyInfo")) return Platform::isLoaded<frmCompanyInfo>();
    if (name == QLatin1String("frmWarning")) return Platform::isLoaded<frmWarning>();
    return Platform::isLoaded<frmRetireAge>();
}

// Shows the dialog modally as the dispatcher does, worked by `drive`.
void open(const QString& name, const std::function<void(QWidget*)>& drive) {
    // The driver lives through the whole showModal call, so `drive` acts on the shown dialog while
    // the modal loop runs.
    ModalDriver driver(drive);
    Platform::showModal(dialogNamed(name));
    // Processes deleteLater requests posted while the dialog closed, so loaded() and the next open
    // see the dialog as torn down.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

QString text(QWidget* dlg, const char* name) {
    auto* box = dlg->findChild<QLineEdit*>(QLatin1String(name));
    return box ? box->text() : QStringLiteral("<none>");
}

QSpinBox* stepper(QWidget* dlg, const char* name) {
    return dlg->findChild<QSpinBox*>(QLatin1String(name));
}

// The whole table as text rows, used as a before/after snapshot to prove a failed save changed
// nothing.
QStringList companyRow() {
    return rows(QStringLiteral("SELECT * FROM COMPANYINFO"));
}

// What each dialog shows, as one text.
QString shown(QWidget* dlg) {
    // fields() fixes the order of the 19 joined values; date fields print ISO dates or "<empty>",
    // and every other field is cast to QLineEdit without a check.
    if (auto* c = qobject_cast<frmCompanyInfo*>(dlg)) {
        QStringList out;
        for (QWidget* f : c->fields())
            if (auto* d = qobject_cast<Platform::DateField*>(f))
                out << (d->isEmpty() ? QStringLiteral("<empty>") : d->value().toString(Qt::ISODate));
            else
                out << static_cast<QLineEdit*>(f)->text();
        return out.join(QLatin1Char('|'));
    }
    // The two ratio boxes, e.g. "0|0" on an emptied table.
    if (qobject_cast<frmWarning*>(dlg)) return text(dlg, "txt_fsc") + QLatin1Char('|') + text(dlg, "txt_cj");
    // The four age boxes in man, woman, disabled man, disabled woman order; an emptied table shows
    // "40|40|40|40".
    return QStringList{text(dlg, "txt_man_age"), text(dlg, "txt_woman_age"), text(dlg, "txt_cjr_man_age"),
                       text(dlg, "txt_cjr_woman_age")}
        .join(QLatin1Char('|'));
}

// Changes something in each dialog.
void edit(QWidget* dlg) {
    // One change per dialog, enough that OK has something to write and Cancel has something to
    // discard.
    if (auto* c = qobject_cast<frmCompanyInfo*>(dlg)) {
        c->txtGSMC->setText(QStringLiteral("改名"));
        c->dtZCRQ->setValue(QDate(2001, 2, 3));
    } else if (auto* w = qobject_cast<frmWarning*>(dlg)) {
        w->up_fsc->setValue(12);
    } else if (auto* r = qobject_cast<frmRetireAge*>(dlg)) {
        r->up_cjr_woman_age->setValue(50);
    }
}
} // namespace

using TestSupport::texts;

class tst_enterprise : public QObject {
    Q_OBJECT

private slots:
    void init() { TestSupport::usePrivateSettings(); }

    void emptyTableOpensWithDefaults_data() { TestSupport::addEngineRows(); }
    // Opening any dialog on an emptied table must show defaults, create the row with ID 1 and
    // raise no box.
    void emptyTableOpensWithDefaults() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        MsgBoxRecorder rec;
        // Company fields are all empty with both dates "<empty>" (positions 6 and 17, where dtZCRQ
        // and dtJCNY sit in the Return walk); ratios default to 0 and ages to 40, the age
        // stepper's low bound.
        const QStringList expected = {QStringList{"", "", "", "", "", "<empty>", "", "", "", "", "", "", "",
                                                  "", "", "", "<empty>", "", ""}
                                          .join(QLatin1Char('|')),
                                      QStringLiteral("0|0"), QStringLiteral("40|40|40|40")};
        for (int i = 0; i < kDialogs.size(); ++i) {
            // Emptied before each dialog, so every dialog meets the empty table rather than the
            // row the previous one created.
            exec(QStringLiteral("DELETE FROM COMPANYINFO"));
            QString seen;
            open(kDialogs[i], [&](QWidget* dlg) {
                seen = shown(dlg);
                dlg->close();
            });
            QCOMPARE(seen, expected[i]);
            QCOMPARE(rows(QStringLiteral("SELECT ID FROM COMPANYINFO")), QStringList{"1"});
        }
        QCOMPARE(rec.count(), 0);
    }

    void companySaveRoundTrip_data() { TestSupport::addEngineRows(); }
    void companySaveRoundTrip() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        // Stored values the dialog must load, and the save must then replace with an empty text
        // and a NULL date.
        exec(QStringLiteral("UPDATE COMPANYINFO SET DZ='旧地址', JCNY=?"), {QDate(1990, 7, 1)});
        // Lets the test show that a successful save leaves the program-wide company name as it
        // was.
        strCompanyName = QStringLiteral("旧名");
        MsgBoxRecorder rec;
        // Quotes, an SQL fragment, backslashes and LIKE wildcards: each must come back byte for
        // byte, and the fragment must change no other column, so any quoting or escaping slip
        // shows as a changed value.
        const QString hostile[] = {QStringLiteral("O'Brien's \"厂\""),
                                   QStringLiteral("'; UPDATE COMPANYINFO SET GSMC='x'; --"),
                                   QStringLiteral("C:\\data\\"), QStringLiteral("100%_off")};
        open(QStringLiteral("frmCompanyInfo"), [&](QWidget* dlg) {
            auto* c = qobject_cast<frmCompanyInfo*>(dlg);
            QCOMPARE(c->txtDZ->text(), QStringLiteral("旧地址"));
            QCOMPARE(c->dtJCNY->value(), QDate(1990, 7, 1));
            // Typed with surrounding spaces; the stored name is expected trimmed.
            c->txtGSMC->setText(QStringLiteral("  示例福利厂 "));
            c->txtDZ->clear();
            c->txtFRDB->setText(hostile[0]);
            c->txtQYXZ->setText(hostile[1]);
            c->txtBZ->setText(hostile[2]);
            c->txtZCZJ->setText(hostile[3]);
            c->dtZCRQ->setValue(QDate(2004, 2, 29));
            c->dtJCNY->clear();
            QVERIFY(ModalDriver::click(c, QStringLiteral("cmdOK")));
        });
        QVERIFY(!Platform::isLoaded<frmCompanyInfo>());
        QCOMPARE(texts(rec), QStringList{"保存数据成功！"});
        QCOMPARE(rec.messages().at(0).icon, int(Platform::MsgInformation));
        QCOMPARE(rec.messages().at(0).title, QStringLiteral("提示信息"));
        QCOMPARE(rows(QStringLiteral("SELECT GSMC,FRDB,QYXZ,BZ,ZCZJ FROM COMPANYINFO")),
                 (QStringList{
                     QStringList{"示例福利厂", hostile[0], hostile[1], hostile[2], hostile[3]}.join('|')}));
        // A cleared text field is stored as an empty string, unlike a cleared date, which becomes
        // NULL.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM COMPANYINFO WHERE DZ = '' AND DH = ''")), 1);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM COMPANYINFO WHERE JCNY IS NULL")), 1);
        const Platform::Recordset rs = cnnMain.query(QStringLiteral("SELECT ZCRQ FROM COMPANYINFO"));
        QCOMPARE(rs.value(0).toDate(), QDate(2004, 2, 29));
        // On SQLite the stored text of the date is also checked, in ISO form.
        if (kind == Platform::DbSqlite)
            QCOMPARE(rows(QStringLiteral("SELECT CAST(ZCRQ AS TEXT) FROM COMPANYINFO")),
                     QStringList{"2004-02-29"});
        QCOMPARE(strCompanyName, QStringLiteral("旧名")); // kept until the next start

        // Shown again as saved; an emptied date is saved as NULL.
        rec.clear();
        open(QStringLiteral("frmCompanyInfo"), [&](QWidget* dlg) {
            auto* c = qobject_cast<frmCompanyInfo*>(dlg);
            // Reopened, the dialog shows the saved values in field order: the trimmed name first,
            // FRDB and QYXZ third and fourth, ZCZJ and BZ last, and the emptied JCNY as "<empty>".
            QCOMPARE(shown(c),
                     (QStringList{"示例福利厂", "", hostile[0], hostile[1], "", "2004-02-29", "", "", "", "",
                                  "", "", "", "", "", "", "<empty>", hostile[3], hostile[2]}
                          .join('|')));
            // Clearing the remaining date and saving again leaves both dates NULL.
            c->dtZCRQ->clear();
            c->txtGSMC->setText(hostile[1]);
            QVERIFY(ModalDriver::click(c, QStringLiteral("cmdOK")));
        });
        QCOMPARE(texts(rec), QStringList{"保存数据成功！"});
        QCOMPARE(
            count(QStringLiteral("SELECT COUNT(*) FROM COMPANYINFO WHERE ZCRQ IS NULL AND JCNY IS NULL")), 1);
        QCOMPARE(rows(QStringLiteral("SELECT GSMC FROM COMPANYINFO")), QStringList{hostile[1]});
    }

    void warningAndAgesSave_data() { TestSupport::addEngineRows(); }
    void warningAndAgesSave() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        // Set to a value the save cannot produce, so the refresh from the table after OK is
        // visible.
        intFscRybl = 7;
        intCjRybl = 7;
        MsgBoxRecorder rec;
        open(QStringLiteral("frmWarning"), [](QWidget* dlg) {
            auto* w = qobject_cast<frmWarning*>(dlg);
            w->up_fsc->setValue(35);
            QCOMPARE(w->txt_fsc->text(), QStringLiteral("35"));
            QVERIFY(ModalDriver::click(w, QStringLiteral("cmdOK")));
        });
        QVERIFY(!Platform::isLoaded<frmWarning>());
        QCOMPARE(texts(rec), QStringList{"保存数据成功！"});
        QCOMPARE(rec.messages().at(0).title, QStringLiteral("提示信息"));
        // The value left as shown is not written: it stays Null, in force as 0.
        QCOMPARE(rows(QStringLiteral("SELECT FSCRYBL,CJRYBL FROM COMPANYINFO")), QStringList{"35|"});
        // After OK the program-wide values follow the table: 35 as saved, and the NULL ratio as 0.
        QCOMPARE(intFscRybl, 35);
        QCOMPARE(intCjRybl, 0);

        // One age changed: that one written.
        rec.clear();
        open(QStringLiteral("frmRetireAge"), [](QWidget* dlg) {
            auto* r = qobject_cast<frmRetireAge*>(dlg);
            r->up_man_age->setValue(60);
            QVERIFY(ModalDriver::click(r, QStringLiteral("cmdOK")));
        });
        QCOMPARE(texts(rec), QStringList{"保存退休年龄设置成功！"});
        // Only the changed age is written; the three untouched ones stay NULL, giving "60|||".
        QCOMPARE(
            rows(QStringLiteral("SELECT ZCMANTXAGE,ZCWOMANTXAGE,CJMANTXAGE,CJWOMANTXAGE FROM COMPANYINFO")),
            QStringList{"60|||"});
        // Shown again, and the steppers start from what is shown.
        open(QStringLiteral("frmRetireAge"), [](QWidget* dlg) {
            // The NULL ages show as 40, and the stepper starts at the shown 60.
            QCOMPARE(shown(dlg), QStringLiteral("60|40|40|40"));
            QCOMPARE(qobject_cast<frmRetireAge*>(dlg)->up_man_age->value(), 60);
            dlg->close();
        });
    }

    // A save that changes no row, and one failed by the database: the failure, the dialog open with its
    // values, nothing changed in the table or the program-wide values.
    void failedSaves_data() { TestSupport::addEngineRows(); }
    // Each dialog meets each failure in turn; the row is reset to FSCRYBL 20 and CJRYBL 5,
    // matching the program-wide values, so a refresh after a failed save would show.
    void failedSaves() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        const QStringList failure = {"保存企业信息设置失败!", "保存警戒线设置失败!", "保存退休年龄设置失败!"};
        // Two ways to fail: the row deleted while the dialog is open, or its UPDATE refused by
        // refuseWrites.
        for (const bool rowGone : {true, false}) {
            for (int i = 0; i < kDialogs.size(); ++i) {
                exec(QStringLiteral("DELETE FROM COMPANYINFO"));
                exec(QStringLiteral("INSERT INTO COMPANYINFO(ID,GSMC,FSCRYBL,CJRYBL) VALUES (1,'厂',20,5)"));
                intFscRybl = 20;
                intCjRybl = 5;
                MsgBoxRecorder rec;
                QString before, after;
                bool stayed = false;
                QStringList table;
                open(kDialogs[i], [&](QWidget* dlg) {
                    edit(dlg);
                    before = shown(dlg);
                    // Done after the dialog loaded the row and after edit(), so the failure
                    // happens only when OK is pressed.
                    if (rowGone)
                        exec(QStringLiteral("DELETE FROM COMPANYINFO"));
                    else
                        refuseWrites(QStringLiteral("COMPANYINFO"), QStringLiteral("UPDATE"));
                    // Snapshot taken after the sabotage and before OK, so it holds what the table
                    // must still hold afterwards.
                    table = companyRow();
                    ModalDriver::click(dlg, QStringLiteral("cmdOK"));
                    // A failed save must leave the dialog loaded, with the edited values still
                    // shown.
                    stayed = loaded(kDialogs[i]);
                    after = shown(dlg);
                    dlg->close();
                });
                const QString row =
                    kDialogs[i] + (rowGone ? QStringLiteral(" row gone") : QStringLiteral(" trigger"));
                QVERIFY2(stayed, qPrintable(row));
                QCOMPARE(after, before);
                // Each dialog finds the row it loaded gone; a refused write gives its reason.
                if (rowGone) {
                    QCOMPARE(texts(rec),
                             QStringList{QStringLiteral("此记录已被其他操作员删除，您所做的更改未保存！")});
                    QCOMPARE(rec.messages().at(0).title, QStringLiteral("提示信息"));
                } else {
                    // In this branch rowGone is false, so the expected text is the dialog's
                    // failure message with the refusal reason on a second line.
                    QCOMPARE(
                        texts(rec),
                        QStringList{rowGone ? failure[i] : failure[i] + QStringLiteral("\nrefused by test")});
                    QCOMPARE(rec.messages().at(0).icon, int(Platform::MsgInformation));
                    QCOMPARE(rec.messages().at(0).title, QStringLiteral("错误提示"));
                }
                QCOMPARE(companyRow(), table);
                QCOMPARE(intFscRybl, 20);
                QCOMPARE(intCjRybl, 5);
                // Restored each time so later dialogs and tests can write again.
                if (!rowGone) allowWrites(QStringLiteral("COMPANYINFO"), QStringLiteral("UPDATE"));
            }
        }
    }

    // Each row names the dialog, its text box, its stepper, the stored column and the stepper
    // bounds: ratios 0 to 100, ages 40 to 80.
    void steppers_data() {
        QTest::addColumn<QString>("dialog");
        QTest::addColumn<QString>("box");
        QTest::addColumn<QString>("up");
        QTest::addColumn<QString>("column");
        QTest::addColumn<int>("low");
        QTest::addColumn<int>("high");
        QTest::addRow("non-production") << "frmWarning"
                                        << "txt_fsc"
                                        << "up_fsc"
                                        << "FSCRYBL" << 0 << 100;
        QTest::addRow("disabled") << "frmWarning"
                                  << "txt_cj"
                                  << "Up_cj"
                                  << "CJRYBL" << 0 << 100;
        QTest::addRow("men") << "frmRetireAge"
                             << "txt_man_age"
                             << "up_man_age"
                             << "ZCMANTXAGE" << 40 << 80;
        QTest::addRow("women") << "frmRetireAge"
                               << "txt_woman_age"
                               << "up_woman_age"
                               << "ZCWOMANTXAGE" << 40 << 80;
        QTest::addRow("disabled men") << "frmRetireAge"
                                      << "txt_cjr_man_age"
                                      << "up_cjr_man_age"
                                      << "CJMANTXAGE" << 40 << 80;
        QTest::addRow("disabled women") << "frmRetireAge"
                                        << "txt_cjr_woman_age"
                                        << "up_cjr_woman_age"
                                        << "CJWOMANTXAGE" << 40 << 80;
    }
    void steppers() {
        QFETCH(QString, dialog);
        QFETCH(QString, box);
        QFETCH(QString, up);
        QFETCH(QString, column);
        QFETCH(int, low);
        QFETCH(int, high);
        Session s(Platform::DbSqlite);
        MsgBoxRecorder rec;
        // A stored value above the bounds is shown as stored, the stepper at its bound, and saved as shown.
        exec(QStringLiteral("UPDATE COMPANYINFO SET %1=%2").arg(column).arg(high + 50));
        open(dialog, [&](QWidget* dlg) {
            auto* b = dlg->findChild<QLineEdit*>(box);
            QSpinBox* u = dlg->findChild<QSpinBox*>(up);
            QVERIFY(b && u);
            QCOMPARE(b->text(), QString::number(high + 50));
            // The text box keeps the stored value while the stepper is clamped to its bound (100
            // or 80).
            QCOMPARE(u->value(), high);
            QVERIFY(!b->isReadOnly()); // typed into: see the keyboard tests
            QVERIFY(ModalDriver::click(dlg, QStringLiteral("cmdOK")));
        });
        // OK writes the shown text, e.g. 150, not the clamped stepper value.
        QCOMPARE(rows(QStringLiteral("SELECT %1 FROM COMPANYINFO").arg(column)),
                 QStringList{QString::number(high + 50)});
        // The stepper stops at both bounds, and each step writes the box.
        open(dialog, [&](QWidget* dlg) {
            auto* b = dlg->findChild<QLineEdit*>(box);
            QSpinBox* u = dlg->findChild<QSpinBox*>(up);
            // From the clamped top, one step down gives high-1, e.g. 99, and the box follows.
            u->stepDown();
            QCOMPARE(b->text(), QString::number(high - 1));
            // A value below the range clamps to low, e.g. 40 for ages, and the box shows it; a
            // further stepDown stays at low.
            u->setValue(low - 5);
            QCOMPARE(b->text(), QString::number(low));
            u->stepDown();
            QCOMPARE(u->value(), low);
            // Clamped to high, so stepUp cannot pass it and the box shows high.
            u->setValue(high + 5);
            u->stepUp();
            QCOMPARE(b->text(), QString::number(high));
            dlg->close();
        });
        // The only box is the save message from OK in the first open; stepping raises none.
        QCOMPARE(rec.count(), 1);
    }

    void enterWalksTheFields() {
        Session s(Platform::DbSqlite);
        QStringList walked;
        open(QStringLiteral("frmCompanyInfo"), [&](QWidget* dlg) {
            auto* c = qobject_cast<frmCompanyInfo*>(dlg);
            // Key clicks only move focus in an active window, so the test waits for activation
            // first.
            QVERIFY(QTest::qWaitForWindowActive(c));
            c->txtGSMC->setFocus();
            for (int i = 0; i < 19; ++i) {
                QWidget* f = QApplication::focusWidget();
                // When focus sits in a spin box's inner editor, as in a date field, the spin box's
                // name is recorded instead.
                if (f && qobject_cast<QAbstractSpinBox*>(f->parentWidget())) f = f->parentWidget();
                walked << (f ? f->objectName() : QString());
                // Nineteen Returns walk all 19 fields; the last moves focus to cmdOK without
                // pressing it.
                QTest::keyClick(f, Qt::Key_Return);
            }
            walked << (QApplication::focusWidget() ? QApplication::focusWidget()->objectName() : QString());
            dlg->close();
        });
        QCOMPARE(walked, (QStringList{"txtGSMC",   "txtDZ",     "txtFRDB",   "txtQYXZ", "txtZBDW",
                                      "dtZCRQ",    "txtDH",     "txtCZ",     "txtYB",   "txtFLZSH",
                                      "txtNSRSBH", "txtGSDJZH", "txtSWDJZH", "txtQYBM", "txtCQZDMJ",
                                      "txtJZMJ",   "dtJCNY",    "txtZCZJ",   "txtBZ",   "cmdOK"}));
        // Walking the fields with Return saves nothing: the row created on open keeps GSMC NULL.
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM COMPANYINFO WHERE GSMC IS NULL")), 1);
    }

    // Cancel and Esc write nothing and record the dialog; without the grant a dialog cannot be opened.
    void cancelRightsAndDispatcher_data() { TestSupport::addEngineRows(); }
    void cancelRightsAndDispatcher() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        MsgBoxRecorder rec;
        // A value unlike the stored one, so a refresh after Cancel or Esc would show.
        intFscRybl = 9;
        const QStringList table = companyRow();
        for (const QString& name : kDialogs) {
            for (const bool esc : {false, true}) {
                // Removing the module's recorded buttons makes each open record them again,
                // checked once the dialog has closed.
                exec(QStringLiteral("DELETE FROM FUNCTIONS WHERE MODULE_CODE=?"), {name});
                open(name, [&](QWidget* dlg) {
                    // Esc cancels a dialog left as it opened; changed input stays (see the keyboard tests).
                    if (esc) {
                        QTest::keyClick(dlg, Qt::Key_Escape);
                    } else {
                        edit(dlg);
                        ModalDriver::click(dlg, QStringLiteral("cmdCancel"));
                    }
                });
                QVERIFY2(!loaded(name), qPrintable(name));
                QCOMPARE(rows(QStringLiteral("SELECT FUNC_TYPE,FUNC_CODE FROM FUNCTIONS WHERE MODULE_CODE=?"),
                              {name}),
                         (QStringList{"BUTTON|cmdCancel", "BUTTON|cmdOK"}));
            }
        }
        QCOMPARE(companyRow(), table);
        QCOMPARE(intFscRybl, 9);
        QCOMPARE(rec.count(), 0);

        // The dispatcher opens each modally.
        const QStringList keys = {"gssz", "jjxsz", "txnlsz"};
        {
            // Closes each dialog as soon as it is shown; the three keys must open the three
            // dialogs in the listed order.
            ModalDriver driver([](QWidget* dlg) { dlg->close(); });
            for (const QString& key : keys)
                Platform::form<frmFrame>()->fnExecuteModule(key);
            QCOMPARE(driver.shown(), (QStringList{"MirtManage::frmCompanyInfo", "MirtManage::frmWarning",
                                                  "MirtManage::frmRetireAge"}));
        }
        QCOMPARE(rec.count(), 0);

        // A group without the grant is refused; with only Cancel granted, OK is disabled.
        addGroup3();
        // Logged in as user 2, with group 3 added; opening is refused with one box until grant()
        // gives group 3 a button of that dialog.
        RightsFixture::loginAs(2);
        for (const QString& name : kDialogs) {
            rec.clear();
            open(name, [](QWidget*) {});
            QVERIFY(!loaded(name));
            QCOMPARE(texts(rec), QStringList{"对不起，你没有使用该窗口的权限!"});
            // Granting only cmdCancel lets the dialog open with OK disabled and Cancel enabled.
            grant(3, name, QStringLiteral("cmdCancel"));
            bool okEnabled = true, cancelEnabled = false;
            open(name, [&](QWidget* dlg) {
                okEnabled = dlg->findChild<QPushButton*>(QStringLiteral("cmdOK"))->isEnabled();
                cancelEnabled = dlg->findChild<QPushButton*>(QStringLiteral("cmdCancel"))->isEnabled();
                dlg->close();
            });
            QVERIFY(!okEnabled);
            QVERIFY(cancelEnabled);
        }
    }

    // Cancel and Esc of a dialog left as it opened touch nothing: with the dialog recorded already nothing is
    // written (every row keeps its row version), and with the rights and the catalogue unreadable the
    // dialog still closes at once, without a box. OK there says once that the rights could not be read.
    void leavingUnchangedTouchesNothing_data() { TestSupport::addEngineRows(); }
    void leavingUnchangedTouchesNothing() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        MsgBoxRecorder rec;
        // Each row with its version: SQLite gives a row written again a new rowid, PostgreSQL a new xmin.
        const QString version = kind == Platform::DbSqlite ? QStringLiteral("rowid") : QStringLiteral("xmin");
        // Snapshot of four tables with each row's version column, so a row rewritten with
        // identical values still differs.
        const auto stored = [&] {
            QStringList all;
            for (const char* table : {"MODULES", "FUNCTIONS", "GRIGHT", "COMPANYINFO"})
                all << rows(QStringLiteral("SELECT %1,* FROM %2").arg(version, QLatin1String(table)));
            return all;
        };
        // Renaming a table makes it unreadable to the dialog without losing its rows.
        const auto rename = [](const char* from, const char* to) {
            exec(QStringLiteral("ALTER TABLE %1 RENAME TO %2").arg(QLatin1String(from), QLatin1String(to)));
        };
        // A first Cancel records each dialog's buttons, so the "recorded" passes below start with
        // the dialog already in FUNCTIONS.
        for (const QString& name : kDialogs)
            open(name, [](QWidget* dlg) { ModalDriver::click(dlg, QStringLiteral("cmdCancel")); });
        QCOMPARE(rec.count(), 0);

        for (const QString& name : kDialogs) {
            for (const bool unreadable : {false, true}) {
                for (const bool esc : {false, true}) {
                    const QString what =
                        name + (unreadable ? " unreadable" : " recorded") + (esc ? " Esc" : " Cancel");
                    const QStringList before = stored();
                    bool closed = false;
                    open(name, [&](QWidget* dlg) {
                        // Renamed after the dialog has loaded, so only closing meets the
                        // unreadable rights and catalogue.
                        if (unreadable) {
                            rename("GRIGHT", "GRIGHT_AWAY");
                            rename("FUNCTIONS", "FUNCTIONS_AWAY");
                        }
                        if (esc)
                            QTest::keyClick(dlg, Qt::Key_Escape);
                        else
                            QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("cmdCancel")),
                                              Qt::LeftButton);
                        closed = !loaded(name);
                        // Restored inside the callback, before the dialog is torn down, so
                        // stored() can read the tables again.
                        if (unreadable) {
                            rename("GRIGHT_AWAY", "GRIGHT");
                            rename("FUNCTIONS_AWAY", "FUNCTIONS");
                        }
                    });
                    QVERIFY2(closed, qPrintable(what));
                    QVERIFY2(rec.count() == 0, qPrintable(what + ": " + texts(rec).join('|')));
                    QVERIFY2(stored() == before, qPrintable(what));
                }
            }
            // OK with the rights unreadable: one box, nothing written, the dialog stays.
            const QStringList before = stored();
            bool stayed = false;
            open(name, [&](QWidget* dlg) {
                edit(dlg);
                // Only GRIGHT is hidden here: OK must fail with one box, write nothing and keep
                // the dialog open.
                rename("GRIGHT", "GRIGHT_AWAY");
                QTest::mouseClick(dlg->findChild<QPushButton*>(QStringLiteral("cmdOK")), Qt::LeftButton);
                stayed = loaded(name);
                rename("GRIGHT_AWAY", "GRIGHT");
                // Cancel with the tables back closes the dialog, so the next pass starts clean.
                ModalDriver::click(dlg, QStringLiteral("cmdCancel"));
            });
            QVERIFY(stayed);
            QCOMPARE(rec.count(), 1);
            QVERIFY2(rec.lastText().startsWith(QStringLiteral("无法读取数据库！\n")),
                     qPrintable(rec.lastText()));
            QCOMPARE(stored(), before);
            rec.clear();
        }
    }
};

// Provides main, which creates the application object and runs each private slot with its data
// rows.
QTEST_MAIN(tst_enterprise)
#include "tst_enterprise.moc"
