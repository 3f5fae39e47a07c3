#pragma once
// Window and button rights. A guarded window uses two lines:
//   formCheck():             return fnCheckRight(this, intGroupId);
//   its exit/cancel command:  fnRegisterModule(this, Toolbar1);   // or nullptr without a toolbar
// Grants (GRIGHT) belong to operator groups; the catalogue (MODULES, FUNCTIONS) is what the rights
// editor lists, and it is written only here.
#include <QList>
#include <QString>

class QWidget;

namespace Platform {
class KeyedToolBar;
}

namespace MirtManage {

// The name a window is catalogued and checked under: its class name, without namespace.
QString fnFormName(const QWidget* frm);

// The refusal shown when the logged-in operator's row is gone, or its code or group changed since the
// login.
extern const QString kOperatorChanged;

// Refuses the window (message, false) when the logged-in operator's row no longer has the number, code
// and group intGroupId of the login, or the group holds no grant for the module strModuleCode (the
// window's own name when empty). Otherwise enables each of frm's own command buttons, and each button of
// frm's own keyed toolbars except "Exit", exactly when the group holds a grant for its name or key, and
// returns true. Each of those buttons asks again, the same way, when it is pressed: a refused press
// shows the message, disables the button and runs nothing. The window framework runs the check
// (formCheck) before the window loads and on every activation, and unloads a refused window; one refused
// because the operator is no longer valid is left open as it is (one message for the click that activated
// it, not one for every window activated after it).
// Grants that cannot be read (the database busy, the server gone) refuse nothing and grant nothing: the
// message says the database could not be read and why; a window not yet open stays closed (false), an
// open one and its buttons stay as they were (true), and a press so checked runs nothing.
bool fnCheckRight(QWidget* frm, int intGroupId, const QString& strModuleCode = QString());

// For the windows open to one operator rather than to a grant: false, with kOperatorChanged shown, when
// the logged-in operator's row no longer has the number, code and group of the login (false, with why the
// database could not be read, when it cannot be read); otherwise true.
bool fnCheckOperator();

// Why a write made without a button (a grid cell written as it is typed) may not be made now, shown by no
// message: kOperatorChanged when the logged-in operator's row no longer has the number, code and group of
// the login; empty when the operator is still the one of the login. When that row cannot be read, empty
// with the database's reason in `unreadable`: the write is then not made and fails with that reason, as
// the write itself would.
QString fnOperatorRefusal(QString* unreadable);

// One button as the catalogue records it.
struct RightFunction {
    QString type; // "BUTTON" or "TOOLBAR"
    QString code; // control name or toolbar key
    QString caption;
    QString tag;
    bool operator==(const RightFunction&) const = default;
};

// What fnRegisterModule records for the window: its own visible command buttons, then the visible
// buttons of tlb with a key and a caption, "Exit" in any case left out.
QList<RightFunction> fnRegisterList(QWidget* frm, Platform::KeyedToolBar* tlb);

// Records the window (a MODULES row the first time) and replaces its FUNCTIONS rows, all in one
// transaction on cnnMain; nothing is written when the catalogue lists these buttons already. On any failure
// nothing changes and the result is false. The windows call it as the clerk leaves them (Cancel, Esc, Exit),
// and leaving never speaks of saving: the failure is shown only where blnShowFailure asks for it, and the
// window is recorded at a later leave.
bool fnRegisterModule(QWidget* frm, Platform::KeyedToolBar* tlb = nullptr, bool blnShowFailure = false);

} // namespace MirtManage
