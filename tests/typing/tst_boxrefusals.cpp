// What a clerk's keys, pastes, drops and composed text do in the guarded boxes of the window kit when the
// box refuses them, and the guards while their boxes are taken down.
#include "PeopleFixture.h"
#include "RightsFixture.h"
#include "WindowDriving.h"
#include "personnel/frmPeopleModify.h"
#include "shell/frmUser.h"
#include "shell/frmUserDetail.h"
#include "shell/frmUserGroup.h"

#include "data/PasswordHash.h"
#include "ui/Behaviours.h"
#include "ui/Forms.h"
#include "ui/LengthLimit.h"
#include "ui/MsgBox.h"

#include <QApplication>
#include <QClipboard>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPointer>
#include <QSpinBox>
#include <QtTest>

using namespace MirtManage;
using Platform::ModalDriver;
using Platform::MsgBoxRecorder;
using RightsFixture::rows;
using RightsFixture::Session;

namespace {

const QString kBroken = QStringLiteral("张三\n李四");

frmUser* openOperators() {
    frmUser* w = Platform::form<frmUser>();
    Platform::showMdiChild(w);
    return QTest::qWaitForWindowActive(w) ? w : nullptr;
}

void clickOn(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
}

// Typed as a person types, `delay` ms a key; characters without a key come from an input method.
void typeAt(QWidget* box, const QString& text, int delay) {
    for (const QChar c : text) {
        if (c.unicode() < 128) {
            QTest::keyClick(box, c.toLatin1(), Qt::NoModifier, delay);
        } else {
            QTest::qWait(delay);
            QInputMethodEvent composed;
            composed.setCommitString(QString(c));
            QCoreApplication::sendEvent(box, &composed);
        }
    }
}

// `text` dropped onto the box from another program, as a drag enters, moves and drops.
void dropText(QWidget* box, const QString& text) {
    QMimeData mime;
    mime.setText(text);
    const QPoint at(box->width() / 2, box->height() / 2);
    QDragEnterEvent enter(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &enter);
    QDragMoveEvent move(at, Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &move);
    QDropEvent drop(QPointF(at), Qt::CopyAction, &mime, Qt::LeftButton, Qt::NoModifier);
    QCoreApplication::sendEvent(box, &drop);
}

} // namespace

using TestSupport::texts;

