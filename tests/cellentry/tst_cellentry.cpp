// The three grids edited in place (salary sheet, accounting months, column layout) as a clerk types into
// them: where an entry ends and what the key or click that ended it does, with real message boxes.
#include "LostAnswer.h"
#include "RealKeyboard.h"
#include "SalaryFixture.h"
#include "salary/frmMoneyDetail.h"
#include "salary/mdlGzkq.h"
#include "settings/frmMapFieldSturcture.h"
#include "settings/frmMonthDate.h"
#include "shell/mdlCodesMap.h"
#include "shell/mdlDbProcess.h"
#include "shell/mdlDefineValue.h"

#include "DisplayGrid/CellEditor.h"
#include "DisplayGrid/DisplayGrid.h"
#include "NumberText/NumericText.h"
#include "data/Connection.h"
#include "data/UnsettledSave.h"
#include "shell/frmMain.h"
#include "ui/Clock.h"
#include "ui/Forms.h"
#include "ui/KeyQuiet.h"
#include "ui/MsgBox.h"

#include <QApplication>
#include <QCalendarWidget>
#include <QClipboard>
#include <QComboBox>
#include <QDateEdit>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QTimer>
#include <QWheelEvent>
#include <QtTest>

#include <functional>

using namespace MirtManage;
using namespace RightsFixture;
using MirtDisplayGrid::CellEditor;
using MirtDisplayGrid::DisplayGrid;

namespace {

struct FixedToday {
    FixedToday() { Platform::setFixedNow(QDateTime(QDate(2008, 3, 15), QTime(9, 0))); }
    ~FixedToday() { Platform::setFixedNow(QDateTime()); }
};

// Real message boxes: each is read as it opens and answered a moment later, by a click on OK, or by Return
// typed to the box once the keyboard has rested with it up.
struct BoxWatch {
    QStringList seen;
    QList<qint64> at; // ms on `clock` when each opened
    QElapsedTimer clock;
    QTimer poll;
    QPointer<QMessageBox> open;
    explicit BoxWatch(bool byReturn = false) {
        clock.start();
        QObject::connect(&poll, &QTimer::timeout, [this, byReturn] {
            auto* shown = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!shown || !shown->isVisible() || shown == open) return;
            open = shown;
            seen << shown->text();
            at << clock.elapsed();
            if (!byReturn) {
                QTimer::singleShot(150, shown, [shown] { shown->button(QMessageBox::Ok)->click(); });
                return;
            }
            QTimer::singleShot(Platform::kKeyQuietMs + 200, shown, [shown] {
                QWidget* to = shown->focusWidget() ? shown->focusWidget() : shown;
                QTest::keyClick(to, Qt::Key_Return);
            });
        });
        poll.start(20);
    }
};

// Keys as a person types them, to whatever holds the focus (a message box included).
void type(const QString& keys, int pace) {
    for (const QChar ch : keys) {
        QTest::qWait(pace);
        if (ch == QLatin1Char('\r'))
            QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        else
            QTest::keyClick(static_cast<QWidget*>(nullptr), ch.toLatin1());
    }
}

void key(Qt::Key k, int pace, Qt::KeyboardModifiers mods = {}) {
    QTest::qWait(pace);
    QTest::keyClick(static_cast<QWidget*>(nullptr), k, mods);
}

QTableView* viewOf(DisplayGrid* g) {
    return g->findChild<QTableView*>(QStringLiteral("grid"));
}

void clickCell(DisplayGrid* g, int r, int c) {
    QTableView* v = viewOf(g);
    QTest::mouseClick(v->viewport(), Qt::LeftButton, {},
                      v->visualRect(v->model()->index(r - 1, c - 1)).center());
}

// The wheel turned by notches (up positive) over the middle of a widget, as the pointer's window gets it.
void turnWheel(QWidget* w, int notches) {
    const QPoint at = w->rect().center();
    for (int i = 0; i < qAbs(notches); ++i) {
        QWheelEvent e(QPointF(at), QPointF(w->mapToGlobal(at)), QPoint(), QPoint(0, notches > 0 ? 120 : -120),
                      Qt::NoButton, Qt::NoModifier, Qt::NoScrollPhase, false);
        QApplication::sendEvent(w, &e);
        QTest::qWait(20);
    }
}

QString dateText(const QVariant& v) {
    return v.toDate().toString(QStringLiteral("yyyy-MM-dd"));
}

// One of the three grids, with what it takes to drive and check it. Rows 1 to 3 are the cells used; the
// key of a row (its person, month or field) is in grid column 1.
struct Grid {
    const char* name;
    int col;
    QString table, column, keyColumn,
        where;                    // the edited cell: SELECT column FROM table WHERE where AND key=?
    QString first, firstShown;    // typed into row 1, and as the message names it
    QString second, secondStored; // typed next, and as stored
    QVariant other;               // another clerk's value for row 1
    QString otherStored;
    std::function<QWidget*()> open;
    std::function<DisplayGrid*(QWidget*)> grid;
    std::function<CellEditor*(QWidget*)> editor;
    std::function<QString(const QVariant&)> text = [](const QVariant& v) { return v.toString(); };
    bool asTyped = true; // written key by key, not when the entry ends

    QString stored(DisplayGrid* g, int row) const { return storedAt(key(g, row)); }
    QString storedAt(const QString& key) const {
        const Platform::Recordset rs = cnnMain.query(
            QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND %4=?").arg(column, table, where, keyColumn),
            {key});
        return rs.recordCount() == 0 || rs.value(0).isNull() ? QString() : text(rs.value(0));
    }
    QString key(DisplayGrid* g, int row) const { return g->getCellText(row, 1).trimmed(); }
};

void addPerson(int id) {
    exec(QStringLiteral(
             "INSERT INTO MIRTPEOPLE (ID,XM,XB,JKCJ,BM,JCRQ,LCRQ,YXX,RYZT) VALUES (?,?,1,1,1,?,?,0,1)"),
         {id, QStringLiteral("人%1").arg(id), QDate(2000, 1, 1), QDate(2999, 12, 12)});
}

