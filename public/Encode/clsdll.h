#pragma once
// The input-code encoder: the short letter code (pinyin, wubi and two further code sets) by which an
// operator finds a Chinese name by typing, built from the per-character codes of CHS_CODE.
#include "encode_export.h"

#include "data/Connection.h"
#include "data/Recordset.h"

#include <QString>
#include <QVariantList>

namespace MirtEncode {

// The data-connection object a caller hands to the encoder.
class MIRTENCODE_EXPORT DataConnect {
public:
    virtual ~DataConnect();
    // 2 means the connection failed.
    virtual int IsConnection() const = 0;
    // Runs a statement with bound values and returns its rows; throws Platform::DbError.
    virtual Platform::Recordset Execute(const QString& strSql, const QVariantList& params) = 0;
};

// A data-connection object over an open platform connection: IsConnection is 1 while it is open, else 2.
class MIRTENCODE_EXPORT PlatformDataConnect : public DataConnect {
public:
    explicit PlatformDataConnect(Platform::Connection& cnn) : m_cnn(cnn) {}
    int IsConnection() const override;
    Platform::Recordset Execute(const QString& strSql, const QVariantList& params) override;

private:
    Platform::Connection& m_cnn;
};

class MIRTENCODE_EXPORT clsdll {
public:
    // strOption (any case, blanks ignored): "PY", "JX", "WB" or "SJ". A failed connection shows
    // "QMV数据库连接失败!" and gives empty text. Another option, and any database error, throws
    // Platform::DbError before or instead of a result.
    QString Encode(DataConnect& p_DataConnect, const QString& strSource, const QString& strOption);
};

} // namespace MirtEncode
