#include "App/Panels/WindowDesktop.hpp"

#include <QGuiApplication>
#include <QWidget>

#include "Platform/X11Connection.hpp"
#include "Platform/X11Properties.hpp"

namespace wraithly {

namespace {

// _NET_WM_DESKTOP of a window shown on every desktop.
constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
// The request comes from an ordinary application (EWMH source indication).
constexpr std::uint32_t fromApplication = 1;

}  // namespace

void moveToCurrentDesktop(const QWidget& window) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb") || !window.isWindow() || !window.internalWinId()) {
        return;
    }
    X11Connection& x = X11Connection::shared();
    if (!x.isOpen()) return;
    xcb_connection_t* c = x.connection();
    const auto id = static_cast<xcb_window_t>(window.internalWinId());

    const std::optional<std::uint32_t> current =
        firstProperty32(x, x.root(), x.atoms().netCurrentDesktop, XCB_ATOM_CARDINAL);
    const std::optional<std::uint32_t> desktop = firstProperty32(x, id, x.atoms().netWmDesktop, XCB_ATOM_CARDINAL);
    if (!current || !desktop || *desktop == *current || *desktop == allDesktops) return;

    xcb_client_message_event_t message{};
    message.response_type = XCB_CLIENT_MESSAGE;
    message.format = 32;
    message.window = id;
    message.type = x.atoms().netWmDesktop;
    message.data.data32[0] = *current;
    message.data.data32[1] = fromApplication;
    xcb_send_event(c, 0, x.root(), XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                   reinterpret_cast<const char*>(&message));
    // A round trip: the server has handled the message once the reply comes.
    x.reply(xcb_get_input_focus_reply, xcb_get_input_focus(c));
}

}  // namespace wraithly
