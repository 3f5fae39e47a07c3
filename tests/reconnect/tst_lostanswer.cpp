#include "LostAnswer.h"
#include "PeopleFixture.h"
#include "SalaryFixture.h"
#include "personnel/frmExchangeJKCJ.h"
#include "personnel/frmExchangeRylx.h"
#include "personnel/frmPeopleModify.h"
#include "personnel/frmRetire.h"
#include "personnel/frmTurn.h"
#include "personnel/frmTurnInfo.h"
#include "personnel/mdlPeopleSaveData.h"
#include "salary/frmBxqkDetail.h"
#include "salary/frmMoneyDetail.h"
#include "salary/mdlGzkq.h"
#include "settings/frmCompanyInfo.h"
#include "settings/mdlCompanyInfo.h"
#include "shell/frmRight.h"
#include "shell/mdlCodesMap.h"

#include "DisplayGrid/DisplayGrid.h"
#include "NumberText/NumericText.h"
#include "RelationLink/cmbRelationLink.h"
#include "data/Connection.h"
#include "data/DbError.h"
#include "data/LoadedRow.h"
#include "data/UnsettledSave.h"
#include "personnel/HumanCard.h"
#include "ui/Clock.h"
#include "ui/DateField.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"

#include <QDateEdit>
#include <QDeadlineTimer>
#include <QLineEdit>
#include <QListWidget>
#include <QProcess>
#include <QSemaphore>
#include <QTableView>
#include <QThread>
#include <QTreeWidget>
#include <QtTest>

#include <atomic>
#include <functional>
#include <memory>
#include <optional>

using namespace MirtManage;
using namespace PeopleFixture;
using namespace LostAnswer;
using Platform::Connection;
using Platform::DbError;
using Platform::ModalDriver;
using RightsFixture::count;
using RightsFixture::exec;
using RightsFixture::rows;
using SalaryFixture::texts;

