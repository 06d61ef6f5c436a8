#pragma once

#include <optional>
#include <vector>

#include "Model/Geometry.hpp"
#include "Platform/DisplayLayout.hpp"

namespace wraithly {

class X11Connection;

// Where the pointer is, in root-window device pixels; no value when the
// connection is closed or the pointer is on another X screen.
std::optional<DevicePoint> readPointerRootLocation(X11Connection& connection);

// Where the pointer is, in global points.
std::optional<Point> readPointerLocation(X11Connection& connection, const DisplayLayout& layout);

// The frame of the display that holds a global point, from the display
// frames in list order (primary first):
//   1. the first frame that contains the point (min ≤ v < max on both axes);
//   2. no frames: the zero rectangle; one frame: that frame;
//   3. otherwise the frame nearest to the point: the squared distance from the
//      point to the point clamped into the frame, smallest wins, the earlier
//      frame on a tie.
Rect displayFrameContaining(Point point, const std::vector<Rect>& frames);

// Seconds since an unspecified moment, counting only while the machine is
// awake (CLOCK_MONOTONIC): the system uptime of cursor samples.
double systemUptime();

}  // namespace wraithly
