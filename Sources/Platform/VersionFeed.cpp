/*
 * Parses and compares dotted version numbers, reads the JSON feed that names the newest version
 * and its download page, and decides which addresses a feed may come from. parseVersionFeed
 * accepts a feed only when its version passes parseVersionNumber, so any accepted feed's version
 * can be compared with compareVersions.
 */
#include "Platform/VersionFeed.hpp"

#include <QJsonDocument>
#include <QJsonObject>
#include <QJsonValue>

#include <algorithm>

namespace wraithly {

std::optional<std::vector<std::uint32_t>> parseVersionNumber(std::string_view text) {
    std::vector<std::uint32_t> components;
    std::size_t start = 0;
    for (;;) {
        const std::size_t dot = text.find('.', start);
        const std::string_view part = text.substr(start, dot == std::string_view::npos ? text.npos : dot - start);
        // Allowing nine digits at most keeps every component below 10^9, so the accumulation below
        // cannot overflow 32 bits. Rejecting an empty part rules out "", "1..2" and "1." with a
        // trailing dot.
        if (part.empty() || part.size() > 9) return std::nullopt;
        std::uint32_t value = 0;
        for (char ch : part) {
            if (ch < '0' || ch > '9') return std::nullopt;
            value = value * 10 + static_cast<std::uint32_t>(ch - '0');
        }
        components.push_back(value);
        // The last part has no dot after it, so "2.10.3" ends here as [2,10,3].
        if (dot == std::string_view::npos) return components;
        start = dot + 1;
    }
}

int compareVersions(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b) {
    const std::size_t count = std::max(a.size(), b.size());
    for (std::size_t i = 0; i < count; ++i) {
        // Missing components count as zero, so [1,2] and [1,2,0] compare equal.
        const std::uint32_t x = i < a.size() ? a[i] : 0;
        const std::uint32_t y = i < b.size() ? b[i] : 0;
        if (x != y) return x < y ? -1 : 1;
    }
    return 0;
}

std::optional<VersionFeed> parseVersionFeed(const QByteArray& document) {
    QJsonParseError error{};
    const QJsonDocument json = QJsonDocument::fromJson(document, &error);
    if (error.error != QJsonParseError::NoError || !json.isObject()) return std::nullopt;
    const QJsonObject object = json.object();
    const QJsonValue version = object.value(QStringLiteral("version"));
    const QJsonValue page = object.value(QStringLiteral("downloadPage"));
    if (!version.isString() || !page.isString()) return std::nullopt;
    const QByteArray versionText = version.toString().toUtf8();
    if (!parseVersionNumber(std::string_view(versionText.constData(), static_cast<std::size_t>(versionText.size()))))
        return std::nullopt;
    // StrictMode rejects loosely written addresses rather than repairing them, and the page must
    // also be https with a host.
    const QUrl address(page.toString(), QUrl::StrictMode);
    if (!address.isValid() || address.scheme() != QStringLiteral("https") || address.host().isEmpty())
        return std::nullopt;
    return VersionFeed{version.toString(), address};
}

bool isAllowedFeedAddress(const QUrl& address) {
    if (!address.isValid() || address.host().isEmpty()) return false;
    if (address.scheme() == QStringLiteral("https")) return true;
    if (address.scheme() != QStringLiteral("http")) return false;
    const QString host = address.host();
    // QUrl returns an IPv6 host without its brackets, so "::1" matches that address written in
    // bracketed form.
    return host == QStringLiteral("localhost") || host == QStringLiteral("127.0.0.1") || host == QStringLiteral("::1");
}

}  // namespace wraithly
