#pragma once

#include <array>
#include <chrono>
#include <cstddef>
#include <optional>
#include <string_view>

namespace wraithly {

// How often the pests come. The raw values are the case names.
enum class SpawnFrequency {
    poltergeist,
    possessed,
    haunted,
    eerie,
    ghostTown,
};

// Every case, in menu order.
inline constexpr std::array<SpawnFrequency, 5> allSpawnFrequencies{
    SpawnFrequency::poltergeist, SpawnFrequency::possessed, SpawnFrequency::haunted,
    SpawnFrequency::eerie,       SpawnFrequency::ghostTown,
};

// The timing tables, in seconds, indexed by the case's position in
// allSpawnFrequencies. The award interval is three times the spawn interval,
// the power-up duration half of it.
struct SpawnFrequencyTables {
    static constexpr std::array<double, 5> spawnInterval{30, 60, 90, 180, 300};
    static constexpr std::array<double, 5> powerUpAwardInterval{90, 180, 270, 540, 900};
    static constexpr std::array<double, 5> powerUpDuration{15, 30, 45, 90, 150};
};

constexpr std::size_t index(SpawnFrequency frequency) { return static_cast<std::size_t>(frequency); }

constexpr std::string_view rawValue(SpawnFrequency frequency) {
    switch (frequency) {
    case SpawnFrequency::poltergeist: return "poltergeist";
    case SpawnFrequency::possessed: return "possessed";
    case SpawnFrequency::haunted: return "haunted";
    case SpawnFrequency::eerie: return "eerie";
    case SpawnFrequency::ghostTown: return "ghostTown";
    }
    return {};
}

// Exact, case-sensitive match with a case name; anything else gives no value.
constexpr std::optional<SpawnFrequency> spawnFrequencyFromRawValue(std::string_view raw) {
    for (SpawnFrequency frequency : allSpawnFrequencies) {
        if (rawValue(frequency) == raw) {
            return frequency;
        }
    }
    return std::nullopt;
}

namespace detail {
constexpr std::chrono::nanoseconds wholeSeconds(double seconds) {
    return std::chrono::duration_cast<std::chrono::nanoseconds>(
        std::chrono::seconds(static_cast<std::chrono::seconds::rep>(seconds)));
}
}  // namespace detail

// Base delay between two spawns (the spawn timer varies it by a random factor).
constexpr std::chrono::nanoseconds spawnInterval(SpawnFrequency frequency) {
    return detail::wholeSeconds(SpawnFrequencyTables::spawnInterval[index(frequency)]);
}

// Delay between two power-up offers.
constexpr std::chrono::nanoseconds powerUpAwardInterval(SpawnFrequency frequency) {
    return detail::wholeSeconds(SpawnFrequencyTables::powerUpAwardInterval[index(frequency)]);
}

// How long an activated power-up stays active.
constexpr std::chrono::nanoseconds powerUpDuration(SpawnFrequency frequency) {
    return detail::wholeSeconds(SpawnFrequencyTables::powerUpDuration[index(frequency)]);
}

}  // namespace wraithly