class tst_boxrefusals : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::usePrivateSettings(); }
    void cleanup() { QGuiApplication::clipboard()->clear(); }

    // A line break pasted, dropped or composed into a one-line box is refused whole with a message: the
    // operator's name stays as typed and is stored without it.
    void lineBreakInOneLineBox_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("way");
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)})
            for (const char* way : {"ctrl+v", "shift+insert", "drop", "input method"})
                QTest::addRow("%s %s", kind == Platform::DbSqlite ? "sqlite" : "postgres", way)
                    << kind << QString::fromLatin1(way);
    }
    void lineBreakInOneLineBox() {
        MIRT_FETCH_ENGINE(kind);
        QFETCH(QString, way);
        Session s(kind);
        MsgBoxRecorder rec;
        frmUser* w = openOperators();
        QVERIFY(w);
        ModalDriver add([&](QWidget* dlg) {
            auto* d = qobject_cast<frmUserDetail*>(dlg);
            QVERIFY(QTest::qWaitForWindowActive(d));
            clickOn(d->txtUserCode);
            typeAt(d->txtUserCode, QStringLiteral("zs"), 40);
            clickOn(d->txtUserName);
            typeAt(d->txtUserName, QStringLiteral("张三"), 40);
            QGuiApplication::clipboard()->setText(QStringLiteral("\n李四"));
            if (way == "ctrl+v")
                QTest::keyClick(d->txtUserName, Qt::Key_V, Qt::ControlModifier, 40);
            else if (way == "shift+insert")
                QTest::keyClick(d->txtUserName, Qt::Key_Insert, Qt::ShiftModifier, 40);
            else if (way == "drop")
                dropText(d->txtUserName, kBroken);
            else {
                QInputMethodEvent composed;
                composed.setCommitString(QStringLiteral("\n李四"));
                QCoreApplication::sendEvent(d->txtUserName, &composed);
            }
            QCOMPARE(d->txtUserName->text(), QStringLiteral("张三"));
            QCOMPARE(texts(rec), QStringList{Platform::lineBreakMessage()});
            QVERIFY(ModalDriver::click(d, QStringLiteral("cmdOK")));
            ModalDriver::click(d, QStringLiteral("cmdCancel"));
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("NewUser")));
        QCOMPARE(texts(rec), (QStringList{Platform::lineBreakMessage(), QStringLiteral("新增用户成功！")}));
        QCOMPARE(rows(QStringLiteral("SELECT USER_NAME FROM USERS WHERE USER_CODE='zs'")),
                 QStringList{QStringLiteral("张三")});
        Platform::unloadForm(w);
    }

    // 25 characters typed into both password boxes: each box says once that it holds 20, keeps the first 20,
    // and the operator logs in with those.
    void passwordTypedPastItsLimit_data() { TestSupport::addEngineRows(); }
    void passwordTypedPastItsLimit() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        MsgBoxRecorder rec;
        frmUser* w = openOperators();
        QVERIFY(w);
        const QString typed = QStringLiteral("abcdefghij0123456789VWXYZ");
        ModalDriver add([&](QWidget* dlg) {
            auto* d = qobject_cast<frmUserDetail*>(dlg);
            QVERIFY(QTest::qWaitForWindowActive(d));
            clickOn(d->txtUserCode);
            typeAt(d->txtUserCode, QStringLiteral("pw"), 40);
            for (QLineEdit* box : {d->txtUserPass, d->txtPassAgain}) {
                clickOn(box);
                typeAt(box, typed, 40);
                QCOMPARE(box->text(), typed.left(Platform::kPasswordLength));
            }
            QCOMPARE(texts(rec), QStringList(2, Platform::tooLongMessage(Platform::kPasswordLength)));
            QVERIFY(ModalDriver::click(d, QStringLiteral("cmdOK")));
            ModalDriver::click(d, QStringLiteral("cmdCancel"));
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("NewUser")));
        QCOMPARE(rec.lastText(), QStringLiteral("新增用户成功！"));
        const QStringList hash = rows(QStringLiteral("SELECT USER_PASS FROM USERS WHERE USER_CODE='pw'"));
        QCOMPARE(hash.size(), 1);
        QVERIFY(Platform::verifyPassword(typed.left(Platform::kPasswordLength), hash.first()));
        Platform::unloadForm(w);
    }

    // A composed text is judged by what the box would hold after it: one that replaces text and fits is
    // taken, one that would not fit is refused whole; a typed character past the limit speaks once until
    // the box changes.
    void composedAndTypedPastTheLimit() {
        MsgBoxRecorder rec;
        QWidget window;
        auto* box = new QLineEdit(&window);
        Platform::limitLength(box, 5);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        box->setFocus();
        box->setText(QStringLiteral("abcde"));
        QInputMethodEvent replacing({}, {});
        replacing.setCommitString(QStringLiteral("XY"), -2, 2); // the last two characters, recomposed
        QCoreApplication::sendEvent(box, &replacing);
        QCOMPARE(box->text(), QStringLiteral("abcXY"));
        box->setSelection(0, 2);
        QInputMethodEvent overSelection({}, {});
        overSelection.setCommitString(QStringLiteral("中文"));
        QCoreApplication::sendEvent(box, &overSelection);
        QCOMPARE(box->text(), QStringLiteral("中文cXY"));
        QCOMPARE(rec.count(), 0);
        box->end(false);
        QInputMethodEvent tooLong({}, {});
        tooLong.setCommitString(QStringLiteral("一"));
        QCoreApplication::sendEvent(box, &tooLong);
        QCOMPARE(box->text(), QStringLiteral("中文cXY"));
        QCOMPARE(texts(rec), QStringList{Platform::tooLongMessage(5)});
        // Typed: the first character past the limit says so, the next ones do not until the box changes.
        QTest::keyClicks(box, QStringLiteral("zz"), Qt::NoModifier, 40);
        QCOMPARE(rec.count(), 2);
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QStringLiteral("qq"), Qt::NoModifier, 40);
        QCOMPARE(box->text(), QStringLiteral("中文cXq"));
        QCOMPARE(rec.count(), 3);
    }

    // Esc after a change in the operator and group dialogs asks whether to save, as Cancel does; No closes
    // them with nothing stored.
    void escAsksInTheOperatorDialogs_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("group");
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)})
            for (bool group : {false, true})
                QTest::addRow("%s %s", kind == Platform::DbSqlite ? "sqlite" : "postgres",
                              group ? "group" : "operator")
                    << kind << group;
    }
    void escAsksInTheOperatorDialogs() {
        MIRT_FETCH_ENGINE(kind);
        QFETCH(bool, group);
        Session s(kind);
        MsgBoxRecorder rec;
        frmUser* w = openOperators();
        QVERIFY(w);
        const QStringList users = rows(QStringLiteral("SELECT * FROM USERS"));
        const QStringList groups = rows(QStringLiteral("SELECT * FROM USERGROUP"));
        bool asked = false;
        ModalDriver add([&](QWidget* dlg) {
            QVERIFY(QTest::qWaitForWindowActive(dlg));
            QLineEdit* box = group ? qobject_cast<frmUserGroup*>(dlg)->txtGroup
                                   : qobject_cast<frmUserDetail*>(dlg)->txtUserCode;
            clickOn(box);
            typeAt(box, QStringLiteral("esc"), 40);
            rec.answer(Platform::MsgNo);
            QTest::keyPress(box, Qt::Key_Escape, Qt::NoModifier, 40); // the dialog goes on the press
            asked = texts(rec).contains(QStringLiteral("数据已修改,是否保存退出?"));
        });
        QVERIFY(ModalDriver::click(w, group ? QStringLiteral("NewUserGroup") : QStringLiteral("NewUser")));
        QVERIFY(asked);
        QVERIFY(group ? !Platform::isLoaded<frmUserGroup>() : !Platform::isLoaded<frmUserDetail>());
        QCOMPARE(rows(QStringLiteral("SELECT * FROM USERS")), users);
        QCOMPARE(rows(QStringLiteral("SELECT * FROM USERGROUP")), groups);
        Platform::unloadForm(w);
    }

    // The record editor closed with text typed into its guarded areas, and guarded boxes destroyed while
    // they hold the focus: no guard touches its box on the way out (the sanitizer build reports any), and a
    // number half typed into a stepped box is not judged by a box that is going.
    void guardsLetTheirBoxesGo_data() { TestSupport::addEngineRows(); }
    void guardsLetTheirBoxesGo() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        PeopleFixture::addPerson(1);
        MsgBoxRecorder rec;
        for (int round = 0; round < 2; ++round) {
            frmPeopleModify::setPeopleId(1);
            QPointer<frmPeopleModify> editor = Platform::form<frmPeopleModify>();
            editor->fnEditForm();
            editor->show();
            QVERIFY(QTest::qWaitForWindowActive(editor));
            QPlainTextEdit* area = round == 0 ? editor->txtGZJL : editor->txtBZ;
            area->setFocus(Qt::MouseFocusReason);
            QTRY_VERIFY(area->hasFocus());
            QTest::keyClicks(area, QStringLiteral("ab"), Qt::NoModifier, 20);
            rec.answer(Platform::MsgNo); // not saved on the way out
            Platform::unloadForm(editor.data());
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QTRY_VERIFY(!editor);
        }

        QWidget window;
        auto* line = new QLineEdit(&window);
        Platform::limitLength(line, 8);
        auto* stepped = new QLineEdit(&window);
        auto* spinner = new QSpinBox(&window);
        spinner->setRange(1, 31);
        spinner->setValue(24);
        Platform::installSteppedBox(stepped, spinner);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        line->setFocus();
        QTRY_VERIFY(line->hasFocus());
        QTest::keyClicks(line, QStringLiteral("12"));
        delete line;
        stepped->setFocus();
        QTRY_VERIFY(stepped->hasFocus());
        stepped->selectAll();
        QTest::keyClicks(stepped, QStringLiteral("99"));
        rec.clear();
        delete stepped;
        QCOMPARE(rec.count(), 0);
        delete spinner;
    }
};

QTEST_MAIN(tst_boxrefusals)
#include "tst_boxrefusals.moc"
