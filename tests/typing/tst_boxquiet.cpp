// A clerk typing on without looking up when a box comes up: the keys already on their way neither answer it
// nor go lost unsaid, with real boxes and keys sent as typed.
#include "RightsFixture.h"
#include "SalaryFixture.h"
#include "salary/frmMoneyDetail.h"
#include "salary/mdlGzkq.h"
#include "shell/frmUserGroup.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDefineValue.h"

#include "DisplayGrid/CellEditor.h"
#include "DisplayGrid/DisplayGrid.h"
#include "ui/KeyQuiet.h"
#include "ui/MsgBox.h"

#include <QApplication>
#include <QInputDialog>
#include <QLineEdit>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <QtTest>
#include <functional>

using namespace MirtManage;
using RightsFixture::exec;
using RightsFixture::OtherClerk;
using RightsFixture::Session;

namespace {

// '↓' is Down, '⏎' Enter, '⎋' Esc; any other character is its own key.
void sendKey(QWidget* to, QChar c) {
    if (c == QChar(u'↓'))
        QTest::keyClick(to, Qt::Key_Down);
    else if (c == QChar(u'⏎'))
        QTest::keyClick(to, Qt::Key_Return);
    else if (c == QChar(u'⎋'))
        QTest::keyClick(to, Qt::Key_Escape);
    else
        QTest::keyClick(to, c.toLatin1());
}

// Where the keyboard's keys go now: the focus, else the box that is up, else the active window.
QWidget* keyTarget() {
    if (QWidget* w = QApplication::focusWidget()) return w;
    if (QWidget* w = QApplication::activeModalWidget()) return w;
    return QApplication::activeWindow();
}

QWidget* shownBox() {
    QWidget* box = QApplication::activeModalWidget();
    return (qobject_cast<QMessageBox*>(box) || qobject_cast<QInputDialog*>(box)) && box->isVisible()
               ? box
               : nullptr;
}

// A clerk copying from paper: a key every `pace` ms whatever comes up meanwhile, each sent by a timer of
// its own so that a box's own event loop does not stop the typing. Each key is logged with whether a box
// was up when it went.
struct Typist {
    struct Sent {
        QChar key;
        bool boxUp;
    };
    QList<Sent> sent;
    int total = 0;
    QObject context;

    void type(const QString& keys, int pace) {
        const int start = total - int(sent.size());
        for (int i = 0; i < keys.size(); ++i) {
            const QChar c = keys.at(i);
            QTimer::singleShot(pace * (start + i + 1), Qt::PreciseTimer, &context, [this, c] {
                sent << Sent{c, shownBox() != nullptr};
                if (QWidget* to = keyTarget()) sendKey(to, c);
            });
        }
        total += int(keys.size());
    }
    // The same from now on, '…' standing for a rest of `rest` ms.
    void typeWithRests(const QString& keys, int pace, int rest) {
        int at = 0;
        for (const QChar c : keys) {
            at += c == QChar(u'…') ? rest : pace;
            if (c == QChar(u'…')) continue;
            QTimer::singleShot(at, Qt::PreciseTimer, &context, [this, c] {
                sent << Sent{c, shownBox() != nullptr};
                if (QWidget* to = keyTarget()) sendKey(to, c);
            });
            ++total;
        }
    }
    bool done() const { return sent.size() == total; }
    // The keys sent while a box was up, as a box names keys: typed text in runs, other keys by name.
    QString sentToBox(int* count) const {
        QStringList tokens;
        bool inText = false;
        *count = 0;
        for (const Sent& s : sent) {
            if (!s.boxUp) continue;
            ++*count;
            const bool text = s.key.isDigit() || s.key.isLetter();
            if (text && inText)
                tokens.last() += s.key;
            else
                tokens << (s.key == QChar(u'↓')   ? QStringLiteral("↓")
                           : s.key == QChar(u'⏎') ? QStringLiteral("回车")
                           : s.key == QChar(u'⎋') ? QStringLiteral("Esc")
                                                  : QString(s.key));
            inText = text;
        }
        return tokens.join(QLatin1Char(' '));
    }
};

// Runs `drive` on the next message or input box as soon as it is up, inside its own event loop.
void onNextBox(std::function<void(QWidget*)> drive) {
    auto* timer = new QTimer;
    timer->setInterval(10);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, drive] {
        QWidget* box = shownBox();
        if (!box) return;
        timer->stop();
        timer->deleteLater();
        drive(box);
    });
    timer->start();
}