// The data each grid shows: three people with a March 2008 salary, the months of 2008, six layout fields.
void addData() {
    exec(QStringLiteral("DELETE FROM CODES WHERE CODE_TYPE=8 AND CODE_ID>0"));
    exec(
        QStringLiteral("INSERT INTO CODES (CODE_TYPE,CODE_ID,CODE_NAME,CANCELFLAG) VALUES (8,1,'办公室',0)"));
    fnSetCodesMap();
    for (int id : {1, 2, 3})
        addPerson(id);
    fnInitGzkq(2008);
    exec(QStringLiteral("UPDATE GZKQ SET MONEY3=1000,YCQ3=22,SJCQ3=22 WHERE MONEYYEAR=2008"));
    intStartYear = 2000;
    fnCreateYearMonths(QStringLiteral("2008"));
    exec(QStringLiteral("DELETE FROM MAPFIELD WHERE INTTYPE=1"));
    const QString insert = QStringLiteral(
        "INSERT INTO MAPFIELD (ID,INTTYPE,FIELDNAME,CHNAME,ISSHOW,ALLIGNMENT,WIDTH,SORTID,TYPECODE) "
        "VALUES (?,1,?,?,1,1,1000,?,0)");
    int sort = 0;
    for (const char* f : {"XM", "XB", "NL", "BM"}) {
        ++sort;
        exec(insert, {sort, QString::fromLatin1(f), QStringLiteral("F%1").arg(sort), sort});
    }
}

QList<Grid> grids() {
    Grid salary{"salary sheet",
                8,
                QStringLiteral("GZKQ"),
                QStringLiteral("MONEY3"),
                QStringLiteral("PEOPLEID"),
                QStringLiteral("MONEYYEAR=2008"),
                QStringLiteral("1500"),
                QStringLiteral("您输入的1500未保存"),
                QStringLiteral("1814"),
                QStringLiteral("1814"),
                2000,
                QStringLiteral("2000"),
                [] {
                    return static_cast<QWidget*>(SalaryFixture::openSalarySheet(
                        2008, 3, QStringLiteral("2008-02-26"), QStringLiteral("2008-03-25")));
                },
                [](QWidget* w) { return static_cast<frmMoneyDetail*>(w)->grid_Money; },
                [](QWidget* w) { return static_cast<frmMoneyDetail*>(w)->cellEditor(); }};
    salary.text = [](const QVariant& v) { return QString::number(v.toDouble()); };
    Grid months{"accounting months",
                3,
                QStringLiteral("MONTHDATE"),
                QStringLiteral("JSRQ"),
                QStringLiteral("YF"),
                QStringLiteral("YD=2008"),
                QStringLiteral("20080125"),
                QStringLiteral("您设置的2008-01-25未保存"),
                QStringLiteral("20080225"),
                QStringLiteral("2008-02-25"),
                QDate(2008, 1, 20),
                QStringLiteral("2008-01-20"),
                [] {
                    auto* w = Platform::form<frmMonthDate>();
                    w->show();
                    return QTest::qWaitForWindowExposed(w) ? static_cast<QWidget*>(w) : nullptr;
                },
                [](QWidget* w) { return static_cast<frmMonthDate*>(w)->gridMonth; },
                [](QWidget* w) { return static_cast<frmMonthDate*>(w)->cellEditor(); }};
    months.text = dateText;
    months.asTyped = false;
    Grid layout{"column layout",
                5,
                QStringLiteral("MAPFIELD"),
                QStringLiteral("WIDTH"),
                QStringLiteral("ID"),
                QStringLiteral("INTTYPE=1"),
                QStringLiteral("1500"),
                QStringLiteral("您输入的“1500”未保存"),
                QStringLiteral("1814"),
                QStringLiteral("1814"),
                2000,
                QStringLiteral("2000"),
                [] {
                    auto* w = Platform::form<frmMapFieldSturcture>();
                    w->show();
                    return QTest::qWaitForWindowExposed(w) ? static_cast<QWidget*>(w) : nullptr;
                },
                [](QWidget* w) { return static_cast<frmMapFieldSturcture*>(w)->gridContent; },
                [](QWidget* w) { return static_cast<frmMapFieldSturcture*>(w)->widthEditor(); }};
    return {salary, months, layout};
}

QLineEdit* textOf(CellEditor* e) {
    if (auto* box = qobject_cast<QLineEdit*>(e->editor())) return box;
    return e->editor()->findChild<QLineEdit*>();
}

bool focusIn(CellEditor* e) {
    for (QObject* o = QApplication::focusWidget(); o; o = o->parent())
        if (o == e->editor()) return true;
    return false;
}

// A shorter wait for a held database: the write gives up after 300 ms.
void shortBusyWait() {
    const int wait = strConnection.busyTimeoutMs;
    strConnection.busyTimeoutMs = 300;
    cnnMain.close();
    cnnMain.open(strConnection);
    strConnection.busyTimeoutMs = wait;
}

// The salary sheet as the month dialog opens it: a child of the main window's MDI area, maximised.
QWidget* openSheetInMainWindow() {
    frmMain* main = Platform::form<frmMain>();
    main->show();
    if (!QTest::qWaitForWindowExposed(main)) return nullptr;
    frmMoneyDetail* d =
        SalaryFixture::salarySheet(2008, 3, QStringLiteral("2008-02-26"), QStringLiteral("2008-03-25"));
    Platform::showMdiChild(d);
    auto* sub = qobject_cast<QMdiSubWindow*>(d->parentWidget());
    if (!sub) return nullptr;
    sub->showMaximized();
    if (!QTest::qWaitForWindowActive(main)) return nullptr;
    QTest::qWait(50);
    return d;
}

// The grid's window opened, in a window of its own or (the salary sheet) in the main window; what its
// opening says is recorded, not shown.
QWidget* opened(const Grid& g, bool inMainWindow = false) {
    Platform::MsgBoxRecorder opening;
    return inMainWindow ? openSheetInMainWindow() : g.open();
}

// Runs `shown` on each window as it is about to show.
struct ShowWatch : QObject {
    std::function<void(QWidget*)> shown;
    explicit ShowWatch(std::function<void(QWidget*)> f) : shown(std::move(f)) {
        qApp->installEventFilter(this);
    }
    bool eventFilter(QObject* o, QEvent* e) override {
        if (e->type() == QEvent::Show && o->isWidgetType() && static_cast<QWidget*>(o)->isWindow())
            shown(static_cast<QWidget*>(o));
        return false;
    }
};

