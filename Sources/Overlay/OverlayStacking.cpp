/*
 * Reads the root window's stacking order to find the topmost managed window and whether any
 * overlay window lies beneath it. It also restacks overlay windows directly above such a sibling.
 * readRootStacking sends every attribute request before waiting for any reply, and stackAbove
 * chains each window above the one before.
 */
#include "Overlay/OverlayStacking.hpp"

#include <cstdint>

#include "Platform/X11Connection.hpp"

namespace wraithly {

RootStacking readRootStacking(X11Connection& connection, const std::set<xcb_window_t>& ours) {
    RootStacking stacking;
    if (!connection.isOpen()) return stacking;
    xcb_connection_t* c = connection.connection();
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, connection.root()), nullptr));
    if (!tree) return stacking;
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    const int count = xcb_query_tree_children_length(tree.get());

    std::vector<xcb_get_window_attributes_cookie_t> cookies;
    cookies.reserve(static_cast<std::size_t>(count));
    // All requests go out before any reply is awaited, so the answers come back in one batch
    // rather than one round trip each.
    for (int i = 0; i < count; ++i) cookies.push_back(xcb_get_window_attributes(c, children[i]));

    // Children come bottom to top.
    int topmost = -1;
    std::vector<int> ourPositions;
    for (int i = 0; i < count; ++i) {
        // The reply is taken even for our own windows, so that every cookie is consumed.
        XcbReply<xcb_get_window_attributes_reply_t> attributes(
            xcb_get_window_attributes_reply(c, cookies[static_cast<std::size_t>(i)], nullptr));
        if (ours.contains(children[i])) {
            ourPositions.push_back(i);
            continue;
        }
        if (attributes && !attributes->override_redirect && attributes->map_state == XCB_MAP_STATE_VIEWABLE) {
            topmost = i;
        }
    }
    // Without a managed window, topmostManaged stays XCB_NONE and oursBelowIt stays false.
    if (topmost < 0) return stacking;
    stacking.topmostManaged = children[topmost];
    // With our windows at positions 2 and 7 and the topmost managed window at 5, 2 < 5 makes this
    // true.
    for (int position : ourPositions) stacking.oursBelowIt = stacking.oursBelowIt || position < topmost;
    return stacking;
}

void stackAbove(X11Connection& connection, const std::vector<xcb_window_t>& windows, xcb_window_t sibling) {
    // With no sibling to stack above, nothing is restacked.
    if (!connection.isOpen() || sibling == XCB_NONE) return;
    xcb_connection_t* c = connection.connection();
    xcb_window_t below = sibling;
    for (xcb_window_t window : windows) {
        // Windows given bottom to top keep that order, the first one directly on the sibling.
        const std::uint32_t values[] = {below, XCB_STACK_MODE_ABOVE};
        xcb_configure_window(c, window, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
        below = window;
    }
}

}  // namespace wraithly
