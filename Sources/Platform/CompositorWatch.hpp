#pragma once

#include <xcb/xcb.h>

#include <functional>

#include "Platform/X11Connection.hpp"

namespace wraithly {

// Watches whether a compositing manager runs on the connection's screen: the
// owner of the selection _NET_WM_CM_S<screen number>, followed through XFixes
// selection notifications. The handler runs (from the connection's event
// dispatch) whenever the answer changes. Main thread only.
class CompositorWatch {
public:
    CompositorWatch(X11Connection& connection, std::function<void(bool)> changed);
    ~CompositorWatch();
    CompositorWatch(const CompositorWatch&) = delete;
    CompositorWatch& operator=(const CompositorWatch&) = delete;

    // Whether the selection has an owner now (as last learnt).
    bool isCompositing() const { return compositing_; }

private:
    X11Connection& connection_;
    std::function<void(bool)> changed_;
    xcb_atom_t selection_ = XCB_ATOM_NONE;
    bool compositing_ = false;
    X11Connection::HandlerID handler_ = 0;
};

// Whether the selection _NET_WM_CM_S<n> of the connection's screen has an
// owner now (one round trip each for the atom and the owner).
bool compositorRuns(X11Connection& connection);

}  // namespace wraithly
