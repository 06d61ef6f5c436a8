/*
 * Each PrintTo overload writes one model or snapshot type to the stream. The compound ones send
 * their members through test_support::print, so a nested value reaches the overload written for
 * it, or GoogleTest's own printer when none is written here. Scalars such as counts, rates and
 * timestamps are streamed directly with operator<<, so those member types must stream themselves.
 */
#pragma once

// GoogleTest printers for the model's value types, so that a failing
// comparison shows both values field by field. Every test that compares these
// types includes this header (through its fixture), so each type prints the
// same way everywhere.
#include <gtest/gtest.h>

#include <ostream>

#include "Clients/OverlaySnapshot.hpp"
#include "Model/Challenge.hpp"
#include "Model/CursorSample.hpp"
#include "Model/Geometry.hpp"
#include "Model/Pest.hpp"
#include "Model/PowerUp.hpp"
#include "Model/ShakeDetector.hpp"
#include "Model/ShieldTransition.hpp"
#include "Model/SpawnEnvironment.hpp"
#include "Model/SpawnFrequency.hpp"
#include "Model/Swarm.hpp"
#include "Runtime/Duration.hpp"
#include "Runtime/Uuid.hpp"

namespace wraithly {

namespace test_support {
// `value` as GoogleTest prints it.
template <class T>
std::string print(const T& value) {
    // Calling PrintToString instead of a PrintTo overload directly lets GoogleTest choose the
    // printer by argument-dependent lookup, which also covers member types with no overload in
    // this header.
    return ::testing::PrintToString(value);
}
}  // namespace test_support

inline void PrintTo(const Vector& v, std::ostream* os) { *os << "Vector(" << v.dx << ", " << v.dy << ")"; }
inline void PrintTo(const Point& p, std::ostream* os) { *os << "Point(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const Size& s, std::ostream* os) { *os << "Size(" << s.width << " x " << s.height << ")"; }
inline void PrintTo(const Rect& r, std::ostream* os) {
    *os << "Rect(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}
// A UUID prints only its string form, with no type label, so it reads the same inside any
// enclosing value.
inline void PrintTo(const UUID& id, std::ostream* os) { *os << id.string(); }
// PowerUp and SpawnFrequency print as their rawValue, so a failure names the stored value rather
// than an enumerator name.
inline void PrintTo(PowerUp powerUp, std::ostream* os) { *os << rawValue(powerUp); }
inline void PrintTo(SpawnFrequency frequency, std::ostream* os) { *os << rawValue(frequency); }
// Prints the count held by sinceOrigin, with no conversion to another unit.
inline void PrintTo(const Instant& instant, std::ostream* os) {
    *os << "Instant(" << instant.sinceOrigin.count() << " ns)";
}

// Only the position and displayFrame go through print; the timestamp is streamed as it is, and the
// sample ends with "visible" or "hidden" according to isVisible.
inline void PrintTo(const CursorSample& s, std::ostream* os) {
    using test_support::print;
    *os << "CursorSample{t " << s.timestamp << ", " << print(s.position) << ", display " << print(s.displayFrame)
        << (s.isVisible ? ", visible}" : ", hidden}");
}

inline void PrintTo(const CrackEntrance& c, std::ostream* os) {
    *os << "crack{angle " << c.angleDegrees << ", centre " << test_support::print(c.center) << ", elapsed " << c.elapsed
        << ", seed " << c.seed << "}";
}
inline void PrintTo(const WindowEntrance& w, std::ostream* os) {
    *os << "window{emergence " << test_support::print(w.emergencePoint) << ", occlusion "
        << test_support::print(w.occlusionFrame) << "}";
}
inline void PrintTo(const PestEntrance& e, std::ostream* os) {
    // At most one form is printed. A crack entrance is tried first, then a window entrance; with
    // neither, the entrance prints as "complete" or "offscreen", chosen by isComplete.
    if (const auto* crack = e.crackEntrance()) return PrintTo(*crack, os);
    if (const auto* window = e.windowEntrance()) return PrintTo(*window, os);
    *os << (e.isComplete() ? "complete" : "offscreen");
}
inline void PrintTo(const EntranceRandomness& r, std::ostream* os) {
    *os << "EntranceRandomness{anchor " << r.anchorX << ", " << r.anchorY << ", crackSeed " << r.crackSeed << ", edge "
        << r.edge << ", mode " << r.mode << "}";
}
// The switch has no default case. A value outside the three listed phases falls past it and prints
// as its number, for example "phase 7".
inline void PrintTo(Pest::Phase phase, std::ostream* os) {
    switch (phase) {
    case Pest::Phase::entering: *os << "entering"; return;
    case Pest::Phase::falling: *os << "falling"; return;
    case Pest::Phase::following: *os << "following"; return;
    }
    *os << "phase " << static_cast<int>(phase);
}
// Prints every field the failure might turn on, grouping the orbit as radius, angle and speed, and
// the fall values as angular/horizontal velocity.
inline void PrintTo(const Pest& p, std::ostream* os) {
    using test_support::print;
    *os << "Pest{" << p.emoji << " " << print(p.id) << ", " << print(p.phase) << " at " << print(p.position)
        << ", entrance " << print(p.entrance) << ", rotation " << p.rotation << ", spin " << p.angularVelocity
        << ", velocity " << print(p.velocity) << ", orbit " << p.orbitRadius << " at " << p.orbitAngle << " turning "
        << p.orbitSpeed << ", target offset " << print(p.targetOffset) << ", follow rate " << p.followRate << ", fall "
        << p.fallAngularVelocity << "/" << p.fallHorizontalVelocity << ", floor " << p.floorY << "}";
}
inline void PrintTo(const Pest::SpawnSpec& s, std::ostream* os) {
    using test_support::print;
    *os << "SpawnSpec{" << s.emoji << " " << print(s.id) << ", " << print(s.entranceRandomness) << ", spin "
        << s.angularVelocity << ", fall " << s.fallHorizontalVelocity << ", follow rate " << s.followRate << "}";
}

// The frozen cursor position and the pests go through print, so GoogleTest chooses how to print
// each of them.
inline void PrintTo(const Swarm& s, std::ostream* os) {
    *os << "Swarm{frozen at " << test_support::print(s.frozenCursorPosition) << ", pests "
        << test_support::print(s.pests) << "}";
}
// Only the number of samples is printed, not the samples themselves, which keeps the message short
// however many samples are held.
inline void PrintTo(const ShakeDetector& d, std::ostream* os) {
    *os << "ShakeDetector{last trigger " << test_support::print(d.lastTriggerTimestamp) << ", " << d.samples.size()
        << " samples}";
}
inline void PrintTo(const ShieldTransition& t, std::ostream* os) { *os << "ShieldTransition{" << t.progress << "}"; }
// "full screen, " is written only when isFullScreen is set; otherwise the window frames follow
// directly.
inline void PrintTo(const SpawnEnvironment& e, std::ostream* os) {
    *os << "SpawnEnvironment{" << (e.isFullScreen ? "full screen, " : "") << "windows "
        << test_support::print(e.windowFrames) << "}";
}

// pausedAt and lastScoreResetAt go through print, while startedAt and pausedDuration rely on their
// own operator<<.
inline void PrintTo(const ActiveChallenge& c, std::ostream* os) {
    using test_support::print;
    *os << "ActiveChallenge{started " << c.startedAt << ", score " << c.scoreUnits << ", peak " << c.peakEmojiCount
        << ", paused at " << print(c.pausedAt) << " for " << c.pausedDuration << ", last reset "
        << print(c.lastScoreResetAt) << "}";
}
inline void PrintTo(const ChallengeResult& r, std::ostream* os) {
    *os << "ChallengeResult{" << r.startedAt << " to " << r.completedAt << ", score " << r.scoreUnits << ", peak "
        << r.peakEmojiCount << ", paused " << r.pausedDuration << "}";
}
inline void PrintTo(const ChallengeState& s, std::ostream* os) {
    *os << "ChallengeState{active " << test_support::print(s.active) << ", latest "
        << test_support::print(s.latestResult) << "}";
}

// "reduce motion" appears only when the flag is set, so its absence means it is off.
inline void PrintTo(const OverlaySnapshot& s, std::ostream* os) {
    using test_support::print;
    *os << "OverlaySnapshot{cursor " << print(s.cursor) << ", power-ups " << print(s.activePowerUps)
        << ", shield radius " << s.shieldRadius << (s.reduceMotion ? ", reduce motion" : "") << ", pests "
        << print(s.pests) << "}";
}

}  // namespace wraithly
