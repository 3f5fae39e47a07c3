// Every guarded window, opened the way the operator opens it: refused, it reads nothing (the rights lookup
// is the only statement), shows nothing and says nothing but the refusal; permitted, it opens as before.
#include "RightsFixture.h"
#include "salary/frmMoneyDetail.h"
#include "salary/mdlGzkq.h"
#include "shell/frmFrame.h"
#include "shell/frmMain.h"
#include "shell/mdlRule.h"

#include "DisplayGrid/DisplayGrid.h"
#include "NumberText/NumericText.h"
#include "data/Connection.h"
#include "ui/MsgBox.h"

#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QTableView>
#include <QToolBar>
#include <QtTest>
#include <algorithm>

using namespace MirtManage;
using namespace RightsFixture;
using Platform::ModalDriver;

namespace {
const QString kRefusal = QStringLiteral("对不起，你没有使用该窗口的权限!");

struct Road {
    const char* window;
    const char* key;              // the dispatcher's key that opens the window, or the way to its caller
    const char* caller = nullptr; // the window whose command opens it
    const char* command = nullptr;
};

const Road roads[] = {
    {"frmCodes", "dmsz"},
    {"frmMapFieldSturcture", "xsnlsz"},
    {"frmWarning", "jjxsz"},
    {"frmCompanyInfo", "gssz"},
    {"frmRetireAge", "txnlsz"},
    {"frmChangePassword", "xgmm"},
    {"frmUser", "czygl"},
    {"frmReportView", "bbcy"},
    {"frmPeopleModify", "xzcjry"},
    {"frmPeople", "rsxxgl"},
    {"frmMoney", "gzgl"},
    {"frmBxqk", "bxgl"},
    {"frmReportRsyb", "rsybb"},
    {"frmReportQkyb", "qkybb"},
    {"frmPeopleHmc", "zghmc"},
    {"frmReportYearSelect", "cbqk"},
    {"frmReportUpdateSelect", "qyjbqkb_mz"},
    {"frmTotalChart", "zglxtj"},
    {"frmTotalChart", "nltj"},
    {"frmMoneyDetail", "gzgl", "frmMoney", "cmdOK"},
    {"frmMoneyStruct", "gzgl", "frmMoneyDetail", "TableStruct"},
    {"frmPreview", "rsybb", "frmReportRsyb", "cmdOK"},
    {"frmReportUpload", "qyjbqkb_mz", "frmReportUpdateSelect", "cmdOk"},
};

// Group 3 holds every grant of group 2 except those for `window`.
void grantAllBut(const QString& window) {
    exec(QStringLiteral("DELETE FROM GRIGHT WHERE GROUP_ID=3"));
    exec(QStringLiteral("INSERT INTO GRIGHT (GROUP_ID,SYS_CODE,GROUP_CODE,MODULE_ID,FUNC_CODE) "
                        "SELECT 3,SYS_CODE,GROUP_CODE,GRIGHT.MODULE_ID,FUNC_CODE FROM GRIGHT,MODULES "
                        "WHERE GRIGHT.MODULE_ID=MODULES.MODULE_ID AND GROUP_ID=2 AND MODULE_CODE<>?"),
         {window});
}

bool isRightsLookup(const QString& sql) {
    return sql.contains(QLatin1String("FROM GRIGHT,MODULES"));
}

QStringList loadedNames() {
    QStringList names;
    for (QWidget* w : Platform::loadedForms())
        names << fnFormName(w);
    return names;
}

struct Outcome {
    QStringList statements; // from the step that opens the window on
    QStringList shown;      // the windows shown modally, and the modeless ones shown
    QStringList messages;
};

// Opens the window of `road` as the operator does. Statements are counted from the step that opens it:
// the dispatcher's key, or the caller's command.
void open(const Road& road, Outcome& out) {
    const QString caller = QString::fromLatin1(road.caller);
    const QString command = QString::fromLatin1(road.command);
    Platform::MsgBoxRecorder rec;
    Platform::StatementObserver heard;
    ModalDriver driver([&](QWidget* w) {
        const QString name = fnFormName(w);
        if (name == caller) {
            heard.clear();
            rec.clear();
            QVERIFY(ModalDriver::click(w, command));
        } else if (name == QLatin1String("frmMoney") && caller == QLatin1String("frmMoneyDetail")) {
            QVERIFY(ModalDriver::click(w, QStringLiteral("cmdOK"))); // the way to the salary sheet
        }
    });
    Platform::form<frmFrame>()->fnExecuteModule(QString::fromLatin1(road.key));
    if (caller == QLatin1String("frmMoneyDetail") || road.window == QLatin1String("frmMoneyDetail")) {
        // The month dialog opens the sheet from its timer.
        QTest::qWait(50);
        if (caller == QLatin1String("frmMoneyDetail")) {
            frmMoneyDetail* sheet = Platform::loadedForm<frmMoneyDetail>();
            QVERIFY(sheet);
            heard.clear();
            rec.clear();
            QVERIFY2(ModalDriver::click(sheet, command), "the sheet's command");
        }
    }
    QCoreApplication::processEvents();
    out.statements = heard.statements();
    for (const QString& s : driver.shown())
        out.shown << s.section(QLatin1Char(':'), -1);
    for (QWidget* w : Platform::loadedForms())
        if (w->isVisible()) out.shown << fnFormName(w);
    for (const Platform::MsgRecord& m : rec.messages())
        out.messages << m.text;
}
// A control of the window that takes the focus on a click, as a clerk's click into the window would.
QWidget* clickable(QWidget* window) {
    for (QWidget* w : window->findChildren<QWidget*>())
        if ((w->focusPolicy() & Qt::ClickFocus) && w->isVisible() && w->isEnabled() && w->width() > 4 &&
            w->height() > 4)
            return w;
    return nullptr;
}
} // namespace

