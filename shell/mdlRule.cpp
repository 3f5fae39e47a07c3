#include "mdlRule.h"
#include "mdlDbProcess.h"
#include "mdlDefineValue.h"

#include "data/DbError.h"
#include "ui/Forms.h"
#include "ui/KeyedToolBar.h"
#include "ui/MsgBox.h"

#include <QAction>
#include <QEvent>
#include <QPointer>
#include <QPushButton>
#include <QSet>
#include <QTimer>

#include <algorithm>
#include <tuple>
#include <utility>

namespace MirtManage {

namespace {
const QString kExitKey = QStringLiteral("Exit");
const QString kCancelName = QStringLiteral("cmdCancel");
const QString kWindowRefused = QStringLiteral("对不起，你没有使用该窗口的权限!");
const QString kButtonRefused = QStringLiteral("对不起，你没有权限使用此项功能！");
// Grants that could not be read are neither granted nor refused: the clerk is told why.
const QString kUnreadable = QStringLiteral("无法读取数据库！");

// The window's command buttons: named push buttons only; unnamed ones are parts of other controls.
QList<QPushButton*> commandButtons(QWidget* frm) {
    QList<QPushButton*> buttons;
    for (QPushButton* b : Platform::formControls<QPushButton>(frm))
        if (!b->objectName().isEmpty()) buttons << b;
    return buttons;
}

// Bound texts must not be Null: the catalogue holds empty text where a control has none.
QString text(const QString& value) {
    return value.isNull() ? QStringLiteral("") : value;
}

// Windows whose check is running: the refusal message must not start the check again when the
// window is activated once more as the message closes.
QSet<const QWidget*>& checking() {
    static QSet<const QWidget*> windows;
    return windows;
}

enum class Decision { Granted, NoGrant, OperatorChanged, Unreadable };

// The group's grants for the module as they stand now, read together with the logged-in operator's row:
// an operator deleted, or whose code or group changed since the login, holds nothing. A failed read
// leaves its reason in `failure`.
Decision readGrants(int intGroupId, const QString& moduleCode, QSet<QString>* granted,
                    QString* failure = nullptr) {
    try {
        Platform::Recordset rs = cnnMain.query(
            QStringLiteral(
                "SELECT USERS.USER_ID,R.GROUP_ID,R.FUNC_CODE FROM USERS LEFT JOIN (SELECT GRIGHT.GROUP_ID,"
                "FUNC_CODE FROM GRIGHT,MODULES WHERE GRIGHT.MODULE_ID = MODULES.MODULE_ID AND "
                "MODULES.MODULE_CODE = ?) R ON R.GROUP_ID = USERS.GROUP_ID WHERE USERS.USER_ID = ? AND "
                "USERS.USER_CODE = ? AND USERS.GROUP_ID = ?"),
            {moduleCode, intUserId, strUserCode, intGroupId});
        if (rs.recordCount() == 0) return Decision::OperatorChanged;
        bool found = false;
        for (rs.moveFirst(); !rs.eof(); rs.moveNext()) {
            if (rs.value(QStringLiteral("GROUP_ID")).isNull()) continue;
            found = true;
            if (granted) granted->insert(rs.value(QStringLiteral("FUNC_CODE")).toString());
        }
        return found ? Decision::Granted : Decision::NoGrant;
    } catch (const Platform::DbError& e) {
        if (failure) *failure = e.description();
        return Decision::Unreadable; // grants that cannot be read grant nothing
    }
}

void refuse(const QString& message, const QString& title) {
    Platform::msgBox(message, Platform::MsgOkOnly, Platform::MsgInformation, title);
}

struct Refusal {
    QString text, title;
    bool keepsButton = false; // the grants could not be read: the button is left as it was
    bool isEmpty() const { return text.isEmpty(); }
};

// Why the operator may no longer run the command `funcCode` of the module (nothing when they may): asked
// when a guarded button is pressed, since grants and the operator may have changed since the window's
// last check.
Refusal pressRefusal(const QString& moduleCode, const QString& funcCode) {
    QSet<QString> granted;
    QString failure;
    switch (readGrants(intGroupId, moduleCode, &granted, &failure)) {
    case Decision::OperatorChanged:
        return {kOperatorChanged, QStringLiteral("系统提示")};
    case Decision::Unreadable:
        return {Platform::withReason(kUnreadable, failure), QStringLiteral("系统提示"), true};
    default:
        break;
    }
    if (!granted.contains(funcCode)) return {kButtonRefused, Platform::kMsgTitle};
    return {};
}

// Whether the window checked under moduleCode is open already (the check of its activation), rather
// than about to open.
bool isOpenWindow(const QString& moduleCode) {
    for (const QWidget* w : Platform::loadedForms())
        if (fnFormName(w) == moduleCode) return true;
    return false;
}

// Checks a command button's grant again as it is pressed. Every press (mouse, keys, shortcuts and
// click()) emits pressed() before clicked(); a refused press disables the button and silences it until
// it is enabled again, so the clicked() that follows reaches no command.
class PressGuard : public QObject {
public:
    PressGuard(QPushButton* button, QString moduleCode)
        : QObject(button), m_moduleCode(std::move(moduleCode)) {
        setObjectName(kName);
        button->installEventFilter(this);
        connect(button, &QAbstractButton::pressed, this, [this, button] {
            const bool byShortcut = std::exchange(m_byShortcut, false);
            const Refusal refusal = pressRefusal(m_moduleCode, button->objectName());
            if (refusal.isEmpty()) return;
            if (refusal.keepsButton) {
                // No longer down, the button ignores the release; its click() emits on regardless, so it
                // is silent until this press has passed: until the event loop is back, or the next press.
                // A shortcut's press clicks only as its animation ends, on the button's timer: until then.
                m_heldForPress = true;
                m_heldForAnimation = byShortcut;
                button->blockSignals(true);
                button->setDown(false);
                refuse(refusal.text, refusal.title);
                if (!byShortcut) QTimer::singleShot(0, this, [this, button] { release(button); });
                return;
            }
            // Silenced before the message, whose own event loop could deliver the release.
            m_silenced = true;
            button->blockSignals(true);
            button->setEnabled(false);
            refuse(refusal.text, refusal.title);
        });
    }
    static void guard(QPushButton* button, const QString& moduleCode) {
        if (QObject* g = button->findChild<QObject*>(kName, Qt::FindDirectChildrenOnly))
            static_cast<PressGuard*>(g)->m_moduleCode = moduleCode;
        else
            new PressGuard(button, moduleCode);
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::EnabledChange && m_silenced &&
            static_cast<QWidget*>(watched)->isEnabled()) {
            m_silenced = false;
            watched->blockSignals(false);
        }
        switch (event->type()) {
        case QEvent::MouseButtonPress:
        case QEvent::MouseButtonDblClick:
        case QEvent::KeyPress:
            release(watched);
            m_byShortcut = false;
            break;
        case QEvent::Shortcut:
            release(watched);
            m_byShortcut = true;
            break;
        case QEvent::Timer:
            // The animated click runs in this event, silent still; the press has passed after it.
            if (m_heldForAnimation) {
                m_heldForAnimation = false;
                QTimer::singleShot(0, this, [this, watched] { release(watched); });
            }
            break;
        default:
            break;
        }
        return false;
    }

private:
    void release(QObject* button) {
        if (!m_heldForPress) return;
        m_heldForPress = false;
        m_heldForAnimation = false;
        if (!m_silenced) button->blockSignals(false);
    }
    bool m_heldForPress = false;
    bool m_heldForAnimation = false;
    bool m_byShortcut = false;
    static inline const QString kName = QStringLiteral("rightsPressGuard");
    QString m_moduleCode;
    bool m_silenced = false;
};
} // namespace

