/*
 * Interns a fixed table of atom names and stores each result in the matching X11Atoms field
 * through a pointer to member. Every intern request is sent before any reply is read, so the whole
 * table costs one round trip to the server. A reply that does not arrive leaves its field at the
 * XCB_ATOM_NONE default.
 */
#include "Platform/X11Atoms.hpp"

#include <array>
#include <cstdint>
#include <string_view>

#include "Platform/XcbReply.hpp"

namespace wraithly {

namespace {

// Pairs an atom's name with the X11Atoms field that receives it, so a single loop fills every
// field without naming each one.
struct AtomName {
    std::string_view name;
    xcb_atom_t X11Atoms::*member;
};

// Adding an atom takes one field in X11Atoms and one entry here. The array's size also sets how
// many cookies are kept.
constexpr std::array atomNames{
    AtomName{"_NET_SUPPORTING_WM_CHECK", &X11Atoms::netSupportingWmCheck},
    AtomName{"_NET_CLIENT_LIST_STACKING", &X11Atoms::netClientListStacking},
    AtomName{"_NET_CURRENT_DESKTOP", &X11Atoms::netCurrentDesktop},
    AtomName{"_NET_WM_DESKTOP", &X11Atoms::netWmDesktop},
    AtomName{"_NET_WM_STATE", &X11Atoms::netWmState},
    AtomName{"_NET_WM_STATE_HIDDEN", &X11Atoms::netWmStateHidden},
    AtomName{"_NET_WM_STATE_ABOVE", &X11Atoms::netWmStateAbove},
    AtomName{"_NET_WM_STATE_FULLSCREEN", &X11Atoms::netWmStateFullscreen},
    AtomName{"_NET_WM_WINDOW_TYPE", &X11Atoms::netWmWindowType},
    AtomName{"_NET_WM_WINDOW_TYPE_DESKTOP", &X11Atoms::netWmWindowTypeDesktop},
    AtomName{"_NET_WM_WINDOW_TYPE_DOCK", &X11Atoms::netWmWindowTypeDock},
    AtomName{"_NET_WM_WINDOW_TYPE_TOOLBAR", &X11Atoms::netWmWindowTypeToolbar},
    AtomName{"_NET_WM_WINDOW_TYPE_MENU", &X11Atoms::netWmWindowTypeMenu},
    AtomName{"_NET_WM_WINDOW_TYPE_UTILITY", &X11Atoms::netWmWindowTypeUtility},
    AtomName{"_NET_WM_WINDOW_TYPE_SPLASH", &X11Atoms::netWmWindowTypeSplash},
    AtomName{"_NET_WM_WINDOW_TYPE_DIALOG", &X11Atoms::netWmWindowTypeDialog},
    AtomName{"_NET_WM_WINDOW_TYPE_NORMAL", &X11Atoms::netWmWindowTypeNormal},
    AtomName{"_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", &X11Atoms::netWmWindowTypeDropdownMenu},
    AtomName{"_NET_WM_WINDOW_TYPE_POPUP_MENU", &X11Atoms::netWmWindowTypePopupMenu},
    AtomName{"_NET_WM_WINDOW_TYPE_TOOLTIP", &X11Atoms::netWmWindowTypeTooltip},
    AtomName{"_NET_WM_WINDOW_TYPE_NOTIFICATION", &X11Atoms::netWmWindowTypeNotification},
    AtomName{"_NET_WM_WINDOW_TYPE_COMBO", &X11Atoms::netWmWindowTypeCombo},
    AtomName{"_NET_WM_WINDOW_TYPE_DND", &X11Atoms::netWmWindowTypeDnd},
    AtomName{"_NET_WM_PID", &X11Atoms::netWmPid},
    AtomName{"_NET_WM_WINDOW_OPACITY", &X11Atoms::netWmWindowOpacity},
    AtomName{"_NET_FRAME_EXTENTS", &X11Atoms::netFrameExtents},
    AtomName{"WM_STATE", &X11Atoms::wmState},
};

}  // namespace

X11Atoms internX11Atoms(xcb_connection_t* connection) {
    std::array<xcb_intern_atom_cookie_t, atomNames.size()> cookies{};
    for (std::size_t i = 0; i < atomNames.size(); ++i) {
        // The 0 passed as only_if_exists asks the server to create the atom when it is not yet
        // defined. The name length is narrowed to the 16 bits the request carries.
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(atomNames[i].name.size()),
                                     atomNames[i].name.data());
    }
    X11Atoms atoms;
    for (std::size_t i = 0; i < atomNames.size(); ++i) {
        // Replies are read in the order the cookies were made. A null reply leaves the field at
        // XCB_ATOM_NONE rather than stopping the loop, so the other atoms are still filled.
        XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookies[i], nullptr));
        if (reply) atoms.*(atomNames[i].member) = reply->atom;
    }
    return atoms;
}

}  // namespace wraithly
