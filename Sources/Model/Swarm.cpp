/*
 * Simulates the swarm one frame at a time. spawn picks an entrance, adds an entering pest and
 * hands out orbit slots through SwarmLayout. step moves each pest towards its orbit target around
 * the pointer, keeps it out of the exclusion circle, and lets falling pests drop under gravity
 * until they are erased below the display. Pests go from entering to following, and dropAll makes
 * them fall. Freezing stores the pointer in frozenCursorPosition; while it is set,
 * followFrozenCursor, which runs first in both step and spawn, carries the formation rigidly with
 * the pointer, and setFrozen(false) snaps the pests onto their targets.
 */
#include "Model/Swarm.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

#include "Model/EntranceMakers.hpp"
#include "Model/ExclusionGeometry.hpp"
#include "Model/SwarmLayout.hpp"

namespace wraithly {

namespace {

// Longest interval used for motion in one step: a 0.5 s frame gap moves pests as if 1/15 s had
// passed, while crack timers still take the raw dt.
constexpr double longestMotionInterval = 1.0 / 15.0;
// Points per second squared taken off the vertical velocity; y grows upwards here, so falling
// pests lose y and are erased below floorY.
constexpr double gravity = 1400;
// Entering pests close 1 − e^(−10h) of the gap to their target each step: about 15 % at h = 1/60
// s, and about 49 % at the 1/15 s cap.
constexpr double enteringRate = 10;
// Margin between orbit targets and the display edges; it also shrinks the bounds that a slide arc
// must stay within.
constexpr double displayInset = 16;
constexpr double slideClearance = 0.5;
// A crack entrance holds its pest in place for the first 0.7 s and completes once 3.6 s of raw
// frame time have passed.
constexpr double crackHold = 0.7;
constexpr double crackEnd = 3.6;
constexpr double arrivalDistance = 2;
// A window entrance completes once the pest leaves the window's frame grown by 16 points on every
// side.
constexpr double windowExitMargin = 16;
constexpr double removalDepth = 40;

// Raised to the lower bound, then lowered to the upper one. A range that is
// empty (a display under 32 points across, or the zero rectangle of a pointer
// on no display) leaves the coordinate as it is.
double clampToRange(double value, double lower, double upper) {
    // Written as a negated comparison so that a NaN bound also leaves the value unchanged.
    if (!(lower <= upper)) {
        return value;
    }
    return std::min(std::max(value, lower), upper);
}

Point clampToDisplayInset(Point p, const Rect& display) {
    return {clampToRange(p.x, display.minX() + displayInset, display.maxX() - displayInset),
            clampToRange(p.y, display.minY() + displayInset, display.maxY() - displayInset)};
}

Vector offsetOnRing(double radius, double angle) { return {radius * std::cos(angle), radius * std::sin(angle)}; }

// Advances a crack entrance by the raw frame interval; a finished crack completes the entrance.
void advanceCrackTimer(Pest& pest, double dt) {
    CrackEntrance* crack = pest.entrance.crackEntrance();
    if (crack == nullptr) {
        return;
    }
    // Negative dt is ignored and elapsed stays within 0…3.6; reaching the end replaces the crack
    // with a completed entrance instead of storing the final time.
    const double e = std::min(std::max(crack->elapsed + (dt > 0 ? dt : 0), 0.0), crackEnd);
    if (e >= crackEnd) {
        pest.entrance = PestEntrance::complete();
    } else {
        crack->elapsed = e;
    }
}

// Per-step inputs shared by the helpers; display refers into the cursor sample, so a Frame lives
// only for one step call.
struct Frame {
    Point pointer;
    const Rect& display;
    std::optional<Rect> slideBounds;
    double radius;
};

// Moves the pest along the circle of radius R + 0.5 instead of cutting
// through the exclusion circle. Returns false when neither way around fits.
bool slide(Pest& pest, Point target, Point desired, double factor, const Frame& frame) {
    const Point c = frame.pointer;
    const double slideRadius = frame.radius + slideClearance;
    const double a0 = std::atan2(pest.position.y - c.y, pest.position.x - c.x);
    const double a1 = std::atan2(target.y - c.y, target.x - c.x);
    // d is the signed short way from the pest's angle to the target's, in −π…π, whatever the raw
    // difference of the two atan2 results.
    const double d = std::atan2(std::sin(a1 - a0), std::cos(a1 - a0));

    double sweep = d;
    // If the short arc leaves the slide bounds, the long way round is tried instead (d = 1 gives
    // sweep = 1 − 2π).
    if (!arcFits(a0, d, slideRadius, c, frame.slideBounds)) {
        sweep = d > 0 ? d - 2 * std::numbers::pi : d + 2 * std::numbers::pi;
        if (!arcFits(a0, sweep, slideRadius, c, frame.slideBounds)) {
            return false;
        }
    }
    const double m = distance(pest.position, desired);
    // The angle is the step's fraction of the sweep, but no more than the straight step length m
    // covers on the ring. Example: ring 40.5, sweep π/2, factor 0.15 gives 0.236 rad; m = 5 caps
    // it at 0.123 rad.
    double turn = std::min(std::abs(sweep) * factor, m / slideRadius);
    if (sweep < 0) {
        turn = -turn;
    }
    // The pest is set on the slide ring itself, whatever its distance from the pointer was before.
    pest.position = c + offsetOnRing(slideRadius, a0 + turn);
    return true;
}

// Moves the pest straight to `desired`, or slides it round when the move would enter the circle.
void move(Pest& pest, Point target, Point desired, double factor, const Frame& frame) {
    // Sliding applies only when a straight move would cross from outside into the circle; a pest
    // already inside moves straight and is pushed out later by finishPest.
    if (distance(desired, frame.pointer) < frame.radius && distance(pest.position, frame.pointer) >= frame.radius) {
        if (slide(pest, target, desired, factor, frame)) {
            return;
        }
    }
    pest.position = desired;
}

// Ends the pest's step: finishes its entrance when due, then pushes it out of the circle.
void finishPest(Pest& pest, double dt, const Frame& frame) {
    // Crack timers take the raw dt, so entrance timing follows wall time even when motion is
    // capped.
    advanceCrackTimer(pest, dt);
    if (const WindowEntrance* window = pest.entrance.windowEntrance()) {
        if (!contains(window->occlusionFrame.insetBy(-windowExitMargin), pest.position)) {
            pest.entrance = PestEntrance::complete();
        }
    }
    // Falling pests pass their velocity and no display bound to the push; the others pass their
    // orbit offset and the display.
    if (pest.phase == Pest::Phase::falling) {
        pest.position = pushOutsideExclusion(pest.position, frame.pointer, pest.velocity, std::nullopt, frame.radius);
    } else {
        pest.position =
            pushOutsideExclusion(pest.position, frame.pointer, pest.targetOffset, frame.display, frame.radius);
    }
}

}  // namespace

int Swarm::activeCount() const {
    return static_cast<int>(
        std::count_if(pests.begin(), pests.end(), [](const Pest& pest) { return pest.phase != Pest::Phase::falling; }));
}

void Swarm::relayout() {
    // assignments returns exactly activeCount() slots, so slots[next++] stays in range; slots go
    // to non-falling pests in spawn order. Only targets change here, and positions follow on later
    // steps.
    const std::vector<SwarmLayout::Assignment> slots = SwarmLayout::assignments(activeCount());
    std::size_t next = 0;
    for (Pest& pest : pests) {
        if (pest.phase == Pest::Phase::falling) {
            continue;
        }
        const SwarmLayout::Assignment& slot = slots[next++];
        pest.orbitAngle = slot.angle;
        pest.orbitRadius = slot.radius;
        pest.orbitSpeed = slot.speed;
        pest.targetOffset = offsetOnRing(slot.radius, slot.angle);
    }
}

void Swarm::dropAll(bool reduceMotion) {
    for (Pest& pest : pests) {
        if (pest.phase == Pest::Phase::falling) {
            continue;
        }
        // Pests that are already falling keep their motion. A fall starts with only the stored
        // horizontal velocity, and gravity adds the vertical part.
        pest.angularVelocity = reduceMotion ? 0 : pest.fallAngularVelocity;
        pest.phase = Pest::Phase::falling;
        pest.velocity = {pest.fallHorizontalVelocity, 0};
    }
}

void Swarm::setFrozen(bool frozen, const CursorSample& cursor, double exclusionRadius) {
    if (frozen) {
        // A repeated freeze keeps the first position it held.
        if (!frozenCursorPosition) {
            frozenCursorPosition = cursor.position;
        }
        return;
    }
    if (!frozenCursorPosition) {
        return;
    }
    frozenCursorPosition.reset();
    const Point c = cursor.position;
    const Rect& display = cursor.displayFrame;
    for (Pest& pest : pests) {
        if (pest.phase == Pest::Phase::falling) {
            continue;
        }
        // Each non-falling pest, entering ones included, jumps straight to its clamped, pushed-out
        // orbit target and finishes any entrance.
        const Point target = clampToDisplayInset(c + pest.targetOffset, display);
        pest.position = pushOutsideExclusion(target, c, pest.targetOffset, display, exclusionRadius);
        pest.floorY = display.minY();
        pest.phase = Pest::Phase::following;
        pest.entrance = PestEntrance::complete();
    }
}

void Swarm::followFrozenCursor(const CursorSample& cursor, double exclusionRadius) {
    if (!frozenCursorPosition) {
        return;
    }
    const Point c = cursor.position;
    // The stored position is updated on each call, so delta is only the pointer movement since the
    // last call.
    const Vector delta = c - *frozenCursorPosition;
    frozenCursorPosition = c;
    for (Pest& pest : pests) {
        if (pest.phase == Pest::Phase::falling) {
            continue;
        }
        // No display bound here, so a carried formation can reach past the display.
        pest.position =
            pushOutsideExclusion(pest.position + delta, c, pest.targetOffset, std::nullopt, exclusionRadius);
        pest.floorY = cursor.displayFrame.minY();
    }
}

void Swarm::step(double dt, const CursorSample& cursor, double exclusionRadius) {
    followFrozenCursor(cursor, exclusionRadius);

    const Frame frame{cursor.position, cursor.displayFrame, cursor.displayFrame.insetBy(displayInset), exclusionRadius};
    const Point c = frame.pointer;
    const bool frozen = frozenCursorPosition.has_value();
    // Zero or negative dt gives h = 0, which means no motion and movement factors of 0.
    const double h = dt > 0 ? std::min(dt, longestMotionInterval) : 0;
    const double enteringFactor = 1 - std::exp(-enteringRate * h);

    for (Pest& pest : pests) {
        if (pest.phase == Pest::Phase::falling) {
            // Velocity is updated before position. Example: h = 1/60 takes about 23.3 points/s off
            // dy.
            pest.velocity.dy -= gravity * h;
            pest.position.x += pest.velocity.dx * h;
            pest.position.y += pest.velocity.dy * h;
            pest.rotation += pest.angularVelocity * h;
            finishPest(pest, dt, frame);
            continue;
        }

        // floorY follows the pointer's display only while the pest is not falling; a falling pest
        // keeps the last value it had.
        pest.floorY = frame.display.minY();
        if (frozen) {
            // A held formation only lets its crack timers run.
            advanceCrackTimer(pest, dt);
            continue;
        }

        pest.orbitAngle += pest.orbitSpeed * h;
        pest.targetOffset = offsetOnRing(pest.orbitRadius, pest.orbitAngle);

        Point target;
        // A pest still coming out of a window heads for the emergence point rather than its orbit
        // target.
        if (const WindowEntrance* window = pest.entrance.windowEntrance()) {
            target = window->emergencePoint;
        } else {
            target = pushOutsideExclusion(clampToDisplayInset(c + pest.targetOffset, frame.display), c,
                                          pest.targetOffset, frame.display, exclusionRadius);
        }

        if (pest.phase == Pest::Phase::entering) {
            const CrackEntrance* crack = pest.entrance.crackEntrance();
            // A crack pest waits until 0.7 s have passed; the other entrances start moving at
            // once.
            if (crack == nullptr || !(crack->elapsed < crackHold)) {
                const Point desired = pest.position + (target - pest.position) * enteringFactor;
                move(pest, target, desired, enteringFactor, frame);
                if (distance(pest.position, target) <= arrivalDistance) {
                    // Out of the window, the pest stays entering and keeps the entering rate until
                    // it reaches its orbit target. A crack entrance is not completed on arrival;
                    // its timer completes it.
                    if (pest.entrance.isWindow()) {
                        // Out of the window; from now on it heads for its orbit target.
                        pest.entrance = PestEntrance::complete();
                    } else {
                        pest.phase = Pest::Phase::following;
                        if (pest.entrance.isOffscreen()) {
                            pest.entrance = PestEntrance::complete();
                        }
                    }
                }
            }
        } else {
            // Following pests use their own followRate in place of the entering rate.
            const double factor = 1 - std::exp(-pest.followRate * h);
            const Point desired = pest.position + (target - pest.position) * factor;
            move(pest, target, desired, factor, frame);
        }
        finishPest(pest, dt, frame);
    }

    std::erase_if(pests, [](const Pest& pest) {
        return pest.phase == Pest::Phase::falling && pest.position.y < pest.floorY - removalDepth;
    });
}

void Swarm::spawn(const Pest::SpawnSpec& spec, const CursorSample& cursor, const SpawnEnvironment& environment,
                  double exclusionRadius) {
    if (pests.size() >= capacity) {
        return;
    }
    // Brings a held formation up to the pointer first, so the new pest's slot and push use the
    // current pointer.
    followFrozenCursor(cursor, exclusionRadius);

    const EntranceRandomness& randomness = spec.entranceRandomness;
    EntranceStart chosen;
    // Full screen always gives a crack entrance. Otherwise mode ≥ 0.5 tries a window and falls
    // back to a display edge when no window entrance is made.
    if (environment.isFullScreen) {
        chosen = makeCrackEntrance(randomness, cursor);
    } else if (randomness.mode >= 0.5) {
        if (std::optional<EntranceStart> window =
                makeWindowEntrance(randomness, cursor, environment.windowFrames, exclusionRadius)) {
            chosen = std::move(*window);
        } else {
            chosen = makeOffscreenEntrance(randomness, cursor.displayFrame);
        }
    } else {
        chosen = makeOffscreenEntrance(randomness, cursor.displayFrame);
    }

    Pest pest;
    pest.angularVelocity = 0;
    pest.emoji = spec.emoji;
    pest.fallAngularVelocity = spec.angularVelocity;
    pest.fallHorizontalVelocity = spec.fallHorizontalVelocity;
    pest.floorY = cursor.displayFrame.minY();
    pest.followRate = spec.followRate;
    pest.id = spec.id;
    pest.entrance = chosen.entrance;
    pest.phase = Pest::Phase::entering;
    pest.position = chosen.start;
    pests.push_back(std::move(pest));

    // Every slot is handed out again because the active count changed; the new pest, last in
    // order, gets the last slot.
    relayout();

    // The reference is taken after push_back, which may reallocate the vector.
    Pest& added = pests.back();
    const Point c = cursor.position;
    // The start is pushed out of the circle along the direction from the pointer to it, with no
    // display bound.
    added.position = pushOutsideExclusion(added.position, c, added.position - c, std::nullopt, exclusionRadius);
}

}  // namespace wraithly