// Keys as a box names those it did not take: typed digits in runs, other keys by name.
QString boxNames(const QString& keys) {
    QStringList tokens;
    bool inText = false;
    for (const QChar key : keys) {
        if (key == QChar(u'…')) continue; // a rest
        const bool text = key.isDigit();
        if (text && inText)
            tokens.last() += key;
        else
            tokens << (key == QChar(u'↓')   ? QStringLiteral("↓")
                       : key == QChar(u'⏎') ? QStringLiteral("回车")
                                            : QString(key));
        inText = text;
    }
    return tokens.join(QLatin1Char(' '));
}

// A clerk copying from paper: a key every `pace` ms whatever comes up meanwhile, each sent by a timer of
// its own to where the keyboard's keys go (a box's own event loop does not stop the typing).
struct Typist {
    int sent = 0;
    int total = 0;
    QObject context;

    static QWidget* target() {
        if (QWidget* w = QApplication::focusWidget()) return w;
        if (QWidget* w = QApplication::activeModalWidget()) return w;
        return QApplication::activeWindow();
    }
    // '…' is a rest of `rest` ms in place of a key.
    void type(const QString& keys, int pace, int rest = 0) {
        int at = 0;
        for (const QChar c : keys) {
            at += c == QChar(u'…') ? rest : pace;
            if (c == QChar(u'…')) continue;
            ++total;
            QTimer::singleShot(at, Qt::PreciseTimer, &context, [this, c] {
                ++sent;
                QWidget* to = target();
                if (!to) return;
                if (c == QChar(u'↓'))
                    QTest::keyClick(to, Qt::Key_Down);
                else if (c == QChar(u'⏎'))
                    QTest::keyClick(to, Qt::Key_Return);
                else
                    QTest::keyClick(to, c.toLatin1());
            });
        }
    }
    bool done() const { return sent == total; }
};

} // namespace

class tst_cellentry : public QObject {
    Q_OBJECT

private slots:
    void initTestCase() { TestSupport::usePrivateSettings(); }
    void cleanup() {
        Platform::destroyAllForms();
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    }

    // An entry into row 1 refused (another clerk's value) or failed (the database held by another
    // connection), ended by Down, Tab, Shift+Tab, a click on row 2, Enter or Ctrl+F4, at a quick and a slow
    // pace, the salary sheet also maximised in the main window. One real message, answered by a click or
    // by Return after a rest; then the ending key or click acts, and what is typed next is a new entry where
    // it sent the clerk: read back after every key, it builds one value there (1, 18, 181, 1814), and the
    // refused cell keeps what is stored.
    void endingKeyActsAfterTheMessage_data() {
        QTest::addColumn<int>("kind");
        QTest::addColumn<int>("grid");
        QTest::addColumn<bool>("inMainWindow");
        QTest::addColumn<bool>("refused");
        QTest::addColumn<QString>("ending");
        QTest::addColumn<int>("pace");
        QTest::addColumn<bool>("byReturn");
        const QList<Grid> all = grids();
        for (int kind : {int(Platform::DbSqlite), int(Platform::DbPostgres)})
            for (int g = 0; g < all.size(); ++g)
                for (bool mdi : {false, true})
                    for (bool refused : {true, false})
                        for (const char* ending : {"Down", "Tab", "Shift+Tab", "click", "Enter", "Ctrl+F4"})
                            for (int pace : {40, 150}) {
                                if ((mdi && g != 0) || (pace == 40 && strcmp(ending, "Shift+Tab") == 0))
                                    continue;
                                // The quick pace answered by a click, the slow one by Return after a rest;
                                // in the main window the keys do not depend on the engine: PostgreSQL takes
                                // a few rows there.
                                const bool byReturn = pace == 150;
                                if (kind == Platform::DbPostgres && mdi &&
                                    !(pace == 40 && strcmp(ending, "Down") == 0) &&
                                    !(pace == 150 && strcmp(ending, "Tab") == 0))
                                    continue;
                                QTest::addRow("%s %s%s %s %s %dms %s",
                                              kind == Platform::DbSqlite ? "sqlite" : "postgres", all[g].name,
                                              mdi ? " in the main window" : "", refused ? "refused" : "held",
                                              ending, pace, byReturn ? "Return" : "click")
                                    << kind << g << mdi << refused << QString::fromLatin1(ending) << pace
                                    << byReturn;
                            }
    }
    void endingKeyActsAfterTheMessage() {
        QFETCH(int, kind);
        QFETCH(int, grid);
        QFETCH(bool, inMainWindow);
        QFETCH(bool, refused);
        QFETCH(QString, ending);
        QFETCH(int, pace);
        QFETCH(bool, byReturn);
        MIRT_REQUIRE_ENGINE(kind)
        Session s(kind);
        FixedToday today;
        addData();
        shortBusyWait();
        const Grid g = grids().at(grid);
        QWidget* w = opened(g, inMainWindow);
        QVERIFY(w);
        QPointer<QWidget> window(w);
        DisplayGrid* dg = g.grid(w);
        CellEditor* editor = g.editor(w);
        const QString before = g.stored(dg, 1), second = g.stored(dg, 2), untouched = g.stored(dg, 3);
        clickCell(dg, 1, g.col);
        QTRY_VERIFY(editor->isPlaced() && focusIn(editor));
        QCOMPARE(editor->row(), 1);

        OtherClerk other;
        if (refused) {
            other.run(QStringLiteral("UPDATE %1 SET %2=? WHERE %3 AND %4=?")
                          .arg(g.table, g.column, g.where, g.keyColumn),
                      {g.other, g.key(dg, 1)});
        } else {
            other.conn.beginTransaction();
            if (kind == Platform::DbSqlite)
                other.run(QStringLiteral("UPDATE %1 SET %2=%2 WHERE %3 AND %4=?")
                              .arg(g.table, g.column, g.where, g.keyColumn),
                          {g.key(dg, 3)});
            else
                other.conn.query(QStringLiteral("SELECT %1 FROM %2 WHERE %3 AND %4=? FOR UPDATE")
                                     .arg(g.column, g.table, g.where, g.keyColumn),
                                 {g.key(dg, 1)});
        }
        const QString kept = refused ? g.otherStored : before;
        const QString first = g.key(dg, 1), below = g.key(dg, 2); // the window may close

        BoxWatch boxes(byReturn);
        type(g.first, pace);
        QTest::qWait(pace);
        QCOMPARE(boxes.seen.size(), 0); // nothing said during the entry
        if (ending == QLatin1String("Down"))
            key(Qt::Key_Down, pace);
        else if (ending == QLatin1String("Tab"))
            key(Qt::Key_Tab, pace);
        else if (ending == QLatin1String("Shift+Tab"))
            key(Qt::Key_Backtab, pace, Qt::ShiftModifier);
        else if (ending == QLatin1String("click"))
            clickCell(dg, 2, g.col);
        else if (ending == QLatin1String("Enter"))
            key(Qt::Key_Return, pace);
        else
            key(Qt::Key_F4, pace, Qt::ControlModifier);
        QTRY_COMPARE(boxes.seen.size(), 1);
        QVERIFY2(boxes.seen.first().contains(g.firstShown), qPrintable(boxes.seen.first()));
        QCOMPARE(boxes.seen.first().contains(QStringLiteral("其他操作员")), refused);
        if (other.conn.inTransaction()) other.conn.rollback();
        QTRY_VERIFY(!QApplication::activeModalWidget());
        QCOMPARE(g.storedAt(first), kept);

        if (ending == QLatin1String("Ctrl+F4")) {
            QTRY_VERIFY(!window || !window->isVisible());
            QTest::qWait(200);
            QCOMPARE(boxes.seen.size(), 1);
            return;
        }
        // The refused cell shows what is stored.
        QCOMPARE(dg->getCellText(1, g.col), kept);
        // Where the ending key sent the clerk: the next row, the same cell (Enter), or out of the grid (Tab).
        const bool tab = ending.endsWith(QLatin1String("Tab"));
        const int next = tab ? 0 : ending == QLatin1String("Enter") ? 1 : 2;
        if (tab) {
            // Out of the cell, also when the window is activated again a moment later (the message's window
            // going on a real display).
            QTRY_VERIFY(!focusIn(editor));
            QPointer<QWidget> sent = QApplication::focusWidget();
            QVERIFY(sent);
            textOf(editor)->setFocus(Qt::ActiveWindowFocusReason);
            QTRY_COMPARE(QApplication::focusWidget(), sent.data());
        } else {
            QTRY_COMPARE(editor->row(), next);
            QTRY_VERIFY(focusIn(editor));
        }
        // A new entry, typed and read back key by key: where the grid writes as typed, the keys build one
        // value; nothing else changes.
        const QString typedOn = tab ? QStringLiteral("1814") : g.second;
        for (int i = 0; i < typedOn.size(); ++i) {
            type(typedOn.mid(i, 1), pace);
            if (next != 1) QCOMPARE(g.storedAt(first), kept);
            if (next != 2) QCOMPARE(g.storedAt(below), second);
            if (next > 0 && g.asTyped) QCOMPARE(g.stored(dg, next), typedOn.left(i + 1));
            QCOMPARE(g.stored(dg, 3), untouched);
        }
        if (next > 0) {
            type(QStringLiteral("\r"), pace);
            QTRY_COMPARE(g.stored(dg, next), g.secondStored);
            QCOMPARE(dg->getCellText(next, g.col), g.secondStored);
        } else {
            QTest::qWait(100);
            QCOMPARE(dg->getCellText(1, g.col), kept);
        }
        QTest::qWait(100);
        QCOMPARE(boxes.seen.size(), 1);
    }

