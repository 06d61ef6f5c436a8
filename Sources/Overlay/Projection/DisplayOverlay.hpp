#pragma once

// The projection room (plain C++, no Qt or X11): DisplayOverlay (a frame's snapshot projected onto
// one display) and DisplayGeometry (which display a point falls on, and their frames).

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include "Clients/OverlaySnapshot.hpp"
#include "Model/Geometry.hpp"
#include "Overlay/Projection/DisplayGeometry.hpp"
#include "Runtime/Uuid.hpp"

namespace wraithly {

// One creature as one display draws it. Positions and frames are
// display-local: origin at the display's top-left corner, y downwards.
struct ProjectedPest {
    std::string emoji;
    UUID id;
    // 1: full colour; 0: grey.
    double saturation = 1;
    // The frame of the window the creature is squeezing out from behind: the
    // creature is hidden inside it. Absent for every other creature.
    std::optional<Rect> occlusionFrame;
    // 0...1.
    double opacity = 1;
    // Centre of the glyph.
    Point position;
    // Degrees, clockwise on screen.
    double rotation = 0;
    double scale = 1;

    bool operator==(const ProjectedPest&) const = default;
};

// One screen crack, carrying the identifier of the pest that comes out of it.
struct ProjectedCrack {
    // Copied from the entrance; the crack drawing does not use it.
    double angleDegrees = 0;
    UUID id;
    // 0: closed; 1: fully open.
    double openingProgress = 0;
    // Centre of the crack.
    Point position;
    std::uint64_t seed = 0;

    bool operator==(const ProjectedCrack&) const = default;
};

// The shield aura around the pointer.
struct ProjectedShieldAura {
    // False when the user asked the desktop to reduce motion.
    bool isAnimated = true;
    // The pointer's position.
    Point position;
    // Shield radius, points.
    double radius = 0;

    bool operator==(const ProjectedShieldAura&) const = default;
};

// What one display shows of a snapshot.
struct DisplayOverlay {
    std::vector<ProjectedCrack> cracks;
    DisplayGeometry display;
    std::vector<ProjectedPest> pests;
    std::optional<ProjectedShieldAura> shieldAura;

    bool operator==(const DisplayOverlay&) const = default;

    // One overlay per display, in the displays' order: each pest on the
    // display of its position, each crack on the display of its centre, the
    // aura on the display of the pointer. Pests and cracks keep the
    // snapshot's order. A pest whose local position, scale or opacity is not
    // a finite number is left out (nothing could draw it); a crack elapsed
    // time that is not a number counts as 0.
    static std::vector<DisplayOverlay> project(const OverlaySnapshot& snapshot,
                                               const std::vector<DisplayGeometry>& displays);
};

// How far a crack is open after `elapsed` seconds: opens in 0.7 s, stays
// open until 2.3 s, closes by 3.6 s.
double crackOpeningProgress(double elapsed);

// How visible (0...1) a creature coming out of a crack is after `elapsed`
// seconds, and its scale: invisible at 0.55 until 0.25 s, then growing and
// fading in until 0.7 s.
struct CrackEmergence {
    double visible = 0;
    double scale = 0.55;
};
CrackEmergence crackEmergence(double elapsed);

}  // namespace wraithly
