#pragma once

#include <xcb/xcb.h>

#include <set>
#include <vector>

namespace wraithly {

class X11Connection;

// The stacking order of the root's children as it matters to the overlay.
struct RootStacking {
    // The topmost mapped child of the root, not one of ours, that is a window
    // the user works with: one that is not override-redirect (a managed
    // window's frame, a panel, a window on a desktop without a window
    // manager), or an override-redirect one that frames a managed client
    // (fluxbox's and icewm's frames). XCB_NONE when there is none.
    xcb_window_t topmostManaged = XCB_NONE;
    // Whether one of ours lies below that window.
    bool oursBelowIt = false;
};

// Reads the root's children (one round trip, then one per child, all sent at
// once, and for override-redirect children above every other candidate, one
// per level of their trees). Override-redirect windows that hold no managed
// client (menus, screen lockers) are never a reference: the overlay goes
// above managed windows only.
RootStacking readRootStacking(X11Connection& connection, const std::set<xcb_window_t>& ours);

// Restacks the windows, in order, directly above `sibling`, each above the
// previous one.
void stackAbove(X11Connection& connection, const std::vector<xcb_window_t>& windows, xcb_window_t sibling);

}  // namespace wraithly
