/*
 * Opens the xcb connection, moves to the screen that xcb_connect chose, and interns the atoms and
 * queries the extensions once. After that it routes everything the server sends.
 * processPendingEvents drains the queue: errors go to handleError, which stays silent for expected
 * ones, and events go to each registered handler in order. Each error or event also drops the
 * expected-error marks up to its sequence number. A failed open leaves connection_ and screen_
 * null, and every accessor checks them.
 */
#include "Platform/X11Connection.hpp"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <utility>

#include "Runtime/PlatformFailures.hpp"

namespace wraithly {

namespace {

// The display a connection was asked for, for messages.
std::string displayText(const char* displayName) {
    // A named display wins, then $DISPLAY. With neither, the text is empty and the message shows
    // empty quotes.
    if (displayName) return displayName;
    const char* fromEnvironment = std::getenv("DISPLAY");
    return fromEnvironment ? fromEnvironment : "";
}

// Maps the codes of xcb_connection_has_error to short phrases. An unknown code keeps its number,
// for example "error 9".
std::string connectionErrorText(int error) {
    switch (error) {
    case XCB_CONN_ERROR: return "socket, pipe or stream error";
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED: return "extension not supported";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return "out of memory";
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED: return "request too long";
    case XCB_CONN_CLOSED_PARSE_ERR: return "display name cannot be parsed (is DISPLAY set?)";
    case XCB_CONN_CLOSED_INVALID_SCREEN: return "no such screen";
    default: return "error " + std::to_string(error);
    }
}

}  // namespace

X11Connection::X11Connection(const char* displayName) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(displayName, &screenNumber);
    // xcb_connect returns a connection object even when it fails, so the error is checked and the
    // object is disconnected before connection_ is ever set.
    if (const int error = xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        reportPlatformFailure("cannot connect to the X server at \"" + displayText(displayName) + "\"",
                              connectionErrorText(error));
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    // Advances to the screen number parsed from the display name, so ":0.1" steps once. The loop
    // stops early when the server has fewer screens, and the check below reports that case.
    for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem == 0 || !it.data) {
        xcb_disconnect(connection);
        reportPlatformFailure("the X server at \"" + displayText(displayName) + "\" has no screen " +
                              std::to_string(screenNumber));
        return;
    }
    // Members are set only after both checks pass, so isOpen() stays false after any failed open.
    connection_ = connection;
    screen_ = it.data;
    // The extension numbers read here are what error naming and expected-error checks use later.
    atoms_ = internX11Atoms(connection_);
    extensions_ = queryX11Extensions(connection_);
    reportMissingX11Extensions(extensions_);
}

X11Connection::~X11Connection() {
    if (connection_) xcb_disconnect(connection_);
}

// A connection that broke after opening stays stored but reports closed, so readers fall back to
// their defaults.
bool X11Connection::isOpen() const { return connection_ && xcb_connection_has_error(connection_) == 0; }

xcb_window_t X11Connection::root() const { return screen_ ? screen_->root : XCB_NONE; }

int X11Connection::fileDescriptor() const { return isOpen() ? xcb_get_file_descriptor(connection_) : -1; }

X11Connection::HandlerID X11Connection::addEventHandler(EventHandler handler) {
    // Ids start at 1 and only increase, so a stale id passed to removeEventHandler removes
    // nothing.
    const HandlerID id = nextHandlerID_++;
    handlers_.emplace_back(id, std::move(handler));
    return id;
}

void X11Connection::removeEventHandler(HandlerID id) {
    std::erase_if(handlers_, [id](const auto& entry) { return entry.first == id; });
}

void X11Connection::flush() {
    if (isOpen()) xcb_flush(connection_);
}

void X11Connection::processPendingEvents(Received received) {
    // A handler that asks for a reply may drain more events; they are
    // dispatched by the outer loop, never recursively.
    if (!isOpen()) {
        // Only a connection that opened and later broke is reported here. One that never opened
        // was already reported by the constructor.
        if (connection_) {
            reportPlatformFailure("the connection to the X server broke",
                                  connectionErrorText(xcb_connection_has_error(connection_)));
        }
        return;
    }
    // A handler that calls back in here returns at once, and the outer loop dispatches the
    // remaining events.
    if (dispatching_) return;
    dispatching_ = true;
    // Flushes first, so requests queued before the drain reach the server.
    xcb_flush(connection_);
    const auto next = [this, received] {
        return received == Received::queued ? xcb_poll_for_queued_event(connection_) : xcb_poll_for_event(connection_);
    };
    while (XcbReply<xcb_generic_event_t> event{next()}) {
        // A response type of 0 marks an X error that arrived on the event queue rather than in
        // place of a reply.
        if (event->response_type == 0) {
            const auto& error = *reinterpret_cast<const xcb_generic_error_t*>(event.get());
            handleError(error);
            expectedErrors_.forgetUpTo(error.full_sequence);
        } else {
            // The server sent the event after handling every request up to its
            // sequence number: their errors, if any, came before it.
            expectedErrors_.forgetUpTo(event->full_sequence);
            dispatch(*event);
        }
    }
    dispatching_ = false;
}

void X11Connection::handleError(const xcb_generic_error_t& error, ExpectedX11Errors expected) {
    // Silent when the caller's expected set covers the error, or when a scope recorded the failing
    // request's sequence.
    if (isExpectedX11Error(error.error_code, expected, extensions_.numbers) ||
        expectedErrors_.covers(error, extensions_.numbers)) {
        return;
    }
    const std::string request = x11RequestName(error.major_code, error.minor_code, extensions_.numbers);
    const std::string name = x11ErrorName(error.error_code, extensions_.numbers);
    char detail[96];
    // Produces text such as "resource 0x0040000a, request number 1234".
    std::snprintf(detail, sizeof detail, "resource 0x%08x, request number %u", error.resource_id, error.full_sequence);
    reportPlatformFailure("X request " + request + " failed with " + name, detail);
}

void X11Connection::dispatch(const xcb_generic_event_t& event) {
    // Handlers may remove themselves (or others) while being called: look
    // every one up again by id.
    std::vector<HandlerID> ids;
    // Ids are copied first because a handler may add or remove handlers, which would invalidate
    // iterators. A handler added during dispatch is not in the copy and misses this event.
    ids.reserve(handlers_.size());
    for (const auto& entry : handlers_) ids.push_back(entry.first);
    for (HandlerID id : ids) {
        const auto it =
            std::find_if(handlers_.begin(), handlers_.end(), [id](const auto& entry) { return entry.first == id; });
        if (it == handlers_.end()) continue;
        // The handler is copied out so it stays alive if it removes itself while it runs.
        EventHandler handler = it->second;
        handler(event);
    }
}

}  // namespace wraithly
