// A clerk at the keyboard in the number boxes beside a spinner, and Esc in dialogs with changed or unchanged
// input: keys and clicks sent to the real windows, then what the database holds or the dialog handed on.
#include "PeopleFixture.h"
#include "RightsFixture.h"
#include "WindowDriving.h"
#include "personnel/frmDateTotal.h"
#include "personnel/frmRetire.h"
#include "salary/frmMoney.h"
#include "salary/frmMoneyDetail.h"
#include "salary/frmMoneyStructDetail.h"
#include "salary/mdlGzkq.h"
#include "settings/frmCodesDetails.h"
#include "settings/frmCompanyInfo.h"
#include "settings/frmRetireAge.h"
#include "settings/frmWarning.h"
#include "shell/frmFrame.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDefineValue.h"

#include "DisplayGrid/DisplayGrid.h"
#include "NumberText/NumericText.h"
#include "ui/Clock.h"
#include "ui/DateField.h"
#include "ui/Forms.h"
#include "ui/MsgBox.h"

#include <QApplication>
#include <QClipboard>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QRadioButton>
#include <QSpinBox>
#include <QTimer>
#include <QVBoxLayout>
#include <QWheelEvent>
#include <QtTest>
#include <functional>

using namespace MirtManage;
using Platform::ModalDriver;
using Platform::MsgBoxRecorder;
using RightsFixture::exec;
using RightsFixture::rows;
using RightsFixture::Session;