    // A column typed from paper without looking up, at once, at 40 ms, and at 150 ms with a rest of 0.7 s
    // with the box up, the first cell changed meanwhile by another clerk (the salary sheet also in the main
    // window): the refusal comes up at the first Down, and every key typed after it, the first one included,
    // is named in the order typed, as made while the program waited on the database or as typed with the
    // box up; none is taken by a cell, and a typed Enter does not close the box. On a display (the CTest
    // entry tst_cellentry_display) the keys come through the X server's keyboard, and one more row types
    // them just as the box comes up, while the grid's window still has the keyboard: the box, which blocks
    // that window, names them too.
    void keysTypedOnThroughTheRefusal_data() {
        QTest::addColumn<int>("grid");
        QTest::addColumn<bool>("inMainWindow");
        QTest::addColumn<QString>("keys");
        QTest::addColumn<int>("pace"); // -1: the keys after the Down typed as the box comes up
        const char16_t* width = u"1501↓1602↓1703⏎";
        const char16_t* date = u"20080125↓20080225↓20080325⏎";
        struct Typing {
            const char* name;
            int pace;
            const char16_t* width;
            const char16_t* date;
        };
        for (const Typing& t :
             {Typing{"at once", 0, width, date}, Typing{"40ms", 40, width, date},
              Typing{"as the box comes up", -1, width, date},
              Typing{"150ms with a rest", 150, u"1500↓1600…↓1700⏎", u"20080125↓20080225…↓20080325⏎"}}) {
            const QString w = QString::fromUtf16(t.width), d = QString::fromUtf16(t.date);
            QTest::addRow("column layout %s", t.name) << 2 << false << w << t.pace;
            QTest::addRow("accounting months %s", t.name) << 1 << false << d << t.pace;
            QTest::addRow("salary sheet %s", t.name) << 0 << false << w << t.pace;
            QTest::addRow("salary sheet in the main window %s", t.name) << 0 << true << w << t.pace;
        }
    }
    void keysTypedOnThroughTheRefusal() {
        QFETCH(int, grid);
        QFETCH(bool, inMainWindow);
        QFETCH(QString, keys);
        QFETCH(int, pace);
        const bool display = RealKeyboard::available();
        if (pace < 0 && !display) QSKIP("typing as a box comes up needs a display's keyboard");
        Session s(Platform::DbSqlite);
        FixedToday today;
        addData();
        const Grid g = grids().at(grid);
        QWidget* w = opened(g, inMainWindow);
        QVERIFY(w);
        w->window()->activateWindow();
        QVERIFY(QTest::qWaitForWindowActive(w->window()));
        DisplayGrid* dg = g.grid(w);
        CellEditor* editor = g.editor(w);
        const QString second = g.stored(dg, 2), third = g.stored(dg, 3);
        clickCell(dg, 1, g.col);
        QTRY_VERIFY(editor->isPlaced() && focusIn(editor));
        QTest::qWait(Platform::kKeyQuietMs); // the click's keyboard at rest
        OtherClerk().run(QStringLiteral("UPDATE %1 SET %2=? WHERE %3 AND %4=?")
                             .arg(g.table, g.column, g.where, g.keyColumn),
                         {g.other, g.key(dg, 1)});

        const qsizetype down = keys.indexOf(QChar(u'↓'));
        const QString typedOn = keys.mid(down + 1);
        Typist typist;
        RealKeyboard::Typist keyboard;
        bool typedAtShow = pace >= 0;
        const auto typed = [&] { return typedAtShow && (display ? keyboard.done() : typist.done()); };
        QStringList seen, named;
        bool closedByATypedKey = false;
        QPointer<QMessageBox> open;
        QTimer watch;
        connect(&watch, &QTimer::timeout, this, [&] {
            auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
            if (!seen.isEmpty() && !box && !typed()) closedByATypedKey = true;
            if (!box || box == open) return;
            if (!typed() || !Platform::takesKeys(box)) return;
            open = box;
            seen << box->text();
            named << Platform::keysNotTaken(box);
            box->button(QMessageBox::Ok)->click();
        });
        watch.start(10);
        ShowWatch atShow([&](QWidget* box) {
            if (typedAtShow || !qobject_cast<QMessageBox*>(box)) return;
            typedAtShow = true;
            RealKeyboard::typeNow(typedOn);
        });
        const int rest = 700; // '…': the box up, the keyboard at rest
        if (pace < 0)
            keyboard.type(keys.left(down + 1), 40);
        else if (display)
            keyboard.type(keys, pace, rest);
        else
            typist.type(keys, pace, rest);
        QTRY_VERIFY_WITH_TIMEOUT(typed() && !seen.isEmpty() && !QApplication::activeModalWidget(), 15000);
        QVERIFY(!closedByATypedKey);
        QCOMPARE(seen.size(), 1);
        QVERIFY2(seen.first().contains(g.firstShown.left(5)), qPrintable(seen.first()));
        // Named in order: first those made while the program waited, then those typed with the box up.
        const QRegularExpression waited(
            QStringLiteral("等待数据库期间的\\d+次点击或按键未执行：([^\\n]*)\\n"));
        const QRegularExpression atBox(QStringLiteral("本提示出现时的\\d+次按键未执行：([^\\n]*)\\n"));
        QString all = waited.match(seen.first()).captured(1);
        all += atBox.match(named.first()).captured(1);
        QCOMPARE(all.remove(QLatin1Char(' ')), boxNames(typedOn).remove(QLatin1Char(' ')));
        QCOMPARE(g.stored(dg, 1), g.otherStored);
        QCOMPARE(g.stored(dg, 2), second);
        QCOMPARE(g.stored(dg, 3), third);
    }