namespace {

// The relay holds the clerk's next COMMIT (or its answer), the server stops meanwhile, and then the held
// link drops: with no server to ask, the press cannot learn its outcome. finish() starts the server again
// (once the press has returned), unless told to leave it stopped.
class HeldWhileStopped {
public:
    HeldWhileStopped(Relay& relay, Relay::Hold what) : m_relay(relay) {
        relay.hold(what);
        m_thread.reset(QThread::create([this] {
            m_ok = m_relay.waitHeld(20000) && serverControl(QStringLiteral("stop"));
            m_relay.hold(Relay::Nothing);
            m_relay.drop();
        }));
        m_thread->start();
    }
    ~HeldWhileStopped() { finish(); }
    bool finish(bool start = true) {
        if (m_thread) {
            m_thread->wait(QDeadlineTimer(60000));
            m_thread.reset();
            if (start) m_ok = serverControl(QStringLiteral("start")) && m_ok;
        }
        return m_ok;
    }

private:
    Relay& m_relay;
    std::atomic<bool> m_ok{false};
    std::unique_ptr<QThread> m_thread;
};

// --- the windows ---

void addValidPerson(int id) {
    addPerson(id, {{QStringLiteral("BM"), 2}, {QStringLiteral("GZ"), 2}});
}

frmMoneyDetail* openMarch2004Sheet() {
    return SalaryFixture::openSalarySheet(2004, 3, QStringLiteral("2004-02-26"),
                                          QStringLiteral("2004-03-25"));
}

void typeSalary(frmMoneyDetail* d, const QString& text) {
    SalaryFixture::typeSalary(d, text, 50);
}

frmPeopleModify* newPersonEditor() {
    frmPeopleModify::setIsNewJk(false);
    frmPeopleModify* w = Platform::form<frmPeopleModify>();
    if (!w) return nullptr;
    w->fnInitForm();
    w->txtXM->setText(QStringLiteral("王五"));
    for (QLineEdit* box : w->txtSFZH->txtCard)
        box->clear();
    w->txtSFZH->fnSetCard(QStringLiteral("110105198001011234"));
    w->txtCJQK->setText(QStringLiteral("肢体"));
    w->txtCJZH->setText(QStringLiteral("0123"));
    w->txtSGZH->setText(QStringLiteral("S-1"));
    return w;
}

frmTurn* transferDialog() {
    frmTurn::setPeopleId(10);
    frmTurn::setPeopleName(QStringLiteral("人员10"));
    frmTurn* d = Platform::form<frmTurn>();
    if (!d) return nullptr;
    d->fnIintForm();
    d->cmbBm->SelectItem(1);
    d->cmbGZ->SelectItem(1);
    return d;
}

frmBxqkDetail* policyDialog() {
    frmBxqkDetail::setCurrentYear(2004);
    auto* d = Platform::form<frmBxqkDetail>();
    if (!d) return nullptr;
    d->cmbDepartment->SelectItem(0);
    for (int i = 0; i < d->lstPeople->count(); ++i)
        if (d->lstPeople->item(i)->text().startsWith(QStringLiteral("人员10")))
            d->lstPeople->setCurrentRow(i);
    d->txtBdbh->setText(QStringLiteral("B-99"));
    d->cmbCbZl->SelectItem(1);
    d->cmbBxgs->SelectItem(1);
    d->txtCbje->setText(QStringLiteral("500"));
    d->dt_cbDate->setDate(QDate(2004, 3, 1));
    return d;
}

frmRight* rightsEditor() {
    frmRight* w = RightsFixture::rightsEditorOf(3);
    if (!w) return nullptr;
    QTreeWidgetItem* node =
        w->node(QStringLiteral("Module_%1").arg(RightsFixture::moduleId(QStringLiteral("frmPeople"))));
    if (!node) return nullptr;
    w->TreeView1->setCurrentItem(node);
    QTest::mouseRelease(w->TreeView1->viewport(), Qt::RightButton, {}, QPoint(1, 1));
    return w->isChanged() ? w : nullptr;
}

// One save of a window: opened with the input typed, its press, what it stores.
struct Save {
    const char* what;
    QString table;                  // the table its write waits on
    std::function<QWidget*()> open; // nullptr: failed to open
    std::function<void(QWidget*)> press;
    QString stored;  // a query of what the save stores
    QString written; // what that query gives once it is stored
    QString success; // the window's success text ("" for none)
};

void pressButton(QWidget* w, const char* name) {
    QVERIFY2(ModalDriver::click(w, QLatin1String(name)), name);
}

QList<Save> saves() {
    return {
        {"new person", QStringLiteral("MIRTPEOPLE"), [] { return static_cast<QWidget*>(newPersonEditor()); },
         [](QWidget* w) { pressButton(w, "Save"); },
         QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE WHERE XM='王五'"), QStringLiteral("1"),
         QStringLiteral("新增人员（王五）成功！")},
        {"transfer", QStringLiteral("MIRTPEOPLE"), [] { return static_cast<QWidget*>(transferDialog()); },
         [](QWidget* w) { pressButton(w, "cmdOK"); },
         QStringLiteral("SELECT COUNT(*) FROM PEOPLETURN WHERE PEOPLE_ID=10"), QStringLiteral("1"),
         QStringLiteral("人员调动成功！")},
        {"salary cell", QStringLiteral("GZKQ"), [] { return static_cast<QWidget*>(openMarch2004Sheet()); },
         [](QWidget* w) { typeSalary(static_cast<frmMoneyDetail*>(w), QStringLiteral("8")); },
         QStringLiteral("SELECT MONEY3 FROM GZKQ WHERE PEOPLEID=10 AND MONEYYEAR=2004"), QStringLiteral("8"),
         QString()},
        {"month copy", QStringLiteral("GZKQ"), [] { return static_cast<QWidget*>(openMarch2004Sheet()); },
         [](QWidget* w) {
             auto* d = static_cast<frmMoneyDetail*>(w);
             QTest::mouseClick(d->Toolbar1->widgetForAction(d->Toolbar1->button(QStringLiteral("Copy"))),
                               Qt::LeftButton);
         },
         QStringLiteral("SELECT MONEY3 FROM GZKQ WHERE PEOPLEID=10 AND MONEYYEAR=2004"),
         QStringLiteral("800"), QStringLiteral("复制上月工资完成!")},
        {"policy add", QStringLiteral("BXQK"), [] { return static_cast<QWidget*>(policyDialog()); },
         [](QWidget* w) { pressButton(w, "cmbSave"); },
         QStringLiteral("SELECT COUNT(*) FROM BXQK WHERE RY_ID=10"), QStringLiteral("1"),
         QStringLiteral("新增保单成功!")},
        {"company information", QStringLiteral("COMPANYINFO"),
         [] {
             auto* d = Platform::form<frmCompanyInfo>();
             if (d) d->txtDH->setText(QStringLiteral("010-1234"));
             return static_cast<QWidget*>(d);
         },
         [](QWidget* w) { pressButton(w, "cmdOK"); }, QStringLiteral("SELECT DH FROM COMPANYINFO"),
         QStringLiteral("010-1234"), QStringLiteral("保存数据成功！")},
        {"person edit", QStringLiteral("MIRTPEOPLE"),
         [] {
             frmPeopleModify::setPeopleId(10);
             frmPeopleModify* w = Platform::form<frmPeopleModify>();
             if (!w) return static_cast<QWidget*>(nullptr);
             w->fnEditForm();
             w->txtLXDH->setText(QStringLiteral("新号"));
             return static_cast<QWidget*>(w);
         },
         [](QWidget* w) { pressButton(w, "Save"); },
         QStringLiteral("SELECT LXDH FROM MIRTPEOPLE WHERE ID=10"), QStringLiteral("新号"),
         QStringLiteral("修改人员（人员10）信息成功！")},
        {"conversion", QStringLiteral("MIRTPEOPLE"),
         [] {
             frmExchangeRylx::setPeopleId(10);
             frmExchangeRylx::setExchangeKey(QStringLiteral("SCTOFSC"));
             frmExchangeRylx* d = Platform::form<frmExchangeRylx>();
             if (d) d->fnInitForm();
             return static_cast<QWidget*>(d);
         },
         [](QWidget* w) { pressButton(w, "cmdOK"); },
         QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE WHERE ZGBM='Z10' AND RYLX=1 AND RYZT=1"),
         QStringLiteral("1"), QStringLiteral("人员转换成功！")},
        {"rights save", QStringLiteral("GRIGHT"), [] { return static_cast<QWidget*>(rightsEditor()); },
         [](QWidget* w) { pressButton(w, "Save"); },
         QString(), // the window's number is read from the database
         QStringLiteral("granted once"), QString()},
    };
}

// Another clerk's change to the row a save wrote, made before the clerk presses again. The statements and
// the query take the condition that finds the person's row in service as %1.
struct Meanwhile {
    const char* what;
    QStringList change;
    QString kept;      // gives 1 while the other clerk's change is there
    QStringList named; // the fields a press again over the stored save is refused naming; empty: it goes on
    std::optional<QStringList> namedNotStored; // the same when the save was not stored (none: no row then)
};

// A save pressed again after an unknown outcome: what it stores, unchanged and corrected.
struct Retry {
    const char* what;
    std::function<QWidget*()> open;
    std::function<void(QWidget*)> press;
    std::function<void(QWidget*)> correct; // nullptr: nothing to correct
    QStringList stored;                    // queries of what the save stores
    QString unchanged;                     // what they give once the save is stored as first typed
    QString corrected;                     // ... and as corrected
    QString success;                       // the window's success text ("" for none)
    QString person;                        // the person's row in service, once the save is stored
    QString name;                          // the person's name
    QString refused;                       // the window's text before a refusal's reason
    QList<Meanwhile> meanwhile;            // what another clerk may change before the press again
};

// What any clerk may do to a person meanwhile: one field the saves do not write, and a transfer.
Meanwhile otherField(QStringList named, std::optional<QStringList> namedNotStored) {
    return {"another field changed",
            {QStringLiteral("UPDATE MIRTPEOPLE SET JTZZ='他处' WHERE %1")},
            QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE WHERE %1 AND JTZZ='他处'"),
            named,
            namedNotStored};
}
Meanwhile otherTransfer(QStringList named, std::optional<QStringList> namedNotStored) {
    return {"the person transferred",
            {QStringLiteral("INSERT INTO PEOPLETURN(ID,PEOPLE_ID,DEPARTMENT_ID,WORK_ID,TURN_DATE,CANCELFLAG) "
                            "SELECT 60,ID,BM,GZ,DATE '2004-03-15',0 FROM MIRTPEOPLE WHERE %1"),
             QStringLiteral("UPDATE MIRTPEOPLE SET BM=5,GZ=5 WHERE %1")},
            QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE WHERE %1 AND BM=5 AND GZ=5 AND EXISTS (SELECT 1 "
                           "FROM PEOPLETURN WHERE ID=60 AND CANCELFLAG=0)"),
            named,
            namedNotStored};
}
// The field the save writes, changed by another clerk.
Meanwhile sameField(const QString& change, const QString& kept, QStringList named,
                    std::optional<QStringList> namedNotStored) {
    return {"the same field changed", {change}, kept, named, namedNotStored};
}
const QStringList kNone;
const QStringList kAddress{QStringLiteral("家庭地址")};
const QStringList kCodes{QStringLiteral("部门"), QStringLiteral("工种")};

frmExchangeJKCJ* disabledConversion() {
    frmExchangeJKCJ::setPeopleId(10);
    frmExchangeJKCJ::setPeopleName(QStringLiteral("人员10"));
    frmExchangeJKCJ::setExchangeKey(QStringLiteral("JKTOCJ"));
    frmExchangeJKCJ* d = Platform::form<frmExchangeJKCJ>();
    if (!d) return nullptr;
    d->fnInitForm();
    d->txtCJQK->setText(QStringLiteral("肢体"));
    d->txtCJZH->setText(QStringLiteral("0777"));
    return d;
}

QList<Retry> retries() {
    const auto press = [](const char* button) { return [button](QWidget* w) { pressButton(w, button); }; };
    const auto dayEarlier = [](QDateEdit* (*of)(QWidget*)) {
        return [of](QWidget* w) { of(w)->setDate(of(w)->date().addDays(-1)); };
    };
    return {
        {"new person",
         [] { return static_cast<QWidget*>(newPersonEditor()); },
         press("Save"),
         [](QWidget* w) {
             static_cast<frmPeopleModify*>(w)->txtLXDH->setText(QStringLiteral("13900000001"));
         },
         {QStringLiteral("SELECT COUNT(*), MAX(LXDH) FROM MIRTPEOPLE WHERE XM='王五'")},
         QStringLiteral("1| "),
         QStringLiteral("1|13900000001"),
         QStringLiteral("新增人员（王五）成功！"),
         QStringLiteral("XM='王五'"),
         QStringLiteral("王五"),
         QString(),
         // Not stored, there is no row for another clerk to change.
         {otherField(kAddress, std::nullopt),
          sameField(QStringLiteral("UPDATE MIRTPEOPLE SET LXDH='他号' WHERE %1"),
                    QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE WHERE %1 AND LXDH='他号'"),
                    QStringList{QStringLiteral("联系电话")}, std::nullopt),
          otherTransfer(kCodes, std::nullopt)}},
        {"person edit",
         [] {
             frmPeopleModify::setPeopleId(10);
             frmPeopleModify* w = Platform::form<frmPeopleModify>();
             if (!w) return static_cast<QWidget*>(nullptr);
             w->fnEditForm();
             w->txtLXDH->setText(QStringLiteral("新号"));
             return static_cast<QWidget*>(w);
         },
         press("Save"),
         [](QWidget* w) { static_cast<frmPeopleModify*>(w)->txtLXDH->setText(QStringLiteral("更正号")); },
         {QStringLiteral("SELECT LXDH FROM MIRTPEOPLE WHERE ID=10")},
         QStringLiteral("新号"),
         QStringLiteral("更正号"),
         QStringLiteral("修改人员（人员10）信息成功！"),
         QStringLiteral("ID=10"),
         QStringLiteral("人员10"),
         QString(),
         {otherField(kAddress, kAddress),
          sameField(QStringLiteral("UPDATE MIRTPEOPLE SET LXDH='他号' WHERE %1"),
                    QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE WHERE %1 AND LXDH='他号'"),
                    QStringList{QStringLiteral("联系电话")}, QStringList{QStringLiteral("联系电话")}),
          otherTransfer(kCodes, kCodes)}},
        {"transfer",
         [] { return static_cast<QWidget*>(transferDialog()); },
         press("cmdOK"),
         dayEarlier([](QWidget* w) { return static_cast<frmTurn*>(w)->dtTurnDate; }),
         {QStringLiteral("SELECT DEPARTMENT_ID, WORK_ID, TURN_DATE FROM PEOPLETURN WHERE PEOPLE_ID=10 AND "
                         "CANCELFLAG=0 AND ID<>1"),
          QStringLiteral(
              "SELECT CASE WHEN BM<>2 THEN 'moved' ELSE 'not moved' END FROM MIRTPEOPLE WHERE ID=10")},
         QStringLiteral("2|2|2004-03-15 / moved"),
         QStringLiteral("2|2|2004-03-14 / moved"),
         QStringLiteral("人员调动成功！"),
         QStringLiteral("ID=10"),
         QStringLiteral("人员10"),
         QStringLiteral("人员调动失败！"),
         {otherField(kNone, kNone),
          sameField(QStringLiteral("UPDATE MIRTPEOPLE SET BM=4 WHERE %1"),
                    QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE WHERE %1 AND BM=4"),
                    QStringList{QStringLiteral("部门")}, QStringList{QStringLiteral("部门")}),
          otherTransfer(kCodes, kCodes)}},
        {"type conversion",
         [] {
             frmExchangeRylx::setPeopleId(10);
             frmExchangeRylx::setExchangeKey(QStringLiteral("SCTOFSC"));
             frmExchangeRylx* d = Platform::form<frmExchangeRylx>();
             if (d) d->fnInitForm();
             return static_cast<QWidget*>(d);
         },
         press("cmdOK"),
         dayEarlier([](QWidget* w) { return static_cast<frmExchangeRylx*>(w)->dtExchangeDate; }),
         {QStringLiteral("SELECT RYZT, LCRQ FROM MIRTPEOPLE WHERE ID=10"),
          QStringLiteral("SELECT RYLX, RYZT, JCRQ FROM MIRTPEOPLE WHERE ZGBM='Z10' AND ID<>10")},
         QStringLiteral("2|2004-03-15 / 1|1|2004-03-15"),
         QStringLiteral("2|2004-03-14 / 1|1|2004-03-14"),
         QStringLiteral("人员转换成功！"),
         QStringLiteral("ZGBM='Z10' AND RYZT=1"),
         QStringLiteral("人员10"),
         QStringLiteral("人员状态失败！"),
         {otherField(kNone, kNone),
          sameField(
              QStringLiteral("UPDATE MIRTPEOPLE SET JCRQ=DATE '2004-03-20' WHERE %1"),
              QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE WHERE ZGBM='Z10' AND JCRQ=DATE '2004-03-20'"),
              QStringList{QStringLiteral("进厂时间")}, kNone),
          otherTransfer(kNone, kNone)}},
        {"health conversion",
         [] { return static_cast<QWidget*>(disabledConversion()); },
         press("cmdOK"),
         [](QWidget* w) {
             auto* d = static_cast<frmExchangeJKCJ*>(w);
             d->dtExchangeJKtoCJ->setDate(QDate(2004, 3, 14));
             d->txtCJZH->setText(QStringLiteral("0778"));
         },
         {QStringLiteral("SELECT RYZT, LCRQ FROM MIRTPEOPLE WHERE ID=10"),
          QStringLiteral("SELECT JKCJ, CJQK, CJZH, JCRQ FROM MIRTPEOPLE WHERE ZGBM='Z10' AND ID<>10")},
         QStringLiteral("2|2004-03-15 / 0|肢体|0777|2004-03-15"),
         QStringLiteral("2|2004-03-14 / 0|肢体|0778|2004-03-14"),
         QStringLiteral("人员转换成功！"),
         QStringLiteral("ZGBM='Z10' AND RYZT=1"),
         QStringLiteral("人员10"),
         QStringLiteral("人员状态失败！"),
         {otherField(kNone, kNone),
          sameField(
              QStringLiteral("UPDATE MIRTPEOPLE SET JCRQ=DATE '2004-03-20' WHERE %1"),
              QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE WHERE ZGBM='Z10' AND JCRQ=DATE '2004-03-20'"),
              QStringList{QStringLiteral("进厂时间")}, kNone),
          otherTransfer(kNone, kNone)}},
        {"leaving",
         [] {
             frmRetire::setPeopleId(10);
             frmRetire::setPeopleName(QStringLiteral("人员10"));
             frmRetire* d = Platform::form<frmRetire>();
             if (!d) return static_cast<QWidget*>(nullptr);
             d->fnIintNew();
             d->txtLzCause->setText(QStringLiteral("调出"));
             return static_cast<QWidget*>(d);
         },
         press("cmdOK"),
         [](QWidget* w) { static_cast<frmRetire*>(w)->txtLzCause->setText(QStringLiteral("调往外地")); },
         {QStringLiteral("SELECT RYZT, LCRQ, LZYY FROM MIRTPEOPLE WHERE ID=10")},
         QStringLiteral("2|2004-03-15|调出"),
         QStringLiteral("2|2004-03-15|调往外地"),
         QStringLiteral("人员（人员10）离职成功！"),
         QStringLiteral("ID=10"),
         QStringLiteral("人员10"),
         QString(),
         {otherField(kNone, kNone),
          sameField(QStringLiteral("UPDATE MIRTPEOPLE SET LZYY='他因' WHERE %1"),
                    QStringLiteral("SELECT COUNT(*) FROM MIRTPEOPLE WHERE %1 AND LZYY='他因'"),
                    QStringList{QStringLiteral("离职说明")}, QStringList{QStringLiteral("离职说明")})}},
        {"transfer-record cancel",
         [] {
             frmTurnInfo::setPeopleId(10);
             auto* w = Platform::form<frmTurnInfo>();
             if (w) w->Grid->setRow(1);
             return w && w->Grid->Key().trimmed() == QLatin1String("1") ? static_cast<QWidget*>(w) : nullptr;
         },
         press("cmdDelete"),
         nullptr,
         {QStringLiteral("SELECT CANCELFLAG FROM PEOPLETURN WHERE ID=1")},
         QStringLiteral("1"),
         QString(),
         QString(),
         QString(),
         QString(),
         QString(),
         {}},
    };
}

// What the queries give: rows joined by ";", queries by " / ".
QString stateOf(const QStringList& queries) {
    QStringList parts;
    for (const QString& q : queries)
        parts << rows(q).join(QLatin1Char(';'));
    return parts.join(QStringLiteral(" / "));
}

QString valueOf(const QString& sql) {
    const Platform::Recordset rs = cnnMain.query(sql);
    return rs.recordCount() == 0 ? QStringLiteral("(none)") : rs.value(0).toString();
}

} // namespace

