#include "PasswordHash.h"

#include <QByteArray>
#include <sodium.h>

namespace Platform {

namespace {
bool sodiumReady() {
    static const bool ready = sodium_init() >= 0; // thread-safe once; 1 means "already done"
    return ready;
}

// The UTF-8 copy of a password, wiped when it goes out of scope.
class PlainBytes {
public:
    explicit PlainBytes(const QString& plain) : m_bytes(plain.toUtf8()) {}
    ~PlainBytes() {
        if (!m_bytes.isEmpty()) sodium_memzero(m_bytes.data(), size_t(m_bytes.size()));
    }
    PlainBytes(const PlainBytes&) = delete;
    PlainBytes& operator=(const PlainBytes&) = delete;
    const char* data() const { return m_bytes.constData(); }
    unsigned long long size() const { return static_cast<unsigned long long>(m_bytes.size()); }

private:
    QByteArray m_bytes;
};
} // namespace

QString hashPassword(const QString& plain) {
    if (!sodiumReady()) return {};
    PlainBytes bytes(plain);
    char out[crypto_pwhash_STRBYTES];
    if (crypto_pwhash_str(out, bytes.data(), bytes.size(), crypto_pwhash_OPSLIMIT_INTERACTIVE,
                          crypto_pwhash_MEMLIMIT_INTERACTIVE) != 0)
        return {};
    return QString::fromLatin1(out);
}

bool verifyPassword(const QString& plain, const QString& hash) {
    if (!sodiumReady()) return false;
    const QByteArray stored = hash.toLatin1();
    // The library reads a NUL-terminated string of bounded length; anything else is not one of ours.
    if (stored.isEmpty() || stored.size() >= int(crypto_pwhash_STRBYTES) || stored.contains('\0'))
        return false;
    if (!stored.startsWith(crypto_pwhash_STRPREFIX)) return false;
    PlainBytes bytes(plain);
    return crypto_pwhash_str_verify(stored.constData(), bytes.data(), bytes.size()) == 0;
}

} // namespace Platform
