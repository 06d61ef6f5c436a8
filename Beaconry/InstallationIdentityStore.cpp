/*
 * Makes and keeps one installation token per audience. makeInstallationToken hex-encodes 32 bytes
 * read from getrandom, and isWellFormedToken accepts only that 64-character lowercase form. The
 * user-defaults store returns a valid stored token, or else removes the key and stores a freshly
 * generated one that passes the same check.
 */
#include "Beaconry/InstallationIdentityStore.hpp"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

namespace beaconry {

namespace {

QString keyFor(const QString& audience) { return QLatin1String(audienceKeyPrefix) + audience; }

bool fillRandom(std::uint8_t* bytes, std::size_t count) {
    std::size_t filled = 0;
    while (filled < count) {
        // getrandom may return fewer bytes than asked, so the loop continues from the filled
        // count. Interrupted or not-yet-ready calls are retried, and any other error ends in
        // failure.
        const ssize_t got = getrandom(bytes + filled, count - filled, 0);
        if (got < 0) {
            if (errno == EINTR || errno == EAGAIN) continue;
            return false;
        }
        filled += static_cast<std::size_t>(got);
    }
    return true;
}

}  // namespace

bool isWellFormedToken(const QString& value) {
    // The length is counted in UTF-16 units, and uppercase "A" to "F" is rejected.
    if (value.size() != 64) return false;
    for (const QChar c : value) {
        const char16_t u = c.unicode();
        if (!((u >= u'0' && u <= u'9') || (u >= u'a' && u <= u'f'))) return false;
    }
    return true;
}

QString makeInstallationToken() {
    static constexpr char hex[] = "0123456789abcdef";
    std::uint8_t bytes[32];
    // getrandom(2) without flags only fails on kernels that lack it; the empty
    // text is then a malformed token, which the store never keeps.
    if (!fillRandom(bytes, sizeof bytes)) return QString();
    QString token;
    token.reserve(64);
    for (const std::uint8_t byte : bytes) {
        // High nibble first, so the byte 0x3c becomes "3c".
        token.append(QLatin1Char(hex[byte >> 4]));
        token.append(QLatin1Char(hex[byte & 0xF]));
    }
    return token;
}

std::optional<QString> UserDefaultsInstallationIdentityStore::token(const QString& audience) {
    const QString key = keyFor(audience);
    if (const auto stored = defaults_->stringForKey(key); stored && isWellFormedToken(*stored)) return stored;
    // The malformed or missing value is removed first, so nothing stale remains even when no new
    // token can be made.
    defaults_->removeObject(key);
    const std::optional<QString> fresh = generateToken_ ? generateToken_() : std::nullopt;
    // A generator that is unset, returns none, or returns a malformed text leaves the key empty
    // and gives none.
    if (!fresh || !isWellFormedToken(*fresh)) return std::nullopt;
    defaults_->setString(*fresh, key);
    return fresh;
}

void UserDefaultsInstallationIdentityStore::removeToken(const QString& audience) {
    defaults_->removeObject(keyFor(audience));
}

}  // namespace beaconry
