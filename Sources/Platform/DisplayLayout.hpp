#pragma once

#include <cstdint>
#include <string>
#include <vector>

#include "Model/Geometry.hpp"

namespace wraithly {

class X11Connection;

// A point in root-window device pixels: origin at the root's top-left, y downwards.
struct DevicePoint {
    double x = 0;
    double y = 0;

    bool operator==(const DevicePoint&) const = default;
};

// A rectangle in root-window device pixels. Width and height may arrive
// negative from a caller; standardized() turns them positive.
struct DeviceRect {
    double x = 0;
    double y = 0;
    double width = 0;
    double height = 0;

    // The same rectangle with a non-negative width and height: a negative
    // extent moves the origin to the other edge.
    DeviceRect standardized() const;

    bool operator==(const DeviceRect&) const = default;
};

// One display (a RandR monitor) as the X server describes it.
struct NativeDisplay {
    // Stable identifier: the monitor's first RandR output, else its name atom,
    // else 0.
    std::uint32_t id = 0;
    // The monitor's name ("LEFT", "DP-1"); empty when unknown.
    std::string name;
    // The monitor's rectangle on the root window.
    DeviceRect geometry;

    bool operator==(const NativeDisplay&) const = default;
};

// The displays, primary first, and the conversions between the root window's
// device pixels and the game's global points (origin at the bottom-left of
// the primary display, y upwards). With P the primary's native rectangle and
// σ the device pixels per point:
//   global from root: ((dx − P.x) / σ, (P.y + P.h − dy) / σ)
//   a display's frame: ((x − P.x) / σ, (P.y + P.h − y − h) / σ, w / σ, h / σ)
// Without displays P is the zero rectangle.
class DisplayLayout {
public:
    DisplayLayout() = default;
    // A scale that is not a positive finite number counts as 1.
    explicit DisplayLayout(std::vector<NativeDisplay> displays, double scale = 1);

    // Primary first, then the others in the server's order.
    const std::vector<NativeDisplay>& displays() const { return displays_; }
    // σ: device pixels per point, the same for every display.
    double scale() const { return scale_; }
    // The primary display's native rectangle; zero without displays.
    DeviceRect primaryGeometry() const;

    Point globalFromRoot(DevicePoint root) const;
    // A rectangle on the root window (a window's bounds) in global points;
    // a negative width or height is turned positive first.
    Rect globalFromRoot(const DeviceRect& root) const;
    // The display's frame in global points; the primary's is (0, 0, w, h).
    Rect frame(const NativeDisplay& display) const;
    // The frames of all displays, primary first.
    std::vector<Rect> frames() const;

    bool operator==(const DisplayLayout&) const = default;

private:
    std::vector<NativeDisplay> displays_;
    double scale_ = 1;
};

// σ for a set of displays given each one's device pixel ratio, primary first:
// the primary's ratio when all agree, else 1 (also for an empty list or a
// ratio that is not a positive finite number).
double commonDeviceScale(const std::vector<double>& ratios);

// Orders displays primary first, keeping the others in their order. No
// display marked primary: the first stays first.
std::vector<NativeDisplay> primaryFirst(std::vector<NativeDisplay> displays, std::size_t primaryIndex);

// Reads the RandR monitors of the connection's screen (primary first). Without
// RandR 1.5, or when the server lists no monitor, the whole root window is the
// one display; a closed connection gives no display.
DisplayLayout readDisplayLayout(X11Connection& connection, double scale = 1);

}  // namespace wraithly