// The login holds for the whole run: the clerk is told how to log in again.
const QString kOperatorChanged = QStringLiteral(
    "对不起，你的操作员帐号在登录后已被删除或修改，请重新登录!\n请先退出本程序，然后重新启动并登录!");

QString fnFormName(const QWidget* frm) {
    if (!frm) return QString();
    QString name = QString::fromLatin1(frm->metaObject()->className());
    const qsizetype colon = name.lastIndexOf(QLatin1Char(':'));
    return colon >= 0 ? name.mid(colon + 1) : name;
}

bool fnCheckRight(QWidget* frm, int intGroupId, const QString& strModuleCode) {
    if (!frm) return false;
    if (checking().contains(frm)) return true; // the first check decides
    checking().insert(frm);
    struct Done {
        QWidget* w;
        ~Done() { checking().remove(w); }
    } done{frm};

    const QString moduleCode = strModuleCode.isEmpty() ? fnFormName(frm) : strModuleCode;
    QSet<QString> granted;
    QString failure;
    const Decision decision = readGrants(intGroupId, moduleCode, &granted, &failure);
    if (decision == Decision::OperatorChanged) {
        // The session is at fault, not the window: an open window is left as it is (the clerk quits and
        // logs in again), so that one action gives one message, whichever window it reached.
        Platform::leaveRefusedWindowOpen();
        refuse(kOperatorChanged, QStringLiteral("系统提示"));
        return false;
    }
    if (decision == Decision::Unreadable) {
        refuse(Platform::withReason(kUnreadable, failure), QStringLiteral("系统提示"));
        // A window already open stays as it was; one about to open does not open unchecked.
        return isOpenWindow(moduleCode);
    }
    if (decision != Decision::Granted) {
        refuse(kWindowRefused, QStringLiteral("系统提示"));
        return false;
    }

    for (QPushButton* b : commandButtons(frm)) {
        b->setEnabled(granted.contains(b->objectName()));
        // Leaving runs nothing to guard: Cancel (and Esc) never read the rights, which could fail.
        if (b->objectName().compare(kCancelName, Qt::CaseInsensitive) != 0) PressGuard::guard(b, moduleCode);
    }
    for (Platform::KeyedToolBar* bar : Platform::formControls<Platform::KeyedToolBar>(frm)) {
        for (int i = 0; i < bar->buttonCount(); ++i) {
            const QString key = Platform::KeyedToolBar::keyOf(bar->buttonAt(i));
            if (key.isEmpty() || key == kExitKey) continue; // separators have nothing to grant
            bar->setButtonEnabled(key, granted.contains(key));
        }
        QPointer<Platform::KeyedToolBar> guarded(bar);
        bar->setPressCheck([guarded, moduleCode](const QString& key) {
            if (key == kExitKey) return true;
            const Refusal refusal = pressRefusal(moduleCode, key);
            if (refusal.isEmpty()) return true;
            if (guarded && !refusal.keepsButton) guarded->setButtonEnabled(key, false);
            refuse(refusal.text, refusal.title);
            return false;
        });
    }
    return true;
}

