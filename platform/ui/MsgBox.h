#pragma once
#include "platform_export.h"
#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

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

// Shows a message box and returns the answer. Text, buttons, icon and title are as given.
PLATFORM_EXPORT int msgBox(const QString& text, int buttons = MsgOkOnly, int icon = MsgNoIcon,
                           const QString& title = QString());

// Asks for one line of text: the prompt above a box holding defaultText, OK and Cancel. Returns the text
// as typed on OK, an empty text on Cancel.
PLATFORM_EXPORT QString inputBox(const QString& prompt, const QString& title = QString(),
                                 const QString& defaultText = QString());

// A failure message: the text (with its error number, where it shows one) as the first line, the
// database's reason on the next, where there is one.
PLATFORM_EXPORT QString withReason(const QString& text, const QString& reason);
// The same with the statement that failed on a line of its own after the reason.
PLATFORM_EXPORT QString withReason(const QString& text, const QString& reason, const QString& statement);

struct MsgRecord {
    QString text;
    int buttons;
    int icon;
    QString title;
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
    friend int msgBox(const QString&, int, int, const QString&);
    friend QString inputBox(const QString&, const QString&, const QString&);
    int take(const MsgRecord& record);
    QList<MsgRecord> m_messages;
    QList<int> m_answers;
    QList<MsgRecord> m_inputs;
    QStringList m_inputAnswers;
    MsgBoxRecorder* m_previous;
};

} // namespace Platform
