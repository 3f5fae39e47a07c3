/*
 * Implements MirtEncode::Encode by handing detail::encodeText a lookup that runs each query on the
 * stored connection.
 */
#include "MirtEncode.h"
#include "Encoder_p.h"

namespace MirtEncode {

QString MirtEncode::Encode(const QString& strSource, const QString& strOption) const {
    return detail::encodeText(
        [this](const QString& sql, const QVariantList& params) { return m_cnn.query(sql, params); },
        strSource, strOption);
}

} // namespace MirtEncode