bool fnCheckOperator() {
    QString failure;
    const Decision decision = readGrants(intGroupId, QString(), nullptr, &failure);
    if (decision == Decision::OperatorChanged) {
        refuse(kOperatorChanged, QStringLiteral("系统提示"));
        return false;
    }
    if (decision == Decision::Unreadable) {
        refuse(Platform::withReason(kUnreadable, failure), QStringLiteral("系统提示"));
        return false;
    }
    return true;
}

QString fnOperatorRefusal(QString* unreadable) {
    QString failure;
    switch (readGrants(intGroupId, QString(), nullptr, &failure)) {
    case Decision::OperatorChanged:
        return kOperatorChanged;
    case Decision::Unreadable:
        *unreadable = failure.isEmpty() ? kUnreadable : failure;
        return QString();
    default:
        return QString();
    }
}

QList<RightFunction> fnRegisterList(QWidget* frm, Platform::KeyedToolBar* tlb) {
    QList<RightFunction> list;
    if (frm)
        for (QPushButton* b : commandButtons(frm))
            if (Platform::isOwnVisible(b))
                list.append(
                    {QStringLiteral("BUTTON"), b->objectName(), text(b->text()), text(Platform::tag(b))});
    if (tlb) {
        for (int i = 0; i < tlb->buttonCount(); ++i) {
            QAction* button = tlb->buttonAt(i);
            const QString key = Platform::KeyedToolBar::keyOf(button);
            const QString caption = Platform::KeyedToolBar::captionOf(button);
            if (key.toUpper() == QStringLiteral("EXIT") || key.isEmpty() || caption.isEmpty() ||
                !button->isVisible())
                continue;
            list.append(
                {QStringLiteral("TOOLBAR"), key, caption, text(Platform::KeyedToolBar::tagOf(button))});
        }
    }
    return list;
}

