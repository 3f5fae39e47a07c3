#include "MsgBox.h"
#include "Forms.h"
#include "KeyQuiet.h"
#include "data/Connection.h"
#include "data/UnsettledSave.h"

#include <QApplication>
#include <QCloseEvent>
#include <QInputDialog>
#include <QKeyEvent>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QThread>
#include <QTimer>

namespace Platform {

const QString kMsgTitle = QStringLiteral("提示信息");

namespace {
MsgBoxRecorder* activeRecorder = nullptr;

// A note belongs to the window whose work raised it: it goes in that window's next box, never in another's.
struct Note {
    QString text;
    QPointer<QWidget> owner;
    bool owned = false; // raised inside a window (which may be gone by now)
};
QList<Note> waitingNotes;
int noteHolds = 0;
bool idleShowPlanned = false;
// The holds given a window, newest last: a note raised meanwhile is the newest one's window's.
struct OwnedHold {
    const NoteHold* hold;
    QPointer<QWidget> window;
};
QList<OwnedHold> holdOwners;

// The window a widget works in: its MDI child inside the main window's area, else its own window.
QWidget* workWindowOf(QWidget* w) {
    for (QWidget* p = w; p; p = p->parentWidget()) {
        if (auto* sub = qobject_cast<QMdiSubWindow*>(p)) return sub->widget() ? sub->widget() : sub;
        if (p->isWindow()) return p;
    }
    return nullptr;
}

QWidget* currentWorkWindow() {
    QWidget* w = QApplication::focusWidget();
    return workWindowOf(w ? w : QApplication::activeWindow());
}

// A box that says an outcome is not known carries no line saying that one is: those go alone after it.
bool saysOutcomeUnknown(const QString& text) {
    return text.contains(kOutcomeUnknown) || text.contains(kEarlierSaveNotYetKnown) ||
           text.contains(QStringLiteral("不知道它是否已经保存"));
}
bool settlesOutcome(const QString& note) {
    return note.startsWith(kEarlierSaveStored) || note.startsWith(kEarlierSaveNotStored);
}

// Takes the waiting notes that go in `window`'s box (all of them for a box of no window's), joined.
QString takeNotesFor(QWidget* window, const QString& message) {
    QStringList lines;
    const bool unknown = saysOutcomeUnknown(message);
    for (auto it = waitingNotes.begin(); it != waitingNotes.end();) {
        const bool mine = !it->owned || (window && it->owner == window);
        if (mine && !(unknown && settlesOutcome(it->text))) {
            lines << it->text;
            it = waitingNotes.erase(it);
        } else {
            ++it;
        }
    }
    return lines.join(QLatin1Char('\n'));
}

bool onProgramThread() {
    return QCoreApplication::instance() && QThread::currentThread() == QCoreApplication::instance()->thread();
}

// The waiting notes go alone once the event loop is back and no entry holds them.
void planIdleShow() {
    if (idleShowPlanned || waitingNotes.isEmpty() || noteHolds > 0) return;
    idleShowPlanned = true;
    QTimer::singleShot(0, QCoreApplication::instance(), [] {
        idleShowPlanned = false;
        if (noteHolds == 0) showNotes();
    });
}

// The data layer's note that a save whose answer the dropped link took was kept waits for a box.
[[maybe_unused]] const bool connectionNoteShown = [] {
    setConnectionNote([](const QString& text) { addNote(text); });
    return true;
}();

// A box whose Esc and close button answer nothing.
class FirmBox : public QMessageBox {
public:
    using QMessageBox::QMessageBox;
    bool firm = false;

protected:
    void keyPressEvent(QKeyEvent* event) override {
        if (firm && event->matches(QKeySequence::Cancel)) {
            event->accept();
            return;
        }
        QMessageBox::keyPressEvent(event);
    }
    void closeEvent(QCloseEvent* event) override {
        if (firm) {
            event->ignore();
            return;
        }
        QMessageBox::closeEvent(event);
    }
};

int defaultAnswer(int buttons) {
    switch (buttons) {
    case MsgYesNo:
    case MsgYesNoCancel:
        return MsgYes;
    case MsgRetryCancel:
        return MsgRetry;
    case MsgAbortRetryIgnore:
        return MsgAbort;
    default:
        return MsgOk;
    }
}
// Runs a box and then gives the focus back where it was: left to itself the main window may hand it to
// another MDI child (the control panel), which then comes in front of the one the operator works in.
int execReturningFocus(QDialog& box) {
    QPointer<QWidget> focus = QApplication::focusWidget();
    QMdiArea* area = mdiArea();
    QPointer<QMdiSubWindow> child = area ? area->activeSubWindow() : nullptr;
    const int result = box.exec();
    if (child && area && child->mdiArea() == area && child->isVisible()) area->setActiveSubWindow(child);
    if (focus && focus->isVisible() && focus->isEnabled()) {
        focus->activateWindow();
        focus->setFocus(Qt::ActiveWindowFocusReason);
    }
    return result;
}
} // namespace

MsgBoxRecorder::MsgBoxRecorder() : m_previous(activeRecorder) {
    activeRecorder = this;
}

MsgBoxRecorder::~MsgBoxRecorder() {
    activeRecorder = m_previous;
}

int MsgBoxRecorder::take(const MsgRecord& record) {
    m_messages << record;
    return m_answers.isEmpty() ? defaultAnswer(record.buttons) : m_answers.takeFirst();
}

void addNote(const QString& text) {
    // A save on a worker thread has no window to tell.
    if (!onProgramThread() || text.isEmpty()) return;
    QWidget* owner = nullptr;
    for (auto it = holdOwners.crbegin(); it != holdOwners.crend() && !owner; ++it)
        owner = it->window;
    if (!owner) owner = currentWorkWindow();
    for (const Note& n : std::as_const(waitingNotes))
        if (n.text == text && n.owner == owner) return;
    waitingNotes << Note{text, owner, owner != nullptr};
    planIdleShow();
}

void showNotes() {
    if (waitingNotes.isEmpty()) return;
    QStringList lines;
    for (const Note& n : std::as_const(waitingNotes))
        if (!lines.contains(n.text)) lines << n.text;
    waitingNotes.clear();
    msgBox(lines.join(QLatin1Char('\n')), MsgOkOnly, MsgInformation);
}

NoteHold::NoteHold(QWidget* owner) : m_owned(owner != nullptr) {
    ++noteHolds;
    if (m_owned) holdOwners << OwnedHold{this, workWindowOf(owner)};
}

NoteHold::~NoteHold() {
    if (m_owned) holdOwners.removeIf([this](const OwnedHold& h) { return h.hold == this; });
    if (--noteHolds == 0 && onProgramThread()) planIdleShow();
}

int showBox(const QString& message, int buttons, int icon, const QString& title, bool keepsInput) {
    // The notes waiting for this window go first, in the same box; the others wait for their own window's
    // box, or go alone once the program is idle.
    QString text = message;
    if (!waitingNotes.isEmpty() && onProgramThread()) {
        const QString notes = takeNotesFor(currentWorkWindow(), message);
        if (!notes.isEmpty()) text = notes + QLatin1Char('\n') + message;
        if (!waitingNotes.isEmpty())
            QTimer::singleShot(0, QCoreApplication::instance(), [] { planIdleShow(); });
    }
    if (activeRecorder) return activeRecorder->take({text, buttons, icon, title, keepsInput});

    FirmBox box(QApplication::activeWindow());
    box.firm = keepsInput;
    // Only a wish: a window manager may draw a close button all the same, and that button does nothing.
    if (keepsInput) box.setWindowFlag(Qt::WindowCloseButtonHint, false);
    box.setText(text);
    box.setWindowTitle(title.isEmpty() ? kMsgTitle : title);
    switch (icon) {
    case MsgCritical:
        box.setIcon(QMessageBox::Critical);
        break;
    case MsgQuestion:
        box.setIcon(QMessageBox::Question);
        break;
    case MsgExclamation:
        box.setIcon(QMessageBox::Warning);
        break;
    case MsgInformation:
        box.setIcon(QMessageBox::Information);
        break;
    default:
        box.setIcon(QMessageBox::NoIcon);
        break;
    }
    struct Choice {
        QMessageBox::StandardButton button;
        int answer;
        const char* caption;
    };
    QList<Choice> choices;
    switch (buttons) {
    case MsgOkCancel:
        choices = {{QMessageBox::Ok, MsgOk, "确定"}, {QMessageBox::Cancel, MsgCancel, "取消"}};
        break;
    case MsgAbortRetryIgnore:
        choices = {{QMessageBox::Abort, MsgAbort, "中止"},
                   {QMessageBox::Retry, MsgRetry, "重试"},
                   {QMessageBox::Ignore, MsgIgnore, "忽略"}};
        break;
    case MsgYesNoCancel:
        choices = {{QMessageBox::Yes, MsgYes, "是"},
                   {QMessageBox::No, MsgNo, "否"},
                   {QMessageBox::Cancel, MsgCancel, "取消"}};
        break;
    case MsgYesNo:
        choices = {{QMessageBox::Yes, MsgYes, "是"}, {QMessageBox::No, MsgNo, "否"}};
        break;
    case MsgRetryCancel:
        choices = {{QMessageBox::Retry, MsgRetry, "重试"}, {QMessageBox::Cancel, MsgCancel, "取消"}};
        break;
    default:
        choices = {{QMessageBox::Ok, MsgOk, "确定"}};
        break;
    }
    for (const Choice& c : choices) {
        box.addButton(c.button);
        box.button(c.button)->setText(QString::fromUtf8(c.caption));
    }
    box.setDefaultButton(choices.first().button);
    int result = execReturningFocus(box);
    for (const Choice& c : choices)
        if (result == c.button) return c.answer;
    // Closed with Esc or the close box: the dismissing answer of the set.
    return buttons == MsgYesNo ? MsgNo : (buttons == MsgOkOnly ? MsgOk : MsgCancel);
}

int msgBox(const QString& text, int buttons, int icon, const QString& title) {
    return showBox(text, buttons, icon, title, false);
}

int msgBoxKeepingInput(const QString& text, int buttons, int icon, const QString& title) {
    return showBox(text, buttons, icon, title, true);
}

QString inputBox(const QString& prompt, const QString& title, const QString& defaultText) {
    if (activeRecorder) {
        activeRecorder->m_inputs << MsgRecord{prompt, MsgOkCancel, MsgNoIcon, title};
        QStringList& answers = activeRecorder->m_inputAnswers;
        return answers.isEmpty() ? QString() : answers.takeFirst();
    }
    QInputDialog box(QApplication::activeWindow());
    box.setWindowTitle(title.isEmpty() ? kMsgTitle : title);
    box.setLabelText(prompt);
    // Keys already on their way when it comes up do not type into it or answer it (KeyQuiet.h); a message
    // box is guarded so by itself.
    guardKeys(&box,
              [&box, prompt](const QString& line) { box.setLabelText(prompt + QLatin1Char('\n') + line); });
    box.setTextValue(defaultText);
    box.setOkButtonText(QStringLiteral("确定"));
    box.setCancelButtonText(QStringLiteral("取消"));
    return execReturningFocus(box) == QDialog::Accepted ? box.textValue() : QString();
}

QString withReason(const QString& text, const QString& reason) {
    const QString why = reason.trimmed();
    // A save whose outcome could not be learned has not failed, nor has a press that waits for one: their
    // own texts say what is known.
    if (why.startsWith(kOutcomeUnknown) || why.startsWith(kEarlierSaveNotYetKnown)) return why;
    return why.isEmpty() ? text : text + QLatin1Char('\n') + why;
}

} // namespace Platform
