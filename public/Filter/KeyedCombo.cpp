/*
 * Wraps a QComboBox in a widget that takes its height, passes focus to it and re-emits its
 * selection changes as Change. Key presses on the list become a classic key code plus a shift
 * mask, emitted as KeyDown before the list sees them, so a host can swallow a key. fillFrom loads
 * text and integer key pairs from a recordset fetched through g_fnGetRecordset, then selects an
 * initial item by its text; fnGetValue, HiddenValue and Text read the list back.
 */
#include "KeyedCombo.h"
#include "mdlFilter.h"

#include "ui/Keys.h"
#include "ui/MsgBox.h"

#include <QComboBox>
#include <QKeyEvent>
#include <limits>

namespace MirtFilter {

namespace {

const QString& kTitle = Platform::kMsgTitle;

} // namespace

KeyedCombo::KeyedCombo(const QString& listName, QWidget* parent)
    : QWidget(parent), m_list(new QComboBox(this)) {
    m_list->setObjectName(listName);
    m_list->move(0, 0);
    m_list->installEventFilter(this);
    setFocusProxy(m_list);
    setFocusPolicy(m_list->focusPolicy());
    connect(m_list, &QComboBox::currentIndexChanged, this, &KeyedCombo::Change);
    setFixedHeight(m_list->sizeHint().height());
}

QSize KeyedCombo::sizeHint() const {
    return m_list->sizeHint();
}

void KeyedCombo::resizeEvent(QResizeEvent* event) {
    QWidget::resizeEvent(event);
    m_list->setGeometry(0, 0, width(), m_list->sizeHint().height());
}

bool KeyedCombo::eventFilter(QObject* watched, QEvent* event) {
    if (watched == m_list && event->type() == QEvent::KeyPress) {
        const auto* e = static_cast<QKeyEvent*>(event);
        int code = Platform::classicKeyCode(e);
        // Shift is 1, Ctrl is 2 and Alt is 4, combined as bits: Ctrl+Shift gives 3.
        int shift = (e->modifiers() & Qt::ShiftModifier ? 1 : 0) |
                    (e->modifiers() & Qt::ControlModifier ? 2 : 0) |
                    (e->modifiers() & Qt::AltModifier ? 4 : 0);
        // given keeps the code from before KeyDown, so a change made by a handler can be told
        // apart from a key that was already 0.
        const int given = code;
        emit KeyDown(code, shift);
        // A host that sets the key code to 0 keeps the key from the list.
        if (given != 0 && code == 0) return true;
    }
    return QWidget::eventFilter(watched, event);
}

void KeyedCombo::fillFrom(const QString& strSql, int textColumn, int keyColumn, const QString& strInitCode) {
    Platform::Recordset rs;
    QString reason;
    const int error = g_fnGetRecordset(strSql, rs, &reason);
    if (error != 0) {
        Platform::msgBox(
            Platform::withReason(QStringLiteral("填充代码表错误！错误号：") + QString::number(error), reason),
            Platform::MsgOkOnly, Platform::MsgExclamation, kTitle);
        return;
    }
    // Items are added silently; only the selection below raises Change, once per move.
    m_list->blockSignals(true);
    m_list->clear();
    // An empty recordset counts as a failure, as does any row with a null text, or a null,
    // non-numeric or out-of-qint32 key, which also stops the loop.
    bool failed = rs.recordCount() == 0;
    for (int row = 0; row < rs.recordCount() && !failed; ++row) {
        const QVariant text = rs.valueAt(row, textColumn);
        const QVariant key = rs.valueAt(row, keyColumn);
        bool ok = false;
        const qlonglong number = key.toLongLong(&ok);
        if (text.isNull() || key.isNull() || !ok || number < std::numeric_limits<qint32>::min() ||
            number > std::numeric_limits<qint32>::max()) {
            failed = true;
            break;
        }
        m_list->addItem(text.toString(), int(number));
    }
    // Nothing is selected while signals are blocked, so the selection below raises Change even for
    // index 0.
    m_list->setCurrentIndex(-1);
    m_list->blockSignals(false);
    if (failed) {
        Platform::msgBox(QStringLiteral("填充代码表错误！"), Platform::MsgOkOnly, Platform::MsgExclamation,
                         kTitle);
        return;
    }
    // Each index is selected in turn until one matches, raising Change for each: with items A, B,
    // C and initial text B, Change fires twice. With no match, the list ends on index 0.
    for (int i = 0; i < m_list->count(); ++i) {
        m_list->setCurrentIndex(i);
        if (m_list->itemText(i) == strInitCode) return;
    }
    m_list->setCurrentIndex(0);
}

// Moves the selection while it searches; it returns an invalid QVariant when no item has that
// text, leaving the last item selected.
QVariant KeyedCombo::fnGetValue(const QString& strText) {
    for (int i = 0; i < m_list->count(); ++i) {
        m_list->setCurrentIndex(i);
        if (m_list->itemText(i) == strText) return m_list->itemData(i);
    }
    return {};
}

// 0 when nothing is selected.
int KeyedCombo::HiddenValue() const {
    const int index = m_list->currentIndex();
    return index < 0 ? 0 : m_list->itemData(index).toInt();
}

QString KeyedCombo::Text() const {
    return m_list->currentIndex() < 0 ? QString() : m_list->currentText().trimmed();
}

} // namespace MirtFilter
