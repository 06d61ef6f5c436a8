#pragma once

#include <cstdint>
#include <functional>
#include <span>

namespace wraithly {

// Fills the whole buffer with random bytes.
using RandomByteSource = std::function<void(std::span<std::uint8_t>)>;

// The operating system's random source (getrandom(2), waiting for the pool
// to be ready; /dev/urandom where the call is missing). Thread-safe.
void systemRandomBytes(std::span<std::uint8_t> buffer);

// Uniform draws from a byte source. Holds no state beyond the source, so with
// the system source it may be used from any thread.
class RandomSource {
public:
    explicit RandomSource(RandomByteSource bytes = systemRandomBytes);

    // Eight bytes, least significant first: every 64-bit value possible.
    std::uint64_t word() const;

    // An unbiased draw of 0 ... bound − 1: words in the short range below
    // 2^64 mod bound are rejected, the rest reduced modulo bound. A bound of
    // 0 gives 0 without drawing.
    std::uint64_t below(std::uint64_t bound) const;

    // A uniform double in the closed range [a, b]: k uniform in 0 ... 2^53
    // (both ends included), u = k × 2^−53, result (b − a) × u + a. Both ends
    // can occur.
    double closedRange(double a, double b) const;

private:
    RandomByteSource bytes_;
};

}  // namespace wraithly