namespace {
// Whether the catalogue lists the window with exactly these buttons already. Throws DbError.
bool isRegistered(const QString& name, const QList<RightFunction>& functions) {
    Platform::Recordset rs =
        cnnMain.query(QStringLiteral("SELECT MODULE_ID FROM MODULES WHERE MODULE_CODE = ?"), {name});
    if (rs.recordCount() != 1) return false;
    Platform::Recordset f = cnnMain.query(
        QStringLiteral(
            "SELECT FUNC_TYPE,FUNC_CODE,FUNC_NAME,FUNC_DESC FROM FUNCTIONS WHERE MODULE_ID = ? AND "
            "MODULE_CODE = ?"),
        {rs.value(0), name});
    QList<RightFunction> listed;
    for (f.moveFirst(); !f.eof(); f.moveNext())
        listed.append(
            {f.value(0).toString(), f.value(1).toString(), f.value(2).toString(), f.value(3).toString()});
    QList<RightFunction> wanted = functions;
    const auto order = [](const RightFunction& a, const RightFunction& b) {
        return std::tie(a.type, a.code, a.caption, a.tag) < std::tie(b.type, b.code, b.caption, b.tag);
    };
    std::sort(listed.begin(), listed.end(), order);
    std::sort(wanted.begin(), wanted.end(), order);
    return listed == wanted;
}

// One try of fnRegisterModule, inside its transaction on cnnMain. Throws DbError.
void registerOnce(QWidget* frm, const QString& name, const QList<RightFunction>& functions) {
    Platform::Recordset rs = cnnMain.query(
        QStringLiteral("SELECT MODULE_ID,MODULE_CODE FROM MODULES WHERE MODULE_CODE = ?"), {name});
    qint32 moduleId = 0;
    if (rs.recordCount() == 0) {
        moduleId = fnGetMaxId(cnnMain, QStringLiteral("MODULES"), QStringLiteral("MODULE_ID"));
        cnnMain.execute(
            QStringLiteral("INSERT INTO MODULES(MODULE_ID,MODULE_CODE,MODULE_NAME,MODULE_DESC,DLL_VALUE) "
                           "VALUES(?,?,?,?,'')"),
            {moduleId, text(name.trimmed()), text(frm->windowTitle().trimmed()),
             text(Platform::tag(frm).trimmed())});
    } else {
        moduleId = rs.value(QStringLiteral("MODULE_ID")).toInt();
        cnnMain.execute(QStringLiteral("DELETE FROM FUNCTIONS WHERE MODULE_ID = ?"), {moduleId});
    }
    for (const RightFunction& f : functions)
        cnnMain.execute(
            QStringLiteral("INSERT INTO FUNCTIONS (MODULE_ID,MODULE_CODE,FUNC_TYPE,FUNC_CODE,FUNC_NAME,"
                           "FUNC_DESC) VALUES(?,?,?,?,?,?)"),
            {moduleId, name, f.type, f.code, f.caption, f.tag});
}
} // namespace

bool fnRegisterModule(QWidget* frm, Platform::KeyedToolBar* tlb, bool blnShowFailure) {
    if (!frm) return false;
    const QString name = fnFormName(frm);
    const QList<RightFunction> functions = fnRegisterList(frm, tlb);
    const auto failed = [blnShowFailure](const Platform::DbError& e) {
        if (blnShowFailure)
            Platform::msgBox(
                Platform::withReason(QStringLiteral("数据保存失败，请检验数据并重试"), e.description()),
                Platform::MsgOkOnly, Platform::MsgExclamation, QStringLiteral("系统提示"));
        return false;
    };
    // Written only where the catalogue differs: leaving a window as it was recorded writes nothing.
    try {
        if (isRegistered(name, functions)) return true;
    } catch (const Platform::DbError& e) {
        return failed(e);
    }
    // Registering is idempotent. On PostgreSQL two copies registering the same new window at once both
    // find no row; the later insert is refused as a duplicate once the first commits, and the second try
    // finds that row. SQLite's writing transaction holds the file from its start, so there the lookup
    // already sees the other copy's row.
    for (int attempt = 1;; ++attempt) {
        bool began = false;
        try {
            cnnMain.beginTransaction();
            began = true;
            registerOnce(frm, name, functions);
            cnnMain.commit();
            return true;
        } catch (const Platform::DbError& e) {
            if (began) cnnMain.rollback();
            if (e.isDuplicate() && attempt == 1) continue;
            return failed(e);
        }
    }
}

} // namespace MirtManage
