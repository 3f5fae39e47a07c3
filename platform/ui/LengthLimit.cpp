#include "LengthLimit.h"

#include "Behaviours.h"
#include "MsgBox.h"
#include "WholeWidget.h"

#include <QAction>
#include <QApplication>
#include <QClipboard>
#include <QContextMenuEvent>
#include <QDropEvent>
#include <QInputMethodEvent>
#include <QKeyEvent>
#include <QLineEdit>
#include <QMenu>
#include <QMimeData>
#include <QMouseEvent>
#include <QPlainTextEdit>
#include <QPointer>
#include <limits>

namespace Platform {

namespace {

const char* const kGuardName = "lengthGuard";

bool hasLineBreak(const QString& text) {
    for (QChar c : text)
        if (c == u'\n' || c == u'\r' || c == QChar::LineSeparator || c == QChar::ParagraphSeparator ||
            c == QChar(0x85))
            return true;
    return false;
}

// A box cuts whatever would pass its limit and says nothing (a line box at its maximum length, a text area
// where its owner cuts it), and a line box takes a line break it cannot show; this guard looks at each input
// before the box does and refuses the whole of one that would not fit or, in a line box, holds a line break.
// Keys and composed text reach the box itself; a text area takes the mouse, its menu and drops on its
// viewport. The guard is the box's child and keeps no pointer to it: it takes its parent as the box's class
// for each event, and does nothing once the box's destruction has begun (WholeWidget.h).
class LengthGuard : public QObject {
public:
    explicit LengthGuard(QWidget* box) : QObject(box) {
        setObjectName(QLatin1String(kGuardName));
        box->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        QWidget* box = wholeBox(event);
        if (!box || !takesInput()) return false;
        QWidget* surface = this->surface();
        const QEvent::Type type = event->type();
        if (watched == box && type == QEvent::KeyPress) return keyPress(static_cast<QKeyEvent*>(event));
        if (watched == box && type == QEvent::InputMethod)
            return inputMethod(static_cast<QInputMethodEvent*>(event));
        if (watched != surface) return false;
        switch (type) {
        case QEvent::ContextMenu:
            if (box->contextMenuPolicy() != Qt::DefaultContextMenu) return false;
            contextMenu(static_cast<QContextMenuEvent*>(event));
            return true;
        case QEvent::MouseButtonRelease:
            return middlePaste(static_cast<QMouseEvent*>(event));
        case QEvent::Drop:
            return drop(static_cast<QDropEvent*>(event), box, surface);
        default:
            return false;
        }
    }

protected:
    // The box as its class while it is whole, for this event; null once its destruction has begun.
    virtual QWidget* wholeBox(const QEvent* event = nullptr) const = 0;
    // Where the mouse, the menu and drops land (the box, or a text area's viewport). Only while whole.
    virtual QWidget* surface() const = 0;
    virtual bool takesInput() const = 0;
    virtual bool oneLine() const = 0;
    virtual QString text() const = 0;
    virtual qsizetype selectionLength() const = 0;
    virtual int limit() const = 0;
    virtual QMenu* standardMenu() const = 0;
    virtual void paste() = 0;

    qsizetype length() const { return text().size(); }

private:
    // Why the box may not take `inserted`, put in place of the selection (and of `replaced` characters more,
    // as a composed text may) or added to the whole text; null when it may.
    QString refusal(const QString& inserted, bool replacesSelection, qsizetype replaced = 0) const {
        if (oneLine() && hasLineBreak(inserted)) return lineBreakMessage();
        const qsizetype kept = length() - (replacesSelection ? selectionLength() : 0);
        if (kept - qMin(qMax<qsizetype>(replaced, 0), kept) + inserted.size() <= limit()) return QString();
        return tooLongMessage(limit());
    }

    // Whether the box may take `inserted`; else says why not.
    bool accepts(const QString& inserted, bool replacesSelection, qsizetype replaced = 0) {
        const QString why = refusal(inserted, replacesSelection, replaced);
        if (why.isNull()) return true;
        say(why);
        return false;
    }

    // The refusal's message. False when the box went while the message was shown.
    bool say(const QString& why) {
        QPointer<LengthGuard> self(this);
        msgBox(why, MsgOkOnly, MsgExclamation, kMsgTitle);
        return self && wholeBox();
    }

    bool keyPress(QKeyEvent* event) {
        if (event->matches(QKeySequence::Paste) ||
            (event->key() == Qt::Key_Insert && event->modifiers() == Qt::ShiftModifier))
            return !accepts(QGuiApplication::clipboard()->text(), true);
        const QString typed = event->text();
        if (typed.isEmpty()) return false;
        const char32_t first = typed.toUcs4().constFirst();
        // Enter ends a line box's input; in a text area it types a line end.
        if (!QChar::isPrint(first) && (first != U'\r' || oneLine())) return false;
        const qsizetype kept = length() - selectionLength();
        if (kept + typed.size() <= limit()) return false;
        // Not taken, and said once until the box changes; a key held down is not a new entry.
        const QString now = text();
        // A line box at its limit drops the character itself, and its owner still sees the key.
        const bool pass = oneLine() && kept >= limit();
        if (!m_told || now != m_toldAt) {
            m_told = true;
            m_toldAt = now;
            if (!say(tooLongMessage(limit()))) return true;
        } else {
            QApplication::beep();
        }
        return !pass;
    }

