// Password boxes hold what the operator enters, whole, and every password that can be set can be used and
// changed; boxes with a length limit refuse what would not fit instead of keeping a part of it.
#include "RightsFixture.h"
#include "TestSupport.h"
#include "WindowDriving.h"
#include "shell/RegistryAccess.h"
#include "shell/frmChangePassword.h"
#include "shell/frmLogin.h"
#include "shell/frmMain.h"
#include "shell/frmUserDetail.h"
#include "shell/mdlDefineValue.h"
#include "shell/mdlInitApp.h"

#include "NumberText/NumericText.h"
#include "data/PasswordHash.h"
#include "ui/Forms.h"
#include "ui/LengthLimit.h"
#include "ui/MsgBox.h"

#include <QAction>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSettings>
#include <QtTest>
#include <memory>

using namespace MirtManage;
using Platform::MsgBoxRecorder;

namespace {

class MemoryStore : public CredentialStore {
public:
    std::optional<QString> read(const QString& entry) override { return entries.value(entry); }
    bool write(const QString& entry, const QString& secret) override {
        entries.insert(entry, secret);
        return true;
    }
    QHash<QString, QString> entries;
};

enum Way { Typed, CtrlV, ShiftInsert, Menu, Drop, Composed };

// Key by key, Chinese characters too (QTest::keyClicks types Latin-1 only).
void typeText(QWidget* box, const QString& text) {
    for (QChar c : text) {
        const Qt::Key key =
            c.isLetterOrNumber() && c.unicode() < 128 ? Qt::Key(c.toUpper().unicode()) : Qt::Key_unknown;
        QTest::sendKeyEvent(QTest::Click, box, key, QString(c), Qt::NoModifier);
    }
}

// What the operator puts into the box, the way the operator does it.
void enterText(QWidget* box, const QString& text, Way way) {
    QGuiApplication::clipboard()->setText(text);
    // A text area takes the mouse, its menu and drops on its viewport.
    auto* area = qobject_cast<QPlainTextEdit*>(box);
    QWidget* surface = area ? area->viewport() : box;
    switch (way) {
    case Typed:
        typeText(box, text);
        break;
    case CtrlV:
        QTest::keyClick(box, Qt::Key_V, Qt::ControlModifier);
        break;
    case ShiftInsert:
        QTest::keyClick(box, Qt::Key_Insert, Qt::ShiftModifier);
        break;
    case Menu: {
        const QPoint at = surface->rect().center();
        QContextMenuEvent event(QContextMenuEvent::Mouse, at, surface->mapToGlobal(at));
        QApplication::sendEvent(surface, &event);
        auto* menu = qobject_cast<QMenu*>(QApplication::activePopupWidget());
        QVERIFY(menu);
        QAction* paste = nullptr;
        for (QAction* a : menu->actions())
            if (a->objectName() == QLatin1String("edit-paste")) paste = a;
        QVERIFY(paste);
        QVERIFY(paste->isEnabled());
        menu->close();
        paste->trigger();
        break;
    }
    case Drop: {
        // A drop goes where the drag entered; the drag then moves on to a box that outlives every window.
        QMimeData data;
        data.setText(text);
        const QPointF at(surface->width() - 2, surface->height() - 2);
        QDragEnterEvent enterEvent(at.toPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &enterEvent);
        QVERIFY(enterEvent.isAccepted());
        QDropEvent dropEvent(at, Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(surface, &dropEvent);
        static QLineEdit* parking = new QLineEdit;
        QDragEnterEvent park(QPoint(), Qt::CopyAction, &data, Qt::LeftButton, Qt::NoModifier);
        QApplication::sendEvent(parking, &park);
        break;
    }
    case Composed: {
        QInputMethodEvent event;
        event.setCommitString(text);
        QApplication::sendEvent(box, &event);
        break;
    }
    }
}

QString wayName(Way way) {
    static const char* const names[] = {"typed", "Ctrl+V", "Shift+Insert", "menu", "drop", "composed"};
    return QLatin1String(names[way]);
}

// `n` characters, no two neighbours alike, so a cut shows; Chinese where the box takes it.
QString sample(int n, bool chinese) {
    QString out;
    for (int i = 0; i < n; ++i)
        out += chinese && i % 2 ? QChar(0x4e00 + i)
                                : QChar(QLatin1Char("abcdefghjkmnpqrstuvwxyz23456789"[i % 31]));
    return out;
}

struct Box {
    const char* window;
    const char* name;
    int limit;
    bool chinese;
};

const Box kBoxes[] = {
    {"frmLogin", "txtPassword", Platform::kPasswordLength, false},
    {"frmChangePassword", "txtOldPassword", Platform::kPasswordLength, false},
    {"frmChangePassword", "txtNewPassword", Platform::kPasswordLength, false},
    {"frmChangePassword", "txtReEnterPassword", Platform::kPasswordLength, false},
    {"frmUserDetail", "txtUserPass", Platform::kPasswordLength, false},
    {"frmUserDetail", "txtPassAgain", Platform::kPasswordLength, false},
    {"frmUserDetail", "txtUserCode", 8, true},
    {"frmUserDetail", "txtUserName", 40, true},
    {"NumericText", "txtNumeric", 9, false},
    {"QPlainTextEdit", "area", 30, true},
};

std::unique_ptr<QWidget> makeWindow(const QString& kind) {
    if (kind == QLatin1String("frmLogin")) return std::make_unique<frmLogin>();
    if (kind == QLatin1String("frmChangePassword")) return std::make_unique<frmChangePassword>();
    if (kind == QLatin1String("frmUserDetail")) return std::make_unique<frmUserDetail>();
    if (kind == QLatin1String("QPlainTextEdit")) {
        auto area = std::make_unique<QPlainTextEdit>();
        area->setObjectName(QStringLiteral("area"));
        Platform::limitLength(area.get(), 30);
        return area;
    }
    auto numeric = std::make_unique<MirtNumberText::NumericText>();
    numeric->setMaxLength(9);
    return numeric;
}

// Points the login at `db` (a server database); a local home needs nothing.
void useServer(const TestSupport::DeliveredDb& db) {
    QSettings s(QStringLiteral("Quorvik"), QStringLiteral("MirtPeople"));
    s.setValue(QStringLiteral("DbType"), QStringLiteral("1"));
    s.setValue(QStringLiteral("ServerName"), db.info().server);
    s.setValue(QStringLiteral("DbName"), db.info().database);
    s.setValue(QStringLiteral("DbUserName"), db.info().user);
    objRegistry().WriteValue(QString(), QStringLiteral("DbPassword"), db.info().password, fnProtectKey());
}

void unloadAll() {
    Platform::destroyAllForms();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

// The login window as the operator uses it: code, Enter, password, Enter. True when it let the operator in.
bool logIn(const QString& code, const QString& password) {
    unloadAll();
    frmLogin* w = Platform::form<frmLogin>();
    w->show();
    if (!QTest::qWaitForWindowActive(w)) return false;
    auto* codeBox = w->findChild<QLineEdit*>(QStringLiteral("txtUseCode"));
    auto* passBox = w->findChild<QLineEdit*>(QStringLiteral("txtPassword"));
    QTest::keyClicks(codeBox, code);
    QTest::keyClick(codeBox, Qt::Key_Return);
    QTest::keyClicks(passBox, password);
    QTest::keyClick(passBox, Qt::Key_Return);
    return Platform::isLoaded<frmMain>() && strUserCode == code;
}

} // namespace

using TestSupport::texts;

class tst_passwords : public QObject {
    Q_OBJECT

    std::unique_ptr<TestSupport::TempHome> m_home;

private slots:
    void initTestCase() {
        TestSupport::usePrivateSettings();
        objRegistry().setCredentialStore(std::make_unique<MemoryStore>());
        fnSetEndProgram([] {});
    }
    void init() {
        m_home = std::make_unique<TestSupport::TempHome>();
        strAppPath = m_home->path();
        QSettings(QStringLiteral("Quorvik"), QStringLiteral("MirtPeople")).clear();
    }
    void cleanup() {
        unloadAll();
        cnnMain.close();
    }

    // Every box with a limit, every way in, at the limit and past it: what goes in goes in whole, a paste
    // that does not fit is refused aloud and the box keeps its text, a key at the limit is not taken and
    // says so once.
    void wholeOrRefused_data() {
        QTest::addColumn<QString>("window");
        QTest::addColumn<QString>("box");
        QTest::addColumn<int>("limit");
        QTest::addColumn<bool>("chinese");
        QTest::addColumn<int>("way");
        QTest::addColumn<int>("over"); // characters past the limit
        for (const Box& b : kBoxes) {
            const bool numeric = QLatin1String(b.window) == QLatin1String("NumericText");
            for (Way way : {Typed, CtrlV, ShiftInsert, Menu, Drop, Composed}) {
                // The number box refuses Ctrl+V, drops and composition whatever their length.
                if (numeric && (way == CtrlV || way == Drop || way == Composed)) continue;
                for (int over : {0, 1, 15})
                    QTest::addRow("%s %s %s +%d", b.window, b.name, qPrintable(wayName(way)), over)
                        << QString::fromLatin1(b.window) << QString::fromLatin1(b.name) << b.limit
                        << (b.chinese && !numeric) << int(way) << over;
            }
        }
    }
    void wholeOrRefused() {
        QFETCH(QString, window);
        QFETCH(QString, box);
        QFETCH(int, limit);
        QFETCH(bool, chinese);
        QFETCH(int, way);
        QFETCH(int, over);
        std::unique_ptr<QWidget> w = makeWindow(window);
        w->show();
        QVERIFY(QTest::qWaitForWindowActive(w.get()));
        auto* field = w->objectName() == box ? w.get() : w->findChild<QWidget*>(box);
        QVERIFY(field);
        field->setFocus();
        // The box holds two characters already, the cursor after them.
        const bool numeric = window == QLatin1String("NumericText");
        const QString before = numeric ? QStringLiteral("12") : QStringLiteral("X1");
        auto text = [field] {
            auto* line = qobject_cast<QLineEdit*>(field);
            return line ? line->text() : qobject_cast<QPlainTextEdit*>(field)->toPlainText();
        };
        if (auto* line = qobject_cast<QLineEdit*>(field)) {
            line->setText(before);
            line->deselect();
            line->end(false);
        } else {
            auto* area = qobject_cast<QPlainTextEdit*>(field);
            area->setPlainText(before);
            area->moveCursor(QTextCursor::End);
        }
        const QString entered =
            numeric ? QString(limit - 2 + over, QLatin1Char('7')) : sample(limit - 2 + over, chinese);

        MsgBoxRecorder rec;
        enterText(field, entered, Way(way));
        if (over == 0) {
            QCOMPARE(text(), before + entered);
            QCOMPARE(rec.count(), 0);
        } else if (way == Typed) {
            // Each key past the limit is not taken; what shows is all the box holds. The first says so,
            // the next ones, with the box unchanged, do not.
            QCOMPARE(text(), (before + entered).left(limit));
            QCOMPARE(texts(rec), QStringList{Platform::tooLongMessage(limit)});
        } else {
            QCOMPARE(text(), before);
            QCOMPARE(rec.count(), 1);
            QCOMPARE(rec.lastText(), Platform::tooLongMessage(limit));
            QVERIFY(rec.lastText().contains(QString::number(limit)));
            QCOMPARE(rec.messages().at(0).icon, int(Platform::MsgExclamation));
            QCOMPARE(rec.messages().at(0).title, QStringLiteral("提示信息"));
        }
    }

    // What the insertion replaces makes room; what stays in the box does not.
    void roomIsWhatTheInsertionLeaves() {
        frmChangePassword w;
        w.show();
        QVERIFY(QTest::qWaitForWindowActive(&w));
        QLineEdit* box = w.txtNewPassword;
        box->setFocus();
        MsgBoxRecorder rec;

        // A full box, all selected: a paste of the full length replaces it.
        box->setText(sample(Platform::kPasswordLength, false));
        box->selectAll();
        const QString other = sample(Platform::kPasswordLength + 1, false).mid(1);
        enterText(box, other, CtrlV);
        QCOMPARE(box->text(), other);

        // Part of it selected: the paste fits in what the selection frees, and no more.
        box->setSelection(0, 3);
        enterText(box, QStringLiteral("1234"), CtrlV);
        QCOMPARE(box->text(), other);
        QCOMPARE(rec.count(), 1);
        box->setSelection(0, 3);
        enterText(box, QStringLiteral("123"), ShiftInsert);
        QCOMPARE(box->text(), QStringLiteral("123") + other.mid(3));
        QCOMPARE(rec.count(), 1);

        // A character beyond the basic plane takes two places: with one left it is not taken in half.
        frmUserDetail d;
        d.show();
        QVERIFY(QTest::qWaitForWindowActive(&d));
        d.txtUserName->setFocus();
        d.txtUserName->setText(sample(39, true));
        d.txtUserName->deselect();
        d.txtUserName->end(false);
        const QString wide = QString::fromUcs4(U"\U00020000");
        QKeyEvent press(QEvent::KeyPress, 0, Qt::NoModifier, wide);
        QApplication::sendEvent(d.txtUserName, &press);
        QCOMPARE(d.txtUserName->text(), sample(39, true));
        QCOMPARE(rec.count(), 2);
        QCOMPARE(rec.lastText(), Platform::tooLongMessage(40));
    }

    // The longest password the operator dialog takes, set there, opens the account, and it can be changed
    // to another of that length in the password change; the new one then logs in and the old one no longer.
    void longestPasswordLogsInAndChanges_data() { TestSupport::addEngineRows(); }
    void longestPasswordLogsInAndChanges() {
        MIRT_FETCH_ENGINE(kind);
        std::unique_ptr<TestSupport::DeliveredDb> server;
        if (kind == Platform::DbPostgres) {
            server = std::make_unique<TestSupport::DeliveredDb>(kind);
            useServer(*server);
        }
        MsgBoxRecorder rec;
        QVERIFY(Platform::form<frmLogin>());
        QCOMPARE(cnnMain.kind(), kind);
        QVERIFY2(rec.count() == 0, qPrintable(rec.lastText()));
        RightsFixture::loginAs(1);

        const QString first = QStringLiteral("Long-Pass_word:20chr");
        const QString second = QStringLiteral("20 more chars, too!!");
        QCOMPARE(first.size(), Platform::kPasswordLength);
        QCOMPARE(second.size(), Platform::kPasswordLength);

        // Added in the operator dialog, the password pasted into both boxes.
        strEditMode = QStringLiteral("新增用户");
        strEditKey = QStringLiteral("2");
        strEditName = QStringLiteral("系统管理组");
        frmUserDetail* d = Platform::form<frmUserDetail>();
        d->show();
        QVERIFY(QTest::qWaitForWindowActive(d));
        QTest::keyClicks(d->txtUserCode, QStringLiteral("longpw"));
        typeText(d->txtUserName, QStringLiteral("长口令"));
        d->txtUserPass->setFocus();
        enterText(d->txtUserPass, first + QStringLiteral("x"), CtrlV); // one too many: refused
        QVERIFY(d->txtUserPass->text().isEmpty());
        enterText(d->txtUserPass, first, CtrlV);
        d->txtPassAgain->setFocus();
        enterText(d->txtPassAgain, first, Menu);
        QTest::mouseClick(d->cmdOK, Qt::LeftButton);
        QCOMPARE(rec.lastText(), QStringLiteral("新增用户成功！"));
        QCOMPARE(RightsFixture::count(QStringLiteral("SELECT COUNT(*) FROM USERS WHERE USER_CODE='longpw'")),
                 1);

        // The login takes it whole, typed.
        QVERIFY(!logIn(QStringLiteral("longpw"), first.left(Platform::kPasswordLength - 1)));
        QCOMPARE(rec.lastText(), QStringLiteral("密码输入有误！"));
        QVERIFY(logIn(QStringLiteral("longpw"), first));

        // The old one typed, the new one pasted twice.
        rec.clear();
        Platform::ModalDriver change([&](QWidget* window) {
            auto* c = qobject_cast<frmChangePassword*>(window);
            QVERIFY(c);
            c->txtOldPassword->setFocus();
            QTest::keyClicks(c->txtOldPassword, first);
            c->txtNewPassword->setFocus();
            enterText(c->txtNewPassword, second, CtrlV);
            c->txtReEnterPassword->setFocus();
            enterText(c->txtReEnterPassword, second, ShiftInsert);
            QTest::mouseClick(c->cmdOk, Qt::LeftButton);
        });
        Platform::showModal(Platform::form<frmChangePassword>());
        QCOMPARE(rec.lastText(), QStringLiteral("修改密码成功！"));
        QCOMPARE(rec.count(), 1);

        QVERIFY(!logIn(QStringLiteral("longpw"), first));
        QVERIFY(logIn(QStringLiteral("longpw"), second));
    }
};

QTEST_MAIN(tst_passwords)
#include "tst_passwords.moc"
