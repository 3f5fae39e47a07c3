#pragma once
// Conversions between staff types and health states, and transfers. Each runs in one transaction on a
// connection of its own and shows nothing: 0 committed, 1 rolled back, with the reason in strReason when
// given. Only a valid person in service (YXX 0, RYZT 1) is converted or transferred.
#include <QString>

namespace MirtManage {

// The 50 columns of MIRTPEOPLE in their order.
extern const QString strPeopleColumnList;

// Production to non-production for "SCTOFSC"; non-production to production for any other key.
int fnExchangeRylx(qint32 lngPeopleId, const QString& strDate, const QString& strKey,
                   QString* strReason = nullptr);
// Disabled to healthy.
int fnExchangeCjToJk(qint32 lngPeopleId, const QString& strDate, QString* strReason = nullptr);
// Healthy to disabled, with the disability description and certificate number.
int fnExchangeJkToCj(qint32 lngPeopleId, const QString& strDate, const QString& strCjqk,
                     const QString& strCjzh, QString* strReason = nullptr);
// Transfer to the new department and work type; the history keeps the codes the row held before. The old
// codes of the caller are not used: the row itself tells them.
int fnPeopleTurn(qint32 lngPeopleId, const QString& strDate, int intNewBm, int intNewGz, int intOldBm,
                 int intOldGz, QString* strReason = nullptr);

} // namespace MirtManage
