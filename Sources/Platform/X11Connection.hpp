#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <utility>
#include <vector>

#include "Platform/X11Atoms.hpp"
#include "Platform/X11ExpectedErrors.hpp"
#include "Platform/X11Extensions.hpp"
#include "Platform/XcbReply.hpp"

namespace wraithly {

// One connection to the X server. The program makes one (runWraithly) and
// hands it to the live clients and the overlay, which share it.
//
// Opening never throws: without a display (or after the connection broke)
// isOpen() is false and every reader built on it degrades to its documented
// default. A missing display, a missing extension (with what the overlay does
// without it) and a broken connection are reported once through
// reportPlatformFailure.
//
// Errors the server sends are reported once per request and error name, unless
// the request was marked as one that may meet them: errors in place of a reply
// when the reply is read through reply(); errors of requests without a reply,
// which arrive among the events, when they are drained (requests sent while an
// X11ExpectedErrors scope lives are marked, for some errors or only for those
// naming given resources).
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
    // without blocking. Errors among them are handled as handleError says.
    // With `Received::queued`, only the events that xcb has already read off
    // the socket (for example while it waited for a reply) are dispatched,
    // and the socket is not read: for the moment before the event loop
    // blocks, when the socket's own notifier reports anything newer.
    enum class Received { all, queued };
    void processPendingEvents(Received received = Received::all);

    // Reads the reply of a request sent on this connection; in place of an
    // error, no reply, and the error is handled as handleError says.
    template <typename Reply, typename Cookie>
    XcbReply<Reply> reply(Reply* (*read)(xcb_connection_t*, Cookie, xcb_generic_error_t**), Cookie cookie,
                          ExpectedX11Errors expected = ExpectedX11Errors::none) {
        if (!connection_) return {};
        xcb_generic_error_t* error = nullptr;
        XcbReply<Reply> result(read(connection_, cookie, &error));
        if (error) {
            handleError(*error, expected);
            std::free(error);
        }
        return result;
    }

    // An error the server sent: reported once per request and error name as
    // "X request <request> failed with <error>", unless `expected` or an
    // X11ExpectedErrors scope around the request covers it.
    void handleError(const xcb_generic_error_t& error, ExpectedX11Errors expected = ExpectedX11Errors::none);

    // Sends pending requests.
    void flush();

private:
    friend class X11ExpectedErrors;

    void dispatch(const xcb_generic_event_t& event);

    xcb_connection_t* connection_ = nullptr;
    const xcb_screen_t* screen_ = nullptr;
    X11Atoms atoms_;
    X11Extensions extensions_;
    std::vector<std::pair<HandlerID, EventHandler>> handlers_;
    HandlerID nextHandlerID_ = 1;
    bool dispatching_ = false;
    X11ExpectedErrorRanges expectedErrors_;
};

}  // namespace wraithly
