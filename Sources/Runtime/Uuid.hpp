#pragma once

#include <array>
#include <compare>
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace wraithly {

// A 128-bit universally unique identifier (RFC 9562), compared byte by byte.
class UUID {
public:
    using Bytes = std::array<std::uint8_t, 16>;

    constexpr UUID() = default;
    constexpr explicit UUID(const Bytes& bytes) : bytes_(bytes) {}

    // A random (version 4) identifier from the system's random source.
    static UUID random();
    // Parses the 36-character form "E621E1F8-C36C-495A-93FC-0C247A3E6E5F" (either case).
    static std::optional<UUID> parse(std::string_view text);

    const Bytes& bytes() const { return bytes_; }
    // The uppercase 36-character form.
    std::string string() const;

    friend constexpr auto operator<=>(const UUID&, const UUID&) = default;

private:
    Bytes bytes_{};
};

}  // namespace wraithly

template <>
struct std::hash<wraithly::UUID> {
    std::size_t operator()(const wraithly::UUID& id) const noexcept {
        std::uint64_t h = 1469598103934665603ull;
        for (auto byte : id.bytes()) h = (h ^ byte) * 1099511628211ull;
        return static_cast<std::size_t>(h);
    }
};
