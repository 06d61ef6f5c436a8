#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <cstdlib>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include "Platform/X11ErrorNames.hpp"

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
    xcb_atom_t wmState = XCB_ATOM_NONE;
    xcb_atom_t netFrameExtents = XCB_ATOM_NONE;
};

// Which X extensions the server offers in a version the live clients and the
// overlay can use.
struct X11Extensions {
    bool xfixes = false;         // cursor-change and selection notifications, cursor images (XFIXES 1)
    bool xfixesRegions = false;  // regions, and so the overlay's empty input region (XFIXES 2)
    std::uint8_t xfixesFirstEvent = 0;
    bool xinput2 = false;  // raw key presses (XInput 2.2)
    std::uint8_t xinputOpcode = 0;
    bool resource = false;      // client process ids (X-Resource 1.2)
    bool randr = false;         // monitors (RandR 1.5)
    bool render = false;        // the overlay's drawing (RENDER 0.10)
    bool shape = false;         // the overlay's shaped windows without a compositor (SHAPE 1.1)
    bool sharedMemory = false;  // images through shared memory (MIT-SHM 1.2)
    // The opcodes and error codes of the extensions above that the server
    // has, for naming the requests and errors it reports.
    std::vector<X11ExtensionNumbers> numbers;
};

// The errors a request may meet in the ordinary course of things; those are
// not reported.
enum class ExpectedX11Errors {
    none,
    // The request names another client's window, which may be destroyed
    // before the server gets to it: BadWindow, BadDrawable, BadMatch.
    vanishedWindow,
    // The request names one of our own windows that another client
    // destroyed, or a picture made on it, which the server freed with the
    // window: BadWindow, BadDrawable, BadPicture.
    destroyedResource,
};

// One connection to the X server, shared by the live clients.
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
    // Requests sent between two sequence numbers (exclusive) whose errors of
    // a kind are expected, naming any resource or one of `resources`;
    // `closed` once the scope that marked them is gone.
    struct ExpectedRange {
        std::uint64_t id = 0;
        unsigned int first = 0;
        unsigned int last = 0;
        bool closed = false;
        ExpectedX11Errors errors = ExpectedX11Errors::none;
        std::vector<std::uint32_t> resources;
    };

    void dispatch(const xcb_generic_event_t& event);
    bool isExpected(const xcb_generic_error_t& error, ExpectedX11Errors expected) const;
    bool isExpectedBySequence(const xcb_generic_error_t& error) const;
    // Forgets the closed ranges whose requests the server has answered:
    // everything up to `sequence`.
    void forgetExpectedUpTo(unsigned int sequence);

    xcb_connection_t* connection_ = nullptr;
    const xcb_screen_t* screen_ = nullptr;
    X11Atoms atoms_;
    X11Extensions extensions_;
    std::vector<std::pair<HandlerID, EventHandler>> handlers_;
    HandlerID nextHandlerID_ = 1;
    bool dispatching_ = false;
    std::vector<ExpectedRange> expectedRanges_;
    std::uint64_t nextExpectedID_ = 1;
};

// Marks the requests sent on the connection while it lives as ones that may
// meet the expected errors, which then stay quiet when they arrive among the
// events. For requests that name other clients' windows, which may vanish at
// any time. Made and dropped on the connection's thread; scopes may nest.
class X11ExpectedErrors {
public:
    X11ExpectedErrors(X11Connection& connection, ExpectedX11Errors errors);
    // Marks the requests sent after the one numbered `since` (exclusive), and
    // until this goes, as ones that may meet the expected errors naming one
    // of `resources`; errors naming other resources are reported as ever. For
    // resources of ours that another client destroyed: the event that tells
    // of it carries the number of the last request the server had carried
    // out before, and every request after that one may still name them, until
    // we have let go of them.
    X11ExpectedErrors(X11Connection& connection, ExpectedX11Errors errors, std::vector<std::uint32_t> resources,
                      unsigned int since);
    ~X11ExpectedErrors();
    X11ExpectedErrors(const X11ExpectedErrors&) = delete;
    X11ExpectedErrors& operator=(const X11ExpectedErrors&) = delete;

private:
    void open(ExpectedX11Errors errors, unsigned int first, std::vector<std::uint32_t> resources);

    X11Connection& connection_;
    std::uint64_t id_ = 0;
};

// Property helpers. A missing window, a missing property or one of another
// type or format give no value. The window may be another client's: an error
// saying it vanished is expected.
xcb_get_property_cookie_t requestProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                          xcb_atom_t type, std::uint32_t maxItems = 1024);
// The 32-bit items of a property of the given type (XCB_ATOM_ANY: any type).
std::optional<std::vector<std::uint32_t>> property32Reply(X11Connection& connection, xcb_get_property_cookie_t cookie,
                                                          xcb_atom_t type);
// The first 32-bit item of a property of the given type.
std::optional<std::uint32_t> firstProperty32(X11Connection& connection, xcb_window_t window, xcb_atom_t property,
                                             xcb_atom_t type);

}  // namespace wraithly
