#pragma once

#include <vector>

#include "Model/Geometry.hpp"

namespace wraithly {

// What is known about the pointer's display when a pest spawns.
struct SpawnEnvironment {
    // The frontmost window overlapping the display covers at least 95 % of its
    // width and of its height.
    bool isFullScreen = false;
    // Other applications' window frames clipped to the display, at least
    // 120 x 80 each, front to back; always empty when isFullScreen is set.
    std::vector<Rect> windowFrames;

    // Builds the environment from the on-screen frames of other applications'
    // windows (front to back, frontmost first) and the frame of the pointer's
    // display.
    static SpawnEnvironment make(const std::vector<Rect>& windowFrames, const Rect& displayFrame);

    // The shared empty environment: not full screen, no frames.
    static const SpawnEnvironment& empty();

    bool operator==(const SpawnEnvironment&) const = default;
};

}  // namespace wraithly