class tst_windowguard : public QObject {
    Q_OBJECT

private slots:
    void init() { TestSupport::usePrivateSettings(); }

    void refusedWindowsReadNothing_data() { TestSupport::addEngineRows(); }
    void refusedWindowsReadNothing() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addGroup3();
        QDir().mkpath(s.home.file(QStringLiteral("report")));
        QVERIFY(QFile::copy(TestSupport::deliveredDir() + QStringLiteral("/report/rs_month_new.cll"),
                            s.home.file(QStringLiteral("report/rs_month_new.cll"))));
        for (const Road& road : roads) {
            const QString window = QString::fromLatin1(road.window);
            const QByteArray what = QByteArray(road.window) + ' ' + road.key;
            {
                Platform::MsgBoxRecorder quiet;
                Platform::form<frmMain>()->show(); // always there under the windows
                Platform::form<frmFrame>();
            }
            grantAllBut(window);
            RightsFixture::loginAs(2);
            Outcome refused;
            open(road, refused);
            // The rights lookups only: the refused window's, after the caller's button's own when a button
            // opened it.
            QVERIFY2(!refused.statements.isEmpty() && refused.statements.size() <= 2 &&
                         std::all_of(refused.statements.begin(), refused.statements.end(), isRightsLookup),
                     what + ": " + refused.statements.join(QLatin1String(" | ")).toUtf8());
            QVERIFY2(refused.messages == QStringList{kRefusal},
                     what + ": " + refused.messages.join('|').toUtf8());
            QVERIFY2(!refused.shown.contains(window), what);
            QVERIFY2(!loadedNames().contains(window), what);
            if (window == QLatin1String("frmPeople"))
                QVERIFY(!Platform::form<frmMain>()->CoolBar1()->isVisible()); // its toolbar goes too
            Platform::destroyAllForms();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

            RightsFixture::loginAs(1);
            {
                Platform::MsgBoxRecorder quiet;
                Platform::form<frmMain>()->show();
                Platform::form<frmFrame>();
            }
            Outcome permitted;
            open(road, permitted);
            QVERIFY2(!permitted.statements.isEmpty() && isRightsLookup(permitted.statements.first()), what);
            QVERIFY2(!permitted.messages.contains(kRefusal), what);
            QVERIFY2(permitted.shown.contains(window), what + ": " + permitted.shown.join(' ').toUtf8());
            Platform::destroyAllForms();
            QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        }
    }

    // The logged-in operator deleted by another clerk while three inner windows are open, the salary sheet in
    // front: typing into the sheet's cell is refused with the operator message when the entry ends, nothing
    // stored; each click on another inner window gives one message, and every window stays open as it is.
    void operatorGoneIsStoppedOncePerAction_data() { TestSupport::addEngineRows(); }
    void operatorGoneIsStoppedOncePerAction() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addGroup3();
        grantAllBut(QStringLiteral("-"));
        exec(QStringLiteral("INSERT INTO MIRTPEOPLE (ID,XM,XB,JKCJ,BM,JCRQ,LCRQ,YXX,RYZT) VALUES "
                            "(1,'人1',1,1,0,?,?,0,1)"),
             {QDate(2000, 1, 1), QDate(2999, 12, 12)});
        exec(QStringLiteral("INSERT INTO MONTHDATE (YD,YF,KSRQ,JSRQ,YCQ) VALUES (2008,3,?,?,22)"),
             {QDate(2008, 2, 26), QDate(2008, 3, 25)});
        fnInitGzkq(2008);
        RightsFixture::loginAs(2);
        Platform::MsgBoxRecorder msgs;
        frmMain* main = Platform::form<frmMain>();
        main->show();
        QVERIFY(QTest::qWaitForWindowActive(main));
        Platform::form<frmFrame>()->fnExecuteModule(QStringLiteral("dmsz"));
        Platform::form<frmFrame>()->fnExecuteModule(QStringLiteral("czygl"));
        frmMoneyDetail* sheet = Platform::form<frmMoneyDetail>();
        QVERIFY2(sheet, qPrintable(msgs.lastText()));
        sheet->setCurrentYear(2008);
        sheet->setCurrentMonth(3);
        sheet->setStartDate(QStringLiteral("2008-02-26"));
        sheet->setEndDate(QStringLiteral("2008-03-25"));
        sheet->setYcqField(fnGzkqField(QStringLiteral("YCQ"), 3));
        sheet->setSjcqField(fnGzkqField(QStringLiteral("SJCQ"), 3));
        sheet->setYgzField(fnGzkqField(QStringLiteral("MONEY"), 3));
        sheet->fnInitForm();
        Platform::showMdiChild(sheet);
        QTRY_COMPARE(main->MdiArea()->activeSubWindow()->widget(), sheet);
        const QList<QWidget*> open = Platform::loadedForms();
        QWidget* codes = nullptr;
        QWidget* users = nullptr;
        for (QWidget* w : open) {
            if (fnFormName(w) == QLatin1String("frmCodes")) codes = w;
            if (fnFormName(w) == QLatin1String("frmUser")) users = w;
        }
        QVERIFY(codes && users);
        auto* view = sheet->grid_Money->findChild<QTableView*>(QStringLiteral("grid"));
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(0, 7)).center());
        QLineEdit* box = sheet->txtValue->txtNumeric();
        QTRY_VERIFY(box->hasFocus());
        msgs.clear();

        OtherClerk other;
        other.run(QStringLiteral("DELETE FROM USERS WHERE USER_ID=2"));
        for (const QChar ch : QStringLiteral("4242")) {
            QTest::qWait(40);
            QTest::keyClick(box, ch.toLatin1());
        }
        QTest::qWait(40);
        QCOMPARE(msgs.count(), 0); // told when the entry ends
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(msgs.count(), 1);
        QCOMPARE(msgs.lastText(), kOperatorChanged);
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GZKQ WHERE MONEY3 IS NOT NULL")), 0);
        QCOMPARE(sheet->grid_Money->getCellText(1, 8), QString());
        QCOMPARE(box->text(), QString());

        // A click on each window behind: one message for each click, whichever window it reached.
        for (QWidget* behind : {codes, users}) {
            msgs.clear();
            QWidget* target = clickable(behind);
            QVERIFY(target);
            QTest::mouseClick(target, Qt::LeftButton, {}, target->rect().center());
            QTest::qWait(100);
            QCOMPARE(msgs.count(), 1);
            QCOMPARE(msgs.lastText(), kOperatorChanged);
            QCOMPARE(Platform::loadedForms(), open); // every window as it was
            for (QWidget* w : {codes, users, static_cast<QWidget*>(sheet), static_cast<QWidget*>(main)})
                QVERIFY2(w->isVisible(), qPrintable(fnFormName(w)));
        }
    }
};

QTEST_MAIN(tst_windowguard)
#include "tst_windowguard.moc"
