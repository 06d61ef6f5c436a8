#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "Model/CursorSample.hpp"
#include "Model/Geometry.hpp"
#include "Model/Pest.hpp"
#include "Model/SpawnEnvironment.hpp"

namespace wraithly {

// The pests around the pointer, and the pointer position at which a frozen
// formation is being held. `exclusionRadius` (points) is the radius of the
// circle kept free around the pointer.
struct Swarm {
    // Spawning is refused once the swarm holds this many pests (falling ones count).
    static constexpr std::size_t capacity = 64;

    // All pests in spawn order, falling ones included.
    std::vector<Pest> pests;
    // Present while the freeze power-up holds the formation.
    std::optional<Point> frozenCursorPosition;

    // The number of pests that are not falling.
    int activeCount() const;

    // Gives every non-falling pest its orbit slot (by rank among them).
    void relayout();

    // Every non-falling pest starts to fall (without spin under reduce motion).
    void dropAll(bool reduceMotion);

    // Starts holding the formation at the pointer, or releases it and snaps the
    // pests onto their orbit targets.
    void setFrozen(bool frozen, const CursorSample& cursor, double exclusionRadius);

    // While frozen, carries the non-falling pests along with the pointer.
    void followFrozenCursor(const CursorSample& cursor, double exclusionRadius);

    // One frame of simulation, dt seconds after the previous one.
    void step(double dt, const CursorSample& cursor, double exclusionRadius);

    // Adds one entering pest (unless the swarm is full) through a crack, a
    // window or a display edge, and hands out the orbit slots again.
    void spawn(const Pest::SpawnSpec& spec, const CursorSample& cursor, const SpawnEnvironment& environment,
               double exclusionRadius);

    bool operator==(const Swarm&) const = default;
};

}  // namespace wraithly
