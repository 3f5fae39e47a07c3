#pragma once
// The main program's encoder: the same codes as clsdll, looked up on the program's own connection,
// without the connection test.
#include "encode_export.h"

#include "data/Connection.h"

#include <QString>

namespace MirtEncode {

class MIRTENCODE_EXPORT MirtEncode {
public:
    explicit MirtEncode(Platform::Connection& cnn) : m_cnn(cnn) {}
    // As clsdll::Encode; throws Platform::DbError for an unknown option or a failed lookup.
    QString Encode(const QString& strSource, const QString& strOption) const;

private:
    Platform::Connection& m_cnn;
};

} // namespace MirtEncode
