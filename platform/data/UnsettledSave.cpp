#include "UnsettledSave.h"

namespace Platform {

const QString kEarlierSaveStored = QStringLiteral("已查明：上次结果不明的保存已经完成。");
const QString kEarlierSaveNotStored = QStringLiteral("已查明：上次结果不明的保存没有完成。");

bool UnsettledSave::keep(const DbError& error) {
    if (!error.isOutcomeUnknown()) return false;
    m_error = error;
    m_pending = true;
    return true;
}

Outcome UnsettledSave::settle(const ConnectionInfo& info, const std::function<bool()>& storedByRows) {
    if (!m_pending) return Outcome::NotStored;
    Outcome outcome = askOutcome(info, m_error);
    if (outcome == Outcome::Unknown) outcome = storedByRows() ? Outcome::Stored : Outcome::NotStored;
    m_pending = false;
    tellNote(outcome == Outcome::Stored ? kEarlierSaveStored : kEarlierSaveNotStored);
    return outcome;
}

} // namespace Platform
