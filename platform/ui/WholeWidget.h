#pragma once
// The one rule for an event filter or helper that acts on a widget of a given class: it takes the widget as
// that class afresh for each event, and leaves it alone once its destruction has begun.
#include <QEvent>
#include <QObject>

namespace Platform {

// `watched` as a `T` while it is whole; null for another object, for the events of its deletion, and once
// its destructor has begun: the destructor of `T` has then run, and the object's class is a base of `T`, so
// none of T's methods may be called (a focused box is sent its focus-out from ~QWidget, a text area's
// viewport its events while the area is being taken apart). Filters keep no pointer of a derived class.
template <class T> T* wholeAs(QObject* watched, const QEvent* event = nullptr) {
    if (!watched || (event && event->type() == QEvent::DeferredDelete)) return nullptr;
    return qobject_cast<T*>(watched);
}

} // namespace Platform
