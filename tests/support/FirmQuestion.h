#pragma once
// A real question that guards typed input, driven as a clerk does: Esc on it, then its close button, and
// only then an answer with the mouse.
#include "ui/KeyQuiet.h"

#include <QApplication>
#include <QMessageBox>
#include <QPointer>
#include <QPushButton>
#include <QTest>
#include <QTimer>
#include <functional>

namespace TestSupport {

// What the clerk saw while the question was up.
struct FirmQuestion {
    QString text;
    bool closeButton = true;  // the box offered one
    bool stayedOnEsc = false; // the box was still up after Esc
    bool stayedOnClose = false;
    bool windowStayed = false; // `window` and its input were still there (see `input`)
    QString input;             // what `input` read then
};

// Runs `drive` once the next real message box is up and takes keys (one that came up while keys were
// being typed waits for the keyboard to rest), inside its own event loop.
inline void onNextBox(std::function<void(QMessageBox*)> drive) {
    auto* timer = new QTimer;
    timer->setInterval(20);
    QObject::connect(timer, &QTimer::timeout, timer, [timer, drive] {
        auto* box = qobject_cast<QMessageBox*>(QApplication::activeModalWidget());
        if (!box || !box->isVisible() || !Platform::takesKeys(box)) return;
        timer->stop();
        timer->deleteLater();
        drive(box);
    });
    timer->start();
}

// On the next box: Esc, then a close request, each given time to act; then `window` and `input` are looked
// at, and the clerk clicks `answer`.
inline void escThenCloseThenAnswer(FirmQuestion& seen, QWidget* window, std::function<QString()> input,
                                   QMessageBox::StandardButton answer) {
    QPointer<QWidget> watched = window;
    onNextBox([&seen, watched, input, answer](QMessageBox* box) {
        seen.text = box->text();
        seen.closeButton = box->windowFlags().testFlag(Qt::WindowCloseButtonHint);
        QWidget* focus = QApplication::focusWidget();
        QTest::keyClick(focus && focus->window() == box ? focus : box, Qt::Key_Escape);
        QTest::qWait(200);
        seen.stayedOnEsc = box->isVisible();
        box->close();
        QTest::qWait(200);
        seen.stayedOnClose = box->isVisible();
        seen.windowStayed = watched && watched->isVisible();
        seen.input = input();
        if (QAbstractButton* button = box->button(answer)) QTest::mouseClick(button, Qt::LeftButton);
    });
}

} // namespace TestSupport