// A column of a sheet in small: Down or Enter ends the entry in its line; the first entry is refused with a
// box that names it, later ones are kept. A key the box did not take must reach neither.
class Column : public QWidget {
public:
    Column() {
        line = new QLineEdit(this);
        (new QVBoxLayout(this))->addWidget(line);
        line->installEventFilter(this);
    }
    QLineEdit* line;
    QStringList kept;
    bool refused = false;

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (watched != line || event->type() != QEvent::KeyPress) return false;
        const int key = static_cast<QKeyEvent*>(event)->key();
        if (key != Qt::Key_Down && key != Qt::Key_Return) return false;
        const QString entry = line->text();
        line->clear();
        if (!std::exchange(refused, true))
            Platform::msgBox(QStringLiteral("其他操作员修改了该单元格，您输入的%1未保存！").arg(entry));
        else
            kept << entry;
        return true;
    }
};

QTableView* viewOf(MirtDisplayGrid::DisplayGrid* g) {
    return g->findChild<QTableView*>(QStringLiteral("grid"));
}

// Three people with a March 2008 salary of 1000 each.
void salaryRows() {
    exec(QStringLiteral("DELETE FROM CODES WHERE CODE_TYPE=8 AND CODE_ID>0"));
    exec(
        QStringLiteral("INSERT INTO CODES (CODE_TYPE,CODE_ID,CODE_NAME,CANCELFLAG) VALUES (8,1,'办公室',0)"));
    fnSetCodesMap();
    for (int id : {1, 2, 3})
        exec(QStringLiteral("INSERT INTO MIRTPEOPLE (ID,XM,XB,JKCJ,BM,JCRQ,LCRQ,YXX,RYZT) "
                            "VALUES (?,?,1,1,1,'2000-01-01','2999-12-12',0,1)"),
             {id, QStringLiteral("人%1").arg(id)});
    fnInitGzkq(2008);
    exec(QStringLiteral("UPDATE GZKQ SET MONEY3=1000,YCQ3=22,SJCQ3=22 WHERE MONEYYEAR=2008"));
}

} // namespace