class tst_lostanswer : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() {
        TestSupport::usePrivateSettings();
        Platform::setFixedNow(QDateTime(QDate(2004, 3, 15), QTime(9, 0)));
    }
    void cleanup() {
        // A note a failed case left waiting is not carried into the next one's first box.
        {
            Platform::MsgBoxRecorder drop;
            Platform::showNotes();
        }
        Platform::destroyAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // The data layer alone: a plain write and a transaction whose link is ended at each moment. What the
    // call answers is what the server holds; a write is never sent twice.
    void dataLayer_data() {
        QTest::addColumn<bool>("inTransaction");
        QTest::addColumn<int>("moment");
        for (bool t : {false, true})
            for (int m : {int(BeforeTheWrite), int(WhileItWaits), int(AfterCommit), int(OutcomeHidden)}) {
                static const char* const names[] = {"before the write", "while it waits", "after the commit",
                                                    "outcome cannot be learned"};
                QTest::addRow("%s, %s", t ? "transaction" : "plain write", names[m]) << t << m;
            }
    }
    void dataLayer() {
        QFETCH(bool, inTransaction);
        QFETCH(int, moment);
        LOSTANSWER_REQUIRE_SERVER();
        TestSupport::ScratchDb db(Platform::DbPostgres);
        Connection c;
        MIRT_NOTHROW(c.open(db.info()));
        c.execute(QStringLiteral("CREATE TABLE T (ID INTEGER PRIMARY KEY, N INTEGER)"));
        c.execute(QStringLiteral("INSERT INTO T VALUES (1, 0)"));
        // The program's connection is a plain role's: it may end only its own sessions.
        Platform::ConnectionInfo clerk;
        MIRT_NOTHROW(clerk = plainRole(db.info()));
        MIRT_NOTHROW(c.open(clerk));
        QStringList notes;
        Platform::setConnectionNote([&](const QString& t) { notes << t; });
        const auto restoreNote =
            qScopeGuard([] { Platform::setConnectionNote([](const QString& t) { Platform::addNote(t); }); });

        Interruption cut(db.info(), Moment(moment), QStringLiteral("T"));
        QVERIFY(cut.start());
        int number = 0;
        QString description;
        try {
            if (inTransaction) {
                Platform::Transaction t(clerk);
                t.execute(QStringLiteral("UPDATE T SET N = N + 1 WHERE ID = 1"));
                t.execute(QStringLiteral("INSERT INTO T VALUES (2, 0)"));
                t.commit();
            } else {
                QCOMPARE(c.execute(QStringLiteral("UPDATE T SET N = N + 1 WHERE ID = 1")), 1);
            }
        } catch (const DbError& e) {
            number = e.number();
            description = e.description();
        }
        QVERIFY(cut.finish());
        Connection check;
        MIRT_NOTHROW(check.open(db.info()));
        const int n = check.query(QStringLiteral("SELECT N FROM T WHERE ID = 1")).value(0).toInt();
        const int rowsNow = check.query(QStringLiteral("SELECT COUNT(*) FROM T")).value(0).toInt();
        switch (Moment(moment)) {
        case BeforeTheWrite:
            QCOMPARE(number, 0);
            QCOMPARE(notes, QStringList());
            QCOMPARE(n, 1);
            break;
        case WhileItWaits:
            QCOMPARE(number, int(DbError::Disconnected));
            QVERIFY2(description.startsWith(kLost + QLatin1Char('\n')), qPrintable(description));
            QCOMPARE(notes, QStringList());
            QCOMPARE(n, 0);
            break;
        case AfterCommit:
            QVERIFY2(number == 0, qPrintable(description));
            QCOMPARE(notes, QStringList{Platform::kRestoredNote});
            QCOMPARE(n, 1);
            break;
        case OutcomeHidden:
            QCOMPARE(number, int(DbError::OutcomeUnknown));
            QVERIFY2(description.startsWith(Platform::kOutcomeUnknown + QLatin1Char('\n')) &&
                         description.size() > Platform::kOutcomeUnknown.size() + 1,
                     qPrintable(description));
            QVERIFY(!description.contains(QStringLiteral("失败")));
            // Committed locally before the stop: the message did not say otherwise.
            QCOMPARE(n, 1);
            // A window's failure text gives way to it.
            QCOMPARE(Platform::withReason(QStringLiteral("保存数据失败！"), description), description);
            break;
        }
        QCOMPARE(rowsNow, inTransaction && n == 1 ? 2 : 1);
        // The connection works on.
        MIRT_NOTHROW(c.execute(QStringLiteral("UPDATE T SET N = 5 WHERE ID = 1")));
        QCOMPARE(check.query(QStringLiteral("SELECT N FROM T WHERE ID = 1")).value(0).toInt(), 5);
    }

    // A clerk's save in each window, its link ended at each moment: the clerk is told what is stored (a
    // success with the note, or the connection's failure and nothing stored), and pressing again after a
    // failure stores it once.
    void windows_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<int>("moment");
        const QList<Save> all = saves();
        static const char* const names[] = {"before the write", "while it waits", "after the commit"};
        for (int w = 0; w < all.size(); ++w)
            for (int m : {int(BeforeTheWrite), int(WhileItWaits), int(AfterCommit)})
                QTest::addRow("%s, %s", all[w].what, names[m]) << w << m;
    }
    void windows() {
        QFETCH(int, window);
        QFETCH(int, moment);
        LOSTANSWER_REQUIRE_SERVER();
        RightsFixture::Session s(Platform::DbPostgres);
        MIRT_NOTHROW(addValidPerson(10));
        fnSetCodesMap();
        fnInitGzkq(2004);
        MIRT_NOTHROW(exec(QStringLiteral("UPDATE GZKQ SET MONEY2=800 WHERE PEOPLEID=10")));
        MIRT_NOTHROW(fnOpenCompanyInfo());
        RightsFixture::addGroup3();
        // The program as a clerk's plain role.
        Platform::ConnectionInfo clerk;
        MIRT_NOTHROW(clerk = plainRole(s.db.info()));
        strConnection = clerk;
        MIRT_NOTHROW(cnnMain.open(clerk));
        Save save = saves().at(window);
        if (save.table == QLatin1String("GRIGHT")) {
            // Granted, and each grant once.
            save.stored = QStringLiteral("SELECT CASE WHEN COUNT(*) > 0 AND COUNT(*) = COUNT(DISTINCT "
                                         "COALESCE(FUNC_CODE,'-')) THEN 'granted once' ELSE "
                                         "CAST(COUNT(*) AS VARCHAR(20)) END FROM GRIGHT WHERE GROUP_ID=3 AND "
                                         "MODULE_ID=%1")
                              .arg(RightsFixture::moduleId(QStringLiteral("frmPeople")));
        }
        const QString before = valueOf(save.stored);
        QVERIFY(before != save.written);

        Platform::MsgBoxRecorder msgs;
        QWidget* w = save.open();
        QVERIFY(w);
        msgs.clear();
        {
            Interruption cut(s.db.info(), Moment(moment), save.table);
            QVERIFY(cut.start());
            save.press(w);
            QVERIFY(cut.finish());
        }
        const QStringList told = texts(msgs);
        for (const QString& t : told)
            QVERIFY2(!t.contains(QStringLiteral("其他操作员")), qPrintable(t));
        if (moment == WhileItWaits) {
            QCOMPARE(valueOf(save.stored), before);
            QVERIFY2(!told.isEmpty() && told.last().contains(kLost), qPrintable(told.join('|')));
            QVERIFY(!told.contains(Platform::kRestoredNote));
            // Pressed again: stored once.
            msgs.clear();
            QVERIFY(Platform::loadedForms().contains(w));
            save.press(w);
            QCOMPARE(valueOf(save.stored), save.written);
            if (!save.success.isEmpty()) QCOMPARE(msgs.lastText(), save.success);
            return;
        }
        QCOMPARE(valueOf(save.stored), save.written);
        for (const QString& t : told)
            QVERIFY2(!t.contains(QStringLiteral("失败")), qPrintable(told.join('|')));
        // The note that the save was kept goes first in the window's next box, or alone when none follows.
        QStringList lines;
        if (moment == AfterCommit) lines << Platform::kRestoredNote;
        if (!save.success.isEmpty()) lines << save.success;
        const QStringList expected = lines.isEmpty() ? QStringList() : QStringList{lines.join('\n')};
        const auto heard = [&] {
            QStringList out = texts(msgs);
            out.removeIf(
                [](const QString& t) { return t.startsWith(QStringLiteral("确定要")); }); // questions
            return out;
        };
        QTRY_COMPARE(heard(), expected);
        // Pressed again where the window is still open: nothing stored twice. The sheet and the rights
        // editor have nothing left to save.
        if (Platform::loadedForms().contains(w) && save.table != QLatin1String("GZKQ") &&
            save.table != QLatin1String("GRIGHT")) {
            save.press(w);
            QCOMPARE(valueOf(save.stored), save.written);
        }
    }

    // A save whose COMMIT's answer is lost while the server stops (it holds the save, or never got the
    // COMMIT), the server started again before the clerk presses again, unchanged or after a correction,
    // with another clerk's change to the person meanwhile or none. The program runs as a plain role. The
    // press again settles the earlier save in one line and continues from what its save left: one press's
    // effect, with the correction applied; another clerk's change is kept, and where the press would write
    // over it, refused naming that change alone; the clerk's own save is never another operator's, nor
    // "already existing".
    void pressAgain_data() {
        QTest::addColumn<int>("window");
        QTest::addColumn<bool>("stored");
        QTest::addColumn<bool>("corrected");
        QTest::addColumn<int>("meanwhile"); // -1: nobody else wrote
        const QList<Retry> all = retries();
        for (int w = 0; w < all.size(); ++w)
            for (bool stored : {true, false})
                for (bool corrected : {false, true})
                    for (int m = -1; m < all[w].meanwhile.size(); ++m) {
                        if (corrected && !all[w].correct) continue;
                        if (m >= 0 && !stored && !all[w].meanwhile[m].namedNotStored) continue;
                        QTest::addRow("%s, %s, %s%s%s", all[w].what, stored ? "stored" : "not stored",
                                      corrected ? "corrected" : "unchanged", m >= 0 ? ", " : "",
                                      m >= 0 ? all[w].meanwhile[m].what : "")
                            << w << stored << corrected << m;
                    }
    }
    void pressAgain() {
        QFETCH(int, window);
        QFETCH(bool, stored);
        QFETCH(bool, corrected);
        QFETCH(int, meanwhile);
        LOSTANSWER_REQUIRE_SERVER();
        RightsFixture::Session s(Platform::DbPostgres);
        MIRT_NOTHROW(addValidPerson(10));
        MIRT_NOTHROW(
            exec(QStringLiteral("INSERT INTO PEOPLETURN(ID,PEOPLE_ID,DEPARTMENT_ID,WORK_ID,TURN_DATE,"
                                "CANCELFLAG) VALUES(1,10,3,3,?,0)"),
                 {QDate(2003, 5, 1)}));
        fnSetCodesMap();
        // The program as a clerk's plain role, through a relay that can hold its COMMIT.
        Platform::ConnectionInfo clerk;
        MIRT_NOTHROW(clerk = plainRole(s.db.info()));
        Relay relay(clerk.port());
        QVERIFY(relay.port() > 0);
        clerk.server = QStringLiteral("127.0.0.1:%1").arg(relay.port());
        strConnection = clerk;
        MIRT_NOTHROW(cnnMain.open(clerk));
        const Retry retry = retries().at(window);
        const QString before = stateOf(retry.stored);

        Platform::MsgBoxRecorder msgs;
        QWidget* w = retry.open();
        QVERIFY(w);
        msgs.clear();
        {
            HeldWhileStopped cut(relay, stored ? Relay::TheAnswer : Relay::TheCommit);
            retry.press(w);
            QVERIFY(cut.finish());
        }
        QVERIFY2(msgs.lastText().startsWith(Platform::kOutcomeUnknown + QLatin1Char('\n')),
                 qPrintable(texts(msgs).join('|')));
        QCOMPARE(stateOf(retry.stored), stored ? retry.unchanged : before);
        QVERIFY(Platform::loadedForms().contains(w));

        // Another clerk's change, on a link of its own.
        QStringList named;
        if (meanwhile >= 0) {
            const Meanwhile& other = retry.meanwhile.at(meanwhile);
            Connection otherClerk;
            MIRT_NOTHROW(otherClerk.open(s.db.info()));
            for (const QString& sql : other.change)
                MIRT_NOTHROW(otherClerk.execute(sql.arg(retry.person)));
            QCOMPARE(count(other.kept.arg(retry.person)), 1);
            named = stored ? other.named : *other.namedNotStored;
        }
        const QString untouched = stateOf(retry.stored);

        if (corrected) retry.correct(w);
        msgs.clear();
        retry.press(w);
        const QString settled = stored ? Platform::kEarlierSaveStored : Platform::kEarlierSaveNotStored;
        const auto told = [&] {
            QStringList heard = texts(msgs);
            heard.removeIf(
                [](const QString& t) { return t.startsWith(QStringLiteral("确定要")); }); // questions
            return heard;
        };
        // One box: the settling line first, then the window's own message (alone when it has none).
        QTRY_VERIFY2(!told().isEmpty(), "nothing told");
        if (!named.isEmpty()) {
            // Refused, naming the other clerk's change alone; nothing of the press written.
            const QString reason =
                Platform::LoadedRow::changedError(QStringLiteral("人员（%1）").arg(retry.name), named)
                    .description();
            QCOMPARE(told(), QStringList{settled + '\n' +
                                         (retry.refused.isEmpty() ? reason : retry.refused + '\n' + reason)});
            QCOMPARE(stateOf(retry.stored), untouched);
        } else {
            QCOMPARE(told(), QStringList{retry.success.isEmpty() ? settled : settled + '\n' + retry.success});
            for (const QString& t : texts(msgs))
                for (const char* wrong : {"其他操作员", "已存在", "已经存在", "失败"})
                    QVERIFY2(!t.contains(QString::fromUtf8(wrong)), qPrintable(t));
            QCOMPARE(stateOf(retry.stored), corrected ? retry.corrected : retry.unchanged);
        }
        if (meanwhile >= 0) QCOMPARE(count(retry.meanwhile.at(meanwhile).kept.arg(retry.person)), 1);
    }

    // The earlier save's outcome cannot be learned yet (the server cannot be asked: the link the program
    // writes and asks through is gone, while its reading link works): the press writes nothing and says so
    // in one message; once it can be asked, the press again settles it and continues from what it stored.
    void notYetKnown_data() {
        QTest::addColumn<int>("window");
        const QList<Retry> all = retries();
        // The transfer-record cancel writes over the reading link, which this case keeps working.
        for (int w = 0; w < all.size(); ++w)
            if (all[w].correct) QTest::newRow(all[w].what) << w;
    }
    void notYetKnown() {
        QFETCH(int, window);
        LOSTANSWER_REQUIRE_SERVER();
        RightsFixture::Session s(Platform::DbPostgres);
        MIRT_NOTHROW(addValidPerson(10));
        MIRT_NOTHROW(
            exec(QStringLiteral("INSERT INTO PEOPLETURN(ID,PEOPLE_ID,DEPARTMENT_ID,WORK_ID,TURN_DATE,"
                                "CANCELFLAG) VALUES(1,10,3,3,?,0)"),
                 {QDate(2003, 5, 1)}));
        fnSetCodesMap();
        Platform::ConnectionInfo clerk;
        MIRT_NOTHROW(clerk = plainRole(s.db.info()));
        auto relay = std::make_unique<Relay>(clerk.port());
        QVERIFY(relay->port() > 0);
        Platform::ConnectionInfo relayed = clerk;
        relayed.server = QStringLiteral("127.0.0.1:%1").arg(relay->port());
        strConnection = relayed;
        MIRT_NOTHROW(cnnMain.open(clerk));
        const Retry retry = retries().at(window);

        Platform::MsgBoxRecorder msgs;
        QWidget* w = retry.open();
        QVERIFY(w);
        {
            HeldWhileStopped cut(*relay, Relay::TheAnswer);
            retry.press(w);
            QVERIFY(cut.finish());
        }
        QVERIFY2(msgs.lastText().startsWith(Platform::kOutcomeUnknown + QLatin1Char('\n')),
                 qPrintable(texts(msgs).join('|')));
        if (retry.correct) retry.correct(w);

        relay.reset();
        const auto told = [&] {
            QStringList out = texts(msgs);
            out.removeIf([](const QString& t) { return t.startsWith(QStringLiteral("确定要")); });
            return out;
        };
        msgs.clear();
        retry.press(w);
        QCOMPARE(told().size(), 1);
        QVERIFY2(told().first().startsWith(Platform::kEarlierSaveNotYetKnown + QLatin1Char('\n')),
                 qPrintable(told().first()));
        QCOMPARE(stateOf(retry.stored), retry.unchanged);

        // Askable again: settled as stored, the correction applied to it.
        strConnection = clerk;
        msgs.clear();
        retry.press(w);
        QTRY_VERIFY2(!told().isEmpty(), "nothing told");
        QCOMPARE(told(),
                 QStringList{retry.success.isEmpty() ? Platform::kEarlierSaveStored
                                                     : Platform::kEarlierSaveStored + '\n' + retry.success});
        QCOMPARE(stateOf(retry.stored), retry.correct ? retry.corrected : retry.unchanged);
    }
};

QTEST_MAIN(tst_lostanswer)
#include "tst_lostanswer.moc"
