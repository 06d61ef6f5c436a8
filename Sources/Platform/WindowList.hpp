#pragma once

#include <sys/types.h>
#include <xcb/xcb.h>

#include <optional>
#include <vector>

#include "Model/Geometry.hpp"
#include "Model/SpawnEnvironment.hpp"
#include "Platform/DisplayLayout.hpp"

namespace wraithly {

class X11Connection;

// One on-screen window as the window list reports it. Every field but the id
// may be missing.
struct WindowInfo {
    // The ordinary level: windows of type normal or dialog (or of no type)
    // that are not kept above the others. Any other window is on raisedLayer.
    static constexpr int normalLayer = 0;
    static constexpr int raisedLayer = 1;

    xcb_window_t id = XCB_NONE;
    std::optional<int> layer;
    // The process that owns the window.
    std::optional<pid_t> ownerPID;
    // Opacity from 0 to 1, when the window sets one.
    std::optional<double> alpha;
    // The window's frame (including the window manager's decoration) on the
    // root window, in device pixels.
    std::optional<DeviceRect> bounds;

    bool operator==(const WindowInfo&) const = default;
};

// The windows shown on the current desktop, frontmost first.
//
// With an EWMH window manager: its stacking list, reversed; windows that are
// not viewable, that sit on another desktop or that are minimised
// (_NET_WM_STATE_HIDDEN) are left out. Without one: the root window's
// children, topmost first, skipping override-redirect and unmapped windows.
// Owner: the X-Resource extension's client process id, else _NET_WM_PID.
// Opacity: _NET_WM_WINDOW_OPACITY / 0xFFFFFFFF. A window that disappears
// while it is read is skipped. A closed connection gives an empty list.
std::vector<WindowInfo> readWindowList(X11Connection& connection);

// The frame of another application's window in global points, or none. In
// this order: the layer must be present and normal; a window of our own
// process gives none (one without owner passes); an opacity, when present,
// must be above 0.05 (NaN fails); the bounds must be present. The bounds are
// converted with the layout (a negative width or height is turned positive).
std::optional<Rect> windowFrame(const WindowInfo& window, pid_t ownProcessID, const DisplayLayout& layout);

// The frames of windowFrame for every window that gives one, in list order.
std::vector<Rect> otherWindowFrames(const std::vector<WindowInfo>& windows, pid_t ownProcessID,
                                    const DisplayLayout& layout);

// What the window list means for one display (a frame in global points):
// other applications' frames, front first, handed to SpawnEnvironment::make.
// Without displays in the layout, root y coordinates are flipped at the given
// display frame's top.
SpawnEnvironment spawnEnvironment(const std::vector<WindowInfo>& windows, pid_t ownProcessID,
                                  const DisplayLayout& layout, const Rect& displayFrame);

}  // namespace wraithly
