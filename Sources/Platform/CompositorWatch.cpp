/*
 * Tells whether a compositing manager runs from whether the screen's _NET_WM_CM_Sn selection has
 * an owner. CompositorWatch also subscribes to XFixes selection notifications and calls its
 * callback whenever that ownership turns on or off. It registers an event handler on the shared
 * connection and, when destroyed, removes that handler and the selection input. Without XFixes it
 * only reads the state once, at construction.
 */
#include "Platform/CompositorWatch.hpp"

#include <xcb/xfixes.h>

#include <string>

namespace wraithly {

namespace {

xcb_atom_t compositorSelection(X11Connection& connection) {
    xcb_connection_t* c = connection.connection();
    int screenNumber = 0;
    // n is the index of the screen whose root is the connection's root: the second screen gives
    // _NET_WM_CM_S1.
    for (auto it = xcb_setup_roots_iterator(xcb_get_setup(c)); it.rem; xcb_screen_next(&it), ++screenNumber) {
        if (it.data->root == connection.root()) break;
    }
    const std::string name = "_NET_WM_CM_S" + std::to_string(screenNumber);
    // With only_if_exists 0 the atom is created if needed, so the name resolves even before any
    // compositor claims it; a failed request gives XCB_ATOM_NONE.
    XcbReply<xcb_intern_atom_reply_t> reply = connection.reply(
        xcb_intern_atom_reply, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(name.size()), name.data()));
    return reply ? reply->atom : static_cast<xcb_atom_t>(XCB_ATOM_NONE);
}

// A missing atom or a failed reply counts as no owner.
bool hasOwner(X11Connection& connection, xcb_atom_t selection) {
    if (selection == XCB_ATOM_NONE) return false;
    xcb_connection_t* c = connection.connection();
    XcbReply<xcb_get_selection_owner_reply_t> reply =
        connection.reply(xcb_get_selection_owner_reply, xcb_get_selection_owner(c, selection));
    return reply && reply->owner != XCB_NONE;
}

}  // namespace

bool compositorRuns(X11Connection& connection) {
    if (!connection.isOpen()) return false;
    return hasOwner(connection, compositorSelection(connection));
}

CompositorWatch::CompositorWatch(X11Connection& connection, std::function<void(bool)> changed)
    : connection_(connection), changed_(std::move(changed)) {
    // Without an open connection or a selection atom, the watch stays inert: no handler is added.
    if (!connection_.isOpen()) return;
    xcb_connection_t* c = connection_.connection();
    selection_ = compositorSelection(connection_);
    if (selection_ == XCB_ATOM_NONE) return;
    if (connection_.extensions().xfixes) {
        xcb_xfixes_select_selection_input(c, connection_.root(), selection_,
                                          XCB_XFIXES_SELECTION_EVENT_MASK_SET_SELECTION_OWNER |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_WINDOW_DESTROY |
                                              XCB_XFIXES_SELECTION_EVENT_MASK_SELECTION_CLIENT_CLOSE);
        // XFixes event codes start at the extension's first event, so the notify code is that base
        // plus the selection-notify offset.
        const std::uint8_t notify = connection_.extensions().xfixesFirstEvent + XCB_XFIXES_SELECTION_NOTIFY;
        // The handler captures this, which is why the destructor removes it before the watch goes
        // away.
        handler_ = connection_.addEventHandler([this, notify](const xcb_generic_event_t& event) {
            // The top bit of response_type marks events sent by another client, so it is masked
            // off before comparing.
            if ((event.response_type & 0x7f) != notify) return;
            const auto& selection = reinterpret_cast<const xcb_xfixes_selection_notify_event_t&>(event);
            if (selection.selection != selection_) return;
            // An owner of None means the selection was released or its owner went away; the
            // callback fires only when the state flips.
            const bool now = selection.owner != XCB_NONE;
            if (now == compositing_) return;
            compositing_ = now;
            changed_(now);
        });
    }
    // Read after selecting the notifications, so that no change is missed.
    compositing_ = hasOwner(connection_, selection_);
}

CompositorWatch::~CompositorWatch() {
    if (handler_) connection_.removeEventHandler(handler_);
    // An empty event mask stops the notifications; it is sent only under the same conditions that
    // made the constructor subscribe.
    if (connection_.isOpen() && selection_ != XCB_ATOM_NONE && connection_.extensions().xfixes) {
        xcb_xfixes_select_selection_input(connection_.connection(), connection_.root(), selection_, 0);
    }
}

}  // namespace wraithly
