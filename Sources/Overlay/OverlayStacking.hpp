#pragma once

#include <xcb/xcb.h>

#include <set>
#include <vector>

namespace wraithly {

class X11Connection;

// The stacking order of the root's children as it matters to the overlay.
struct RootStacking {
    // The topmost mapped child of the root that is not override-redirect and
    // not one of ours (a managed window's frame, a panel, a full-screen
    // window); XCB_NONE when there is none.
    xcb_window_t topmostManaged = XCB_NONE;
    // Whether one of ours lies below that window.
    bool oursBelowIt = false;
};

// Reads the root's children (one round trip, then one per child, all sent at
// once). Override-redirect windows of others (menus, screen lockers) are
// never a reference: the overlay goes above managed windows only.
RootStacking readRootStacking(X11Connection& connection, const std::set<xcb_window_t>& ours);

// Restacks the windows, in order, directly above `sibling`, each above the
// previous one.
void stackAbove(X11Connection& connection, const std::vector<xcb_window_t>& windows, xcb_window_t sibling);

}  // namespace wraithly
