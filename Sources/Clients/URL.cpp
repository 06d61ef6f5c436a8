/*
 * Checks absolute URL text for its scheme, byte range, at most one '#', and a non-empty host after
 * '//'. It keeps the text with the scheme's length for slicing.
 */
#include "Clients/URL.hpp"

namespace wraithly {
namespace {

bool isAlpha(char c) { return (c >= 'a' && c <= 'z') || (c >= 'A' && c <= 'Z'); }
bool isDigit(char c) { return c >= '0' && c <= '9'; }

}  // namespace

std::optional<URL> URL::parse(std::string_view text) {
    const auto colon = text.find(':');
    // Example: 'https:x' passes, while ':x' and '1a:x' fail.
    if (colon == std::string_view::npos || colon == 0 || !isAlpha(text[0])) return std::nullopt;
    for (std::size_t i = 1; i < colon; ++i) {
        const char c = text[i];
        if (!isAlpha(c) && !isDigit(c) && c != '+' && c != '-' && c != '.') return std::nullopt;
    }
    // Something must follow the colon, so 'mailto:' alone is refused.
    if (colon + 1 == text.size()) return std::nullopt;
    for (char c : text) {
        const auto byte = static_cast<unsigned char>(c);
        // Rejects spaces, control bytes, DEL and every byte above ASCII.
        if (byte <= 0x20 || byte >= 0x7f) return std::nullopt;
    }
    // A second "#" is not allowed inside the fragment.
    const auto hash = text.find('#');
    if (hash != std::string_view::npos && text.find('#', hash + 1) != std::string_view::npos) return std::nullopt;
    // "scheme://" must name a host.
    const auto rest = text.substr(colon + 1);
    if (rest.starts_with("//")) {
        const auto authority = rest.substr(2, rest.find_first_of("/?#", 2) - 2);
        if (authority.empty()) return std::nullopt;
    }
    return URL(std::string(text), colon);
}

std::string_view URL::scheme() const { return std::string_view(text_).substr(0, schemeLength_); }

std::optional<std::string_view> URL::fragment() const {
    const auto hash = text_.find('#');
    if (hash == std::string::npos) return std::nullopt;
    return std::string_view(text_).substr(hash + 1);
}

}  // namespace wraithly
