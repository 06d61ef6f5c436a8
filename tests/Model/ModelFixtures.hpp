#pragma once

#include <cmath>
#include <cstdint>
#include <string>

#include "Model/CursorSample.hpp"
#include "Model/Pest.hpp"
#include "Runtime/Uuid.hpp"
#include "Support/Printers.hpp"

namespace wraithly::test_support {

inline constexpr Rect largeDisplay{0, 0, 1440, 900};

inline CursorSample sampleAt(Point position, Rect display = largeDisplay, double timestamp = 0) {
    return CursorSample{timestamp, position, display, true};
}

inline UUID uuidNumber(std::uint8_t n) {
    UUID::Bytes bytes{};
    bytes[15] = n;
    return UUID(bytes);
}

// A pest in the given phase at the given place, with a complete entrance and
// no orbit motion unless the test sets it.
inline Pest pestAt(Point position, Pest::Phase phase = Pest::Phase::following, std::uint8_t number = 1) {
    Pest pest;
    pest.emoji = "🎃";
    pest.id = uuidNumber(number);
    pest.entrance = PestEntrance::complete();
    pest.phase = phase;
    pest.position = position;
    pest.followRate = 8;
    pest.fallAngularVelocity = 90;
    pest.fallHorizontalVelocity = 30;
    return pest;
}

// A pest holding the orbit slot at `angle` on the ring of `radius`.
inline Pest orbitingPest(Point position, double radius, double angle, double speed = 0,
                         Pest::Phase phase = Pest::Phase::following, std::uint8_t number = 1) {
    Pest pest = pestAt(position, phase, number);
    pest.orbitAngle = angle;
    pest.orbitRadius = radius;
    pest.orbitSpeed = speed;
    pest.targetOffset = {radius * std::cos(angle), radius * std::sin(angle)};
    return pest;
}

inline Pest::SpawnSpec specWith(EntranceRandomness randomness, std::uint8_t number = 1) {
    return Pest::SpawnSpec{
        .angularVelocity = 120,
        .emoji = "👻",
        .entranceRandomness = randomness,
        .fallHorizontalVelocity = -40,
        .followRate = 9,
        .id = uuidNumber(number),
    };
}

}  // namespace wraithly::test_support
