#pragma once

#include <cstdint>
#include <string>
#include <variant>

#include "Model/Geometry.hpp"
#include "Runtime/Uuid.hpp"

namespace wraithly {

// The pest pops out of a crack drawn on the screen.
struct CrackEntrance {
    // Rotation of the crack drawing, degrees.
    double angleDegrees = 0;
    // Where the crack opens; the pest starts there.
    Point center;
    // Seconds since the crack opened. The pest holds still below 0.7 s and the
    // entrance is over at 3.6 s.
    double elapsed = 0;
    // Varies the crack drawing.
    std::uint64_t seed = 0;

    bool operator==(const CrackEntrance&) const = default;
};

// The pest squeezes out from behind another application's window.
struct WindowEntrance {
    // Just outside one side of the window; an entering pest heads for it.
    Point emergencePoint;
    // The window's frame; the pest is masked out inside it until the entrance
    // is complete.
    Rect occlusionFrame;

    bool operator==(const WindowEntrance&) const = default;
};

// How a pest enters, and whether its entrance is over.
struct PestEntrance {
    // The entrance is over: nothing extra is drawn and the pest is not masked.
    struct Complete {
        bool operator==(const Complete&) const = default;
    };
    // The pest flies in from beyond a display edge.
    struct Offscreen {
        bool operator==(const Offscreen&) const = default;
    };

    std::variant<CrackEntrance, WindowEntrance, Complete, Offscreen> value = Complete{};

    static PestEntrance crack(const CrackEntrance& entrance) { return {entrance}; }
    static PestEntrance window(const WindowEntrance& entrance) { return {entrance}; }
    static PestEntrance complete() { return {Complete{}}; }
    static PestEntrance offscreen() { return {Offscreen{}}; }

    bool isCrack() const { return std::holds_alternative<CrackEntrance>(value); }
    bool isWindow() const { return std::holds_alternative<WindowEntrance>(value); }
    bool isComplete() const { return std::holds_alternative<Complete>(value); }
    bool isOffscreen() const { return std::holds_alternative<Offscreen>(value); }

    // The payload, or null for another case.
    const CrackEntrance* crackEntrance() const { return std::get_if<CrackEntrance>(&value); }
    CrackEntrance* crackEntrance() { return std::get_if<CrackEntrance>(&value); }
    const WindowEntrance* windowEntrance() const { return std::get_if<WindowEntrance>(&value); }
    WindowEntrance* windowEntrance() { return std::get_if<WindowEntrance>(&value); }

    bool operator==(const PestEntrance&) const = default;
};

// The uniform random inputs of one entrance.
struct EntranceRandomness {
    double anchorX = 0;           // 0...1
    double anchorY = 0;           // 0...1
    std::uint64_t crackSeed = 0;  // any value
    double edge = 0;              // 0...1
    double mode = 0;              // 0...1: window entrance from 0.5 on, else off screen

    bool operator==(const EntranceRandomness&) const = default;
};

// One creature of the swarm. Angles of the orbit are radians; rotation and
// spin are degrees and degrees per second.
struct Pest {
    enum class Phase {
        entering,   // moving in from its entrance towards its target
        falling,    // dropped; under gravity until removed
        following,  // arrived; holds its orbit slot
    };

    // The random inputs of a new pest.
    struct SpawnSpec {
        double angularVelocity = 0;  // degrees/s: becomes fallAngularVelocity
        std::string emoji;
        EntranceRandomness entranceRandomness;
        double fallHorizontalVelocity = 0;  // points/s
        double followRate = 0;              // 1/s
        UUID id;

        bool operator==(const SpawnSpec&) const = default;
    };

    double angularVelocity = 0;         // current spin, degrees/s (0 until dropped)
    std::string emoji;                  // the glyph drawn
    double fallAngularVelocity = 0;     // spin taken when dropped, degrees/s
    double fallHorizontalVelocity = 0;  // horizontal speed taken when dropped, points/s
    double floorY = 0;                  // bottom of the pointer's display; removal below floorY - 40
    double followRate = 0;              // rate of approach to the orbit target while following, 1/s
    UUID id;
    PestEntrance entrance;
    double orbitAngle = 0;   // radians
    double orbitRadius = 0;  // points
    double orbitSpeed = 0;   // radians/s, negative turns clockwise
    Phase phase = Phase::entering;
    Point position;       // centre of the pest as drawn
    double rotation = 0;  // degrees
    Vector targetOffset;  // offset of the orbit target from the pointer
    Vector velocity;      // points/s while falling

    bool operator==(const Pest&) const = default;
};

}  // namespace wraithly
