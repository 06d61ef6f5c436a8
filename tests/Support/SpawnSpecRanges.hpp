#pragma once

// Whether a drawn spawn spec keeps every value in its closed range, with a
// message naming the first that does not.

#include <gtest/gtest.h>

#include "Model/Pest.hpp"

namespace wraithly::test_support {

inline ::testing::AssertionResult withinRange(const char* name, double value, double low, double high) {
    if (value >= low && value <= high) return ::testing::AssertionSuccess();
    return ::testing::AssertionFailure() << name << " " << value << " outside [" << low << ", " << high << "]";
}

// Angular velocity in [-240, 240], horizontal fall velocity in [-80, 80],
// follow rate in [6, 12], each entrance unit in [0, 1].
inline ::testing::AssertionResult spawnSpecWithinRanges(const Pest::SpawnSpec& spec) {
    const struct {
        const char* name;
        double value, low, high;
    } checks[] = {
        {"angularVelocity", spec.angularVelocity, -240, 240},
        {"fallHorizontalVelocity", spec.fallHorizontalVelocity, -80, 80},
        {"followRate", spec.followRate, 6, 12},
        {"entranceRandomness.anchorX", spec.entranceRandomness.anchorX, 0, 1},
        {"entranceRandomness.anchorY", spec.entranceRandomness.anchorY, 0, 1},
        {"entranceRandomness.edge", spec.entranceRandomness.edge, 0, 1},
        {"entranceRandomness.mode", spec.entranceRandomness.mode, 0, 1},
    };
    for (const auto& check : checks) {
        ::testing::AssertionResult result = withinRange(check.name, check.value, check.low, check.high);
        if (!result) return result;
    }
    return ::testing::AssertionSuccess();
}

}  // namespace wraithly::test_support
