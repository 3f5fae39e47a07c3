#include "LostAnswer.h"
#include "RightsFixture.h"
#include "WindowDriving.h"
#include "shell/frmRight.h"
#include "shell/frmUser.h"
#include "shell/frmUserDetail.h"
#include "shell/frmUserGroup.h"

#include "DisplayGrid/DisplayGrid.h"
#include "data/UnsettledSave.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTreeWidget>
#include <QtTest>
#include <functional>

using namespace MirtManage;
using namespace RightsFixture;
using namespace LostAnswer;
using Platform::ModalDriver;
using TestSupport::texts;

namespace {

// The test server as its owner sees it: what holds answers and stops the server.
Platform::ConnectionInfo g_admin;

// The press with its COMMIT's answer held and the server stopped; the server is started again after it.
void pressLost(const std::function<void()>& press) {
    Interruption cut(g_admin, OutcomeHidden, QStringLiteral("USERS"));
    QVERIFY(cut.start());
    press();
    QVERIFY(cut.finish());
}

frmUser* operatorsWindow() {
    frmUser* w = Platform::form<frmUser>();
    Platform::showMdiChild(w);
    return QTest::qWaitForWindowActive(w) ? w : nullptr;
}

void clickGroup(frmUser* w, int id) {
    QTreeWidgetItem* item = w->groupItem(QStringLiteral("key_%1").arg(id));
    QVERIFY(item);
    QTest::mouseClick(w->lvwUserGroup->viewport(), Qt::LeftButton, {},
                      w->lvwUserGroup->visualItemRect(item).center());
}

void selectOperator(frmUser* w, const QString& code) {
    MirtDisplayGrid::DisplayGrid* g = w->GridDetail;
    for (int r = 1; r < g->Rows(); ++r)
        if (g->getCellText(r, 2) == code) return g->SelectRow(r);
    QFAIL(qPrintable(QStringLiteral("no operator ") + code));
}

// The grid's rows as "code|name".
QStringList gridRows(frmUser* w) {
    QStringList out;
    MirtDisplayGrid::DisplayGrid* g = w->GridDetail;
    for (int r = 1; r < g->Rows(); ++r)
        if (!g->getCellText(r, 1).isEmpty())
            out << g->getCellText(r, 2) + QLatin1Char('|') + g->getCellText(r, 3);
    out.sort();
    return out;
}

// The clerk marks a window's node with the right button.
void toggleModule(frmRight* w, int module) {
    QTreeWidgetItem* node = w->node(QStringLiteral("Module_%1").arg(module));
    QVERIFY(node);
    w->TreeView1->setCurrentItem(node);
    QTest::mouseRelease(w->TreeView1->viewport(), Qt::RightButton, {}, QPoint(1, 1));
}

// The clerk replaces what a box holds with text an input method gives (keyClicks takes Latin-1 only).
void typeText(QLineEdit* box, const QString& text) {
    TestSupport::typeInto(box, QString());
    box->insert(text);
}

// From here on the program works as a clerk's plain role, as on a site.
void asPlainRole(const Session& s) {
    g_admin = s.db.info();
    Platform::ConnectionInfo clerk;
    MIRT_NOTHROW(clerk = plainRole(s.db.info()));
    strConnection = clerk;
    MIRT_NOTHROW(cnnMain.open(clerk));
}

// The group list's names, sorted.
QStringList groupNames(frmUser* w) {
    QStringList out;
    for (int i = 0; i < w->lvwUserGroup->topLevelItemCount(); ++i)
        out << w->lvwUserGroup->topLevelItem(i)->text(0);
    out.sort();
    return out;
}

// The group dialog opened from the operators window (add, or rename of group 3) with the name typed and
// OK pressed with its answer lost; then `again` runs in the dialog. Gives what the lost press was told.
QStringList groupPressLost(frmUser* w, bool adding, Platform::MsgBoxRecorder& msgs,
                           const std::function<void(frmUserGroup*)>& again) {
    QStringList firstTold;
    if (!adding) clickGroup(w, 3);
    ModalDriver dialog([&](QWidget* dlg) {
        auto* d = qobject_cast<frmUserGroup*>(dlg);
        QVERIFY(d);
        typeText(d->txtGroup, QStringLiteral("质检组"));
        msgs.clear();
        pressLost([&] { QVERIFY(ModalDriver::click(d, QStringLiteral("cmdOK"))); });
        firstTold = texts(msgs);
        QVERIFY(Platform::isLoaded<frmUserGroup>());
        msgs.clear();
        again(d);
    });
    ModalDriver::click(w, adding ? QStringLiteral("NewUserGroup") : QStringLiteral("EditUserGroup"));
    return firstTold;
}

// What a stored save of the clerk's own is told when pressed again.
QString settledThen(const QString& text) {
    return Platform::kEarlierSaveStored + QLatin1Char('\n') + text;
}

} // namespace

