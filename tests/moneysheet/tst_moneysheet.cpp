#include "RightsFixture.h"
#include "data/Connection.h"
#include "reports/mdlTotalReport.h"
#include "salary/frmMoney.h"
#include "salary/frmMoneyDetail.h"
#include "salary/frmMoneyTotal.h"
#include "salary/mdlGzkq.h"
#include "shell/frmFrame.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlPublicFunction.h"

#include "DisplayGrid/CellEditor.h"
#include "DisplayGrid/DisplayGrid.h"
#include "NumberText/NumericText.h"
#include "RelationLink/cmbRelationLink.h"
#include "ui/Clock.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"

#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMessageBox>
#include <QPushButton>
#include <QSpinBox>
#include <QTableView>
#include <QtTest>

#include <thread>

using namespace MirtManage;
using namespace RightsFixture;
using MirtDisplayGrid::DisplayGrid;
using Platform::ModalDriver;
using Platform::MsgBoxRecorder;

namespace {

const QDate kStart(2008, 2, 26), kEnd(2008, 3, 25); // the period of March 2008

struct FixedToday {
    FixedToday() { Platform::setFixedNow(QDateTime(QDate(2008, 3, 15), QTime(9, 0))); }
    ~FixedToday() { Platform::setFixedNow(QDateTime()); }
};

void setMarch(const QVariant& ycq = 22) {
    exec(QStringLiteral("INSERT INTO MONTHDATE (YD,YF,KSRQ,JSRQ,YCQ) VALUES (2008,3,?,?,?)"),
         {kStart, kEnd, ycq});
}

void addPerson(int id, int jkcj, int bm, const QDate& in, const QDate& out, int yxx = 0) {
    exec(QStringLiteral(
             "INSERT INTO MIRTPEOPLE (ID,XM,XB,JKCJ,BM,JCRQ,LCRQ,YXX,RYZT) VALUES (?,?,?,?,?,?,?,?,1)"),
         {id, QStringLiteral("人%1").arg(id), id % 2, jkcj, bm, in, out, yxx});
}

// Two departments, and six records around the March period: 1, 2 and 6 are listed, 3 enters the day after
// the period's end, 4 leaves on its start, 5 is deleted.
void addStaff() {
    exec(QStringLiteral("DELETE FROM CODES WHERE CODE_TYPE=8 AND CODE_ID>0"));
    exec(
        QStringLiteral("INSERT INTO CODES (CODE_TYPE,CODE_ID,CODE_NAME,CANCELFLAG) VALUES (8,1,'办公室',0)"));
    exec(QStringLiteral("INSERT INTO CODES (CODE_TYPE,CODE_ID,CODE_NAME,CANCELFLAG) VALUES (8,2,'车间',0)"));
    fnSetCodesMap();
    const QDate early(2000, 1, 1), never(2999, 12, 12);
    addPerson(1, 1, 1, early, never);
    addPerson(2, 0, 2, early, never);
    addPerson(3, 1, 1, kEnd.addDays(1), never);
    addPerson(4, 0, 1, early, kStart);
    addPerson(5, 0, 1, early, never, 1);
    addPerson(6, 1, 1, early, QDate(2008, 3, 1));
    fnInitGzkq(2008);
}

void setGzkq(int id, const QString& assignments, const QVariantList& values = {}) {
    QVariantList params = values;
    params << id;
    exec(QStringLiteral("UPDATE GZKQ SET ") + assignments +
             QStringLiteral(" WHERE MONEYYEAR=2008 AND PEOPLEID=?"),
         params);
}

QStringList stored(const QString& columns) {
    return rows(QStringLiteral("SELECT PEOPLEID,") + columns +
                QStringLiteral(" FROM GZKQ WHERE MONEYYEAR=2008"));
}

// The sheet as the dialog hands it over for March 2008.
frmMoneyDetail* openSheet(int rylx = 0) {
    frmMoneyDetail* d = Platform::form<frmMoneyDetail>();
    d->setCurrentYear(2008);
    d->setCurrentMonth(3);
    d->setStartDate(QStringLiteral("2008-02-26"));
    d->setEndDate(QStringLiteral("2008-03-25"));
    d->setRylx(rylx);
    d->setYcq(22);
    d->setYcqField(fnGzkqField(QStringLiteral("YCQ"), 3));
    d->setSjcqField(fnGzkqField(QStringLiteral("SJCQ"), 3));
    d->setYgzField(fnGzkqField(QStringLiteral("MONEY"), 3));
    d->fnInitForm();
    return d;
}

// "key|department|health|name|sex|required|actual|salary" per grid row with a key.
QStringList gridRows(DisplayGrid* g) {
    QStringList out;
    for (int r = 1; r < g->Rows(); ++r) {
        if (g->getCellText(r, 1).isEmpty()) continue;
        QStringList cells;
        for (int c = 1; c <= 8; ++c)
            cells << g->getCellText(r, c);
        out << cells.join(QLatin1Char('|'));
    }
    return out;
}

QStringList keys(DisplayGrid* g) {
    QStringList out;
    for (int r = 1; r < g->Rows(); ++r)
        if (!g->getCellText(r, 1).isEmpty()) out << g->getCellText(r, 1);
    return out;
}

void clickCell(DisplayGrid* g, int r, int c) {
    auto* v = g->findChild<QTableView*>(QStringLiteral("grid"));
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                      v->visualRect(v->model()->index(r - 1, c - 1)).center());
}

// Every update of the person's GZKQ rows fails from now on.
void failUpdatesOf(int person) {
    refuseWrites(QStringLiteral("GZKQ"), QStringLiteral("UPDATE"),
                 QStringLiteral("NEW.PEOPLEID=%1").arg(person));
}

