#pragma once

#include <optional>
#include <string>
#include <string_view>

namespace wraithly {

// An absolute URL (RFC 3986): a scheme, ":" and the rest, with an optional
// "#fragment". Parsing accepts only text made of printable ASCII without
// spaces, with a scheme that starts with a letter followed by letters,
// digits, "+", "-" or ".".
class URL {
public:
    static std::optional<URL> parse(std::string_view text);

    // The text the URL was parsed from.
    const std::string& string() const { return text_; }
    // The scheme as written ("https").
    std::string_view scheme() const;
    // The text after the first "#", none without one.
    std::optional<std::string_view> fragment() const;

    friend bool operator==(const URL&, const URL&) = default;

private:
    explicit URL(std::string text, std::size_t schemeLength) : text_(std::move(text)), schemeLength_(schemeLength) {}

    std::string text_;
    std::size_t schemeLength_ = 0;
};

}  // namespace wraithly
