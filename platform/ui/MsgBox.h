#pragma once
#include "platform_export.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

class QWidget;

namespace Platform {

// Buttons, icons and answers keep the classic numbering the windows are written against.
enum MsgButtons {
    MsgOkOnly = 0,
    MsgOkCancel = 1,
    MsgAbortRetryIgnore = 2,
    MsgYesNoCancel = 3,
    MsgYesNo = 4,
    MsgRetryCancel = 5
};
enum MsgIcon { MsgNoIcon = 0, MsgCritical = 16, MsgQuestion = 32, MsgExclamation = 48, MsgInformation = 64 };
enum MsgAnswer { MsgOk = 1, MsgCancel = 2, MsgAbort = 3, MsgRetry = 4, MsgIgnore = 5, MsgYes = 6, MsgNo = 7 };

// Shows a message box and returns the answer. Text, buttons, icon and title are as given. A box that comes
// up while the clerk types takes keys only once the keyboard has rested, and names those it did not take
// (KeyQuiet.h); input boxes alike.
PLATFORM_EXPORT int msgBox(const QString& text, int buttons = MsgOkOnly, int icon = MsgNoIcon,
                           const QString& title = QString());

// The same for a question that guards unsaved input ("数据已修改,是否保存退出?"): Esc and the box's close
// button do nothing, so only a button the clerk chose answers it. The box asks for no close button; a
// window manager that draws one anyway shows a button that does nothing.
PLATFORM_EXPORT int msgBoxKeepingInput(const QString& text, int buttons = MsgYesNo, int icon = MsgQuestion,
                                       const QString& title = QString());

// "提示信息": the title of every box whose caller names none, and the one constant of that title.
PLATFORM_EXPORT extern const QString kMsgTitle;

// A note from below the windows (a lost answer found kept, what became of an earlier save) is never shown
// from inside the work that raised it: it waits and goes as the first line of the next message box of the
// window it was raised in (the window of the innermost NoteHold given one, else the window with the focus),
// or alone once the program is idle again and no NoteHold is alive; never in another window's box, and a
// line settling an earlier save never heads a box that says an outcome is not known. Notes from another
// thread are dropped.
PLATFORM_EXPORT void addNote(const QString& text);
// Shows the waiting notes alone, now (nothing when none wait).
PLATFORM_EXPORT void showNotes();
// While alive (a cell entry under way), waiting notes are not shown alone: the entry's own message, or
// the idle show after the last hold ends, carries them.
// Given a widget, the notes raised while it is alive belong to that widget's window.
class PLATFORM_EXPORT NoteHold {
public:
    explicit NoteHold(QWidget* owner = nullptr);
    ~NoteHold();
    NoteHold(const NoteHold&) = delete;
    NoteHold& operator=(const NoteHold&) = delete;

private:
    bool m_owned;
};

// Asks for one line of text: the prompt above a box holding defaultText, OK and Cancel. Returns the text
// as typed on OK, an empty text on Cancel.
PLATFORM_EXPORT QString inputBox(const QString& prompt, const QString& title = QString(),
                                 const QString& defaultText = QString());

// A failure message: the text (with its error number, where it shows one) as the first line, the
// database's reason on the next, where there is one. The statement that failed is never shown: the clerk
// cannot act on it, and it shows how the program asks the database.
PLATFORM_EXPORT QString withReason(const QString& text, const QString& reason);

struct MsgRecord {
    QString text;
    int buttons;
    int icon;
    QString title;
    bool keepsInput = false; // asked by msgBoxKeepingInput: Esc does not answer it
};

// For tests: while alive, message boxes are recorded instead of shown; each one takes the next
// scripted answer, or the default answer of its buttons (OK, or Yes for questions) when none is left.
// Input boxes are recorded apart (prompt as text, title; buttons MsgOkCancel) and take the next scripted
// text; with none left they answer as Cancel does, with an empty text.
class PLATFORM_EXPORT MsgBoxRecorder {
public:
    MsgBoxRecorder();
    ~MsgBoxRecorder();
    MsgBoxRecorder(const MsgBoxRecorder&) = delete;
    MsgBoxRecorder& operator=(const MsgBoxRecorder&) = delete;

    void answer(int next) { m_answers << next; }
    void answerInput(const QString& text) { m_inputAnswers << text; }
    const QList<MsgRecord>& inputs() const { return m_inputs; }
    const QList<MsgRecord>& messages() const { return m_messages; }
    QString lastText() const { return m_messages.isEmpty() ? QString() : m_messages.last().text; }
    int count() const { return int(m_messages.size()); }
    void clear() { m_messages.clear(); }

private:
    friend int showBox(const QString&, int, int, const QString&, bool);
    friend QString inputBox(const QString&, const QString&, const QString&);
    int take(const MsgRecord& record);
    QList<MsgRecord> m_messages;
    QList<int> m_answers;
    QList<MsgRecord> m_inputs;
    QStringList m_inputAnswers;
    MsgBoxRecorder* m_previous;
};

} // namespace Platform