    // A double-click edit ended by Enter, then typing, straight on or after a click on the cell: the new
    // entry replaces the value, never extends it.
    void enterEndsADoubleClickEdit_data() {
        QTest::addColumn<int>("grid");
        QTest::addColumn<bool>("click");
        QTest::addColumn<int>("pace");
        const QList<Grid> all = grids();
        for (int g = 0; g < all.size(); ++g)
            for (bool click : {false, true})
                for (int pace : {40, 150})
                    QTest::addRow("%s %s %dms", all[g].name, click ? "click on the cell" : "straight on",
                                  pace)
                        << g << click << pace;
    }
    void enterEndsADoubleClickEdit() {
        QFETCH(int, grid);
        QFETCH(bool, click);
        QFETCH(int, pace);
        Session s(Platform::DbSqlite);
        FixedToday today;
        addData();
        const Grid g = grids().at(grid);
        QWidget* w = opened(g);
        QVERIFY(w);
        DisplayGrid* dg = g.grid(w);
        CellEditor* editor = g.editor(w);
        clickCell(dg, 1, g.col);
        QTRY_VERIFY(editor->isPlaced() && focusIn(editor));
        QLineEdit* box = textOf(editor);
        QTest::qWait(100);
        const QString shown = box->text();
        QTest::mouseDClick(box, Qt::LeftButton, {}, QPoint(box->width() - 2, box->height() / 2));
        QVERIFY2(!box->hasSelectedText(), qPrintable(box->selectedText()));
        BoxWatch boxes;
        // Edited at the end: a salary and a width take a digit, a date's last digit becomes a 0.
        const bool date = grid == 1;
        if (date) QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Backspace);
        const QChar digit = date ? QLatin1Char('0') : QLatin1Char('5');
        type(QString(digit) + QLatin1Char('\r'), pace);
        const QString edited = date ? shown.left(shown.size() - 1) + digit : shown + digit;
        QTRY_COMPARE(g.stored(dg, 1),
                     g.text(date ? QVariant(QDate::fromString(edited, QStringLiteral("yyyy-MM-dd")))
                                 : QVariant(edited)));
        QCOMPARE(boxes.seen, QStringList());
        QTRY_COMPARE(box->selectedText(), box->text());
        if (click) {
            QTest::qWait(pace);
            QTest::mouseClick(box, Qt::LeftButton, {}, QPoint(box->width() / 2, box->height() / 2));
        }
        type(g.second + QLatin1Char('\r'), pace);
        QTRY_COMPARE(g.stored(dg, 1), g.secondStored);
        QCOMPARE(dg->getCellText(1, g.col), g.secondStored);
        QCOMPARE(boxes.seen.size(), 0);
    }

    // A double-click anywhere in a date cell, its calendar button included, edits the date shown: no calendar
    // opens, Backspace and digits edit the text, and the whole date is taken when the entry ends. A single
    // click on the button still opens the calendar.
    void doubleClickEditsADateCell_data() {
        QTest::addColumn<QString>("where");
        QTest::newRow("on the text") << "text";
        QTest::newRow("at the right end") << "button";
    }
    void doubleClickEditsADateCell() {
        QFETCH(QString, where);
        Session s(Platform::DbSqlite);
        FixedToday today;
        addData();
        auto* w = static_cast<frmMonthDate*>(opened(grids().at(1)));
        QVERIFY(w);
        clickCell(w->gridMonth, 11, 3);
        QTRY_VERIFY(w->dtDate->isVisible() && w->dtDate->hasFocus());
        QTest::qWait(100);
        QLineEdit* box = w->dtDate->findChild<QLineEdit*>();
        const QString shown = box->text();
        QVERIFY(!shown.isEmpty());
        const QPoint at = where == QLatin1String("text")
                              ? QPoint(box->width() - 2, box->height() / 2)
                              : QPoint(w->dtDate->width() - 4, w->dtDate->height() / 2);
        QTest::mouseDClick(where == QLatin1String("text") ? static_cast<QWidget*>(box) : w->dtDate,
                           Qt::LeftButton, {}, at);
        BoxWatch boxes;
        type(QStringLiteral("\b\b09"), 80);
        QTest::qWait(QApplication::doubleClickInterval());
        QVERIFY(!w->dtDate->calendarWidget() || !w->dtDate->calendarWidget()->isVisible());
        QCOMPARE(box->text(), shown.left(shown.size() - 2) + QStringLiteral("09"));
        type(QStringLiteral("\r"), 80);
        const QString meant = shown.left(shown.size() - 2) + QStringLiteral("09");
        QTRY_COMPARE(
            rows(QStringLiteral("SELECT JSRQ FROM MONTHDATE WHERE YD=2008 AND YF=11")).value(0).left(10),
            meant);
        QCOMPARE(w->gridMonth->getCellText(11, 3), meant);
        QCOMPARE(boxes.seen.size(), 0);

        // The button clicked once: the calendar the clerk asked for.
        QTest::mouseClick(w->dtDate, Qt::LeftButton, {},
                          QPoint(w->dtDate->width() - 4, w->dtDate->height() / 2));
        QTRY_VERIFY(w->dtDate->calendarWidget() && w->dtDate->calendarWidget()->isVisible());
    }

    // Ctrl+V and Shift+Insert paste into a cell as typed keys: the paste is the entry (or part of it).
    void pasteJoinsTheEntry_data() {
        QTest::addColumn<int>("grid");
        QTest::addColumn<bool>("shiftInsert");
        for (int g : {0, 2})
            for (bool si : {false, true})
                QTest::addRow("%s %s", grids().at(g).name, si ? "Shift+Insert" : "Ctrl+V") << g << si;
    }
    void pasteJoinsTheEntry() {
        QFETCH(int, grid);
        QFETCH(bool, shiftInsert);
        Session s(Platform::DbSqlite);
        FixedToday today;
        addData();
        const Grid g = grids().at(grid);
        QWidget* w = g.open();
        QVERIFY(w);
        DisplayGrid* dg = g.grid(w);
        CellEditor* editor = g.editor(w);
        clickCell(dg, 1, g.col);
        QTRY_VERIFY(editor->isPlaced() && focusIn(editor));
        QTest::qWait(100);
        QGuiApplication::clipboard()->setText(QStringLiteral("16"));
        if (shiftInsert)
            key(Qt::Key_Insert, 60, Qt::ShiftModifier);
        else
            key(Qt::Key_V, 60, Qt::ControlModifier);
        type(QStringLiteral("00\r"), 60);
        QTRY_COMPARE(g.stored(dg, 1), QStringLiteral("1600"));
        QCOMPARE(dg->getCellText(1, g.col), QStringLiteral("1600"));
    }

    // The wheel over a placed cell editor never changes the cell: a number, a date (a month's start date
    // three notches either way), a list (an alignment) and a check box. Nothing is written.
    void wheelNeverChangesACell_data() {
        QTest::addColumn<int>("grid");
        QTest::addColumn<int>("row");
        QTest::addColumn<int>("col");
        QTest::addColumn<QString>("column");
        QTest::newRow("salary") << 0 << 1 << 8 << "MONEY3";
        QTest::newRow("attendance") << 0 << 2 << 7 << "SJCQ3";
        QTest::newRow("month start date") << 1 << 6 << 2 << "KSRQ";
        QTest::newRow("month end date") << 1 << 6 << 3 << "JSRQ";
        QTest::newRow("column caption") << 2 << 1 << 2 << "CHNAME";
        QTest::newRow("column shown") << 2 << 1 << 3 << "ISSHOW";
        QTest::newRow("column alignment") << 2 << 1 << 4 << "ALLIGNMENT";
        QTest::newRow("column width") << 2 << 1 << 5 << "WIDTH";
    }
    void wheelNeverChangesACell() {
        QFETCH(int, grid);
        QFETCH(int, row);
        QFETCH(int, col);
        QFETCH(QString, column);
        Session s(Platform::DbSqlite);
        FixedToday today;
        addData();
        const Grid g = grids().at(grid);
        QWidget* w = opened(g);
        QVERIFY(w);
        DisplayGrid* dg = g.grid(w);
        const QString all = QStringLiteral("SELECT %1 FROM %2 WHERE %3 ORDER BY %4")
                                .arg(column, g.table, g.where, g.keyColumn);
        const QStringList before = rows(all);
        const QString shown = dg->getCellText(row, col);
        clickCell(dg, row, col);
        QWidget* editor = nullptr;
        if (grid == 2)
            QTRY_VERIFY((editor = static_cast<frmMapFieldSturcture*>(w)->openEditor()));
        else
            QTRY_VERIFY(g.editor(w)->isPlaced() && (editor = g.editor(w)->editor()));
        QTest::qWait(100);
        Platform::MsgBoxRecorder rec;
        QWidget* under = editor->childAt(editor->rect().center());
        for (QWidget* target : {under ? under : editor, editor}) {
            turnWheel(target, 3);
            turnWheel(target, -1);
        }
        QTest::qWait(100);
        QCOMPARE(rows(all), before);
        QCOMPARE(dg->getCellText(row, col), shown);
        if (auto* list = qobject_cast<QComboBox*>(editor); list && editor->isVisible())
            QCOMPARE(list->currentText(), shown);
        QCOMPARE(rec.count(), 0);
    }

    // On PostgreSQL as a plain role: a cell write whose outcome cannot be learned (the server stopped
    // while its COMMIT's answer was held) is held and named: the cell, the entry, the value the write
    // carried. With the server back, the clerk clicks the cell and types at once: the cell is settled
    // quietly when the editor is placed, what is typed is stored and shown, and no box comes before the
    // entry ends (the settling line comes after it); typed straight on in the cell, the first key is
    // the entry's, never taken by the settle. Another clerk's value stored meanwhile is refused,
    // naming it, never overwritten.
    void unknownOutcomeSettledBeforeTheEntry_data() {
        QTest::addColumn<int>("grid");
        QTest::addColumn<int>("pace");
        QTest::addColumn<bool>("other");
        QTest::addColumn<bool>("click");
        const QList<Grid> all = grids();
        for (int g = 0; g < all.size(); ++g) {
            for (int pace : {40, 80, 150})
                QTest::addRow("%s %dms", all[g].name, pace) << g << pace << false << true;
            QTest::addRow("%s typed straight on", all[g].name) << g << 80 << false << false;
            QTest::addRow("%s another clerk meanwhile", all[g].name) << g << 80 << true << true;
        }
    }
    void unknownOutcomeSettledBeforeTheEntry() {
        QFETCH(int, grid);
        QFETCH(int, pace);
        QFETCH(bool, other);
        QFETCH(bool, click);
        LOSTANSWER_REQUIRE_SERVER();
        Session s(Platform::DbPostgres);
        FixedToday today;
        addData();
        MIRT_NOTHROW(strConnection = LostAnswer::plainRole(s.db.info()));
        MIRT_NOTHROW(cnnMain.open(strConnection));
        const Grid g = grids().at(grid);
        // Typed first (its first write carries `carried`), then typed again once the server is back.
        const QString first = grid == 1 ? QStringLiteral("20080125") : QStringLiteral("1500");
        const QString carried = grid == 0   ? QStringLiteral("最后一次保存写的是1，")
                                : grid == 1 ? QStringLiteral("最后一次保存写的是2008-01-25，")
                                            : QStringLiteral("最后一次保存写的是“1”，");
        const QString cell = grid == 0 ? QStringLiteral("人员（人1）的“月工资(元)”：您输入的1500")
                             : grid == 1 ? QStringLiteral("1月的“结束日期”：您设置的2008-01-25")
                                         : QStringLiteral("字段（F1）的“宽度”：您输入的“1500”");
        const QString second = grid == 1 ? QStringLiteral("20080131") : QStringLiteral("1600");
        const QString secondStored = grid == 1 ? QStringLiteral("2008-01-31") : QStringLiteral("1600");
        QWidget* w = opened(g);
        QVERIFY(w);
        DisplayGrid* dg = g.grid(w);
        CellEditor* editor = g.editor(w);
        const QString key = g.key(dg, 1);
        clickCell(dg, 1, g.col);
        QTRY_VERIFY(editor->isPlaced() && focusIn(editor));
        QTest::qWait(100);
        BoxWatch boxes;
        {
            LostAnswer::Interruption cut(s.db.info(), LostAnswer::OutcomeHidden, g.table);
            QVERIFY(cut.start());
            type(first + QLatin1Char('\r'), pace);
            QTRY_VERIFY_WITH_TIMEOUT(boxes.seen.size() == 1, 30000);
            QVERIFY(cut.finish());
        }
        const QString held = boxes.seen.first();
        QVERIFY2(held.contains(cell) && held.contains(carried) && held.contains(QStringLiteral("不知道")),
                 qPrintable(held));
        QTRY_VERIFY(!QApplication::activeModalWidget());
        if (other) {
            OtherClerk clerk;
            clerk.run(QStringLiteral("UPDATE %1 SET %2=? WHERE %3 AND %4=?")
                          .arg(g.table, g.column, g.where, g.keyColumn),
                      {g.other, key});
        }
        QTest::qWait(100);
        // Clicked and typed at once, or typed straight on in the cell the editor stayed on.
        const qint64 clicked = boxes.clock.elapsed();
        if (click)
            clickCell(dg, 1, g.col);
        else
            QTRY_VERIFY(focusIn(editor));
        type(second, pace);
        QTest::qWait(pace);
        const qint64 entryEnded = boxes.clock.elapsed(); // the Enter that ends it comes now
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        QTRY_VERIFY(boxes.seen.size() >= 2);
        QTest::qWait(400);
        QTRY_VERIFY(!QApplication::activeModalWidget());
        for (int i = 1; i < boxes.seen.size(); ++i)
            QVERIFY2(boxes.at.at(i) >= entryEnded,
                     qPrintable(QStringLiteral("%1 at %2, clicked %3, entry ended %4")
                                    .arg(boxes.seen.at(i))
                                    .arg(boxes.at.at(i))
                                    .arg(clicked)
                                    .arg(entryEnded)));
        const QString after = boxes.seen.mid(1).join(QLatin1Char('\n'));
        QVERIFY2(after.contains(QStringLiteral("已查明：上次结果不明的保存")), qPrintable(after));
        if (other) {
            QVERIFY2(after.contains(QStringLiteral("其他操作员")), qPrintable(after));
            QCOMPARE(g.storedAt(key), g.otherStored);
            QCOMPARE(dg->getCellText(1, g.col), g.otherStored);
        } else {
            QVERIFY2(!after.contains(QStringLiteral("其他操作员")), qPrintable(after));
            QVERIFY2(!after.contains(QStringLiteral("没有完成")), qPrintable(after));
            QCOMPARE(g.storedAt(key), secondStored);
            QCOMPARE(dg->getCellText(1, g.col), secondStored);
        }
    }

    // The month copy whose outcome could not be learned, another clerk having changed one person's salary
    // after the sheet was read: settled before the next cell entry, it says what it did (done, the person
    // it kept named), once the entry is over. The kept salary stays, the others are copied.
    void settledCopyNamesWhoItKept() {
        LOSTANSWER_REQUIRE_SERVER();
        Session s(Platform::DbPostgres);
        FixedToday today;
        addData();
        exec(QStringLiteral("UPDATE GZKQ SET MONEY2=800 WHERE MONEYYEAR=2008"));
        MIRT_NOTHROW(strConnection = LostAnswer::plainRole(s.db.info()));
        MIRT_NOTHROW(cnnMain.open(strConnection));
        Platform::MsgBoxRecorder rec;
        auto* d = static_cast<frmMoneyDetail*>(grids().at(0).open());
        QVERIFY(d);
        OtherClerk().run(QStringLiteral("UPDATE GZKQ SET MONEY3=1234 WHERE MONEYYEAR=2008 AND PEOPLEID=2"));
        rec.clear();
        {
            LostAnswer::Interruption cut(s.db.info(), LostAnswer::OutcomeHidden, QStringLiteral("GZKQ"));
            QVERIFY(cut.start());
            d->fnClickToolBar(QStringLiteral("Copy"));
            QVERIFY(cut.finish());
        }
        const QString failed = TestSupport::texts(rec).join(QLatin1Char('\n'));
        QVERIFY2(failed.contains(Platform::kOutcomeUnknown), qPrintable(failed));
        rec.clear();
        clickCell(d->grid_Money, 1, 8);
        QTRY_VERIFY(d->cellEditor()->isPlaced() && focusIn(d->cellEditor()));
        QTest::qWait(200);
        QCOMPARE(rec.count(), 0); // nothing while the cell's entry may begin
        QTest::keyClick(static_cast<QWidget*>(nullptr), Qt::Key_Return);
        QTRY_COMPARE(rec.count(), 1);
        const QString told = rec.lastText();
        QVERIFY2(told.contains(Platform::kEarlierSaveStored) &&
                     told.contains(QStringLiteral("复制上月工资完成!")) &&
                     told.contains(QStringLiteral("有1人")) &&
                     told.contains(QStringLiteral("未复制的人员：人2")),
                 qPrintable(told));
        Platform::Recordset stored =
            cnnMain.query(QStringLiteral("SELECT PEOPLEID,MONEY3 FROM GZKQ WHERE MONEYYEAR=2008"));
        QCOMPARE(stored.recordCount(), 3);
        for (stored.moveFirst(); !stored.eof(); stored.moveNext())
            QCOMPARE(stored.value(1).toDouble(), stored.value(0).toInt() == 2 ? 1234.0 : 800.0);
        for (int r = 1; r <= 3; ++r)
            QCOMPARE(d->grid_Money->getCellText(r, 8).toDouble(),
                     d->grid_Money->getCellText(r, 1).trimmed() == QLatin1String("2") ? 1234.0 : 800.0);
    }

    // On PostgreSQL, the answer to the first key's write lost while the clerk types on. Learned as
    // committed: every key is written as typed, and the note comes once the entry is over, alone or with
    // nothing else. The server gone with it: the entry is held and one message names the cell and the
    // entry; with the server back, the cell shows what is stored and a new entry is stored against it.
    void lostAnswerNeverCutsAnEntry_data() {
        QTest::addColumn<bool>("hidden");
        QTest::addColumn<int>("pace");
        for (bool hidden : {false})
            for (int pace : {80, 150})
                QTest::addRow("%s %dms", hidden ? "outcome cannot be learned" : "learned as committed", pace)
                    << hidden << pace;
    }
    void lostAnswerNeverCutsAnEntry() {
        QFETCH(bool, hidden);
        QFETCH(int, pace);
        LOSTANSWER_REQUIRE_SERVER();
        Session s(Platform::DbPostgres);
        FixedToday today;
        addData();
        const Grid g = grids().at(0);
        auto* d = static_cast<frmMoneyDetail*>(g.open());
        QVERIFY(d);
        DisplayGrid* dg = d->grid_Money;
        clickCell(dg, 1, 8);
        QTRY_VERIFY(d->cellEditor()->isPlaced() && focusIn(d->cellEditor()));
        QTest::qWait(100);
        BoxWatch boxes;
        qint64 entryEnded = 0;
        {
            LostAnswer::Interruption cut(strConnection,
                                         hidden ? LostAnswer::OutcomeHidden : LostAnswer::AfterCommit,
                                         QStringLiteral("GZKQ"));
            QVERIFY(cut.start());
            type(QStringLiteral("1500"), pace);
            QTest::qWait(pace);
            QCOMPARE(boxes.seen.size(), 0);
            entryEnded = boxes.clock.elapsed();
            key(Qt::Key_Return, pace);
            QTRY_COMPARE(boxes.seen.size(), 1);
            QVERIFY(cut.finish());
        }
        QTest::qWait(300);
        QCOMPARE(boxes.seen.size(), 1); // at most one box, after the entry
        QVERIFY(boxes.at.first() >= entryEnded);
        const QString told = boxes.seen.first();
        QVERIFY2(!told.contains(QStringLiteral("其他操作员")), qPrintable(told));
        if (!hidden) {
            QCOMPARE(told, Platform::kRestoredNote);
            QCOMPARE(g.stored(dg, 1), QStringLiteral("1500"));
            QCOMPARE(dg->getCellText(1, 8), QStringLiteral("1500"));
            return;
        }
        QVERIFY2(told.contains(QStringLiteral("人员（人1）的“月工资(元)”：您输入的1500")) &&
                     told.contains(QStringLiteral("最后一次保存写的是1")) &&
                     told.contains(QStringLiteral("不知道")),
                 qPrintable(told));
        // Back on the cell with the server up: what is stored shows, and the earlier save is settled.
        clickCell(dg, 2, 8);
        clickCell(dg, 1, 8);
        QTRY_COMPARE(dg->getCellText(1, 8), g.stored(dg, 1));
        QTRY_COMPARE(boxes.seen.size(), 2);
        QVERIFY2(boxes.seen.last().startsWith(QStringLiteral("已查明")), qPrintable(boxes.seen.last()));
        QTRY_VERIFY(!QApplication::activeModalWidget() && focusIn(d->cellEditor()));
        QTest::qWait(100);
        type(QStringLiteral("1600\r"), pace);
        QTRY_COMPARE(g.stored(dg, 1), QStringLiteral("1600"));
        QTest::qWait(200);
        for (const QString& t : boxes.seen)
            QVERIFY2(!t.contains(QStringLiteral("其他操作员")), qPrintable(t));
        QCOMPARE(boxes.seen.size(), 2);
    }
};

QTEST_MAIN(tst_cellentry)
#include "tst_cellentry.moc"