    bool inputMethod(QInputMethodEvent* event) {
        const QString commit = event->commitString();
        // Judged by what the box would hold: the commit replaces the selection and the text it names.
        const QString why = commit.isEmpty() ? QString() : refusal(commit, true, event->replacementLength());
        if (why.isNull()) return false;
        // The composition ends without its text.
        QInputMethodEvent none;
        QCoreApplication::sendEvent(wholeBox(), &none);
        say(why);
        return true;
    }

    bool middlePaste(QMouseEvent* event) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (event->button() != Qt::MiddleButton || !clipboard->supportsSelection() ||
            !surface()->rect().contains(event->position().toPoint()))
            return false;
        // The box drops its selection and pastes at the cursor.
        return !accepts(clipboard->text(QClipboard::Selection), false);
    }

    bool drop(QDropEvent* event, QWidget* box, QWidget* surface) {
        // Text moved within the box keeps its length, and holds no line break the box did not.
        if (event->source() == box || event->source() == surface || !event->mimeData()->hasText() ||
            accepts(event->mimeData()->text(), false))
            return false;
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(surface, &leave);
        event->ignore();
        return true;
    }

    // The box's own menu, its paste checked first.
    void contextMenu(QContextMenuEvent* event) {
        popupWithOwnPaste(standardMenu(), event, this, [this] {
            if (wholeBox() && accepts(QGuiApplication::clipboard()->text(), true)) paste();
        });
    }

    bool m_told = false; // a typed character was refused with the message while the box held m_toldAt
    QString m_toldAt;
};

// A line box: the limit is its maximum length, whoever sets it; a box whose owner cuts or spreads what is
// entered itself (an identity card's parts) is guarded against line breaks only.
class LineGuard : public LengthGuard {
public:
    LineGuard(QLineEdit* box, bool limits) : LengthGuard(box), m_limits(limits) {}
    void limitToo() { m_limits = true; }

protected:
    QWidget* wholeBox(const QEvent* event) const override { return line(event); }
    QWidget* surface() const override { return line(); }
    bool takesInput() const override { return !line()->isReadOnly() && line()->inputMask().isEmpty(); }
    bool oneLine() const override { return true; }
    QString text() const override { return line()->text(); }
    qsizetype selectionLength() const override { return line()->selectionLength(); }
    int limit() const override { return m_limits ? line()->maxLength() : std::numeric_limits<int>::max(); }
    QMenu* standardMenu() const override { return line()->createStandardContextMenu(); }
    void paste() override { line()->paste(); }

private:
    QLineEdit* line(const QEvent* event = nullptr) const { return wholeAs<QLineEdit>(parent(), event); }
    bool m_limits;
};

class AreaGuard : public LengthGuard {
public:
    AreaGuard(QPlainTextEdit* box, int limit) : LengthGuard(box), m_limit(limit) {
        box->viewport()->installEventFilter(this);
    }

protected:
    QWidget* wholeBox(const QEvent* event) const override { return area(event); }
    QWidget* surface() const override { return area()->viewport(); }
    bool takesInput() const override { return !area()->isReadOnly(); }
    bool oneLine() const override { return false; }
    QString text() const override { return area()->toPlainText(); }
    qsizetype selectionLength() const override { return area()->textCursor().selectedText().size(); }
    int limit() const override { return m_limit; }
    QMenu* standardMenu() const override { return area()->createStandardContextMenu(); }
    void paste() override { area()->paste(); }

private:
    QPlainTextEdit* area(const QEvent* event = nullptr) const {
        return wholeAs<QPlainTextEdit>(parent(), event);
    }
    int m_limit;
};

QObject* guardOf(QWidget* box) {
    return box->findChild<QObject*>(QLatin1String(kGuardName), Qt::FindDirectChildrenOnly);
}

} // namespace

QString lineBreakMessage() {
    return QStringLiteral("数据含有换行！此处只能输入一行文字。");
}

QString tooLongMessage(int limit) {
    return QStringLiteral("数据超出长度！此处最多可输入%1个字符。").arg(limit);
}

void guardLength(QLineEdit* box) {
    if (!box) return;
    if (auto* guard = dynamic_cast<LineGuard*>(guardOf(box)))
        guard->limitToo();
    else
        new LineGuard(box, true);
}

void refuseLineBreaks(QLineEdit* box) {
    if (box && !guardOf(box)) new LineGuard(box, false);
}

void limitLength(QLineEdit* box, int limit) {
    if (!box) return;
    box->setMaxLength(limit);
    guardLength(box);
}

void limitLength(QPlainTextEdit* box, int limit) {
    if (box && !guardOf(box)) new AreaGuard(box, limit);
}

} // namespace Platform
