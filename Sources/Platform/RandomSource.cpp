/*
 * Fills buffers from the operating system's randomness, trying getrandom, then /dev/urandom, then
 * std::random_device. On top of any byte source it builds 64-bit words, unbiased bounded integers
 * and closed-range doubles.
 */
#include "Platform/RandomSource.hpp"

#include <fcntl.h>
#include <sys/random.h>
#include <unistd.h>

#include <array>
#include <cerrno>
#include <cmath>
#include <random>
#include <utility>

namespace wraithly {

namespace {

// True only when every byte arrived; an open failure or a read that ends early gives false. Reads
// interrupted by a signal are retried.
bool readDevice(std::span<std::uint8_t> buffer) {
    const int fd = ::open("/dev/urandom", O_RDONLY | O_CLOEXEC);
    if (fd < 0) return false;
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t n = ::read(fd, buffer.data() + filled, buffer.size() - filled);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        filled += static_cast<std::size_t>(n);
    }
    ::close(fd);
    return filled == buffer.size();
}

}  // namespace

void systemRandomBytes(std::span<std::uint8_t> buffer) {
    std::size_t filled = 0;
    while (filled < buffer.size()) {
        const ssize_t n = ::getrandom(buffer.data() + filled, buffer.size() - filled, 0);
        if (n > 0) {
            filled += static_cast<std::size_t>(n);
            continue;
        }
        if (n < 0 && errno == EINTR) continue;
        // The call is missing or refused: the device, then the library's source.
        if (readDevice(buffer.subspan(filled))) return;
        std::random_device device;
        for (; filled < buffer.size(); ++filled) buffer[filled] = static_cast<std::uint8_t>(device());
    }
}

RandomSource::RandomSource(RandomByteSource bytes)
    : bytes_(bytes ? std::move(bytes) : RandomByteSource(systemRandomBytes)) {}

std::uint64_t RandomSource::word() const {
    std::array<std::uint8_t, 8> buffer{};
    bytes_(buffer);
    std::uint64_t value = 0;
    // Byte i goes to bits 8i ... 8i + 7, so the value does not depend on the host's byte order.
    for (std::size_t i = 0; i < buffer.size(); ++i) value |= static_cast<std::uint64_t>(buffer[i]) << (8 * i);
    return value;
}

std::uint64_t RandomSource::below(std::uint64_t bound) const {
    if (bound == 0) return 0;
    // 2^64 mod bound, in 64-bit arithmetic.
    const std::uint64_t rejected = (0 - bound) % bound;
    for (;;) {
        const std::uint64_t value = word();
        if (value >= rejected) return value % bound;
    }
}

double RandomSource::closedRange(double a, double b) const {
    // Every integer up to 2^53 is an exact double, so k and k × 2^−53 are both exact.
    constexpr std::uint64_t steps = std::uint64_t{1} << 53;
    const std::uint64_t k = below(steps + 1);
    const double u = std::ldexp(static_cast<double>(k), -53);
    return (b - a) * u + a;
}

}  // namespace wraithly
