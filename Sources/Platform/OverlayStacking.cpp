/*
 * Finds the topmost viewable managed top-level window, and whether any of our windows lies below
 * it. It also restacks a list of windows as a chain above a sibling. readRootStacking requests the
 * attributes of every root child at once, then walks them bottom to top. Override-redirect windows
 * above the last normal candidate count only when holdManagedClients reports true for them.
 */
#include "Platform/OverlayStacking.hpp"

#include <cstddef>
#include <cstdint>
#include <optional>

#include "Platform/TopLevelWindows.hpp"
#include "Platform/X11Connection.hpp"

namespace wraithly {

RootStacking readRootStacking(X11Connection& connection, const std::set<xcb_window_t>& ours) {
    RootStacking stacking;
    if (!connection.isOpen()) return stacking;
    xcb_connection_t* c = connection.connection();
    // Every attribute request is sent before any reply is read, so the whole scan costs one round
    // trip.
    const std::vector<xcb_window_t> children = topLevelWindows(connection);  // bottom to top
    const std::size_t count = children.size();

    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(count);
    for (xcb_window_t child : children) cookies.push_back(xcb_get_window_attributes(c, child));

    // The topmost candidate that is not override-redirect, and the
    // override-redirect ones above it, which count when they frame a client.
    std::optional<std::size_t> topmost;
    std::vector<std::size_t> ourPositions;
    std::vector<std::size_t> overrideRedirect;
    for (std::size_t i = 0; i < count; ++i) {
        // A window may go while it is read.
        XcbReply<xcb_get_window_attributes_reply_t> attributes =
            connection.reply(xcb_get_window_attributes_reply, cookies[i], ExpectedX11Errors::vanishedWindow);
        // Our windows are recorded before the viewable test, so unmapped ones count too; they are
        // never candidates.
        if (ours.contains(children[i])) {
            ourPositions.push_back(i);
            continue;
        }
        // A missing reply (the window went away) or a window that is not viewable is skipped.
        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        if (attributes->override_redirect) {
            overrideRedirect.push_back(i);
        } else {
            topmost = i;
            // A normal window higher up means the override-redirect windows seen so far are no
            // longer above the candidate.
            overrideRedirect.clear();
        }
    }
    if (!overrideRedirect.empty()) {
        std::vector<xcb_window_t> windows;
        windows.reserve(overrideRedirect.size());
        for (std::size_t i : overrideRedirect) windows.push_back(children[i]);
        const std::vector<bool> frames = holdManagedClients(connection, windows);
        for (std::size_t k = 0; k < frames.size(); ++k) {
            // Later entries lie higher, so the highest one that frames a client wins. Example:
            // positions [5, 7] with results [true, false] → topmost 5.
            if (frames[k]) topmost = overrideRedirect[k];
        }
    }
    // With no candidate, the default stacking is returned.
    if (!topmost) return stacking;
    stacking.topmostManaged = children[*topmost];
    // Example: one of ours at position 3 with the topmost at 6 → true.
    for (std::size_t position : ourPositions) stacking.oursBelowIt = stacking.oursBelowIt || position < *topmost;
    return stacking;
}

void stackAbove(X11Connection& connection, const std::vector<xcb_window_t>& windows, xcb_window_t sibling) {
    // With no sibling, nothing is configured.
    if (!connection.isOpen() || sibling == XCB_NONE) return;
    xcb_connection_t* c = connection.connection();
    xcb_window_t below = sibling;
    for (xcb_window_t window : windows) {
        const std::uint32_t values[] = {below, XCB_STACK_MODE_ABOVE};
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
        // Each window goes directly above the previous one, so the list ends up in the given order
        // with the first lowest, just above the sibling.
        below = window;
    }
}

}  // namespace wraithly