namespace {

struct FixedToday {
    FixedToday() { Platform::setFixedNow(QDateTime(QDate(2008, 3, 15), QTime(9, 0))); }
    ~FixedToday() { Platform::setFixedNow(QDateTime()); }
};

// March 2008 with `days` required, and six people on the books, none of them with a salary row yet.
void salaryMonth(int days) {
    exec(QStringLiteral("INSERT INTO MONTHDATE (YD,YF,KSRQ,JSRQ,YCQ) VALUES (2008,3,?,?,?)"),
         {QDate(2008, 2, 26), QDate(2008, 3, 25), days});
    for (int id = 1; id <= 6; ++id)
        exec(QStringLiteral("INSERT INTO MIRTPEOPLE (ID,XM,XB,JKCJ,BM,JCRQ,LCRQ,YXX,RYZT) "
                            "VALUES (?,?,0,?,1,'2000-01-01','2999-12-12',0,1)"),
             {id, QStringLiteral("人%1").arg(id), id % 2});
    fnSetCodesMap();
    fnInitGzkq(2008);
}

QWidget* active() {
    return QApplication::focusWidget();
}

void clickOn(QWidget* w) {
    QTest::mouseClick(w, Qt::LeftButton, {}, QPoint(w->width() / 2, w->height() / 2));
}

void alt(char letter) {
    QTest::keyClick(active(), Qt::Key(Qt::Key_A + (letter - 'A')), Qt::AltModifier);
}

// Tab from the field before `w` in the tab order.
void tabInto(QWidget* w) {
    QWidget* before = w->previousInFocusChain();
    while (before != w && (!(before->focusPolicy() & Qt::TabFocus) || !before->isVisible() ||
                           !before->isEnabled() || before->focusProxy()))
        before = before->previousInFocusChain();
    before->setFocus(Qt::OtherFocusReason);
    QTest::keyClick(before, Qt::Key_Tab);
}

QString refusal(const QString& shown, int low, int high) {
    return QStringLiteral("数值输入有误：%1\n请输入%2到%3之间的整数！").arg(shown).arg(low).arg(high);
}

// A stepped box: its dialog, its name, its spinner's bounds and the value it opens with.
struct Stepped {
    const char* dialog;
    const char* box;
    int low, high, start;
    const char* column; // COMPANYINFO's, for the settings dialogs
};

const Stepped kStepped[] = {
    {"frmMoney", "txtYcq", 1, 31, 24, nullptr},
    {"frmRetireAge", "txt_man_age", 40, 80, 60, "ZCMANTXAGE"},
    {"frmRetireAge", "txt_woman_age", 40, 80, 60, "ZCWOMANTXAGE"},
    {"frmRetireAge", "txt_cjr_man_age", 40, 80, 60, "CJMANTXAGE"},
    {"frmRetireAge", "txt_cjr_woman_age", 40, 80, 60, "CJWOMANTXAGE"},
    {"frmWarning", "txt_fsc", 0, 100, 30, "FSCRYBL"},
    {"frmWarning", "txt_cj", 0, 100, 30, "CJRYBL"},
    {"frmMoneyStructDetail", "txtWidth", 1, 20, 3, nullptr},
};

// Opens the box's dialog as its menu or list does, worked by `drive`; then what the dialog stored or handed
// on: the days the sheet was given and stored for each person, the item's width, the COMPANYINFO value.
QString openAndRead(const Stepped& b, const std::function<void(QWidget*)>& drive) {
    const QString dialog = QLatin1String(b.dialog);
    {
        ModalDriver driver([&](QWidget* dlg) {
            QVERIFY(QTest::qWaitForWindowActive(dlg));
            drive(dlg);
        });
        if (dialog == "frmMoney") {
            Platform::form<frmFrame>()->fnExecuteModule(QStringLiteral("gzgl"));
        } else if (dialog == "frmMoneyStructDetail") {
            frmMoneyStructDetail::setIsNew(true);
            frmMoneyStructDetail* d = Platform::form<frmMoneyStructDetail>();
            d->fnInitFrom();
            d->txtName->setText(QStringLiteral("新项"));
            Platform::showModal(d);
        } else if (dialog == "frmRetireAge") {
            Platform::showModal(Platform::form<frmRetireAge>());
        } else {
            Platform::showModal(Platform::form<frmWarning>());
        }
    }
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    if (dialog == "frmMoney") {
        if (!QTest::qWaitFor([] { return Platform::isLoaded<frmMoneyDetail>(); }, 2000)) return "<no sheet>";
        frmMoneyDetail* sheet = Platform::loadedForm<frmMoneyDetail>();
        QStringList shown;
        for (int r = 1; r < sheet->grid_Money->Rows(); ++r)
            if (!sheet->grid_Money->getCellText(r, 1).isEmpty())
                shown << sheet->grid_Money->getCellText(r, 6);
        return QStringLiteral("%1 shown %2 stored %3")
            .arg(sheet->Ycq())
            .arg(shown.join(QLatin1Char(',')),
                 rows(QStringLiteral("SELECT YCQ3 FROM GZKQ WHERE MONEYYEAR=2008 ORDER BY PEOPLEID"))
                     .join(QLatin1Char(',')));
    }
    if (dialog == "frmMoneyStructDetail")
        return rows(QStringLiteral("SELECT COL_WIDTH FROM GZ_STRUCT WHERE S_NAME=?"),
                    {QStringLiteral("新项")})
            .join(QLatin1Char(','));
    return rows(QStringLiteral("SELECT %1 FROM COMPANYINFO").arg(QLatin1String(b.column)))
        .join(QLatin1Char(','));
}

// What `openAndRead` gives when the dialog took `value`.
QString readBack(const Stepped& b, int value) {
    const QString v = QString::number(value);
    if (QLatin1String(b.dialog) == "frmMoney")
        return QStringLiteral("%1 shown %2 stored %2").arg(v, QStringList(6, v).join(QLatin1Char(',')));
    return v;
}

enum Dialog { CompanyInfo, Warning, RetireAge, Money, MoneyItem, Code, Leaving, DateQuery };

// Real message boxes, as the clerk sees them: each is answered OK a moment after it shows, and its text kept.
// The window behind gets its focus back only after the box has gone, as on a desktop.
class ClerkAnswers : public QObject {
public:
    ClerkAnswers() {
        connect(&m_poll, &QTimer::timeout, this, [this] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!box || !box->isVisible()) return;
            seen << box->text();
            box->button(QMessageBox::Ok)->click();
        });
        m_poll.start(30);
    }
    QStringList seen;

private:
    QTimer m_poll;
};

} // namespace

using TestSupport::texts;

