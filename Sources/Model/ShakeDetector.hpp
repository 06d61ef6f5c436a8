#pragma once

#include <cstddef>
#include <optional>
#include <vector>

#include "Model/CursorSample.hpp"

namespace wraithly {

// Recognises a quick back-and-forth shake of the pointer in the last 0.45 s
// of cursor samples. Resetting is assigning a default-constructed value.
struct ShakeDetector {
    // At most this many of the newest samples are kept, whatever their timestamps.
    static constexpr std::size_t maximumSampleCount = 64;

    // Timestamp of the sample that completed the last shake.
    std::optional<double> lastTriggerTimestamp;
    // The recent samples, oldest first.
    std::vector<CursorSample> samples;

    // Adds the sample and returns true exactly when it completes a shake.
    bool registerSample(const CursorSample& sample);

    bool operator==(const ShakeDetector&) const = default;
};

}  // namespace wraithly
