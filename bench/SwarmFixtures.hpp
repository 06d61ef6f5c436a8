#pragma once

// Deterministic pests for the benchmarks: the n-th identifier and spawn spec.

#include <cmath>
#include <cstdint>

#include "Model/Pest.hpp"
#include "Runtime/Uuid.hpp"

namespace wraithly::test_support {

inline UUID idNumber(int n) {
    UUID::Bytes bytes{};
    bytes[14] = static_cast<std::uint8_t>(n >> 8);
    bytes[15] = static_cast<std::uint8_t>(n);
    return UUID(bytes);
}

// Draws spread evenly over their ranges (golden-ratio sequences).
inline Pest::SpawnSpec specNumber(int n) {
    const double u = std::fmod(n * 0.618033988749895, 1.0);
    const double v = std::fmod(n * 0.414213562373095, 1.0);
    return Pest::SpawnSpec{
        .angularVelocity = 240 * (2 * u - 1),
        .emoji = "\xF0\x9F\x8E\x83",
        .entranceRandomness =
            {.anchorX = u, .anchorY = v, .crackSeed = static_cast<std::uint64_t>(n), .edge = v, .mode = u},
        .fallHorizontalVelocity = 80 * (2 * v - 1),
        .followRate = 6 + 6 * u,
        .id = idNumber(n),
    };
}

}  // namespace wraithly::test_support
