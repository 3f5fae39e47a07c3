#pragma once
// Conversions between staff types and health states, and transfers. Each runs in one transaction on a
// connection of its own and shows nothing: 0 committed (or already stored by the window's own earlier
// press), 1 rolled back, with the reason in strReason when given. Only a valid person in service (YXX 0,
// RYZT 1) is converted or transferred.
#include "data/UnsettledSave.h"

#include <QString>
#include <QVariant>
#include <QVariantList>

namespace MirtManage {

// What one window's transfer or conversion has stored, kept between its presses. A save whose outcome
// could not be learned is settled before the next press; the next press after a stored save corrects
// that save's own rows (a changed date, target or certificate), and stores nothing when nothing changed.
struct OwnChange {
    Platform::UnsettledSave unsettled;
    // The stored save: the row it added (the history row of a transfer, the new person row of a
    // conversion; 0 when none is stored), its date and its other values (a transfer's department and work
    // type, a conversion's typed values).
    qint32 rowId = 0;
    QVariant date;
    QVariantList values;
    // What the window showed before its first save (a transfer: the person's department and work type; empty
    // when it could not be read): a fresh save is refused where the row no longer holds it.
    QVariantList seen;
    // The same of the save whose outcome is unsettled.
    qint32 pendingRowId = 0;
    QVariant pendingDate;
    QVariantList pendingValues;
};

// The 50 columns of MIRTPEOPLE in their order.
extern const QString strPeopleColumnList;

// Production to non-production for "SCTOFSC"; non-production to production for any other key.
int fnExchangeRylx(qint32 lngPeopleId, const QString& strDate, const QString& strKey,
                   QString* strReason = nullptr, OwnChange* own = nullptr);
// Disabled to healthy.
int fnExchangeCjToJk(qint32 lngPeopleId, const QString& strDate, QString* strReason = nullptr,
                     OwnChange* own = nullptr);
// Healthy to disabled, with the disability description and certificate number.
int fnExchangeJkToCj(qint32 lngPeopleId, const QString& strDate, const QString& strCjqk,
                     const QString& strCjzh, QString* strReason = nullptr, OwnChange* own = nullptr);
// Transfer to the new department and work type; the history keeps the codes the row held before. The old
// codes of the caller are not used: the row itself tells them. A window's transfer is refused where the
// person no longer holds what it saw (OwnChange::seen). A transfer the window stored already is corrected
// (its history row's date, the person's target) where the person still holds what it left, never done a
// second time, and never to the codes it was made from.
int fnPeopleTurn(qint32 lngPeopleId, const QString& strDate, int intNewBm, int intNewGz, int intOldBm,
                 int intOldGz, QString* strReason = nullptr, OwnChange* own = nullptr);

// Settles the window's earlier save of unknown outcome before anything else of a press reads or writes;
// false, with the reason, while it cannot be learned yet (the press then does nothing).
bool fnSettleOwn(OwnChange& own, QString* strReason);


} // namespace MirtManage
