#include "LengthLimit.h"

#include "Behaviours.h"
#include "MsgBox.h"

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

namespace Platform {

namespace {

const char* const kGuardName = "lengthGuard";

// A box cuts whatever would pass its limit and says nothing (a line box at its maximum length, a text area
// where its owner cuts it); this guard looks at each input before the box does and refuses the whole of
// one that would not fit. Keys and composed text reach the box itself; a text area takes the mouse, its
// menu and drops on its viewport.
class LengthGuard : public QObject {
public:
    LengthGuard(QWidget* box, QWidget* surface) : QObject(box), m_box(box), m_surface(surface) {
        setObjectName(QLatin1String(kGuardName));
        box->installEventFilter(this);
        if (surface != box) surface->installEventFilter(this);
    }

    bool eventFilter(QObject* watched, QEvent* event) override {
        if (!takesInput()) return false;
        const QEvent::Type type = event->type();
        if (watched == m_box && type == QEvent::KeyPress) return keyPress(static_cast<QKeyEvent*>(event));
        if (watched == m_box && type == QEvent::InputMethod)
            return inputMethod(static_cast<QInputMethodEvent*>(event));
        if (watched != m_surface) return false;
        switch (type) {
        case QEvent::ContextMenu:
            if (m_box->contextMenuPolicy() != Qt::DefaultContextMenu) return false;
            contextMenu(static_cast<QContextMenuEvent*>(event));
            return true;
        case QEvent::MouseButtonRelease:
            return middlePaste(static_cast<QMouseEvent*>(event));
        case QEvent::Drop:
            return drop(static_cast<QDropEvent*>(event));
        default:
            return false;
        }
    }

protected:
    virtual bool takesInput() const = 0;
    virtual qsizetype length() const = 0;
    virtual qsizetype selectionLength() const = 0;
    virtual int limit() const = 0;
    virtual QMenu* standardMenu() const = 0;
    virtual void paste() = 0;

private:
    // Whether `inserted` fits, put in place of the selection or added to the whole text.
    bool fits(const QString& inserted, bool replacesSelection) const {
        return length() - (replacesSelection ? selectionLength() : 0) + inserted.size() <= limit();
    }

    void refuse() const {
        msgBox(tooLongMessage(limit()), MsgOkOnly, MsgExclamation, QStringLiteral("提示信息"));
    }

    bool keyPress(QKeyEvent* event) {
        if (event->matches(QKeySequence::Paste)) {
            if (fits(QGuiApplication::clipboard()->text(), true)) return false;
            refuse();
            return true;
        }
        const QString typed = event->text();
        if (typed.isEmpty() || fits(typed, true)) return false;
        const char32_t first = typed.toUcs4().constFirst();
        if (!QChar::isPrint(first) && first != U'\r') return false;
        // Not taken. A line box at its limit drops the character itself, and its owner still sees the key.
        return !qobject_cast<QLineEdit*>(m_box) || length() - selectionLength() < limit();
    }

    bool inputMethod(QInputMethodEvent* event) {
        if (event->commitString().isEmpty() || fits(event->commitString(), true)) return false;
        // The composition ends without its text.
        QInputMethodEvent none;
        QCoreApplication::sendEvent(m_box, &none);
        refuse();
        return true;
    }

    bool middlePaste(QMouseEvent* event) {
        QClipboard* clipboard = QGuiApplication::clipboard();
        if (event->button() != Qt::MiddleButton || !clipboard->supportsSelection() ||
            !m_surface->rect().contains(event->position().toPoint()))
            return false;
        // The box drops its selection and pastes at the cursor.
        if (fits(clipboard->text(QClipboard::Selection), false)) return false;
        refuse();
        return true;
    }

    bool drop(QDropEvent* event) {
        // Text moved within the box keeps its length.
        if (event->source() == m_box || event->source() == m_surface || !event->mimeData()->hasText() ||
            fits(event->mimeData()->text(), false))
            return false;
        QDragLeaveEvent leave;
        QCoreApplication::sendEvent(m_surface, &leave);
        event->ignore();
        refuse();
        return true;
    }

    // The box's own menu, its paste checked first.
    void contextMenu(QContextMenuEvent* event) {
        popupWithOwnPaste(standardMenu(), event, this, [this] {
            if (fits(QGuiApplication::clipboard()->text(), true))
                paste();
            else
                refuse();
        });
    }

    QWidget* m_box;
    QWidget* m_surface;
};

// A line box: the limit is its maximum length, whoever sets it.
class LineGuard : public LengthGuard {
public:
    explicit LineGuard(QLineEdit* box) : LengthGuard(box, box), m_line(box) {}

protected:
    bool takesInput() const override { return !m_line->isReadOnly() && m_line->inputMask().isEmpty(); }
    qsizetype length() const override { return m_line->text().size(); }
    qsizetype selectionLength() const override { return m_line->selectionLength(); }
    int limit() const override { return m_line->maxLength(); }
    QMenu* standardMenu() const override { return m_line->createStandardContextMenu(); }
    void paste() override { m_line->paste(); }

private:
    QLineEdit* m_line;
};

class AreaGuard : public LengthGuard {
public:
    AreaGuard(QPlainTextEdit* box, int limit)
        : LengthGuard(box, box->viewport()), m_area(box), m_limit(limit) {}

protected:
    bool takesInput() const override { return !m_area->isReadOnly(); }
    qsizetype length() const override { return m_area->toPlainText().size(); }
    qsizetype selectionLength() const override { return m_area->textCursor().selectedText().size(); }
    int limit() const override { return m_limit; }
    QMenu* standardMenu() const override { return m_area->createStandardContextMenu(); }
    void paste() override { m_area->paste(); }

private:
    QPlainTextEdit* m_area;
    int m_limit;
};

bool guarded(QWidget* box) {
    return box->findChild<QObject*>(QLatin1String(kGuardName), Qt::FindDirectChildrenOnly) != nullptr;
}

} // namespace

QString tooLongMessage(int limit) {
    return QStringLiteral("数据超出长度！此处最多可输入%1个字符。").arg(limit);
}

void guardLength(QLineEdit* box) {
    if (box && !guarded(box)) new LineGuard(box);
}

void limitLength(QLineEdit* box, int limit) {
    if (!box) return;
    box->setMaxLength(limit);
    guardLength(box);
}

void limitLength(QPlainTextEdit* box, int limit) {
    if (box && !guarded(box)) new AreaGuard(box, limit);
}

} // namespace Platform