class tst_settle_shell : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::usePrivateSettings(); }
    void cleanup() {
        Platform::destroyAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // Each write of the operators windows and the rights editor, its COMMIT's answer lost with the server,
    // pressed again once the server is back: the earlier save is settled, the clerk is told what is stored,
    // and the stored rows hold one press's effect with any correction made since.
    void pressedAgain_data() {
        QTest::addColumn<QString>("write");
        QTest::addColumn<bool>("corrected");
        for (const char* write :
             {"operator edit", "operator add", "rights save", "group add", "group rename"}) {
            QTest::addRow("%s, unchanged", write) << QString::fromLatin1(write) << false;
            QTest::addRow("%s, corrected", write) << QString::fromLatin1(write) << true;
        }
        QTest::newRow("group delete") << QStringLiteral("group delete") << false;
        QTest::newRow("operator delete") << QStringLiteral("operator delete") << false;
    }
    void pressedAgain() {
        QFETCH(QString, write);
        QFETCH(bool, corrected);
        LOSTANSWER_REQUIRE_SERVER();
        Session s(Platform::DbPostgres);
        addGroup3();
        exec(QStringLiteral("INSERT INTO USERGROUP (GROUP_ID,GROUP_NAME,GROUP_DECS) VALUES (4,'空组','')"));
        const int operatorsBefore = count(QStringLiteral("SELECT COUNT(*) FROM USERS"));
        asPlainRole(s);
        Platform::MsgBoxRecorder msgs;
        QStringList firstTold; // what the lost press was told
        QString againTold;     // what the press again was told, last
        QStringList stored;    // what the rows hold afterwards
        QStringList expected;

        if (write == QLatin1String("group add") || write == QLatin1String("group rename")) {
            const bool adding = write == QLatin1String("group add");
            const QString name = corrected ? QStringLiteral("质检二组") : QStringLiteral("质检组");
            frmUser* w = operatorsWindow();
            QVERIFY(w);
            firstTold = groupPressLost(w, adding, msgs, [&](frmUserGroup* d) {
                if (corrected) typeText(d->txtGroup, name);
                QVERIFY(ModalDriver::click(d, QStringLiteral("cmdOK")));
                againTold = msgs.lastText();
            });
            QVERIFY(!Platform::isLoaded<frmUserGroup>());
            QCOMPARE(againTold,
                     settledThen(adding ? QStringLiteral("新增组成功！") : QStringLiteral("编辑组成功！")));
            // One group of that name, the added one by the number its add took.
            stored = rows(QStringLiteral("SELECT GROUP_ID,GROUP_NAME FROM USERGROUP WHERE GROUP_ID>=3"));
            expected = adding ? QStringList{QStringLiteral("3|录入组"), QStringLiteral("4|空组"),
                                            QStringLiteral("5|") + name}
                              : QStringList{QStringLiteral("3|") + name, QStringLiteral("4|空组")};
            expected.sort();
            // The list shows what is stored, each group once.
            const QStringList names = groupNames(w);
            QCOMPARE(names.count(name), 1);
            if (corrected) QVERIFY(!names.contains(QStringLiteral("质检组")));
            if (!adding) QVERIFY(!names.contains(QStringLiteral("录入组")));
        } else if (write.startsWith(QLatin1String("operator")) || write == QLatin1String("group delete")) {
            frmUser* w = operatorsWindow();
            QVERIFY(w);
            clickGroup(w, write == QLatin1String("group delete") ? 4 : 3);
            const QString name = corrected ? QStringLiteral("录入员乙") : QStringLiteral("录入员甲");
            if (write == QLatin1String("operator edit") || write == QLatin1String("operator add")) {
                const bool adding = write == QLatin1String("operator add");
                if (!adding) selectOperator(w, QStringLiteral("clerk"));
                ModalDriver dialog([&](QWidget* dlg) {
                    auto* d = qobject_cast<frmUserDetail*>(dlg);
                    QVERIFY(d);
                    if (adding) {
                        TestSupport::typeInto(d->txtUserCode, QStringLiteral("clerk2"));
                        TestSupport::typeInto(d->txtUserPass, QStringLiteral("pw"));
                        TestSupport::typeInto(d->txtPassAgain, QStringLiteral("pw"));
                    }
                    typeText(d->txtUserName, QStringLiteral("录入员甲"));
                    msgs.clear();
                    pressLost([&] { QVERIFY(ModalDriver::click(d, QStringLiteral("cmdOK"))); });
                    firstTold = texts(msgs);
                    QVERIFY(Platform::isLoaded<frmUserDetail>());
                    if (corrected) typeText(d->txtUserName, name);
                    msgs.clear();
                    QVERIFY(ModalDriver::click(d, QStringLiteral("cmdOK")));
                    againTold = msgs.lastText();
                    if (adding) {
                        // Emptied for the next operator, and closed.
                        QCOMPARE(d->txtUserName->text(), QString());
                        ModalDriver::click(d, QStringLiteral("cmdCancel"));
                    }
                });
                QVERIFY(
                    ModalDriver::click(w, adding ? QStringLiteral("NewUser") : QStringLiteral("EditUser")));
                QVERIFY(!Platform::isLoaded<frmUserDetail>());
                QCOMPARE(againTold, settledThen(adding ? QStringLiteral("新增用户成功！")
                                                       : QStringLiteral("编辑用户成功！")));
                stored = rows(QStringLiteral("SELECT USER_CODE,USER_NAME FROM USERS WHERE GROUP_ID=3"));
                expected = QStringList{QStringLiteral("clerk|") + (adding ? QStringLiteral("录入员") : name)};
                if (adding) expected << QStringLiteral("clerk2|") + name;
                expected.sort();
                QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM USERS")), operatorsBefore + int(adding));
                // The list shows what is stored.
                QCOMPARE(gridRows(w), expected);
            } else {
                const bool group = write == QLatin1String("group delete");
                if (!group) selectOperator(w, QStringLiteral("clerk"));
                const QString button = group ? QStringLiteral("DelUserGroup") : QStringLiteral("DelUser");
                msgs.clear();
                pressLost([&] { QVERIFY(ModalDriver::click(w, button)); });
                firstTold = texts(msgs).mid(1); // after the question
                msgs.clear();
                QVERIFY(ModalDriver::click(w, button));
                againTold = msgs.lastText();
                QCOMPARE(msgs.count(), 1); // not asked again: it is done
                QCOMPARE(againTold, settledThen(group ? QStringLiteral("用户组删除成功！")
                                                      : QStringLiteral("删除用户成功！")));
                stored = group ? rows(QStringLiteral("SELECT GROUP_ID FROM USERGROUP WHERE GROUP_ID=4"))
                               : rows(QStringLiteral("SELECT USER_ID FROM USERS WHERE USER_ID=2"));
                if (group)
                    QVERIFY(!w->groupItem(QStringLiteral("key_4")));
                else
                    QCOMPARE(gridRows(w), QStringList());
            }
        } else {
            const int people = moduleId(QStringLiteral("frmPeople"));
            const int users = moduleId(QStringLiteral("frmUser"));
            QVERIFY(people > 0 && users > 0);
            frmRight* w = RightsFixture::rightsEditorOf(3);
            QVERIFY(w);
            toggleModule(w, people);
            msgs.clear();
            pressLost([&] { QVERIFY(ModalDriver::click(w, QStringLiteral("Save"))); });
            firstTold = texts(msgs);
            if (corrected) toggleModule(w, users);
            msgs.clear();
            QVERIFY(ModalDriver::click(w, QStringLiteral("Save")));
            Platform::showNotes();
            QCOMPARE(texts(msgs), QStringList{Platform::kEarlierSaveStored});
            QVERIFY(!w->isChanged());
            QVERIFY(!w->Toolbar2->isButtonEnabled(QStringLiteral("Save")));
            stored = rows(QStringLiteral("SELECT MODULE_ID,FUNC_CODE FROM GRIGHT WHERE GROUP_ID=3"));
            expected =
                rows(QStringLiteral("SELECT MODULE_ID,FUNC_CODE FROM FUNCTIONS WHERE MODULE_ID IN (?,?)"),
                     {people, corrected ? users : people});
        }
        QVERIFY2(firstTold.size() == 1 && firstTold.first().startsWith(Platform::kOutcomeUnknown),
                 qPrintable(firstTold.join('|')));
        QCOMPARE(stored, expected);
        for (const QString& t : firstTold + QStringList{againTold})
            QVERIFY2(!t.contains(QStringLiteral("其他操作员")) && !t.contains(QStringLiteral("已存在")) &&
                         !t.contains(QStringLiteral("已经存在")) && !t.contains(QStringLiteral("失败")),
                     qPrintable(t));
    }

    // The group dialog's add and rename, their answer lost with the server, pressed again: stored and
    // another clerk changed the description meanwhile (the corrected name, and the name left unchanged, are
    // refused naming that alone);
    // not stored (undone here with the save's mark, as a commit lost in a crash leaves it: the press saves
    // once); the server still down at the first press again (nothing written, one message), then back.
    void groupPressedAgain_data() {
        QTest::addColumn<bool>("adding");
        QTest::addColumn<QString>("meanwhile");
        for (bool adding : {true, false}) {
            const char* what = adding ? "add" : "rename";
            QTest::addRow("%s stored, other clerk's description", what) << adding << QStringLiteral("other");
            QTest::addRow("%s stored unchanged, other clerk's description", what)
                << adding << QStringLiteral("other unchanged");
            QTest::addRow("%s not stored", what) << adding << QStringLiteral("lost");
            QTest::addRow("%s, server still down", what) << adding << QStringLiteral("down");
        }
    }
    void groupPressedAgain() {
        QFETCH(bool, adding);
        QFETCH(QString, meanwhile);
        LOSTANSWER_REQUIRE_SERVER();
        Session s(Platform::DbPostgres);
        addGroup3();
        asPlainRole(s);
        Platform::MsgBoxRecorder msgs;
        frmUser* w = operatorsWindow();
        QVERIFY(w);
        const QString id = adding ? QStringLiteral("4") : QStringLiteral("3");
        QStringList told, downTold;
        const QStringList firstTold = groupPressLost(w, adding, msgs, [&](frmUserGroup* d) {
            if (meanwhile.startsWith(QLatin1String("other"))) {
                OtherClerk().run(QStringLiteral("UPDATE USERGROUP SET GROUP_DECS='另一组' WHERE GROUP_ID=") +
                                 id);
                if (meanwhile == QLatin1String("other")) typeText(d->txtGroup, QStringLiteral("质检二组"));
            } else if (meanwhile == QLatin1String("lost")) {
                // The rows and the mark as a commit that never happened leaves them.
                exec(adding ? QStringLiteral("DELETE FROM USERGROUP WHERE GROUP_ID=4")
                            : QStringLiteral("UPDATE USERGROUP SET GROUP_NAME='录入组' WHERE GROUP_ID=3"));
                exec(QStringLiteral("DELETE FROM SAVEMARK"));
            } else {
                QVERIFY(serverControl(QStringLiteral("stop")));
                QVERIFY(ModalDriver::click(d, QStringLiteral("cmdOK")));
                downTold = texts(msgs);
                QVERIFY(Platform::isLoaded<frmUserGroup>());
                QVERIFY(serverControl(QStringLiteral("start")));
                msgs.clear();
            }
            QVERIFY(ModalDriver::click(d, QStringLiteral("cmdOK")));
            told = texts(msgs);
            if (Platform::isLoaded<frmUserGroup>()) {
                msgs.answer(Platform::MsgNo); // not saved on the way out
                ModalDriver::click(d, QStringLiteral("cmdCancel"));
            }
        });
        QVERIFY2(firstTold.size() == 1 && firstTold.first().startsWith(Platform::kOutcomeUnknown),
                 qPrintable(firstTold.join('|')));
        const QString done = adding ? QStringLiteral("新增组成功！") : QStringLiteral("编辑组成功！");
        const QString stored =
            rows(QStringLiteral("SELECT GROUP_ID,GROUP_NAME,GROUP_DECS FROM USERGROUP WHERE GROUP_ID>=3"))
                .join('\n');
        if (meanwhile.startsWith(QLatin1String("other"))) {
            QCOMPARE(told.size(), 1);
            QVERIFY2(told.first().startsWith(Platform::kEarlierSaveStored + QLatin1Char('\n')) &&
                         told.first().contains(QStringLiteral("“组描述”")) &&
                         !told.first().contains(QStringLiteral("用户组名")) &&
                         !told.first().contains(QStringLiteral("成功")),
                     qPrintable(told.first()));
            QCOMPARE(stored, adding ? QStringLiteral("3|录入组|\n4|质检组|另一组")
                                    : QStringLiteral("3|质检组|另一组"));
        } else if (meanwhile == QLatin1String("lost")) {
            QCOMPARE(told, QStringList{Platform::kEarlierSaveNotStored + QLatin1Char('\n') + done});
            QCOMPARE(stored, adding ? QStringLiteral("3|录入组|\n4|质检组|") : QStringLiteral("3|质检组|"));
        } else {
            // Nothing could be learned, nothing written, and said once; then settled as stored.
            QCOMPARE(downTold.size(), 1);
            QVERIFY2(downTold.first().startsWith(Platform::kEarlierSaveNotYetKnown + QLatin1Char('\n')),
                     qPrintable(downTold.first()));
            QCOMPARE(told, QStringList{settledThen(done)});
            QCOMPARE(stored, adding ? QStringLiteral("3|录入组|\n4|质检组|") : QStringLiteral("3|质检组|"));
        }
        for (const QString& t : firstTold + told + downTold)
            QVERIFY2(!t.contains(QStringLiteral("已存在")) && !t.contains(QStringLiteral("失败")) &&
                         (meanwhile.startsWith(QLatin1String("other")) ||
                          !t.contains(QStringLiteral("其他操作员"))),
                     qPrintable(t));
        // The list shows what is stored.
        QCOMPARE(groupNames(w).count(QStringLiteral("质检组")), 1);
    }

    // Another clerk changed the operator while the outcome was unknown: the clerk's stored save is told as
    // stored, and the correction, or the same press again unchanged, is refused naming what the other
    // clerk changed.
    void otherClerksChangeStillRefused_data() {
        QTest::addColumn<bool>("corrected");
        QTest::newRow("corrected") << true;
        QTest::newRow("unchanged") << false;
    }
    void otherClerksChangeStillRefused() {
        QFETCH(bool, corrected);
        LOSTANSWER_REQUIRE_SERVER();
        Session s(Platform::DbPostgres);
        addGroup3();
        asPlainRole(s);
        Platform::MsgBoxRecorder msgs;
        frmUser* w = operatorsWindow();
        QVERIFY(w);
        clickGroup(w, 3);
        selectOperator(w, QStringLiteral("clerk"));
        QString refusal;
        ModalDriver dialog([&](QWidget* dlg) {
            auto* d = qobject_cast<frmUserDetail*>(dlg);
            QVERIFY(d);
            typeText(d->txtUserName, QStringLiteral("录入员甲"));
            pressLost([&] { QVERIFY(ModalDriver::click(d, QStringLiteral("cmdOK"))); });
            OtherClerk().run(QStringLiteral("UPDATE USERS SET USER_CODE='clerkX' WHERE USER_ID=2"));
            if (corrected) typeText(d->txtUserName, QStringLiteral("录入员乙"));
            msgs.clear();
            QVERIFY(ModalDriver::click(d, QStringLiteral("cmdOK")));
            refusal = msgs.lastText();
            QVERIFY(Platform::isLoaded<frmUserDetail>());
            msgs.answer(Platform::MsgNo); // not saved on the way out
            ModalDriver::click(d, QStringLiteral("cmdCancel"));
        });
        QVERIFY(ModalDriver::click(w, QStringLiteral("EditUser")));
        QVERIFY2(refusal.startsWith(Platform::kEarlierSaveStored + QLatin1Char('\n')) &&
                     refusal.contains(QStringLiteral("“用户代码”")) &&
                     refusal.contains(QStringLiteral("其他操作员")) &&
                     !refusal.contains(QStringLiteral("用户名称")) &&
                     !refusal.contains(QStringLiteral("成功")),
                 qPrintable(refusal));
        QCOMPARE(rows(QStringLiteral("SELECT USER_CODE,USER_NAME FROM USERS WHERE USER_ID=2")),
                 QStringList{QStringLiteral("clerkX|录入员甲")});
        QCOMPARE(gridRows(w), QStringList{QStringLiteral("clerkX|录入员甲")});
    }
};

QTEST_MAIN(tst_settle_shell)
#include "tst_settle_shell.moc"
