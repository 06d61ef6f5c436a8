#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

namespace wraithly {

// Frees an xcb reply.
struct XcbFree {
    void operator()(void* reply) const { std::free(reply); }
};
template <typename T>
using XcbReply = std::unique_ptr<T, XcbFree>;

// The atoms the live clients read. Interned once when the connection opens;
// XCB_ATOM_NONE where interning failed.
struct X11Atoms {
    xcb_atom_t netSupportingWmCheck = XCB_ATOM_NONE;
    xcb_atom_t netClientListStacking = XCB_ATOM_NONE;
    xcb_atom_t netCurrentDesktop = XCB_ATOM_NONE;
    xcb_atom_t netWmDesktop = XCB_ATOM_NONE;
    xcb_atom_t netWmState = XCB_ATOM_NONE;
    xcb_atom_t netWmStateHidden = XCB_ATOM_NONE;
    xcb_atom_t netWmStateAbove = XCB_ATOM_NONE;
    xcb_atom_t netWmStateFullscreen = XCB_ATOM_NONE;
    xcb_atom_t netWmWindowType = XCB_ATOM_NONE;
    xcb_atom_t netWmWindowTypeDesktop = XCB_ATOM_NONE;
    xcb_atom_t netWmWindowTypeDock = XCB_ATOM_NONE;
    xcb_atom_t netWmWindowTypeToolbar = XCB_ATOM_NONE;
    xcb_atom_t netWmWindowTypeMenu = XCB_ATOM_NONE;
    xcb_atom_t netWmWindowTypeUtility = XCB_ATOM_NONE;
    xcb_atom_t netWmWindowTypeSplash = XCB_ATOM_NONE;
    xcb_atom_t netWmWindowTypeDialog = XCB_ATOM_NONE;
    xcb_atom_t netWmWindowTypeNormal = XCB_ATOM_NONE;
    xcb_atom_t netWmWindowTypeDropdownMenu = XCB_ATOM_NONE;
    xcb_atom_t netWmWindowTypePopupMenu = XCB_ATOM_NONE;
    xcb_atom_t netWmWindowTypeTooltip = XCB_ATOM_NONE;
    xcb_atom_t netWmWindowTypeNotification = XCB_ATOM_NONE;
    xcb_atom_t netWmWindowTypeCombo = XCB_ATOM_NONE;
    xcb_atom_t netWmWindowTypeDnd = XCB_ATOM_NONE;
    xcb_atom_t netWmPid = XCB_ATOM_NONE;
    xcb_atom_t netWmWindowOpacity = XCB_ATOM_NONE;
    xcb_atom_t netFrameExtents = XCB_ATOM_NONE;
};

// Which X extensions the server offers in a version the live clients can use.
struct X11Extensions {
    bool xfixes = false;  // cursor-change notifications and cursor images
    std::uint8_t xfixesFirstEvent = 0;
    bool xinput2 = false;  // raw key presses (XInput 2.2)
    std::uint8_t xinputOpcode = 0;
    bool resource = false;  // client process ids (X-Resource 1.2)
    bool randr = false;     // monitors (RandR 1.5)
};

// One connection to the X server, shared by the live clients.
//
// Opening never throws: without a display (or after the connection broke)
// isOpen() is false and every reader built on it degrades to its documented
// default. A missing display, a missing extension and a broken connection are
// reported once through reportPlatformFailure. Errors the server sends for requests whose reply is not
// awaited end up in the event queue and are dropped there.
//
// Events reach the layers that registered a handler when the event queue is
// drained with processPendingEvents(): the readers call it before they answer,
// and an event-loop driver (X11EventNotifier) calls it whenever the socket
// becomes readable. Use from one thread only.
class X11Connection {
public:
    using EventHandler = std::function<void(const xcb_generic_event_t&)>;
    using HandlerID = std::uint64_t;

    // Connects to the named display; null means $DISPLAY.
    explicit X11Connection(const char* displayName = nullptr);
    ~X11Connection();
    X11Connection(const X11Connection&) = delete;
    X11Connection& operator=(const X11Connection&) = delete;

    // The process-wide connection to $DISPLAY, opened on first use.
    static X11Connection& shared();

    // Connected, and the connection has not broken since.
    bool isOpen() const;
    // The xcb connection; null when it never opened.
    xcb_connection_t* connection() const { return connection_; }
    // The default screen's root window; XCB_NONE when not open.
    xcb_window_t root() const;
    // The default screen; null when not open.
    const xcb_screen_t* screen() const { return screen_; }
    // The socket to watch for readability; -1 when not open.
    int fileDescriptor() const;

    const X11Atoms& atoms() const { return atoms_; }
    const X11Extensions& extensions() const { return extensions_; }

    // Handlers are called, in the order added, for every event drained.
    HandlerID addEventHandler(EventHandler handler);
    void removeEventHandler(HandlerID id);

    // Sends pending requests and dispatches every event already received,
    // without blocking. Error packets are dropped.
    void processPendingEvents();

    // Sends pending requests.
    void flush();

private:
    void dispatch(const xcb_generic_event_t& event);

    xcb_connection_t* connection_ = nullptr;
    const xcb_screen_t* screen_ = nullptr;
    X11Atoms atoms_;
    X11Extensions extensions_;
    std::vector<std::pair<HandlerID, EventHandler>> handlers_;
    HandlerID nextHandlerID_ = 1;
    bool dispatching_ = false;
};

// Property helpers. A missing window, a missing property or one of another
// type or format give no value.
xcb_get_property_cookie_t requestProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                          xcb_atom_t type, std::uint32_t maxItems = 1024);
// The 32-bit items of a property of the given type (XCB_ATOM_ANY: any type).
std::optional<std::vector<std::uint32_t>> property32Reply(xcb_connection_t* connection,
                                                          xcb_get_property_cookie_t cookie, xcb_atom_t type);
// The first 32-bit item of a property of the given type.
std::optional<std::uint32_t> firstProperty32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                             xcb_atom_t type);

}  // namespace wraithly
