#include "clsdll.h"
#include "Encoder_p.h"

#include "data/DbError.h"
#include "data/Values.h"
#include "ui/MsgBox.h"

#include <algorithm>

namespace MirtEncode {

namespace detail {

namespace {

// The first k characters of a piece, a character outside the basic plane counting as one.
QString leftChars(const QString& piece, int k) {
    int units = 0;
    for (int taken = 0; taken < k && units < piece.size(); ++taken) {
        bool pair =
            piece[units].isHighSurrogate() && units + 1 < piece.size() && piece[units + 1].isLowSurrogate();
        units += pair ? 2 : 1;
    }
    return piece.left(units);
}

// Joins the pieces' contributions: T letters in all (0: no total), f from the first piece, m from each
// middle piece, l from the last; a factor of 0 takes what the total leaves.
QString compose(const QStringList& pieces, int T, int f, int m, int l) {
    const int n = int(pieces.size());
    auto share = [&] { return int(Platform::roundHalfEven(double(T) / n)); };
    QString out;
    for (int i = 1; i <= n; ++i) {
        const QString& piece = pieces[i - 1];
        if (T == 0) {
            int k = i == 1 ? f : (i == n ? l : m);
            out += k == 0 ? piece : leftChars(piece, k);
        } else if (i == 1) {
            int k = n <= 2 ? share() : (f != 0 ? f : std::max(1, T - (n - 2) * m - l));
            out += leftChars(piece, k);
        } else if (i == n) {
            int k = n <= 2 ? share() : (l != 0 ? l : std::max(1, T - (n - 2) * m - f));
            out += leftChars(piece, k);
        } else {
            int t = f != 0 ? f : std::max(1, T - (n - 2) * m - l);
            if (T - t - (i - 1) * m > 0) out += leftChars(piece, m);
        }
    }
    return out;
}

} // namespace

QString codeColumn(const QString& strOption) {
    const QString option = strOption.trimmed().toUpper();
    if (option == QLatin1String("PY")) return QStringLiteral("PY_CODE");
    if (option == QLatin1String("JX")) return QStringLiteral("JX_CODE");
    if (option == QLatin1String("WB")) return QStringLiteral("WB_CODE");
    if (option == QLatin1String("SJ")) return QStringLiteral("SJ_CODE");
    throw Platform::DbError(3265,
                            QStringLiteral("编码选项无效：“%1”（应为 PY、JX、WB 或 SJ）").arg(strOption));
}

QString encodeText(const Lookup& lookup, const QString& strSource, const QString& strOption) {
    // Refused before any lookup, so a bad option never depends on which characters the text holds.
    const QString column = codeColumn(strOption);
    const QString text = strSource.trimmed();

    QStringList pieces;
    for (int i = 0; i < text.size();) {
        const bool pair = text[i].isHighSurrogate() && i + 1 < text.size() && text[i + 1].isLowSurrogate();
        const char32_t code = pair ? QChar::surrogateToUcs4(text[i], text[i + 1]) : text[i].unicode();
        const QString ch = text.mid(i, pair ? 2 : 1);
        i += pair ? 2 : 1;
        QString piece = ch;
        if (code >= 256) {
            Platform::Recordset rs =
                lookup(QStringLiteral("SELECT * FROM CHS_CODE WHERE CHS_CHAR = ?"), QVariantList{ch});
            if (!rs.eof()) {
                // A Null code leaves the character standing for itself, like a missing row.
                QVariant value = rs.value(column);
                if (!value.isNull()) piece = value.toString();
            }
        }
        pieces << piece;
    }
    if (pieces.isEmpty()) return QString();
    return pieces.size() <= 3 ? compose(pieces, 4, 1, 1, 0) : compose(pieces, 0, 1, 1, 1);
}

} // namespace detail

DataConnect::~DataConnect() = default;

int PlatformDataConnect::IsConnection() const {
    return m_cnn.isOpen() ? 1 : 2;
}

Platform::Recordset PlatformDataConnect::Execute(const QString& strSql, const QVariantList& params) {
    return m_cnn.query(strSql, params);
}

QString clsdll::Encode(DataConnect& p_DataConnect, const QString& strSource, const QString& strOption) {
    if (p_DataConnect.IsConnection() == 2) {
        Platform::msgBox(QStringLiteral("QMV数据库连接失败!"), Platform::MsgOkOnly, Platform::MsgExclamation,
                         QStringLiteral("系统提示"));
        return QString();
    }
    return detail::encodeText(
        [&](const QString& sql, const QVariantList& params) { return p_DataConnect.Execute(sql, params); },
        strSource, strOption);
}

} // namespace MirtEncode
