/*
 * Builds the spawn environment for one display from window frames ordered front to back. Each
 * frame is clipped to the display and empty overlaps are dropped. A front window covering at least
 * 95% of the display in both directions gives a result built from true and no frames. Otherwise
 * every clipped frame of at least 120 by 80 is kept in its original order.
 */
#include "Model/SpawnEnvironment.hpp"

namespace wraithly {

namespace {
constexpr double fullScreenShare = 0.95;
constexpr double smallestCandidateWidth = 120;
constexpr double smallestCandidateHeight = 80;
}  // namespace

SpawnEnvironment SpawnEnvironment::make(const std::vector<Rect>& windowFrames, const Rect& displayFrame) {
    std::vector<Rect> clipped;
    clipped.reserve(windowFrames.size());
    for (const Rect& frame : windowFrames) {
        const std::optional<Rect> part = frame.intersection(displayFrame);
        if (!isEmpty(part)) {
            clipped.push_back(*part);
        }
    }
    if (clipped.empty()) {
        return {};
    }

    // Only the frontmost window that overlaps the display decides. A NaN ratio
    // (a display of zero size) fails the comparison.
    const Rect& front = clipped.front();
    // Example: on a 1440-point-wide display a 1368-point-wide front window gives exactly 0.95 and
    // passes.
    if (front.width / displayFrame.width >= fullScreenShare && front.height / displayFrame.height >= fullScreenShare) {
        return {true, {}};
    }

    SpawnEnvironment environment;
    for (const Rect& frame : clipped) {
        // Size is measured after clipping, so a large window lying mostly off the display can be
        // dropped.
        if (frame.width >= smallestCandidateWidth && frame.height >= smallestCandidateHeight) {
            environment.windowFrames.push_back(frame);
        }
    }
    return environment;
}

const SpawnEnvironment& SpawnEnvironment::empty() {
    static const SpawnEnvironment value;
    return value;
}

}  // namespace wraithly
