/*
 * Lists the root window's children in the server's stacking order, and tells for each of a set of
 * windows whether it carries WM_STATE or has a descendant within deepestFrameNesting levels that
 * does. The second function walks every window's subtree at once, one tree level per round of
 * requests. All requests of a level are sent before any reply is read, and a window whose answer
 * is already known is not asked about again. Windows that vanish while they are read end up
 * holding none.
 */
#include "Platform/TopLevelWindows.hpp"

#include <algorithm>
#include <cstddef>

#include "Platform/X11Connection.hpp"

namespace wraithly {

std::vector<xcb_window_t> topLevelWindows(X11Connection& connection) {
    if (!connection.isOpen()) return {};
    xcb_connection_t* c = connection.connection();
    XcbReply<xcb_query_tree_reply_t> tree =
        connection.reply(xcb_query_tree_reply, xcb_query_tree(c, connection.root()));
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    // The length is clamped at zero so that a negative count can never turn into a huge size for
    // the vector.
    return std::vector<xcb_window_t>(children, children + std::max(xcb_query_tree_children_length(tree.get()), 0));
}

std::vector<bool> holdManagedClients(X11Connection& connection, const std::vector<xcb_window_t>& windows) {
    std::vector<bool> holds(windows.size(), false);
    if (windows.empty() || !connection.isOpen()) return holds;
    xcb_connection_t* c = connection.connection();
    const xcb_atom_t wmState = connection.atoms().wmState;
    if (wmState == XCB_ATOM_NONE) return holds;

    // Breadth first, one level of every tree per round trip: the windows
    // still to look at, each with the index of the window it lies under.
    struct Pending {
        std::size_t owner;
        xcb_window_t window;
        xcb_get_property_cookie_t state;
        xcb_query_tree_cookie_t tree;
    };
    std::vector<std::pair<std::size_t, xcb_window_t>> level;
    level.reserve(windows.size());
    for (std::size_t i = 0; i < windows.size(); ++i) level.emplace_back(i, windows[i]);
    // Depths 0 through deepestFrameNesting are examined, which is five levels with the value 4. On
    // the last level WM_STATE is still read, but no children are asked for.
    for (int depth = 0; depth <= deepestFrameNesting && !level.empty(); ++depth) {
        const bool descend = depth < deepestFrameNesting;
        std::vector<Pending> asked;
        asked.reserve(level.size());
        for (const auto& [owner, window] : level) {
            // Once an owner is known to hold a client, none of its remaining windows need reading.
            if (holds[owner]) continue;
            // A zero-length read returns only the property's type, which is enough to tell whether
            // WM_STATE is present. When there is no descent, the tree cookie is left empty and is
            // never read.
            asked.push_back({owner, window, xcb_get_property(c, 0, window, wmState, XCB_ATOM_ANY, 0, 0),
                             descend ? xcb_query_tree(c, window) : xcb_query_tree_cookie_t{}});
        }
        std::vector<std::pair<std::size_t, xcb_window_t>> next;
        // Every reply is taken, so none is left waiting in the connection; the
        // errors of windows that went meanwhile are taken with them.
        constexpr ExpectedX11Errors mayBeGone = ExpectedX11Errors::vanishedWindow;
        for (const Pending& pending : asked) {
            XcbReply<xcb_get_property_reply_t> state = connection.reply(xcb_get_property_reply, pending.state, mayBeGone);
            if (state && state->type != XCB_ATOM_NONE) holds[pending.owner] = true;
            if (!descend) continue;
            XcbReply<xcb_query_tree_reply_t> tree = connection.reply(xcb_query_tree_reply, pending.tree, mayBeGone);
            // Children are queued only for owners that are still unresolved, so each level shrinks
            // as answers come in.
            if (!tree || holds[pending.owner]) continue;
            const xcb_window_t* children = xcb_query_tree_children(tree.get());
            for (int i = 0; i < xcb_query_tree_children_length(tree.get()); ++i) {
                next.emplace_back(pending.owner, children[i]);
            }
        }
        level = std::move(next);
    }
    return holds;
}

}  // namespace wraithly
