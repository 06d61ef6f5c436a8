#pragma once

#include <QByteArray>
#include <QString>
#include <QUrl>

#include <cstdint>
#include <optional>
#include <string_view>
#include <vector>

namespace wraithly {

// A version number: dot-separated decimal components ("1", "1.4", "2.10.3"),
// each of one to nine digits. Anything else (empty components, signs, spaces,
// suffixes) gives none.
std::optional<std::vector<std::uint32_t>> parseVersionNumber(std::string_view text);

// Compares two version numbers component by component, numerically; a
// missing component counts as 0 ("1.2" equals "1.2.0"). Negative, zero or
// positive as a is older than, the same as or newer than b.
int compareVersions(const std::vector<std::uint32_t>& a, const std::vector<std::uint32_t>& b);

// The version feed: the newest released version and the page to download it from.
struct VersionFeed {
    QString version;
    QUrl downloadPage;

    bool operator==(const VersionFeed&) const = default;
};

// Parses the feed, a JSON object such as
//   {"version": "1.4.0", "downloadPage": "https://example.org/download"}
// Other members are ignored. None when the document is not such an object,
// the version is not a version number, or the page is not an https address
// with a host.
std::optional<VersionFeed> parseVersionFeed(const QByteArray& document);

// Where a feed may be fetched from: https, or plain http to this machine
// (localhost, 127.0.0.1, ::1) only.
bool isAllowedFeedAddress(const QUrl& address);

}  // namespace wraithly