class tst_boxquiet : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::usePrivateSettings(); }
    void cleanup() {
        Platform::destroyAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // A column copied from paper, "1500 Down 1600 Down 1700 Enter", the first cell changed meanwhile by
    // another clerk: the refusal comes up after the first Down and the clerk types on. Every key typed after
    // it came up is named in it as not taken, the typed Enter does not answer it, and nothing of those keys
    // is stored; once the keyboard rests, Enter answers it, the Down that ended the entry moves on, and the
    // values typed again are stored where they belong.
    void typingOnThroughARefusal_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("pace");
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)})
            for (int pace : {40, 150})
                QTest::addRow("%s %dms", kind == Platform::DbSqlite ? "sqlite" : "postgres", pace)
                    << kind << pace;
    }
    void typingOnThroughARefusal() {
        MIRT_FETCH_ENGINE(kind);
        QFETCH(int, pace);
        Session s(kind);
        salaryRows();
        frmMoneyDetail* d = nullptr;
        {
            Platform::MsgBoxRecorder opening;
            d = SalaryFixture::openSalarySheet(2008, 3, QStringLiteral("2008-02-26"),
                                               QStringLiteral("2008-03-25"));
        }
        QVERIFY(d);
        QTableView* view = viewOf(d->grid_Money);
        const auto stored = [&](int row) {
            return RightsFixture::rows(
                       QStringLiteral("SELECT MONEY3 FROM GZKQ WHERE MONEYYEAR=2008 AND PEOPLEID=?"),
                       {d->grid_Money->getCellText(row, 1).trimmed()})
                .value(0);
        };
        const auto money = [](const QString& v) { return QString::number(v.toDouble()); };
        QTest::mouseClick(view->viewport(), Qt::LeftButton, {},
                          view->visualRect(view->model()->index(0, 7)).center());
        QTRY_VERIFY(d->cellEditor()->isPlaced() && QApplication::focusWidget() == d->txtValue->txtNumeric());
        OtherClerk other;
        other.run(QStringLiteral("UPDATE GZKQ SET MONEY3=2000 WHERE MONEYYEAR=2008 AND PEOPLEID=?"),
                  {d->grid_Money->getCellText(1, 1).trimmed()});

        // What the clerk sees of each box once the keyboard has rested; then Enter answers it.
        QStringList seen, notTaken;
        bool answered = false, closedUnanswered = false, sawBox = false;
        QPointer<QWidget> open;
        Typist typist;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            QWidget* box = shownBox();
            if (sawBox && !answered && (!open || !open->isVisible())) closedUnanswered = true;
            if (box && !sawBox) {
                sawBox = true;
                open = box;
            }
            if (!box || !typist.done() || !Platform::takesKeys(box) || !box->isActiveWindow()) return;
            seen << static_cast<QMessageBox*>(box)->text();
            notTaken << Platform::keysNotTaken(box);
            sendKey(keyTarget(), QChar(u'⏎'));
            answered = true;
        });
        watch.start(10);
        typist.type(QStringLiteral("1500↓1600↓1700⏎"), pace);
        QTRY_VERIFY_WITH_TIMEOUT((answered || closedUnanswered) && !shownBox(), 10000);
        QVERIFY2(!closedUnanswered, "a key typed on answered the box");
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen.first().contains(QStringLiteral("您输入的1500未保存")) &&
                     seen.first().contains(QStringLiteral("其他操作员")),
                 qPrintable(seen.first()));
        // The box came up after the first Down: every key from there on is named, none answered it.
        int count = 0;
        const QString keys = typist.sentToBox(&count);
        QVERIFY2(keys.contains(QStringLiteral("1700 回车")), qPrintable(keys));
        QVERIFY2(notTaken.first().startsWith(
                     QStringLiteral("本提示出现时的%1次按键未执行：%2\n").arg(count).arg(keys)),
                 qPrintable(notTaken.first() + QStringLiteral(" / ") + keys));
        QCOMPARE(money(stored(1)), QStringLiteral("2000"));
        QCOMPARE(money(stored(2)), QStringLiteral("1000"));
        QCOMPARE(money(stored(3)), QStringLiteral("1000"));

        // Answered: the Down acts, and the values typed again land where they were meant.
        QTRY_COMPARE(d->cellEditor()->row(), 2);
        QTRY_COMPARE(QApplication::focusWidget(), d->txtValue->txtNumeric());
        typist.type(QStringLiteral("1600↓1700⏎"), pace);
        QTRY_VERIFY(typist.done());
        QTRY_COMPARE(money(stored(3)), QStringLiteral("1700"));
        QCOMPARE(money(stored(2)), QStringLiteral("1600"));
        QCOMPARE(money(stored(1)), QStringLiteral("2000"));
        QCOMPARE(seen.size(), 1);
    }

    // Every kind of box: shown with the keyboard at rest it takes the first key; shown just after a key,
    // the keys typed on at 40 ms neither answer it nor type into it, the box names them, and once the
    // keyboard rests a key answers it. A click answers it at any time. A box made outside the message
    // service is guarded the same way.
    void boxesAndTheKeysTypedOn_data() {
        QTest::addColumn<QString>("box");
        QTest::addColumn<bool>("typedJustBefore");
        QTest::addColumn<QString>("during"); // typed on while it is up, or "click No"
        QTest::addColumn<QString>("after");  // typed once it takes keys, or "click No"
        QTest::addColumn<QString>("answer");
        QTest::addColumn<QString>("named"); // the keys it says it did not take
        struct Row {
            const char *name, *box;
            bool typedJustBefore;
            const char *during, *after, *answer, *named;
        };
        const Row rows[] = {
            {"message at rest", "message", false, "", "⏎", "ok", ""},
            {"question at rest, Esc", "question", false, "", "⎋", "no", ""},
            {"question at rest, Enter", "question", false, "", "⏎", "yes", ""},
            {"input at rest", "input", false, "", "ab⏎", "ab", ""},
            {"message typed on", "message", true, "15 ⏎⎋⏎", "⏎", "ok", "15 空格 回车 Esc 回车"},
            {"question typed on", "question", true, "⏎", "⎋", "no", "回车"},
            {"firm question typed on", "firm question", true, "⎋n⏎", "click No", "no", "Esc n 回车"},
            {"input typed on", "input", true, "xy⏎", "ab⏎", "ab", "xy 回车"},
            {"question clicked at once", "question", true, "click No", "", "no", ""},
            {"box of its own typed on", "qt question", true, "⏎", "⎋", "no", "回车"},
        };
        const QMap<QString, int> answers = {
            {"ok", Platform::MsgOk}, {"yes", Platform::MsgYes}, {"no", Platform::MsgNo}};
        for (const Row& r : rows) {
            const QString answer = QString::fromUtf8(r.answer);
            QTest::newRow(r.name) << QString::fromUtf8(r.box) << r.typedJustBefore
                                  << QString::fromUtf8(r.during) << QString::fromUtf8(r.after)
                                  << (answers.contains(answer) ? QString::number(answers[answer]) : answer)
                                  << QString::fromUtf8(r.named);
        }
    }
    void boxesAndTheKeysTypedOn() {
        QFETCH(QString, box);
        QFETCH(bool, typedJustBefore);
        QFETCH(QString, during);
        QFETCH(QString, after);
        QFETCH(QString, answer);
        QFETCH(QString, named);
        QWidget window;
        auto* line = new QLineEdit(&window);
        (new QVBoxLayout(&window))->addWidget(line);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        line->setFocus();
        if (typedJustBefore)
            QTest::keyClick(line, Qt::Key_1);
        else
            QTest::qWait(Platform::kKeyQuietMs + 50); // the keyboard at rest, whatever came before

        bool tookAtOnce = false, upAfterTypingOn = false;
        QString notTaken;
        const auto clickNo = [](QWidget* shown) {
            QTest::mouseClick(static_cast<QMessageBox*>(shown)->button(QMessageBox::No), Qt::LeftButton);
        };
        onNextBox([&](QWidget* shown) {
            QPointer<QWidget> up(shown);
            tookAtOnce = Platform::takesKeys(shown);
            if (during == QLatin1String("click No")) return clickNo(shown);
            for (const QChar c : during) {
                QTest::qWait(40);
                if (!up || !up->isVisible()) break; // answered by a key typed on
                sendKey(keyTarget(), c);
            }
            upAfterTypingOn = up && up->isVisible();
            if (!upAfterTypingOn) return;
            notTaken = Platform::keysNotTaken(shown);
            QTRY_VERIFY(!up || Platform::takesKeys(up));
            QVERIFY(QTest::qWaitForWindowActive(up));
            if (after == QLatin1String("click No")) return clickNo(up);
            // Once the box is up and takes keys, the clerk's keys reach it (the focus may not have moved into
            // it yet on a slow machine).
            for (const QChar c : after)
                if (up) sendKey(up->focusWidget() ? up->focusWidget() : up.data(), c);
        });
        QString result;
        if (box == QLatin1String("message"))
            result = QString::number(Platform::msgBox(QStringLiteral("提示")));
        else if (box == QLatin1String("question"))
            result = QString::number(Platform::msgBox(QStringLiteral("是否继续?"), Platform::MsgYesNo));
        else if (box == QLatin1String("firm question"))
            result = QString::number(
                Platform::msgBoxKeepingInput(QStringLiteral("数据已修改,是否保存退出?"), Platform::MsgYesNo));
        else if (box == QLatin1String("input"))
            result = Platform::inputBox(QStringLiteral("名称"));
        else
            result = QString::number(QMessageBox::question(&window, QStringLiteral("提示信息"),
                                                           QStringLiteral("是否继续?")) == QMessageBox::Yes
                                         ? Platform::MsgYes
                                         : Platform::MsgNo);
        QCOMPARE(result, answer);
        QCOMPARE(tookAtOnce, !typedJustBefore);
        if (!during.isEmpty() && during != QLatin1String("click No")) QVERIFY(upAfterTypingOn);
        if (named.isEmpty())
            QCOMPARE(notTaken, QString());
        else
            QVERIFY2(notTaken.contains(QStringLiteral("次按键未执行：%1\n").arg(named)),
                     qPrintable(notTaken));
        QCOMPARE(line->text(), typedJustBefore ? QStringLiteral("1") : QString());
    }
    // The clerk types on after a rest with the box up: a digit or an arrow is not an answer, so it is named
    // and the box waits for the keyboard to rest again; the Enter typed in the same burst is named too and
    // the box stays up. A Return after a rest, or a click, answers it. Every key typed after the entry's end
    // is the next entry's or named, none reaches the column.
    void typingIntoABoxAfterARest_data() {
        QTest::addColumn<QString>("keys"); // '…' a rest of 0.7 s
        QTest::addColumn<int>("pace");
        QTest::addColumn<QString>("named");
        QTest::addColumn<bool>("typedEnterAnswers");
        QTest::addColumn<QString>("answer"); // once the typing is over: "click" or "Return"
        struct Row {
            const char *name, *keys;
            int pace;
            const char* named;
            bool typedEnterAnswers;
            const char* answer;
        };
        const Row rows[] = {
            {"rest, typing on at 150ms", "1500↓1600…↓1700⏎", 150, "1600 ↓ 1700 回车", false, "click"},
            {"rest, typing on at 40ms", "1500↓1600…↓1700⏎", 40, "1600 ↓ 1700 回车", false, "Return"},
            {"rest, digits first", "1500↓…1700⏎", 150, "1700 回车", false, "Return"},
            {"no rest at 40ms", "1501↓1602↓1703⏎", 40, "1602 ↓ 1703 回车", false, "click"},
            {"rest, then a Return alone", "1500↓1600…⏎", 150, "1600", true, ""},
        };
        for (const Row& r : rows)
            QTest::newRow(r.name) << QString::fromUtf8(r.keys) << r.pace << QString::fromUtf8(r.named)
                                  << r.typedEnterAnswers << QString::fromLatin1(r.answer);
    }
    void typingIntoABoxAfterARest() {
        QFETCH(QString, keys);
        QFETCH(int, pace);
        QFETCH(QString, named);
        QFETCH(bool, typedEnterAnswers);
        QFETCH(QString, answer);
        Column column;
        column.show();
        QVERIFY(QTest::qWaitForWindowActive(&column));
        column.line->setFocus();
        QTest::qWait(Platform::kKeyQuietMs + 50);

        Typist typist;
        QString text, notTaken;
        bool upWhenTyped = false;
        onNextBox([&](QWidget* shown) {
            QPointer<QMessageBox> box(static_cast<QMessageBox*>(shown));
            text = box->text();
            QTRY_VERIFY_WITH_TIMEOUT(typist.done() || !box, 10000);
            upWhenTyped = box && box->isVisible();
            if (!upWhenTyped) return;
            notTaken = Platform::keysNotTaken(box);
            if (answer == QLatin1String("click"))
                return QTest::mouseClick(box->buttons().first(), Qt::LeftButton);
            QTRY_VERIFY(!box || Platform::takesKeys(box));
            if (box) sendKey(box->focusWidget() ? box->focusWidget() : box.data(), QChar(u'⏎'));
        });
        typist.typeWithRests(keys, pace, 700);
        QTRY_VERIFY_WITH_TIMEOUT(typist.done() && !text.isEmpty() && !shownBox(), 15000);
        QCOMPARE(text, QStringLiteral("其他操作员修改了该单元格，您输入的%1未保存！").arg(keys.left(4)));
        QCOMPARE(upWhenTyped, !typedEnterAnswers);
        if (!typedEnterAnswers) {
            int count = 0;
            QCOMPARE(typist.sentToBox(&count), named);
            QVERIFY2(notTaken.startsWith(
                         QStringLiteral("本提示出现时的%1次按键未执行：%2\n").arg(count).arg(named)),
                     qPrintable(notTaken));
        }
        QCOMPARE(column.kept, QStringList());
        QCOMPARE(column.line->text(), QString());
    }

    // A box the clerk's own command raised (a button's Alt key, a click on it, a Ctrl shortcut) was asked
    // for: the Return pressed 0.3 s later answers it, though the clerk was typing just before. Keys typed
    // on into it are still named; a box raised by Enter at the end of an entry still waits for a rest.
    void commandBoxesTakeTheirAnswer_data() {
        QTest::addColumn<QString>("command");
        QTest::addColumn<QString>("typedOn"); // at 40 ms once the box is up, before the Return
        QTest::addColumn<bool>("returnAnswers");
        QTest::addColumn<QString>("named");
        QTest::newRow("Alt+Q") << "Alt+Q"
                               << "" << true << "";
        QTest::newRow("click") << "click"
                               << "" << true << "";
        QTest::newRow("Ctrl+S") << "Ctrl+S"
                                << "" << true << "";
        QTest::newRow("Alt+Q, typed on") << "Alt+Q"
                                         << "12" << false << "12 回车";
        QTest::newRow("Enter ending an entry") << "Enter"
                                               << "" << false << "回车";
    }
    void commandBoxesTakeTheirAnswer() {
        QFETCH(QString, command);
        QFETCH(QString, typedOn);
        QFETCH(bool, returnAnswers);
        QFETCH(QString, named);
        QWidget window;
        auto* line = new QLineEdit(&window);
        auto* ok = new QPushButton(QStringLiteral("确认(&Q)"), &window);
        auto* layout = new QVBoxLayout(&window);
        layout->addWidget(line);
        layout->addWidget(ok);
        int raised = 0;
        const auto refuse = [&] {
            ++raised;
            Platform::msgBox(QStringLiteral("组名不能为空！"));
        };
        connect(ok, &QPushButton::clicked, this, refuse);
        connect(line, &QLineEdit::returnPressed, this, refuse);
        connect(new QShortcut(QKeySequence(QStringLiteral("Ctrl+S")), &window), &QShortcut::activated, this,
                refuse);
        window.show();
        QVERIFY(QTest::qWaitForWindowActive(&window));
        line->setFocus();
        QTest::keyClicks(line, QStringLiteral("ab")); // typing just before the command

        bool tookAtOnce = false, upAfterReturn = false, done = false;
        QString notTaken;
        onNextBox([&](QWidget* shown) {
            QPointer<QWidget> box(shown);
            tookAtOnce = Platform::takesKeys(box);
            for (const QChar c : typedOn) {
                QTest::qWait(40);
                if (box) sendKey(keyTarget(), c);
            }
            QTest::qWait(300 - 40 * int(typedOn.size()));
            QVERIFY(QTest::qWaitForWindowActive(box));
            sendKey(box->focusWidget() ? box->focusWidget() : box.data(), QChar(u'⏎'));
            QTest::qWait(20);
            upAfterReturn = box && box->isVisible();
            if (upAfterReturn) {
                notTaken = Platform::keysNotTaken(box);
                QTRY_VERIFY(!box || Platform::takesKeys(box));
                if (box) sendKey(box->focusWidget() ? box->focusWidget() : box.data(), QChar(u'⏎'));
            }
            done = true;
        });
        if (command == QLatin1String("click"))
            QTest::mouseClick(ok, Qt::LeftButton);
        else if (command == QLatin1String("Alt+Q"))
            QTest::keyClick(line, Qt::Key_Q, Qt::AltModifier);
        else if (command == QLatin1String("Ctrl+S"))
            QTest::keyClick(line, Qt::Key_S, Qt::ControlModifier);
        else
            QTest::keyClick(line, Qt::Key_Return);
        QTRY_VERIFY_WITH_TIMEOUT(done && !shownBox(), 10000);
        QCOMPARE(raised, 1);
        QCOMPARE(tookAtOnce, command != QLatin1String("Enter"));
        QCOMPARE(upAfterReturn, !returnAnswers);
        if (named.isEmpty())
            QCOMPARE(notTaken, QString());
        else
            QVERIFY2(notTaken.contains(QStringLiteral("次按键未执行：%1\n").arg(named)),
                     qPrintable(notTaken));
        QCOMPARE(line->text(), QStringLiteral("ab"));
    }

    // The group dialog itself: Alt+Q on an empty name, and the Return 0.3 s later answers the box.
    void groupNameBoxAnswersAtOnce() {
        Session s(Platform::DbSqlite);
        strEditMode = QStringLiteral("新增组");
        auto* dlg = Platform::form<frmUserGroup>();
        QVERIFY(dlg);
        dlg->show();
        QVERIFY(QTest::qWaitForWindowActive(dlg));
        dlg->txtGroup->setFocus();
        QTest::keyClicks(dlg->txtGroup, QStringLiteral("  "));
        QString text, notTaken = QStringLiteral("-");
        bool upAfterReturn = true;
        onNextBox([&](QWidget* shown) {
            QPointer<QMessageBox> box(static_cast<QMessageBox*>(shown));
            text = box->text();
            QTest::qWait(300);
            QVERIFY(QTest::qWaitForWindowActive(box));
            notTaken = Platform::keysNotTaken(box);
            sendKey(box->focusWidget() ? box->focusWidget() : box.data(), QChar(u'⏎'));
            QTest::qWait(20);
            upAfterReturn = box && box->isVisible();
            if (box) box->close();
        });
        QTest::keyClick(dlg->txtGroup, Qt::Key_Q, Qt::AltModifier);
        QTRY_VERIFY_WITH_TIMEOUT(!text.isEmpty() && !shownBox(), 10000);
        QCOMPARE(text, QStringLiteral("组名不能为空！"));
        QCOMPARE(notTaken, QString());
        QVERIFY(!upAfterReturn);
    }
};

QTEST_MAIN(tst_boxquiet)
#include "tst_boxquiet.moc"
