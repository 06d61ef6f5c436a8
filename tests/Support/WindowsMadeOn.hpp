#pragma once

// The top-level windows one X connection made, as the server tells of them.
// Free of the test framework, so that benchmark drivers can use it too.

#include <xcb/xcb.h>

#include <cstdlib>
#include <vector>

#include "Platform/X11Connection.hpp"
#include "Platform/XcbReply.hpp"

namespace wraithly::test_support {

// The root's children that the client of `maker` made, bottom to top, as the
// server tells the connection `queries` once it has carried out every
// request `maker` sent (requests of two connections are not ordered). The
// server hands each connection a range of resource ids of its own: the
// windows whose ids lie in `maker`'s range are its.
inline std::vector<xcb_window_t> topLevelWindowsMadeOn(X11Connection& maker, X11Connection& queries) {
    if (!maker.isOpen() || !queries.isOpen()) return {};
    xcb_connection_t* m = maker.connection();
    std::free(xcb_get_input_focus_reply(m, xcb_get_input_focus(m), nullptr));
    const xcb_setup_t* setup = xcb_get_setup(m);
    xcb_connection_t* c = queries.connection();
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, queries.root()), nullptr));
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    std::vector<xcb_window_t> made;
    for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
        if ((children[i] & ~setup->resource_id_mask) == setup->resource_id_base) made.push_back(children[i]);
    }
    return made;
}

}  // namespace wraithly::test_support
