#include "Platform/WindowDesktop.hpp"

#include <cstdint>
#include <optional>

#include "Platform/X11Connection.hpp"
#include "Platform/X11Properties.hpp"

namespace wraithly {

namespace {

// _NET_WM_DESKTOP of a window shown on every desktop.
constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
// The request comes from an ordinary application (EWMH source indication).
constexpr std::uint32_t fromApplication = 1;

}  // namespace

void moveToCurrentDesktop(X11Connection& connection, xcb_window_t window) {
    if (!connection.isOpen()) return;
    xcb_connection_t* c = connection.connection();
    const X11Atoms& atoms = connection.atoms();

    const std::optional<std::uint32_t> current =
        firstProperty32(connection, connection.root(), atoms.netCurrentDesktop, XCB_ATOM_CARDINAL);
    const std::optional<std::uint32_t> desktop =
        firstProperty32(connection, window, atoms.netWmDesktop, XCB_ATOM_CARDINAL);
    if (!current || !desktop || *desktop == *current || *desktop == allDesktops) return;

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = window;
    message.type = atoms.netWmDesktop;
    message.data.data32[0] = *current;
    message.data.data32[1] = fromApplication;
    xcb_send_event(c, 0, connection.root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // A round trip: the server has handled the message once the reply comes.
    connection.reply(xcb_get_input_focus_reply, xcb_get_input_focus(c));
}

}  // namespace wraithly
