#include "SalaryFixture.h"
#include "personnel/frmPeople.h"
#include "salary/frmMoneyDetail.h"
#include "salary/mdlGzkq.h"
#include "settings/frmWarning.h"
#include "shell/frmMain.h"
#include "shell/mdlRule.h"

#include "DisplayGrid/DisplayGrid.h"
#include "NumberText/NumericText.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"

#include <QApplication>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QTimer>
#include <QToolBar>
#include <QtTest>

#include <functional>
#include <thread>

using namespace MirtManage;
using namespace RightsFixture;
using Platform::Connection;
using Platform::DbError;
using Platform::MsgBoxRecorder;
using SalaryFixture::texts;
using SalaryFixture::typeSalary;

namespace {

const QString kButtonRefused = QStringLiteral("对不起，你没有权限使用此项功能！");
const QString kWindowRefused = QStringLiteral("对不起，你没有使用该窗口的权限!");

// The throwaway server's control from tools/with-postgres.sh: "stop", "start" or "restart".
bool serverControl(const QString& action) {
    const QString ctl = qEnvironmentVariable("MIRT_TEST_PG_CTL");
    return !ctl.isEmpty() && QProcess::execute(ctl, {action}) == 0;
}

#define REQUIRE_SERVER_CONTROL()                                                                             \
    if (qEnvironmentVariableIsEmpty("MIRT_TEST_PG_CTL")) {                                                   \
        if (TestSupport::postgresRequired()) QFAIL("no control of the test server (MIRT_TEST_PG_CTL)");      \
        QSKIP("no control of the test server");                                                              \
    }

// The server stopped for the scope, started again whatever happens.
struct ServerStopped {
    ServerStopped() { ok = serverControl(QStringLiteral("stop")); }
    ~ServerStopped() { serverControl(QStringLiteral("start")); }
    bool ok;
};

// Every link of the test's clients to its database goes: the server restarted, or each backend ended.
void dropLinks(const QString& how, const Platform::ConnectionInfo& info) {
    if (how == QLatin1String("restart")) {
        QVERIFY(serverControl(QStringLiteral("restart")));
        return;
    }
    Connection admin;
    admin.open(info);
    const QString others = QStringLiteral(
        "FROM pg_stat_activity WHERE datname = current_database() AND pid <> pg_backend_pid() AND "
        "backend_type = 'client backend'");
    QVERIFY(admin.query(QStringLiteral("SELECT COUNT(*) ") + others).value(0).toInt() > 0);
    // Ended again while any is left: one still starting up is not yet listed the first time.
    QTRY_COMPARE((admin.query(QStringLiteral("SELECT pg_terminate_backend(pid) ") + others),
                  admin.query(QStringLiteral("SELECT COUNT(*) ") + others).value(0).toInt()),
                 0);
}

void addDropRows() {
    QTest::addColumn<QString>("how");
    QTest::newRow("server restarted") << QStringLiteral("restart");
    QTest::newRow("backends ended") << QStringLiteral("terminate");
}

QVariant backend(const Connection& c) {
    return c.query(QStringLiteral("SELECT pg_backend_pid()")).value(0);
}

// Neither rights message, whatever the failure.
void verifyNoRightsMessage(const MsgBoxRecorder& rec) {
    for (const QString& t : texts(rec)) {
        QVERIFY2(!t.contains(kButtonRefused) && !t.contains(kWindowRefused), qPrintable(t));
        QVERIFY2(!t.contains(QStringLiteral("未知数据库错误")), qPrintable(t));
    }
}

// --- the open windows ---

// The personnel list as the dispatcher opens it, after its first fill.
frmPeople* openList() {
    frmMain* main = Platform::form<frmMain>();
    main->show();
    main->CoolBar1()->show();
    QPointer<frmPeople> w = Platform::form<frmPeople>();
    Platform::showMdiChild(w);
    if (!QTest::qWaitForWindowActive(main)) return nullptr;
    if (!QTest::qWaitFor([&] { return !w || !w->sql().isEmpty(); }, 3000)) return nullptr;
    return w;
}

void selectPerson(frmPeople* w, int id) {
    for (int r = 1; r < w->GridDetail->Rows(); ++r)
        if (w->GridDetail->getCellText(r, 1) == QString::number(id)) {
            w->GridDetail->setRow(r);
            return;
        }
    QFAIL("row not found");
}

void addPeople() {
    for (int id : {1, 2})
        exec(QStringLiteral("INSERT INTO MIRTPEOPLE (ID,XM,XB,JKCJ,BM,JCRQ,LCRQ,YXX,RYZT) VALUES "
                            "(?,?,1,1,0,?,?,0,1)"),
             {id, QStringLiteral("人%1").arg(id), QDate(2000, 1, 1), QDate(2999, 12, 12)});
    fnInitGzkq(2008);
}

// The salary sheet of March 2008 as its dialog hands it over.
frmMoneyDetail* openSheet() {
    return SalaryFixture::openSalarySheet(2008, 3, QStringLiteral("2008-02-26"),
                                          QStringLiteral("2008-03-25"));
}

QString storedSalary() {
    const QStringList r = rows(QStringLiteral("SELECT MONEY3 FROM GZKQ WHERE MONEYYEAR=2008 AND PEOPLEID=1"));
    return r.value(0);
}

frmWarning* openWarning() {
    frmWarning* w = Platform::form<frmWarning>();
    w->show();
    return w;
}

void typeWarning(frmWarning* w, const QString& percent) {
    w->txt_fsc->setFocus();
    w->txt_fsc->selectAll();
    QTest::keyClicks(w->txt_fsc, percent);
    QTest::keyClick(w->txt_fsc, Qt::Key_Tab);
    QCOMPARE(w->txt_fsc->text(), percent);
}

QString storedWarning() {
    return rows(QStringLiteral("SELECT FSCRYBL FROM COMPANYINFO")).value(0);
}

// Closes each real message box as it opens, as the clerk answering it, and keeps its text.
struct BoxAnswerer : QObject {
    QStringList texts;
    QTimer timer;
    BoxAnswerer() {
        connect(&timer, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible() || box->property("answered").toBool()) return;
            box->setProperty("answered", true);
            texts << box->text();
            QAbstractButton* b = box->defaultButton() ? box->defaultButton() : box->buttons().value(0);
            QPointer<QWidget> owner = box->parentWidget() ? box->parentWidget()->window() : nullptr;
            if (b) b->click();
            // As a desktop does, the program is without the focus for a moment as the box closes, and the
            // window the box belonged to is active again after it.
            QTimer::singleShot(0, this, [owner] {
                QEvent away(QEvent::ApplicationDeactivate);
                QCoreApplication::sendEvent(qApp, &away);
                QEvent back(QEvent::ApplicationActivate);
                QCoreApplication::sendEvent(qApp, &back);
                if (owner) owner->activateWindow();
            });
        });
        timer.start(10);
    }
};

} // namespace

