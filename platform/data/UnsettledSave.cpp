#include "UnsettledSave.h"

namespace Platform {

const QString kEarlierSaveStored = QStringLiteral("已查明：上次结果不明的保存已经完成。");
const QString kEarlierSaveNotStored = QStringLiteral("已查明：上次结果不明的保存没有完成。");
const QString kEarlierSaveNotYetKnown =
    QStringLiteral("上次结果不明的保存暂时还无法查明是否已经完成，这次没有保存任何内容，请稍后再试。");

bool UnsettledSave::keep(const DbError& error) {
    if (!error.isOutcomeUnknown()) return false;
    m_error = error;
    m_pending = true;
    return true;
}

Outcome UnsettledSave::settle(const ConnectionInfo& info) {
    m_neverLearned = false;
    if (!m_pending) return Outcome::NotStored;
    // A save that left no mark can never be learned, and the clerk was told so with it: the window is not
    // held for it, it goes on from what it saw before and shows what is stored.
    if (m_error.saveMark().isEmpty()) {
        m_pending = false;
        m_neverLearned = true;
        return Outcome::Unknown;
    }
    QString reason;
    Outcome outcome = Outcome::Unknown;
    try {
        outcome = askOutcome(info, m_error);
    } catch (const DbError& e) {
        reason = e.description().section(QLatin1Char('\n'), 1).trimmed();
    }
    if (outcome == Outcome::Unknown) {
        if (reason.isEmpty()) reason = kOldSessionLives;
        throw DbError(DbError::OutcomeNotYetKnown, kEarlierSaveNotYetKnown + QLatin1Char('\n') + reason);
    }
    m_pending = false;
    tellNote(outcome == Outcome::Stored ? kEarlierSaveStored : kEarlierSaveNotStored);
    return outcome;
}

std::optional<QVariant> UnsettledSave::settledValue(const ConnectionInfo& info, const QVariant& before,
                                                    const QVariant& carried, QString* reason) {
    try {
        // Never to be learned: judged against what was there before; the window shows what is stored.
        return settle(info) == Outcome::Stored ? carried : before;
    } catch (const DbError& e) {
        if (reason) *reason = e.description();
        return std::nullopt;
    }
}

} // namespace Platform
