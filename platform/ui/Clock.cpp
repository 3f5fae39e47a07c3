/*
 * Gives the program's time: a fixed moment once one is set, else the system clock.
 */
#include "Clock.h"

namespace Platform {

namespace {
// Starts invalid, which means no moment is fixed.
QDateTime fixedNow;
}

QDateTime now() {
    return fixedNow.isValid() ? fixedNow : QDateTime::currentDateTime();
}
QDate today() {
    return now().date();
}
void setFixedNow(const QDateTime& when) {
    fixedNow = when;
}

} // namespace Platform