QString labelText(QWidget* w, const char* name) {
    return w->findChild<QLabel*>(QLatin1String(name))->text();
}

// Real message boxes, each read and closed by OK as it is found open (never by the keys typed meanwhile).
struct BoxWatch {
    QStringList seen;
    QTimer poll;
    BoxWatch() {
        QObject::connect(&poll, &QTimer::timeout, [this] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!shown || !shown->isVisible()) return;
            seen << shown->text();
            shown->button(QMessageBox::Ok)->click();
        });
        poll.start(20);
    }
};

// Keys as a person types them: to whatever holds the focus, message boxes included.
void type(const QString& keys, int pace) {
    for (const QChar ch : keys) {
        QTest::qWait(pace);
        QTest::keyClick(static_cast<QWidget*>(nullptr), ch.toLatin1());
    }
}

} // namespace

class tst_moneysheet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::usePrivateSettings(); }

    // --- the month dialog ---

    void dialogTakesTheMonthsPeriod_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("monthRow"); // 0 no row, 1 a row, 2 the table cannot be read
        QTest::addColumn<QVariant>("ycq");
        QTest::addColumn<QString>("shownDays");
        QTest::addColumn<QDate>("start");
        QTest::addColumn<QDate>("end");
        QTest::addColumn<QString>("message");
        const QDate first(2008, 3, 1), last(2008, 3, 31);
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)}) {
            const char* e = kind == Platform::DbSqlite ? "sqlite" : "postgres";
            auto row = [&](const char* name, int monthRow, const QVariant& ycq, const char* days, QDate s,
                           QDate en, const QString& message) {
                QTest::addRow("%s %s", e, name)
                    << kind << monthRow << ycq << QString::fromLatin1(days) << s << en << message;
            };
            row("22 days", 1, 22, "22", kStart, kEnd, QString());
            row("0 days", 1, 0, "24", kStart, kEnd, QString());
            row("null days", 1, QVariant(QMetaType::fromType<int>()), "24", kStart, kEnd, QString());
            row("32 days", 1, 32, "24", kStart, kEnd, QString());
            row("no period", 0, QVariant(), "24", first, last,
                QStringLiteral("该月未设置会计期间，按自然月计算"));
            row("failing query", 2, QVariant(), "24", QDate(), QDate(), QStringLiteral("取开始结束日期错误"));
        }
    }
    void dialogTakesTheMonthsPeriod() {
        MIRT_FETCH_ENGINE(kind);
        QFETCH(int, monthRow);
        QFETCH(QVariant, ycq);
        QFETCH(QString, shownDays);
        QFETCH(QDate, start);
        QFETCH(QDate, end);
        QFETCH(QString, message);
        Session s(kind);
        FixedToday today;
        intStartYear = 2006;
        if (monthRow == 1) setMarch(ycq);
        if (monthRow == 2) exec(QStringLiteral("ALTER TABLE MONTHDATE RENAME TO MONTHDATE_OLD"));
        MsgBoxRecorder rec;
        frmMoney* w = Platform::form<frmMoney>();
        QCOMPARE(w->cmbYear->count(), 3);
        QCOMPARE(w->cmbYear->currentText(), QStringLiteral("2008"));
        QCOMPARE(w->cmbMonth->currentText(), QStringLiteral("3月份"));
        QCOMPARE(w->txtYcq->text(), shownDays);
        QCOMPARE(w->UpDown1->value(), shownDays.toInt());
        if (start.isValid()) {
            QCOMPARE(w->dtStartDate->date(), start);
            QCOMPARE(w->dtEndDate->date(), end);
        }
        QCOMPARE(rec.lastText().section(QLatin1Char('\n'), 0, 0), message); // a failure's reason follows
        QCOMPARE(rec.count(), message.isEmpty() ? 0 : 1);
    }

    void rowsAreMadeOnlyForAGrantedOperator_data() { TestSupport::addEngineRows(); }
    void rowsAreMadeOnlyForAGrantedOperator() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        FixedToday today;
        intStartYear = 2006;
        setMarch();
        addPerson(1, 1, 1, QDate(2000, 1, 1), QDate(2999, 12, 12));
        addGroup3(); // no grant for the dialog
        MsgBoxRecorder rec;
        RightsFixture::loginAs(2);
        {
            ModalDriver driver;
            Platform::showModal(Platform::form<frmMoney>());
        }
        QCOMPARE(rec.lastText(), QStringLiteral("对不起，你没有使用该窗口的权限!"));
        QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GZKQ")), 0);
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);

        RightsFixture::loginAs(1);
        rec.clear();
        ModalDriver driver([&](QWidget* win) {
            auto* w = qobject_cast<frmMoney*>(win);
            QCOMPARE(stored(QStringLiteral("MONEYYEAR")), QStringList{"1|2008"});
            w->cmbMonth->setCurrentIndex(4); // a month: no rows
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GZKQ")), 1);
            w->cmbYear->setCurrentIndex(1); // a year: its rows
            QCOMPARE(count(QStringLiteral("SELECT COUNT(*) FROM GZKQ WHERE MONEYYEAR=2007")), 1);
            ModalDriver::click(w, QStringLiteral("cmdCancel"));
        });
        Platform::showModal(Platform::form<frmMoney>());
        QVERIFY(!Platform::isLoaded<frmMoney>());
        QCOMPARE(rows(QStringLiteral("SELECT FUNC_CODE FROM FUNCTIONS WHERE MODULE_CODE='frmMoney'")),
                 (QStringList{"cmdCancel", "cmdOK"}));
    }

    void okOpensOneSheetAndGzglComesBack_data() { TestSupport::addEngineRows(); }
    void okOpensOneSheetAndGzglComesBack() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        FixedToday today;
        intStartYear = 2006;
        setMarch();
        addStaff();
        QMdiArea area;
        Platform::setMdiArea(&area);
        area.show();
        MsgBoxRecorder rec;
        frmFrame* panel = Platform::form<frmFrame>();
        {
            ModalDriver driver([](QWidget* w) {
                QVERIFY(ModalDriver::click(w, QStringLiteral("cmdOK")));
                QVERIFY(!w->isVisible());
                QVERIFY(!Platform::isLoaded<frmMoneyDetail>()); // not before the dialog's showing has ended
            });
            panel->fnExecuteModule(QStringLiteral("gzgl"));
        }
        QTRY_VERIFY(Platform::isLoaded<frmMoneyDetail>());
        frmMoneyDetail* d = Platform::loadedForm<frmMoneyDetail>();
        QCOMPARE(d->YcqField(), QStringLiteral("YCQ3"));
        QCOMPARE(d->SjcqField(), QStringLiteral("SJCQ3"));
        QCOMPARE(d->YgzField(), QStringLiteral("MONEY3"));
        QCOMPARE(d->StartDate(), QStringLiteral("2008-02-26"));
        QCOMPARE(d->EndDate(), QStringLiteral("2008-03-25"));
        QCOMPARE(d->Ycq(), 22);
        QCOMPARE(d->lblYear->text(), QStringLiteral("所属日期： 2008年3月"));
        QCOMPARE(d->lblDateRange->text(), QStringLiteral(" 会计期间：2008-02-26 到 2008-03-25"));
        QCOMPARE(d->lbl_rs->text(), QStringLiteral("共3人"));
        QVERIFY(Platform::isLoaded<frmMoney>());
        QCOMPARE(area.subWindowList().size(), 1);

        // Again: the same dialog with its choices; OK refills the open sheet.
        {
            ModalDriver driver([](QWidget* win) {
                auto* w = qobject_cast<frmMoney*>(win);
                QCOMPARE(w->cmbMonth->currentIndex(), 2);
                w->cmbJkcj->setCurrentIndex(2); // healthy staff
                QVERIFY(ModalDriver::click(w, QStringLiteral("cmdOK")));
            });
            panel->fnExecuteModule(QStringLiteral("gzgl"));
        }
        QTRY_COMPARE(d->lbl_rs->text(), QStringLiteral("共2人"));
        QCOMPARE(Platform::loadedForm<frmMoneyDetail>(), d);
        QCOMPARE(area.subWindowList().size(), 1);
        QCOMPARE(d->cmbJkcj->currentIndex(), 2);

        // Leaving the sheet unloads the dialog.
        d->fnClickToolBar(QStringLiteral("Exit"));
        QVERIFY(!Platform::isLoaded<frmMoneyDetail>());
        QVERIFY(!Platform::isLoaded<frmMoney>());
        QCOMPARE(rec.count(), 0);
        Platform::setMdiArea(nullptr);
    }

    // An operator who may use the month dialog but not the sheet: the refused sheet takes the dialog
    // with it, and the next "gzgl" starts from fresh choices.
    void refusedSheetUnloadsTheDialog_data() { TestSupport::addEngineRows(); }
    void refusedSheetUnloadsTheDialog() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        FixedToday today;
        intStartYear = 2006;
        setMarch();
        addStaff();
        addGroup3();
        grant(3, QStringLiteral("frmMoney"), QStringLiteral("cmdOK"));
        grant(3, QStringLiteral("frmMoney"), QStringLiteral("cmdCancel"));
        frmFrame* panel = Platform::form<frmFrame>();
        RightsFixture::loginAs(2);
        MsgBoxRecorder rec;
        {
            ModalDriver driver([](QWidget* win) {
                auto* w = qobject_cast<frmMoney*>(win);
                w->cmbJkcj->setCurrentIndex(2);
                QVERIFY(ModalDriver::click(w, QStringLiteral("cmdOK")));
            });
            panel->fnExecuteModule(QStringLiteral("gzgl"));
        }
        QTRY_COMPARE(rec.lastText(), QStringLiteral("对不起，你没有使用该窗口的权限!"));
        QCOMPARE(rec.count(), 1);
        QVERIFY(!Platform::isLoaded<frmMoneyDetail>());
        QTRY_VERIFY(!Platform::isLoaded<frmMoney>());

        int shownChoice = -1;
        {
            ModalDriver driver([&](QWidget* win) {
                shownChoice = qobject_cast<frmMoney*>(win)->cmbJkcj->currentIndex();
                ModalDriver::click(win, QStringLiteral("cmdCancel"));
            });
            panel->fnExecuteModule(QStringLiteral("gzgl"));
        }
        QCOMPARE(shownChoice, 0);
        QVERIFY(!Platform::isLoaded<frmMoney>());
        RightsFixture::loginAs(1);
    }

    // --- the sheet ---

    void fillListsThePeriodAndWritesDefaultsOnce_data() { TestSupport::addEngineRows(); }
    void fillListsThePeriodAndWritesDefaultsOnce() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addStaff();
        setGzkq(2, QStringLiteral("YCQ3=0,SJCQ3=0"));
        setGzkq(6, QStringLiteral("YCQ3=20,SJCQ3=18.5,MONEY3=1234.5"));
        MsgBoxRecorder rec;
        frmMoneyDetail* d = openSheet();
        QCOMPARE(gridRows(d->grid_Money),
                 (QStringList{"1|办公室|健康|人1|女|22|22|", "6|办公室|健康|人6|男|20|18.5|1234.5",
                              "2|车间|残疾|人2|男|22|0|"}));
        QCOMPARE(d->lbl_rs->text(), QStringLiteral("共3人"));
        QCOMPARE(stored(QStringLiteral("YCQ3,SJCQ3,MONEY3")),
                 (QStringList{"1|22|22|", "2|22|0|", "3|||", "4|||", "5|||", "6|20|18.5|1234.5"}));
        QVERIFY(d->sql().contains(QStringLiteral("YHZH,YCQ3,SJCQ3,MONEY3 FROM GZKQ,MIRTPEOPLE")));
        QCOMPARE(rec.count(), 0);

        // A second opening has nothing to write: an update would now fail and say so.
        failUpdatesOf(1);
        openSheet();
        QCOMPARE(rec.count(), 0);

        // Filters act on the grid once OK is pressed.
        d->cmbJkcj->setCurrentIndex(1);
        QCOMPARE(keys(d->grid_Money).size(), 3);
        d->cmdOK->click();
        QCOMPARE(keys(d->grid_Money), QStringList{"2"});
        d->cmbJkcj->setCurrentIndex(2);
        d->cmdOK->click();
        QCOMPARE(keys(d->grid_Money), (QStringList{"1", "6"}));
        d->cmbJkcj->setCurrentIndex(0);
        d->cmbBm->SelectItem(2); // 车间
        d->cmdOK->click();
        QCOMPARE(keys(d->grid_Money), QStringList{"2"});
        QCOMPARE(d->departmentValue(), 2);
        QCOMPARE(d->departmentText(), QStringLiteral("车间"));
        QVERIFY(d->sql().endsWith(kind == Platform::DbSqlite
                                      ? QStringLiteral(" AND BM=2 ORDER BY BM,PEOPLEID,JKCJ")
                                      : QStringLiteral(" AND BM=2 ORDER BY BM NULLS FIRST,PEOPLEID,JKCJ")));
        // The statement stands on its own: the prints run it again as it is.
        QCOMPARE(cnnMain.query(d->sql()).recordCount(), 1);

        // A code the maps do not hold leaves its cell empty and the fill goes on.
        exec(QStringLiteral("UPDATE MIRTPEOPLE SET BM=9,JKCJ=7 WHERE ID=1"));
        d->cmbBm->SelectItem(0);
        d->cmdOK->click();
        QCOMPARE(gridRows(d->grid_Money).first(), QStringLiteral("6|办公室|健康|人6|男|20|18.5|1234.5"));
        QCOMPARE(gridRows(d->grid_Money).last(), QStringLiteral("1|||人1|女|22|22|"));
        QCOMPARE(rec.count(), 0);
    }

    // The sheet lists the people on the books in the period: the one hired on its last day, not the one
    // who left on its first day; with nobody leaving inside the period, the monthly personnel report's end
    // headcount counts the same people.
    void sheetListsThePeriodsHeadcount_data() { TestSupport::addEngineRows(); }
    void sheetListsThePeriodsHeadcount() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        const QDate early(2000, 1, 1), never(2999, 12, 12);
        addPerson(1, 1, 1, early, never);
        addPerson(2, 0, 1, kEnd, never);
        addPerson(3, 1, 1, early, kStart);
        addPerson(4, 0, 1, kEnd.addDays(1), never);
        fnInitGzkq(2008);
        MsgBoxRecorder rec;
        frmMoneyDetail* d = openSheet();
        QCOMPARE(keys(d->grid_Money), (QStringList{"1", "2"}));
        const QString start = fnFormatDate(kStart), end = fnFormatDate(kEnd);
        QCOMPARE(fnCountMonthBySex(start, end, QStringLiteral("i_this_month"), 0) +
                     fnCountMonthBySex(start, end, QStringLiteral("i_this_month"), 1),
                 2);
        // The prints run the sheet's own statement; the statistics and the copy take the same people.
        QCOMPARE(cnnMain.query(d->sql()).recordCount(), 2);
        QStringList counted;
        ModalDriver driver([&](QWidget* w) {
            counted << labelText(w, "lbl_rs");
            QVERIFY(ModalDriver::click(w, QStringLiteral("cmdCancel")));
        });
        d->fnClickToolBar(QStringLiteral("Total"));
        QCOMPARE(counted, QStringList{QStringLiteral("共有健康人员1人，残疾人员1人")});
        for (int id : {2, 3})
            setGzkq(id, QStringLiteral("MONEY2=500"));
        d->fnClickToolBar(QStringLiteral("Copy"));
        QCOMPARE(stored(QStringLiteral("MONEY3")), (QStringList{"1|0", "2|500", "3|", "4|"}));
        QCOMPARE(rec.lastText(), QStringLiteral("复制上月工资完成!"));
    }

    void defaultsAreAllOrNothing_data() { TestSupport::addEngineRows(); }
    void defaultsAreAllOrNothing() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addStaff();
        failUpdatesOf(2); // the third row listed
        MsgBoxRecorder rec;
        frmMoneyDetail* d = openSheet();
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(), QStringLiteral("保存数据失败！"));
        QCOMPARE(stored(QStringLiteral("YCQ3,SJCQ3")),
                 (QStringList{"1||", "2||", "3||", "4||", "5||", "6||"}));
        QCOMPARE(keys(d->grid_Money).size(), 3);
    }

    void editorWritesEachNewValue_data() { TestSupport::addEngineRows(); }
    void editorWritesEachNewValue() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addStaff();
        MsgBoxRecorder rec;
        frmMoneyDetail* d = openSheet();
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QVERIFY(!d->txtValue->isVisible()); // until a first click on an editable cell
        clickCell(d->grid_Money, 1, 5);
        QVERIFY(!d->txtValue->isVisible());
        clickCell(d->grid_Money, 1, 8);
        QVERIFY(d->txtValue->isVisible());
        QLineEdit* box = d->txtValue->txtNumeric();
        const auto money1 = [] {
            return rows(QStringLiteral("SELECT MONEY3 FROM GZKQ WHERE PEOPLEID=1 AND MONEYYEAR=2008"));
        };

        struct Step {
            const char* typed; // after clearing the box; "" clears only
            const char* stored;
            const char* shown;
        };
        const Step steps[] = {
            {"2", "2", "2"},
            {"25", "25", "25"},
            {"", "25", "25"},
            {".", "25", "25"},
            {"0", "0", "0"},
            {"0.", "0", "0"},
            {"1234567.891", "1234567.89", "1234567.89"},
            {"12345678", "12345678", "12345678"},
        };
        for (const Step& st : steps) {
            box->selectAll();
            QTest::keyClick(box, Qt::Key_Backspace);
            if (*st.typed) QTest::keyClicks(box, QString::fromLatin1(st.typed));
            QCOMPARE(money1(), QStringList{QString::fromLatin1(st.stored)});
            QCOMPARE(d->grid_Money->getCellText(1, 8), QString::fromLatin1(st.shown));
        }
        QCOMPARE(rec.count(), 0);

        // A failed write: the keys typed on are not tried again, one message when the entry ends names it and
        // the cell and gives the reason, and the cell and its box show what is stored, selected, so the next
        // key replaces it.
        failUpdatesOf(1);
        box->selectAll();
        QTest::keyClick(box, Qt::Key_Backspace);
        QTest::keyClicks(box, QStringLiteral("25"));
        QTest::qWait(20);
        QCOMPARE(rec.count(), 0); // the entry goes on
        QTest::keyClick(box, Qt::Key_Return);
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(), QStringLiteral("保存数据失败！人员（人1）的“月工资(元)”：您输入的25未保存，"
                                                "现在显示的是保存的值！\nrefused by test")); // why, below
        QCOMPARE(money1(), QStringList{"12345678"});
        QCOMPARE(d->grid_Money->getCellText(1, 8), QStringLiteral("12345678"));
        QCOMPARE(box->text(), QStringLiteral("12345678"));
        QCOMPARE(box->selectedText(), box->text());
        rec.clear();

        // Arrows: rows 1..3, columns 6..8.
        using K = Qt::Key;
        struct Move {
            K key;
            int row, col;
        };
        const Move moves[] = {{Qt::Key_Up, 1, 8},   {Qt::Key_Right, 1, 8}, {Qt::Key_Down, 2, 8},
                              {Qt::Key_Down, 3, 8}, {Qt::Key_Down, 3, 8},  {Qt::Key_Left, 3, 7},
                              {Qt::Key_Left, 3, 6}, {Qt::Key_Left, 3, 6},  {Qt::Key_Up, 2, 6}};
        for (const Move& m : moves) {
            QTest::keyClick(box, m.key);
            QCOMPARE(d->cellEditor()->row(), m.row);
            QCOMPARE(d->cellEditor()->col(), m.col);
            QCOMPARE(box->text(), d->grid_Money->getCellText(m.row, m.col));
        }
        QCOMPARE(rec.count(), 0); // moving writes nothing
        // Row 2 is person 6: its required days.
        box->selectAll();
        QTest::keyClicks(box, QStringLiteral("21.5"));
        QCOMPARE(rows(QStringLiteral("SELECT YCQ3 FROM GZKQ WHERE PEOPLEID=6")), QStringList{"21.5"});
    }

    void copyTakesThePreviousMonth_data() { TestSupport::addEngineRows(); }
    void copyTakesThePreviousMonth() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addStaff();
        setGzkq(1, QStringLiteral("MONEY2=1000,MONEY3=7"));
        setGzkq(5, QStringLiteral("MONEY2=700"));
        setGzkq(6, QStringLiteral("MONEY2=500.25"));
        setGzkq(3, QStringLiteral("MONEY2=300"));
        MsgBoxRecorder rec;
        frmMoneyDetail* d = openSheet(2); // healthy staff only: the copy does not care
        rec.clear();
        const QStringList before = stored(QStringLiteral("MONEY3"));

        failUpdatesOf(6);
        d->fnClickToolBar(QStringLiteral("Copy"));
        QCOMPARE(rec.messages().first().text, QStringLiteral("确定要复制上个月的工资到本月吗？"));
        QCOMPARE(rec.messages().first().icon, int(Platform::MsgQuestion));
        // The text, then the database's reason on a line of its own.
        QVERIFY2(rec.lastText().startsWith(QStringLiteral("复制上月工资失败!\n")) &&
                     rec.lastText().contains(QStringLiteral("refused by test")),
                 qPrintable(rec.lastText()));
        QCOMPARE(stored(QStringLiteral("MONEY3")), before);

        allowWrites(QStringLiteral("GZKQ"), QStringLiteral("UPDATE"));
        rec.clear();
        rec.answer(Platform::MsgNo);
        d->fnClickToolBar(QStringLiteral("Copy"));
        QCOMPARE(stored(QStringLiteral("MONEY3")), before);
        d->fnClickToolBar(QStringLiteral("Copy"));
        QCOMPARE(rec.lastText(), QStringLiteral("复制上月工资完成!"));
        QCOMPARE(stored(QStringLiteral("MONEY3")),
                 (QStringList{"1|1000", "2|0", "3|", "4|", "5|", "6|500.25"}));
        QCOMPARE(d->grid_Money->getCellText(1, 8), QStringLiteral("1000"));

        rec.clear();
        d->setCurrentMonth(1);
        d->fnClickToolBar(QStringLiteral("Copy"));
        QCOMPARE(rec.count(), 1);
        QCOMPARE(rec.lastText(), QStringLiteral("1月份的工资不能复制！"));
    }

    // A click on the current cell, a click on another, a double-click, then typing at a person's pace:
    // the click selects the whole value, so typing replaces it; the double-click puts the caret into
    // the value, so typing edits it. What is stored is what the cell shows and what was meant.
    void clickThenTypeReplacesOrEdits_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("how");
        QTest::addColumn<QString>("meant");
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)}) {
            const char* e = kind == Platform::DbSqlite ? "sqlite" : "postgres";
            QTest::addRow("%s click on the current cell", e) << kind << "current"
                                                             << "1300";
            QTest::addRow("%s click on another cell", e) << kind << "another"
                                                         << "1300";
            QTest::addRow("%s double-click at the end", e) << kind << "double"
                                                           << "6001300";
        }
    }
    void clickThenTypeReplacesOrEdits() {
        QFETCH(int, kind);
        QFETCH(QString, how);
        QFETCH(QString, meant);
        MIRT_REQUIRE_ENGINE(kind)
        Session s(kind);
        addStaff();
        setGzkq(1, QStringLiteral("MONEY3=600"));
        MsgBoxRecorder rec;
        frmMoneyDetail* d = openSheet();
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        QLineEdit* box = d->txtValue->txtNumeric();
        clickCell(d->grid_Money, how == QLatin1String("another") ? 2 : 1, 8);
        QTest::qWait(50);
        if (how == QLatin1String("another")) {
            clickCell(d->grid_Money, 1, 8);
        } else {
            QCOMPARE(box->text(), QStringLiteral("600"));
            box->deselect(); // as the clerk left it: the caret anywhere in the value
            box->setCursorPosition(1);
            const QPoint end(box->width() - 2, box->height() / 2); // past the value's last digit
            if (how == QLatin1String("current"))
                QTest::mouseClick(box, Qt::LeftButton, {}, end);
            else
                QTest::mouseDClick(box, Qt::LeftButton, {}, end);
        }
        QTest::qWait(50);
        QCOMPARE(box->text(), QStringLiteral("600"));
        type(QStringLiteral("1300"), 60);
        QTRY_COMPARE(stored(QStringLiteral("MONEY3")).first(), QStringLiteral("1|") + meant);
        QCOMPARE(d->grid_Money->getCellText(1, 8), meant);
        QCOMPARE(box->text(), meant);
        QCOMPARE(rec.count(), 0);
    }

    // A write refused by another clerk, or failed on a held file (SQLite: another connection holds the
    // write lock) or a lost connection (PostgreSQL: the backend ended while the write waits): "1500" typed at
    // a quick and a slow pace, ended by Enter or by a click on another cell. One real message comes when the
    // entry ends, names the whole entry and the cell, and none of the entry's keys answers it; the cell shows
    // what is stored, and after a refusal the next key alone is stored.
    void refusedEntryIsToldOnceWhenItEnds_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("obstacle");
        QTest::addColumn<int>("pace");
        QTest::addColumn<bool>("byEnter");
        const struct {
            int kind;
            const char* obstacle;
        } rows[] = {{Platform::DbSqlite, "other clerk"},
                    {Platform::DbPostgres, "other clerk"},
                    {Platform::DbSqlite, "held file"},
                    {Platform::DbPostgres, "lost connection"}};
        for (const auto& r : rows)
            for (int pace : {40, 150})
                for (bool byEnter : {true, false})
                    QTest::addRow("%s %s %dms %s", r.kind == Platform::DbSqlite ? "sqlite" : "postgres",
                                  r.obstacle, pace, byEnter ? "Enter" : "click")
                        << r.kind << QString::fromLatin1(r.obstacle) << pace << byEnter;
    }
    void refusedEntryIsToldOnceWhenItEnds() {
        QFETCH(int, kind);
        QFETCH(QString, obstacle);
        QFETCH(int, pace);
        QFETCH(bool, byEnter);
        MIRT_REQUIRE_ENGINE(kind)
        Session s(kind);
        addStaff();
        setGzkq(1, QStringLiteral("MONEY3=1000"));
        const int wait = strConnection.busyTimeoutMs;
        strConnection.busyTimeoutMs = 300;
        cnnMain.close();
        cnnMain.open(strConnection);
        strConnection.busyTimeoutMs = wait;
        frmMoneyDetail* d = openSheet();
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        clickCell(d->grid_Money, 1, 8);
        QLineEdit* box = d->txtValue->txtNumeric();
        QTRY_COMPARE(box->selectedText(), QStringLiteral("1000"));

        OtherClerk other;
        std::thread killer;
        QString message = QStringLiteral("保存数据失败！人员（人1）的“月工资(元)”：您输入的1500未保存，"
                                         "现在显示的是保存的值！\n");
        QString shown = QStringLiteral("1000");
        if (obstacle == QLatin1String("other clerk")) {
            other.run(QStringLiteral("UPDATE GZKQ SET MONEY3=2000 WHERE PEOPLEID=1"));
            message =
                QStringLiteral("人员（人1）的“月工资(元)”在打开之后已被其他操作员修改，您输入的1500未保存，"
                               "现在显示的是修改后的值！");
            shown = QStringLiteral("2000");
        } else {
            other.conn.beginTransaction();
            other.conn.query(QStringLiteral("SELECT MONEY3 FROM GZKQ WHERE PEOPLEID=1") +
                             QLatin1String(kind == Platform::DbPostgres ? " FOR UPDATE" : ""));
            if (kind == Platform::DbSqlite) {
                other.run(QStringLiteral("UPDATE GZKQ SET MONEY2=MONEY2 WHERE PEOPLEID=1"));
            } else {
                // Every connection of the program ends while its write waits on the row.
                const QVariant keep = other.conn.query(QStringLiteral("SELECT pg_backend_pid()")).value(0);
                killer = std::thread([info = strConnection, keep] {
                    Platform::Connection admin;
                    admin.open(info);
                    admin.query(QStringLiteral("SELECT pg_sleep(0.4)"));
                    admin.query(QStringLiteral("SELECT pg_terminate_backend(pid) FROM pg_stat_activity WHERE "
                                               "datname=current_database() AND pid<>pg_backend_pid() AND "
                                               "pid<>? AND backend_type='client backend'"),
                                {keep});
                });
            }
        }

        BoxWatch boxes;
        type(QStringLiteral("1500"), pace);
        if (killer.joinable()) killer.join();
        QTest::qWait(pace + 50);
        QCOMPARE(boxes.seen.size(), 0); // the entry goes on: nothing said yet, nothing written
        QCOMPARE(box->text(), QStringLiteral("1500"));
        if (byEnter)
            type(QStringLiteral("\r"), pace);
        else
            clickCell(d->grid_Money, 3, 8);
        QTRY_COMPARE(boxes.seen.size(), 1);
        QTest::qWait(100);
        QCOMPARE(boxes.seen.size(), 1);
        QVERIFY2(boxes.seen.first().startsWith(message) && boxes.seen.first().size() >= message.size(),
                 qPrintable(boxes.seen.first()));
        if (message.endsWith(QLatin1Char('\n')))
            QVERIFY2(boxes.seen.first().size() > message.size(), "and why");
        QTRY_COMPARE(d->cellEditor()->row(),
                     byEnter ? 1 : 3); // the click that ended the entry acted after it
        QCOMPARE(stored(QStringLiteral("MONEY3")).first(), QStringLiteral("1|") + shown);
        QCOMPARE(d->grid_Money->getCellText(1, 8), shown);
        if (byEnter) {
            QCOMPARE(box->text(), shown);
            QCOMPARE(box->selectedText(), shown);
        }
        QTRY_COMPARE(box->selectedText(), box->text());
        if (obstacle == QLatin1String("lost connection")) return;

        // The next key replaces what the cell the editor stands on shows.
        if (other.conn.inTransaction()) other.conn.rollback();
        const int row = byEnter ? 1 : 3;
        type(QStringLiteral("7"), pace);
        QTRY_VERIFY(stored(QStringLiteral("MONEY3"))
                        .contains(d->grid_Money->getCellText(row, 1) + QStringLiteral("|7")));
        QCOMPARE(d->grid_Money->getCellText(row, 8), QStringLiteral("7"));
        QCOMPARE(stored(QStringLiteral("MONEY3")).first(),
                 QStringLiteral("1|") + (byEnter ? QStringLiteral("7") : shown));
        QCOMPARE(boxes.seen.size(), 1);
    }

    // Clicks and keys made while the sheet waited on a held file are not acted on, and the message says so:
    // the keys of the entry are in it, the click on another cell ends it, and what came after (keys, a
    // toolbar button) is taken unheard.
    void inputDuringTheWaitIsNotActedOnSilently() {
        Session s(Platform::DbSqlite);
        addStaff();
        setGzkq(1, QStringLiteral("MONEY3=1000"));
        const int wait = strConnection.busyTimeoutMs;
        strConnection.busyTimeoutMs = 600;
        cnnMain.close();
        cnnMain.open(strConnection);
        strConnection.busyTimeoutMs = wait;
        MsgBoxRecorder rec;
        frmMoneyDetail* d = openSheet();
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        clickCell(d->grid_Money, 1, 8);
        QLineEdit* box = d->txtValue->txtNumeric();
        QTRY_COMPARE(box->selectedText(), QStringLiteral("1000"));
        OtherClerk other;
        other.conn.beginTransaction();
        other.run(QStringLiteral("UPDATE GZKQ SET MONEY2=MONEY2 WHERE PEOPLEID=1"));

        // What the clerk does during the wait arrives behind the first key, as the window system queues it.
        auto* view = d->grid_Money->findChild<QTableView*>(QStringLiteral("grid"));
        const QPoint cell = view->visualRect(view->model()->index(2, 7)).center();
        QWidget* copy = d->Toolbar1->widgetForAction(d->Toolbar1->button(QStringLiteral("Copy")));
        const auto key = [](QObject* to, const QString& text) {
            for (const QChar ch : text) {
                QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyPress, ch.toLatin1(), {}, ch));
                QCoreApplication::postEvent(to, new QKeyEvent(QEvent::KeyRelease, ch.toLatin1(), {}, ch));
            }
        };
        const auto click = [](QWidget* to, const QPoint& at) {
            const QPointF global = to->mapToGlobal(at);
            QCoreApplication::postEvent(to, new QMouseEvent(QEvent::MouseButtonPress, at, global,
                                                            Qt::LeftButton, Qt::LeftButton, {}));
            QCoreApplication::postEvent(
                to, new QMouseEvent(QEvent::MouseButtonRelease, at, global, Qt::LeftButton, {}, {}));
        };
        key(box, QStringLiteral("500"));
        click(view->viewport(), cell);
        key(box, QStringLiteral("800"));
        click(copy, copy->rect().center());
        QTest::keyClick(box, '1'); // waits on the file, fails
        QTRY_COMPARE(rec.count(), 1);
        QTest::qWait(100);
        QCOMPARE(rec.count(), 1); // no copy question: the toolbar click was not acted on
        QVERIFY2(
            rec.lastText().startsWith(QStringLiteral(
                "保存数据失败！人员（人1）的“月工资(元)”：您输入的1500未保存，现在显示的是保存的值！\n")),
            qPrintable(rec.lastText()));
        QVERIFY2(rec.lastText().endsWith(
                     QStringLiteral("\n等待数据库期间的4次点击或按键未执行：800 点击\n请重新操作！")),
                 qPrintable(rec.lastText()));
        QCOMPARE(d->cellEditor()->row(), 1);
        QCOMPARE(box->text(), QStringLiteral("1000"));
        other.conn.rollback();
        QCOMPARE(stored(QStringLiteral("MONEY3")), (QStringList{"1|1000", "2|", "3|", "4|", "5|", "6|"}));
    }

    // A quick typist's keys are queued before the sheet hears that the first one was refused: the real
    // message box comes only after all of them reached the cell, names them all, and is not closed by the
    // Enter typed with them.
    void refusalWaitsForTheQueuedKeys() {
        Session s(Platform::DbSqlite);
        addStaff();
        setGzkq(1, QStringLiteral("MONEY3=1000"));
        frmMoneyDetail* d = openSheet();
        d->show();
        QVERIFY(QTest::qWaitForWindowExposed(d));
        clickCell(d->grid_Money, 1, 8);
        QLineEdit* box = d->txtValue->txtNumeric();
        QCOMPARE(box->text(), QStringLiteral("1000"));
        setGzkq(1, QStringLiteral("MONEY3=2000")); // another clerk's value

        QStringList seen; // each box as it was found open
        QTimer poll;
        connect(&poll, &QTimer::timeout, this, [&] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!shown || !shown->isVisible()) return;
            seen << shown->text();
            shown->button(QMessageBox::Ok)->click();
        });
        poll.start(20);
        for (const QChar ch : QStringLiteral("1500")) {
            const int key = Qt::Key_0 + ch.digitValue();
            QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, key, Qt::NoModifier, ch));
            QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyRelease, key, Qt::NoModifier, ch));
        }
        QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyPress, Qt::Key_Return, Qt::NoModifier));
        QCoreApplication::postEvent(box, new QKeyEvent(QEvent::KeyRelease, Qt::Key_Return, Qt::NoModifier));
        QTRY_COMPARE_WITH_TIMEOUT(seen.size(), 1, 5000);
        QTest::qWait(100);
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen.first().contains(QStringLiteral("您输入的1500未保存")), qPrintable(seen.first()));
        QCOMPARE(stored(QStringLiteral("MONEY3")).first(), QStringLiteral("1|2000"));
        QCOMPARE(d->grid_Money->getCellText(1, 8), QStringLiteral("2000"));
    }

    // The prints are tested with their builders; the salary items list opens from "定义工资表项目".
    void tableStructOpensTheItemsList() {
        Session s(Platform::DbSqlite);
        frmMoneyDetail* d = Platform::form<frmMoneyDetail>();
        MsgBoxRecorder rec;
        ModalDriver none;
        d->fnClickToolBar(QStringLiteral("TableStruct"));
        QCOMPARE(none.shown(), QStringList{QStringLiteral("MirtManage::frmMoneyStruct")});
        QCOMPARE(rec.count(), 0);
        QVERIFY(d->Toolbar1->buttonMenu(QStringLiteral("Table")));
    }

    // --- the statistics ---

    void statisticsCountThePeriod_data() { TestSupport::addEngineRows(); }
    void statisticsCountThePeriod() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        addStaff(); // listed: 1 and 6 healthy, 2 disabled
        for (int id = 11; id <= 29; ++id)
            addPerson(id, 0, 1, QDate(2000, 1, 1), QDate(2999, 12, 12));
        fnInitGzkq(2008);
        exec(QStringLiteral("UPDATE GZKQ SET SJCQ3=22,MONEY3=100.5 WHERE PEOPLEID>10 OR PEOPLEID=2"));
        setGzkq(1, QStringLiteral("SJCQ3=20.5,MONEY3=1000"));
        setGzkq(6, QStringLiteral("SJCQ3=21,MONEY3=2000.25"));
        for (int id : {3, 4, 5}) // outside the period or deleted
            setGzkq(id, QStringLiteral("SJCQ3=99,MONEY3=99"));
        frmMoneyDetail* d = openSheet(2); // the healthy staff filter does not count here
        d->setYcq(24);
        d->cmbBm->SelectItem(1);
        d->cmdOK->click();

        const auto labels = [&] {
            QStringList out;
            ModalDriver driver([&](QWidget* w) {
                for (const char* name : {"lbl_month", "lbl_rs", "lbl_jkcqtotal", "lbl_cjcqtotal",
                                         "lbl_jkgztotal", "lbl_cjgztotal", "lbl_cql"})
                    out << labelText(w, name);
                QVERIFY(ModalDriver::click(w, QStringLiteral("cmdCancel")));
            });
            d->fnClickToolBar(QStringLiteral("Total"));
            return out;
        };
        QCOMPARE(labels(), (QStringList{"2008年3月份统计结果", "共有健康人员2人，残疾人员20人",
                                        "健康人员出勤总数：41.5天", "残疾人员出勤总数：440天",
                                        "健康人员工资总数：3000.25元", "残疾人员工资总数：2010元",
                                        "出          勤          率：91.67%"}));
        QVERIFY(!Platform::isLoaded<frmMoneyTotal>());

        // No disabled staff, and a month whose columns are all NULL.
        exec(QStringLiteral("UPDATE MIRTPEOPLE SET YXX=1 WHERE JKCJ=0"));
        d->setSjcqField(QStringLiteral("SJCQ4"));
        d->setYgzField(QStringLiteral("MONEY4"));
        QCOMPARE(labels().mid(1), (QStringList{"共有健康人员2人，残疾人员0人", "健康人员出勤总数：0天",
                                               "残疾人员出勤总数：0天", "健康人员工资总数：0元",
                                               "残疾人员工资总数：0元", "出          勤          率：0%"}));
    }
};

QTEST_MAIN(tst_moneysheet)
#include "tst_moneysheet.moc"