class tst_reconnect : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::usePrivateSettings(); }

    // A link the server dropped is opened again at its next use: a read, a requery and a write outside a
    // transaction go ahead, the write done once. A transaction the drop cut off fails with the link's
    // reason, nothing of it is sent again, and the next one works.
    void droppedLinkReopens_data() { addDropRows(); }
    void droppedLinkReopens() {
        QFETCH(QString, how);
        MIRT_REQUIRE_ENGINE(Platform::DbPostgres);
        REQUIRE_SERVER_CONTROL();
        TestSupport::ScratchDb db(Platform::DbPostgres);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()));
        c.execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, N INTEGER)"));
        c.execute(QStringLiteral("INSERT INTO T VALUES (1, 0)"));
        const auto n = [&] {
            return c.query(QStringLiteral("SELECT N FROM T WHERE ID = 1")).value(0).toInt();
        };

        Platform::Recordset rs = c.query(QStringLiteral("SELECT N FROM T"));
        QVariant first = backend(c);
        dropLinks(how, db.info());
        MIRT_NOTHROW(QCOMPARE(n(), 0));
        QVERIFY(backend(c) != first);

        first = backend(c);
        dropLinks(how, db.info());
        MIRT_NOTHROW(rs.requery());
        QCOMPARE(rs.recordCount(), 1);
        QVERIFY(backend(c) != first);

        dropLinks(how, db.info());
        MIRT_NOTHROW(QCOMPARE(c.execute(QStringLiteral("UPDATE T SET N = N + 1 WHERE ID = 1")), 1));
        QCOMPARE(n(), 1);

        c.beginTransaction();
        c.execute(QStringLiteral("INSERT INTO T VALUES (2, 0)"));
        dropLinks(how, db.info());
        try {
            c.execute(QStringLiteral("INSERT INTO T VALUES (3, 0)"));
            QFAIL("a statement ran outside the transaction it belonged to");
        } catch (const DbError& e) {
            QVERIFY2(e.isDisconnected(), qPrintable(e.description()));
            QVERIFY2(e.description().startsWith(QStringLiteral("与数据库的连接已断开\n")) &&
                         e.description().size() > 12,
                     qPrintable(e.description()));
        }
        try {
            c.commit();
            QFAIL("a transaction cut off was reported committed");
        } catch (const DbError& e) {
            QVERIFY2(e.isDisconnected(), qPrintable(e.description()));
        }
        c.rollback();
        QCOMPARE(c.query(QStringLiteral("SELECT COUNT(*) FROM T")).value(0).toInt(), 1);
        MIRT_NOTHROW(c.beginTransaction(); c.execute(QStringLiteral("INSERT INTO T VALUES (4, 0)"));
                     c.commit());
        QCOMPARE(c.query(QStringLiteral("SELECT COUNT(*) FROM T")).value(0).toInt(), 2);
    }

    // A write whose link drops while it runs is never sent again: it fails with the reason and the row
    // is as the server left it.
    void writeCutOffIsNotSentAgain() {
        MIRT_REQUIRE_ENGINE(Platform::DbPostgres);
        TestSupport::ScratchDb db(Platform::DbPostgres);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()));
        c.execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, N INTEGER)"));
        c.execute(QStringLiteral("INSERT INTO T VALUES (1, 0)"));
        const QVariant pid = backend(c);
        std::thread killer([info = db.info(), pid] {
            Connection admin;
            admin.open(info);
            admin.query(QStringLiteral("SELECT pg_sleep(0.5), pg_terminate_backend(?)"), {pid});
        });
        int number = 0;
        QString reason;
        try {
            c.execute(QStringLiteral("UPDATE T SET N = N + 1 WHERE ID = 1 AND pg_sleep(3) IS NOT NULL"));
        } catch (const DbError& e) {
            number = e.number();
            reason = e.description();
        }
        killer.join();
        QCOMPARE(number, int(DbError::Disconnected));
        QVERIFY2(reason.startsWith(QStringLiteral("与数据库的连接已断开\n")), qPrintable(reason));
        QCOMPARE(c.query(QStringLiteral("SELECT N FROM T WHERE ID = 1")).value(0).toInt(), 0);
    }

    // A server that does not come back: reads and writes fail with the connection message and the
    // server's reason, and work again once it is back.
    void serverGoneGivesItsReason() {
        MIRT_REQUIRE_ENGINE(Platform::DbPostgres);
        REQUIRE_SERVER_CONTROL();
        TestSupport::ScratchDb db(Platform::DbPostgres);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()));
        c.execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, N INTEGER)"));
        {
            ServerStopped down;
            QVERIFY(down.ok);
            for (bool write : {false, true}) {
                try {
                    if (write)
                        c.execute(QStringLiteral("INSERT INTO T VALUES (1, 0)"));
                    else
                        c.query(QStringLiteral("SELECT COUNT(*) FROM T"));
                    QFAIL("a stopped server answered");
                } catch (const DbError& e) {
                    QVERIFY2(e.isDisconnected(), qPrintable(e.description()));
                    const QStringList lines = e.description().split(QLatin1Char('\n'));
                    QCOMPARE(lines.size(), 2);
                    QCOMPARE(lines[0], QStringLiteral("连接数据库失败!"));
                    QVERIFY(!lines[1].isEmpty());
                }
            }
        }
        MIRT_NOTHROW(c.execute(QStringLiteral("INSERT INTO T VALUES (1, 0)")));
        QCOMPARE(c.query(QStringLiteral("SELECT COUNT(*) FROM T")).value(0).toInt(), 1);
    }

    // The personnel list, the warning line and the salary sheet open while every link drops: the next
    // salary cell, the dialog's OK and the list's button work, with no message; with the server gone
    // they fail with the connection's reason, never a rights message, and every button stays usable.
    void openWindowsCarryOn_data() { addDropRows(); }
    void openWindowsCarryOn() {
        QFETCH(QString, how);
        MIRT_REQUIRE_ENGINE(Platform::DbPostgres);
        REQUIRE_SERVER_CONTROL();
        Session s(Platform::DbPostgres);
        addPeople();
        MsgBoxRecorder rec;
        frmPeople* list = openList();
        QVERIFY(list);
        frmMoneyDetail* sheet = openSheet();
        frmWarning* warning = openWarning();
        QVERIFY(warning);
        rec.clear(); // the list's reminder of the ratios

        dropLinks(how, strConnection);
        typeSalary(sheet, QStringLiteral("1500"));
        QCOMPARE(storedSalary(), QStringLiteral("1500"));
        typeWarning(warning, QStringLiteral("37"));
        QTest::mouseClick(warning->cmdOK, Qt::LeftButton);
        QCOMPARE(storedWarning(), QStringLiteral("37"));
        QCOMPARE(texts(rec), QStringList{QStringLiteral("保存数据成功！")});
        rec.clear();

        dropLinks(how, strConnection);
        Platform::showMdiChild(list);
        selectPerson(list, 2);
        frmMain* main = Platform::form<frmMain>();
        main->Toolbar1()->button(QStringLiteral("Deleted"))->trigger();
        QCOMPARE(rows(QStringLiteral("SELECT YXX FROM MIRTPEOPLE WHERE ID=2")), QStringList{"1"});
        QCOMPARE(rec.count(), 2); // the question, then the success
        QCOMPARE(rec.lastText(), QStringLiteral("删除人员（人2）成功！"));
        rec.clear();

        // The server gone: each action fails with the connection's reason, and nothing is greyed.
        warning = openWarning();
        QVERIFY(warning);
        {
            ServerStopped down;
            QVERIFY(down.ok);
            // Coming back to the sheet may first say that its rights could not be read; the cell then fails
            // with the same reason.
            typeSalary(sheet, QStringLiteral("7"));
            QVERIFY(rec.count() >= 1);
            QVERIFY2(texts(rec).last().startsWith(QStringLiteral("保存数据失败！")) &&
                         texts(rec).last().contains(QStringLiteral("您输入的7未保存")) &&
                         texts(rec).last().contains(QStringLiteral("\n连接数据库失败!\n")),
                     qPrintable(texts(rec).join('|')));
            verifyNoRightsMessage(rec);
            rec.clear();

            typeWarning(warning, QStringLiteral("41"));
            QTest::mouseClick(warning->cmdOK, Qt::LeftButton);
            QCOMPARE(rec.count(), 1);
            QVERIFY2(rec.lastText().startsWith(QStringLiteral("无法读取数据库！\n连接数据库失败!\n")),
                     qPrintable(rec.lastText()));
            QVERIFY(warning->cmdOK->isEnabled());
            QVERIFY(warning->isVisible());
            rec.clear();

            selectPerson(list, 1);
            main->Toolbar1()->button(QStringLiteral("Deleted"))->trigger();
            QCOMPARE(rec.count(), 1);
            QVERIFY2(rec.lastText().startsWith(QStringLiteral("无法读取数据库！\n连接数据库失败!\n")),
                     qPrintable(rec.lastText()));
            QVERIFY(main->Toolbar1()->isButtonEnabled(QStringLiteral("Deleted")));
            rec.clear();
        }
        // Back: the same presses go ahead.
        QTest::mouseClick(warning->cmdOK, Qt::LeftButton);
        QCOMPARE(storedWarning(), QStringLiteral("41"));
        main->Toolbar1()->button(QStringLiteral("Deleted"))->trigger();
        QCOMPARE(rows(QStringLiteral("SELECT YXX FROM MIRTPEOPLE WHERE ID=1")), QStringList{"1"});
        verifyNoRightsMessage(rec);
    }

    // With the server stopped, the warning line shown modally over the main window as the dispatcher shows
    // it: Cancel, Esc and Alt+Q close it without a box; OK by the mouse, by Alt+O or by Space gives one box,
    // that the rights could not be read, runs nothing and leaves the dialog open, however the desktop hands
    // the focus back after the box.
    void onePressOneBoxWithTheServerStopped() {
        MIRT_REQUIRE_ENGINE(Platform::DbPostgres);
        REQUIRE_SERVER_CONTROL();
        Session s(Platform::DbPostgres);
        addPeople();
        frmMain* main = Platform::form<frmMain>();
        main->show();
        QVERIFY(QTest::qWaitForWindowActive(main));
        struct Case {
            const char* what;
            std::function<void(frmWarning*)> press;
            bool stays; // OK: one box, the dialog stays
        };
        const auto key = [](Qt::Key k, Qt::KeyboardModifiers m) {
            return [k, m](frmWarning* w) { QTest::keyClick(w, k, m); };
        };
        const Case cases[] = {
            {"Cancel", [](frmWarning* w) { QTest::mouseClick(w->cmdCancel, Qt::LeftButton); }, false},
            {"Esc", key(Qt::Key_Escape, Qt::NoModifier), false},
            {"Alt+Q", key(Qt::Key_Q, Qt::AltModifier), false},
            {"OK", [](frmWarning* w) { QTest::mouseClick(w->cmdOK, Qt::LeftButton); }, true},
            {"Alt+O", key(Qt::Key_O, Qt::AltModifier), true},
            {"Space on OK",
             [](frmWarning* w) {
                 w->cmdOK->setFocus();
                 QTest::keyClick(w->cmdOK, Qt::Key_Space);
             },
             true},
        };
        const QString before = storedWarning();
        for (const Case& c : cases) {
            const QString what = QString::fromUtf8(c.what);
            frmWarning* w = Platform::form<frmWarning>();
            QPointer<frmWarning> open(w);
            BoxAnswerer boxes;
            bool active = false, stopped = false, stayed = false;
            QTimer::singleShot(0, w, [&] {
                active = QTest::qWaitForWindowActive(w);
                if (active) {
                    ServerStopped down;
                    stopped = down.ok;
                    c.press(w);
                    QTest::qWait(400); // the box, the focus coming back, and a shortcut's animated click
                    stayed = open && open->isVisible();
                }
                if (open && Platform::isLoaded<frmWarning>()) Platform::unloadForm(open);
            });
            Platform::showModal(w);
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
            QVERIFY2(active && stopped, qPrintable(what));
            QVERIFY2(stayed == c.stays, qPrintable(what));
            if (c.stays)
                QVERIFY2(boxes.texts.size() == 1 &&
                             boxes.texts.first().startsWith(QStringLiteral("无法读取数据库！\n")),
                         qPrintable(what + ": " + boxes.texts.join('|')));
            else
                QVERIFY2(boxes.texts.isEmpty(), qPrintable(what + ": " + boxes.texts.join('|')));
        }
        QCOMPARE(storedWarning(), before);

        // The salary sheet's Exit: closed, no box.
        frmMoneyDetail* sheet = openSheet();
        QVERIFY(QTest::qWaitForWindowExposed(sheet));
        QPointer<frmMoneyDetail> open(sheet);
        {
            ServerStopped down;
            QVERIFY(down.ok);
            BoxAnswerer boxes;
            sheet->Toolbar1->button(QStringLiteral("Exit"))->trigger();
            QTest::qWait(300);
            QVERIFY2(boxes.texts.isEmpty(), qPrintable(boxes.texts.join('|')));
            QVERIFY(!open || !open->isVisible());
        }
    }

    // SQLite: a file another program holds for writing keeps the busy message, in the sheet's cells and
    // in a dialog's save; the buttons stay usable and work once the file is free.
    void heldFileKeepsTheBusyMessage() {
        Session s(Platform::DbSqlite);
        strConnection.busyTimeoutMs = 200;
        cnnMain.open(strConnection);
        addPeople();
        MsgBoxRecorder rec;
        frmMoneyDetail* sheet = openSheet();
        frmWarning* warning = openWarning();
        QVERIFY(warning);

        {
            Connection other;
            other.open(strConnection);
            other.beginTransaction();
            other.execute(QStringLiteral("UPDATE COMPANYINFO SET DH=DH"));
            typeSalary(sheet, QStringLiteral("8"));
            QVERIFY(rec.count() >= 1);
            const QString told = rec.messages().first().text;
            QVERIFY2(told.startsWith(QStringLiteral("保存数据失败！")) &&
                         told.contains(QStringLiteral("您输入的8未保存")) &&
                         told.contains(QStringLiteral("\n数据库忙")),
                     qPrintable(told));
            rec.clear();
            typeWarning(warning, QStringLiteral("43"));
            QTest::mouseClick(warning->cmdOK, Qt::LeftButton);
            QCOMPARE(rec.count(), 1);
            QVERIFY2(rec.lastText().contains(QStringLiteral("数据库忙")), qPrintable(rec.lastText()));
            verifyNoRightsMessage(rec);
            QVERIFY(warning->cmdOK->isEnabled());
            rec.clear();
        }
        QTest::mouseClick(warning->cmdOK, Qt::LeftButton);
        QCOMPARE(storedWarning(), QStringLiteral("43"));
        QCOMPARE(texts(rec), QStringList{QStringLiteral("保存数据成功！")});
    }

    // Grants that cannot be read grant nothing and refuse nothing: a press says the database could not be
    // read, with the reason, runs nothing and leaves its button as it was; a window not yet open stays
    // closed, an open one stays open.
    void unreadableRightsRefuseNothing_data() { TestSupport::addEngineRows(); }
    void unreadableRightsRefuseNothing() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addPeople();
        MsgBoxRecorder rec;
        frmPeople* list = openList();
        QVERIFY(list);
        frmWarning* warning = openWarning();
        QVERIFY(warning);
        rec.clear(); // the list's reminder of the ratios
        const QStringList before = rows(QStringLiteral("SELECT ID,YXX FROM MIRTPEOPLE"));
        exec(QStringLiteral("ALTER TABLE GRIGHT RENAME TO GRIGHT_AWAY"));

        typeWarning(warning, QStringLiteral("44"));
        QTest::mouseClick(warning->cmdOK, Qt::LeftButton);
        selectPerson(list, 1);
        frmMain* main = Platform::form<frmMain>();
        main->Toolbar1()->button(QStringLiteral("Deleted"))->trigger();
        QVERIFY(!main->Toolbar1()->mayPress(QStringLiteral("Edit")));
        QVERIFY(!Platform::form<frmMoneyDetail>());
        QCOMPARE(rec.count(), 4);
        for (const QString& t : texts(rec)) {
            QVERIFY2(t.startsWith(QStringLiteral("无法读取数据库！\n")), qPrintable(t));
            QVERIFY2(t.contains(QStringLiteral("gright"), Qt::CaseInsensitive), qPrintable(t));
        }
        QVERIFY(warning->cmdOK->isEnabled());
        for (const char* key : {"Deleted", "Edit"})
            QVERIFY(main->Toolbar1()->isButtonEnabled(QLatin1String(key)));
        QVERIFY(Platform::isLoaded<frmPeople>());
        QCOMPARE(rows(QStringLiteral("SELECT ID,YXX FROM MIRTPEOPLE")), before);
        QVERIFY(storedWarning() != QStringLiteral("44"));
        rec.clear();

        exec(QStringLiteral("ALTER TABLE GRIGHT_AWAY RENAME TO GRIGHT"));
        QTest::mouseClick(warning->cmdOK, Qt::LeftButton);
        QCOMPARE(storedWarning(), QStringLiteral("44"));
        main->Toolbar1()->button(QStringLiteral("Deleted"))->trigger();
        QCOMPARE(rows(QStringLiteral("SELECT YXX FROM MIRTPEOPLE WHERE ID=1")), QStringList{"1"});
    }

    // An operator deleted or changed since the login: one box per key press, which says to quit and log
    // in again.
    void changedOperatorOneBoxPerPress_data() { TestSupport::addEngineRows(); }
    void changedOperatorOneBoxPerPress() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addPeople();
        addGroup3();
        for (const char* key : {"New", "Edit", "Deleted", "Search"})
            grant(3, QStringLiteral("frmPeople"), QLatin1String(key));
        loginAs(2);
        frmPeople* list = nullptr;
        {
            MsgBoxRecorder reminder; // the list's reminder of the ratios
            list = openList();
        }
        QVERIFY(list);
        {
            Connection other;
            other.open(strConnection);
            other.execute(QStringLiteral("DELETE FROM USERS WHERE USER_ID=2"));
        }
        QPointer<frmPeople> open(list);
        BoxAnswerer boxes;
        list->GridDetail->setFocus();
        QTest::keyClick(list->GridDetail, Qt::Key_D, Qt::AltModifier);
        QTest::qWait(300);
        QCOMPARE(boxes.texts, QStringList{kOperatorChanged});
        QCOMPARE(kOperatorChanged.split(QLatin1Char('\n')).size(), 2);
        QVERIFY(kOperatorChanged.endsWith(QStringLiteral("请先退出本程序，然后重新启动并登录!")));
        list->GridDetail->setFocus();
        QTest::keyClick(list->GridDetail, Qt::Key_N, Qt::AltModifier);
        QTest::qWait(300);
        QCOMPARE(boxes.texts, (QStringList{kOperatorChanged, kOperatorChanged}));
        // The list the clerk works in is refused its commands, and is not checked and closed again as the
        // program gets the focus back.
        QVERIFY(open);
        QVERIFY(open->isVisible());
        Platform::KeyedToolBar* bar = Platform::form<frmMain>()->Toolbar1();
        QWidget* edit = bar->widgetForAction(bar->button(QStringLiteral("Edit")));
        QVERIFY(edit && edit->isEnabled());
        QTest::mouseClick(edit, Qt::LeftButton);
        QTest::qWait(300);
        QCOMPARE(boxes.texts, (QStringList{kOperatorChanged, kOperatorChanged, kOperatorChanged}));
        QVERIFY(open);
        QCOMPARE(rows(QStringLiteral("SELECT YXX FROM MIRTPEOPLE")), (QStringList{"0", "0"}));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE")), 2);
    }
};

QTEST_MAIN(tst_reconnect)
#include "tst_reconnect.moc"
