#pragma once

#include "Model/Geometry.hpp"

namespace wraithly {

// One reading of the pointer.
struct CursorSample {
    // Seconds of system uptime at the moment of the reading (monotonic).
    double timestamp = 0;
    // Pointer position in global screen points.
    Point position;
    // Frame of the display that holds the pointer; the zero rectangle when no
    // display was found.
    Rect displayFrame;
    // Whether the pointer counts as visible.
    bool isVisible = true;

    bool operator==(const CursorSample&) const = default;
};

}  // namespace wraithly