class tst_boxkeys : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::usePrivateSettings(); }
    void cleanup() { QGuiApplication::clipboard()->clear(); }

    // Every stepped box, every way in: what the box shows is what is stored or handed on; a value out of
    // range or not a number is refused with a message and the box keeps its value.
    void steppedBoxes_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("box");
        QTest::addColumn<QString>("way");
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)})
            for (int i = 0; i < int(std::size(kStepped)); ++i)
                for (const char* way : {"click type", "tab type", "up down", "paste", "refused"})
                    QTest::addRow("%s %s %s %s", kind == Platform::DbSqlite ? "sqlite" : "postgres",
                                  kStepped[i].dialog, kStepped[i].box, way)
                        << kind << i << QString::fromLatin1(way);
    }
    void steppedBoxes() {
        MIRT_FETCH_ENGINE(kind);
        QFETCH(int, box);
        QFETCH(QString, way);
        const Stepped& b = kStepped[box];
        Session s(kind);
        FixedToday today;
        intStartYear = 2006;
        salaryMonth(b.start);
        exec(QStringLiteral(
            "UPDATE COMPANYINFO SET ZCMANTXAGE=60,ZCWOMANTXAGE=60,CJMANTXAGE=60,CJWOMANTXAGE=60,"
            "FSCRYBL=30,CJRYBL=30"));
        MsgBoxRecorder rec;
        const int typed = b.low + (b.high - b.low) * 2 / 3; // in range, not the start value
        int expected = b.start;
        QStringList messages;
        const QString stored = openAndRead(b, [&](QWidget* dlg) {
            auto* line = dlg->findChild<QLineEdit*>(QLatin1String(b.box));
            QVERIFY(line);
            auto* ok = dlg->findChild<QPushButton*>(QStringLiteral("cmdOK"));
            const QPointer<QWidget> open(dlg); // Alt+O may unload it
            QCOMPARE(line->text(), QString::number(b.start));
            dlg->setFocus(Qt::OtherFocusReason); // so that a click enters the box, as a first click does
            if (way == "click type") {
                // Typed over the selected value, taken when the mouse presses OK.
                clickOn(line);
                QCOMPARE(line->selectedText(), line->text());
                QTest::keyClicks(active(), QString::number(typed));
                expected = typed;
                QCOMPARE(line->text(), QString::number(expected));
                clickOn(ok);
                return;
            }
            if (way == "tab type") {
                // Typed after Tab, taken by Alt+O without leaving the box; a letter is not typed.
                tabInto(line);
                QCOMPARE(active(), line);
                QTest::keyClicks(active(), QStringLiteral("x") + QString::number(typed));
                expected = typed;
                QCOMPARE(line->text(), QString::number(expected));
                alt('O');
                QTRY_VERIFY(!open || !open->isVisible());
                return;
            }
            if (way == "up down") {
                // Up, Down, PageUp and PageDown step within the bounds, also from a typed value.
                clickOn(line);
                QTest::keyClick(active(), Qt::Key_Up);
                QTest::keyClick(active(), Qt::Key_Up);
                QTest::keyClick(active(), Qt::Key_Down);
                QCOMPARE(line->text(), QString::number(b.start + 1));
                for (int i = 0; i < 12; ++i)
                    QTest::keyClick(active(), Qt::Key_PageUp);
                QCOMPARE(line->text(), QString::number(b.high));
                QTest::keyClick(active(), Qt::Key_Up);
                QCOMPARE(line->text(), QString::number(b.high));
                for (int i = 0; i < 12; ++i)
                    QTest::keyClick(active(), Qt::Key_PageDown);
                QCOMPARE(line->text(), QString::number(b.low));
                QTest::keyClicks(active(), QString::number(typed));
                QTest::keyClick(active(), Qt::Key_Down);
                expected = typed - 1;
                QCOMPARE(line->text(), QString::number(expected));
                clickOn(ok);
                return;
            }
            if (way == "paste") {
                // Ctrl+V, Shift+Insert and the menu's paste take the number whole, wherever the cursor is.
                clickOn(line);
                QGuiApplication::clipboard()->setText(QStringLiteral(" %1 ").arg(typed));
                QTest::keyClick(active(), Qt::Key_V, Qt::ControlModifier);
                QCOMPARE(line->text(), QString::number(typed));
                QTest::keyClick(active(), Qt::Key_End);
                QGuiApplication::clipboard()->setText(QString::number(b.low));
                QTest::keyClick(active(), Qt::Key_Insert, Qt::ShiftModifier);
                QCOMPARE(line->text(), QString::number(b.low));
                QGuiApplication::clipboard()->setText(QString::number(typed));
                QContextMenuEvent menuEvent(QContextMenuEvent::Mouse, QPoint(2, 2),
                                            line->mapToGlobal(QPoint(2, 2)));
                QCoreApplication::sendEvent(line, &menuEvent);
                QMenu* menu = nullptr;
                QTRY_VERIFY((menu = qobject_cast<QMenu*>(QApplication::activePopupWidget())));
                QAction* paste = menu->findChild<QAction*>(QStringLiteral("edit-paste"));
                QVERIFY(paste && paste->isEnabled());
                menu->close();
                paste->trigger();
                expected = typed;
                QCOMPARE(line->text(), QString::number(expected));
                clickOn(ok);
                return;
            }
            // Refused: past the top with Tab (the focus stays), not a number pasted, then below the bottom
            // (or past the top) when OK is pressed by the mouse (or Alt+O); the box keeps its value each
            // time, and OK stores it.
            clickOn(line);
            QTest::keyClicks(active(), QString::number(b.high + 1));
            QTest::keyClick(active(), Qt::Key_Tab);
            QCOMPARE(active(), line);
            QCOMPARE(line->text(), QString::number(b.start));
            messages << refusal(QString::number(b.high + 1), b.low, b.high);
            QGuiApplication::clipboard()->setText(QStringLiteral("2 5"));
            QTest::keyClick(active(), Qt::Key_V, Qt::ControlModifier);
            QCOMPARE(line->text(), QString::number(b.start));
            messages << refusal(QStringLiteral("2 5"), b.low, b.high);
            if (b.low > 0) {
                QTest::keyClicks(active(), QString::number(b.low - 1));
                messages << refusal(QString::number(b.low - 1), b.low, b.high);
                clickOn(ok);
            } else {
                QTest::keyClicks(active(), QStringLiteral("999"));
                messages << refusal(QStringLiteral("999"), b.low, b.high);
                alt('O');
                QTRY_VERIFY(!open || !open->isVisible());
            }
        });
        // The settings dialogs and the item dialog say they saved.
        QStringList said = texts(rec);
        said.removeAll(QStringLiteral("保存退休年龄设置成功！"));
        said.removeAll(QStringLiteral("保存数据成功！"));
        QCOMPARE(said, messages);
        QCOMPARE(stored, readBack(b, expected));
    }

    // After a refusal the box shows its last valid value selected whole: the next key, typed at a person's
    // pace once the message has gone, replaces it and is what the box shows and hands on.
    void keyAfterRefusalReplaces_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("delay");
        for (int delay : {40, 150}) {
            for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)})
                QTest::addRow("%s stepped %d ms", kind == Platform::DbSqlite ? "sqlite" : "postgres", delay)
                    << kind << QStringLiteral("stepped") << delay;
            QTest::addRow("date %d ms", delay) << int(Platform::DbSqlite) << QStringLiteral("date") << delay;
            QTest::addRow("numeric %d ms", delay)
                << int(Platform::DbSqlite) << QStringLiteral("numeric") << delay;
        }
    }
    void keyAfterRefusalReplaces() {
        MIRT_FETCH_ENGINE(kind);
        QFETCH(QString, box);
        QFETCH(int, delay);
        ClerkAnswers answers;
        if (box == "stepped") {
            // The month's required days show 24; 45 is refused, then 5 typed: 5 is shown and stored.
            Session s(kind);
            FixedToday today;
            intStartYear = 2006;
            salaryMonth(24);
            const QString stored = openAndRead(kStepped[0], [&](QWidget* dlg) {
                auto* line = dlg->findChild<QLineEdit*>(QStringLiteral("txtYcq"));
                QVERIFY(line);
                dlg->setFocus(Qt::OtherFocusReason);
                clickOn(line);
                QTest::keyClicks(line, QStringLiteral("45"), Qt::NoModifier, delay);
                QTest::keyClick(line, Qt::Key_Tab, Qt::NoModifier, delay);
                QTRY_COMPARE(answers.seen, QStringList{refusal(QStringLiteral("45"), 1, 31)});
                QTRY_COMPARE(active(), line);
                QCOMPARE(line->text(), QStringLiteral("24"));
                QTest::keyClick(active(), Qt::Key_5, Qt::NoModifier, delay);
                QCOMPARE(line->text(), QStringLiteral("5"));
                clickOn(dlg->findChild<QPushButton*>(QStringLiteral("cmdOK")));
            });
            QCOMPARE(stored, readBack(kStepped[0], 5));
            QCOMPARE(answers.seen.size(), 1);
            return;
        }
        QWidget window;
        auto* before = new QLineEdit(&window);
        QWidget* entered = nullptr;
        QLineEdit* line = nullptr;
        Platform::DateEdit* date = nullptr;
        MirtNumberText::NumericText* number = nullptr;
        if (box == "date") {
            date = new Platform::DateEdit(&window);
            date->setDate(QDate(2008, 3, 15));
            entered = date;
            line = date->findChild<QLineEdit*>();
        } else {
            // A host that takes 1 to 31 on Enter and shows the last such number again otherwise.
            number = new MirtNumberText::NumericText(&window);
            number->setText(QStringLiteral("24"));
            entered = number->txtNumeric();
            line = number->txtNumeric();
            connect(number, &MirtNumberText::NumericText::KeyDown, number, [number](int& code, int&) {
                if (code != 13) return;
                const int typed = number->Text().toInt();
                if (typed >= 1 && typed <= 31) return;
                Platform::msgBox(QStringLiteral("超出范围！"), Platform::MsgOkOnly);
                number->setText(QStringLiteral("24"));
            });
        }
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(before);
        layout->addWidget(date ? static_cast<QWidget*>(date) : number);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        clickOn(line); // a date box's middle may be its step arrows
        QTRY_VERIFY(entered->hasFocus());
        if (date) {
            QTest::keyClicks(date, QStringLiteral("20080230"), Qt::NoModifier, delay);
            QTRY_COMPARE(answers.seen, QStringList{QStringLiteral("日期输入有误：2008-02-30")});
        } else {
            QTest::keyClicks(line, QStringLiteral("45"), Qt::NoModifier, delay);
            QTest::keyClick(line, Qt::Key_Return, Qt::NoModifier, delay);
            QTRY_COMPARE(answers.seen, QStringList{QStringLiteral("超出范围！")});
        }
        QTRY_VERIFY(entered->hasFocus());
        QCOMPARE(line->selectedText(), date ? QStringLiteral("2008-03-15") : QStringLiteral("24"));
        if (date) {
            QTest::keyClicks(date, QStringLiteral("20080305"), Qt::NoModifier, delay);
            QCOMPARE(date->date(), QDate(2008, 3, 5));
        } else {
            QTest::keyClick(line, Qt::Key_5, Qt::NoModifier, delay);
            QCOMPARE(number->Text(), QStringLiteral("5"));
        }
        QCOMPARE(answers.seen.size(), 1);
    }

    // The salary sheet made after 22 is typed over the proposed 24 shows and stores 22 for every person.
    void typedDaysReachTheSheet_data() { TestSupport::addEngineRows(); }
    void typedDaysReachTheSheet() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        FixedToday today;
        intStartYear = 2006;
        salaryMonth(24);
        MsgBoxRecorder rec;
        const QString result = openAndRead(kStepped[0], [](QWidget* dlg) {
            auto* w = qobject_cast<frmMoney*>(dlg);
            QCOMPARE(w->txtYcq->text(), QStringLiteral("24"));
            clickOn(w->txtYcq);
            QTest::keyClicks(w->txtYcq, QStringLiteral("22"));
            clickOn(w->cmdOK);
            QCOMPARE(w->UpDown1->value(), 22);
        });
        QCOMPARE(result, readBack(kStepped[0], 22));
        QCOMPARE(rec.count(), 0);
    }

    // The salary month dialog's year list makes the chosen year's salary rows: the wheel turned over it
    // chooses nothing and makes nothing, while the keys (and a click on the list) still choose a year.
    void yearListTakesNoWheel_data() { TestSupport::addEngineRows(); }
    void yearListTakesNoWheel() {
        MIRT_FETCH_ENGINE(kind);
        Session s(kind);
        FixedToday today;
        intStartYear = 2006;
        salaryMonth(24);
        MsgBoxRecorder rec;
        const auto yearRows = [](int year) {
            return rows(QStringLiteral("SELECT COUNT(*) FROM GZKQ WHERE MONEYYEAR=?"), {year}).value(0);
        };
        ModalDriver driver([&](QWidget* dlg) {
            auto* w = qobject_cast<frmMoney*>(dlg);
            QVERIFY(QTest::qWaitForWindowActive(w));
            QCOMPARE(w->cmbYear->currentText(), QStringLiteral("2008"));
            for (int notches : {-1, 1, -3}) {
                const QPoint at(w->cmbYear->width() / 2, w->cmbYear->height() / 2);
                QWheelEvent turn(QPointF(at), QPointF(w->cmbYear->mapToGlobal(at)), QPoint(),
                                 QPoint(0, notches * 120), Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase,
                                 false);
                QCoreApplication::sendEvent(w->cmbYear, &turn);
            }
            QCOMPARE(w->cmbYear->currentText(), QStringLiteral("2008"));
            QCOMPARE(yearRows(2007), QStringLiteral("0"));
            w->cmbYear->setFocus();
            QTest::keyClick(w->cmbYear, Qt::Key_Down);
            QCOMPARE(w->cmbYear->currentText(), QStringLiteral("2007"));
            QCOMPARE(yearRows(2007), QStringLiteral("6"));
            clickOn(w->cmdCancel);
        });
        Platform::form<frmFrame>()->fnExecuteModule(QStringLiteral("gzgl"));
        QCOMPARE(yearRows(2006), QStringLiteral("0"));
    }

    // Esc in a dialog whose input was changed does nothing: the dialog stays with what was typed, and its
    // cancel button's Alt key still cancels. With the input as it opened, Esc cancels. The code dialog,
    // whose cancel asks whether to save changed input, asks on Esc as well (answered No here).
    void escKeepsChangedInput_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("dialog");
        QTest::addColumn<bool>("changed");
        const QList<QPair<const char*, Dialog>> dialogs = {
            {"company", CompanyInfo}, {"warning line", Warning},  {"retirement ages", RetireAge},
            {"salary month", Money},  {"salary item", MoneyItem}, {"code", Code},
            {"leaving", Leaving},     {"date query", DateQuery}};
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)})
            for (const auto& [name, d] : dialogs)
                for (bool changed : {true, false})
                    QTest::addRow("%s %s %s", kind == Platform::DbSqlite ? "sqlite" : "postgres", name,
                                  changed ? "changed" : "unchanged")
                        << kind << int(d) << changed;
    }
    void escKeepsChangedInput() {
        MIRT_FETCH_ENGINE(kind);
        QFETCH(int, dialog);
        QFETCH(bool, changed);
        Session s(kind);
        FixedToday today;
        intStartYear = 2006;
        salaryMonth(24);
        PeopleFixture::addPerson(7);
        MsgBoxRecorder rec;
        QWidget* w = nullptr;
        switch (Dialog(dialog)) {
        case CompanyInfo:
            w = Platform::form<frmCompanyInfo>();
            break;
        case Warning:
            w = Platform::form<frmWarning>();
            break;
        case RetireAge:
            w = Platform::form<frmRetireAge>();
            break;
        case Money:
            w = Platform::form<frmMoney>();
            break;
        case MoneyItem:
            frmMoneyStructDetail::setIsNew(true);
            w = Platform::form<frmMoneyStructDetail>();
            qobject_cast<frmMoneyStructDetail*>(w)->fnInitFrom();
            break;
        case Code:
            strEditMode = QStringLiteral("新增");
            strEditName = QStringLiteral("部门");
            strEditKey = QStringLiteral("8");
            w = Platform::form<frmCodesDetails>();
            break;
        case Leaving:
            frmRetire::setPeopleId(7);
            frmRetire::setPeopleName(QStringLiteral("人员7"));
            w = Platform::form<frmRetire>();
            qobject_cast<frmRetire*>(w)->fnIintNew();
            break;
        case DateQuery:
            frmDateTotal::setTOTALTYPE(0);
            w = Platform::form<frmDateTotal>();
            qobject_cast<frmDateTotal*>(w)->fnInitForm();
            break;
        }
        QVERIFY(w);
        const QStringList people = PeopleFixture::snapshot();
        const QStringList company = rows(QStringLiteral("SELECT * FROM COMPANYINFO"));
        const QStringList codes = rows(QStringLiteral("SELECT * FROM CODES"));
        const QStringList items = rows(QStringLiteral("SELECT * FROM GZ_STRUCT"));
        QPointer<QWidget> guard(w);
        bool stayed = false;
        bool asked = false;
        QString kept;
        {
            ModalDriver driver([&](QWidget* dlg) {
                QVERIFY(QTest::qWaitForWindowActive(dlg));
                // The box the clerk changes, or only clicks into and leaves as it was.
                QWidget* box = nullptr;
                switch (Dialog(dialog)) {
                case CompanyInfo:
                    box = qobject_cast<frmCompanyInfo*>(dlg)->txtGSMC;
                    break;
                case Warning:
                    box = dlg->findChild<QLineEdit*>(QStringLiteral("txt_cj"));
                    break;
                case RetireAge:
                    box = dlg->findChild<QLineEdit*>(QStringLiteral("txt_woman_age"));
                    break;
                case Money:
                    box = qobject_cast<frmMoney*>(dlg)->txtYcq;
                    break;
                case MoneyItem:
                    box = qobject_cast<frmMoneyStructDetail*>(dlg)->txtName;
                    break;
                case Code:
                    box = qobject_cast<frmCodesDetails*>(dlg)->txtCodeName;
                    break;
                case Leaving:
                    box = qobject_cast<frmRetire*>(dlg)->dtLzDate->findChild<QLineEdit*>();
                    break;
                case DateQuery: // an option chosen
                    box = changed ? qobject_cast<frmDateTotal*>(dlg)->optBeside
                                  : qobject_cast<frmDateTotal*>(dlg)->optBefore;
                    break;
                }
                QVERIFY(box);
                clickOn(box);
                auto* typedInto = qobject_cast<QLineEdit*>(box);
                if (changed && typedInto) {
                    QTest::keyClicks(active(), QStringLiteral("2007"));
                    if (Dialog(dialog) == Leaving) QTest::keyClicks(active(), QStringLiteral("0302"));
                    kept = typedInto->text();
                }
                if (Dialog(dialog) == Code) rec.answer(Platform::MsgNo);
                QTest::keyClick(active() ? active() : dlg, Qt::Key_Escape);
                QCoreApplication::processEvents();
                asked = texts(rec).contains(QStringLiteral("数据已修改,是否保存退出?"));
                stayed = guard && guard->isVisible() && !asked;
                if (!stayed) return;
                if (typedInto) QCOMPARE(typedInto->text(), kept);
                if (!typedInto) QVERIFY(qobject_cast<QRadioButton*>(box)->isChecked());
                // The cancel button's Alt key still cancels, answering No where it asks to save.
                rec.answer(Platform::MsgNo);
                alt('Q');
                QTRY_VERIFY(!guard || !guard->isVisible());
            });
            Platform::showModal(w);
        }
        QCOMPARE(stayed, changed && Dialog(dialog) != Code);
        QCOMPARE(asked, changed && Dialog(dialog) == Code);
        QCoreApplication::processEvents();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QVERIFY(!guard);
        QCOMPARE(PeopleFixture::snapshot(), people);
        QCOMPARE(rows(QStringLiteral("SELECT * FROM COMPANYINFO")), company);
        QCOMPARE(rows(QStringLiteral("SELECT * FROM CODES")), codes);
        QCOMPARE(rows(QStringLiteral("SELECT * FROM GZ_STRUCT")), items);
    }
};

QTEST_MAIN(tst_boxkeys)
#include "tst_boxkeys.moc"
