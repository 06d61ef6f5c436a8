#pragma once

#include <xcb/xcb.h>

#include <vector>

namespace wraithly {

class X11Connection;

// How deep a client may sit below its top-level frame (client, frame, and a
// few wrapper windows some window managers add).
inline constexpr int deepestFrameNesting = 4;

// The root's children, bottom to top: the X server's own stacking order. One
// round trip; empty when the connection is closed or the tree cannot be read.
std::vector<xcb_window_t> topLevelWindows(X11Connection& connection);

// For each window, whether it is a client the window manager manages (it
// carries WM_STATE, ICCCM 4.1.3.1) or holds one at most deepestFrameNesting
// levels below it: whether a top-level window is, or frames, a managed
// client. A window manager's frames hold one whether or not they are
// override-redirect (fluxbox's and icewm's are); menus, tooltips and screen
// lockers hold none. One round trip, then one per level for all windows
// together. A window that disappears while it is read holds none.
std::vector<bool> holdManagedClients(X11Connection& connection, const std::vector<xcb_window_t>& windows);

}  // namespace wraithly
