#pragma once
// Shared by the tests that drive windows as a clerk does: what the message boxes said, a window shown, a
// box typed into, a button pressed.
#include "ui/Forms.h"
#include "ui/MsgBox.h"

#include <QAbstractButton>
#include <QAbstractScrollArea>
#include <QAction>
#include <QStringList>
#include <QTest>
#include <QToolBar>

namespace TestSupport {

// The texts of the messages recorded, in order.
inline QStringList texts(const Platform::MsgBoxRecorder& rec) {
    QStringList out;
    for (const Platform::MsgRecord& m : rec.messages())
        out << m.text;
    return out;
}

// The window of class T, shown and exposed; null when it could not be shown.
template <class T> T* shown() {
    T* w = Platform::form<T>();
    w->show();
    return QTest::qWaitForWindowExposed(w) ? w : nullptr;
}

// The clerk clicks into a box, selects what it holds and types.
inline void typeInto(QWidget* box, const QString& text) {
    auto* area = qobject_cast<QAbstractScrollArea*>(box);
    QTest::mouseClick(area ? area->viewport() : box, Qt::LeftButton);
    QTest::keyClick(box, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(box, text);
}

// The clerk clicks a button, or a toolbar button, of the window by its name.
inline void press(QWidget* w, const QString& name) {
    QWidget* target = w->findChild<QAbstractButton*>(name);
    if (!target)
        if (QAction* action = w->findChild<QAction*>(name))
            for (QToolBar* bar : w->findChildren<QToolBar*>())
                if ((target = bar->widgetForAction(action))) break;
    QVERIFY2(target && target->isVisible() && target->isEnabled(), qPrintable(name));
    QTest::mouseClick(target, Qt::LeftButton);
}

} // namespace TestSupport
