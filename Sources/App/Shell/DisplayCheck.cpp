/*
 * Probes an X display before Qt starts by opening one XCB connection, checking it and the screen
 * it names, and closing it again, so no connection is left open for later code. A failure becomes
 * a PlatformFailure whose detail maps the XCB error code to a sentence.
 */
#include "App/Shell/DisplayCheck.hpp"

#include <xcb/xcb.h>

#include <string>

namespace wraithly {

namespace {

std::string whyNotOpened(int error) {
    switch (error) {
    case XCB_CONN_ERROR: return "no X server can be reached there, or it refused the connection";
    case XCB_CONN_CLOSED_PARSE_ERR: return "this is not a display name";
    case XCB_CONN_CLOSED_INVALID_SCREEN: return "the X server has no such screen";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return "out of memory";
    default: return "connection error " + std::to_string(error);
    }
}

}  // namespace

std::optional<PlatformFailure> displayOpenFailure(const char* displayName) {
    if (!displayName || !*displayName) return PlatformFailure{"cannot open display", "DISPLAY is not set"};
    // With a place for the screen number, the connection checks that the
    // server has the screen the name asks for.
    int screen = 0;
    xcb_connection_t* connection = xcb_connect(displayName, &screen);
    int error = xcb_connection_has_error(connection);
    // The screen number parsed from the name must be below the count of roots the server lists:
    // ":0.2" gives screen 2, so a server with one root fails as an invalid screen.
    if (error == 0 && screen >= xcb_setup_roots_length(xcb_get_setup(connection)))
        error = XCB_CONN_CLOSED_INVALID_SCREEN;
    xcb_disconnect(connection);
    if (error == 0) return std::nullopt;
    return PlatformFailure{"cannot open display \"" + std::string(displayName) + "\"", whyNotOpened(error)};
}

}  // namespace wraithly
