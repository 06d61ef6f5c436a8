#pragma once

// For tests that run inside scripts/x11-session: a Qt application for the
// length of a test, a connection of the test's own for windows and requests
// made by hand, the visible windows as xdotool finds them, the top-level
// windows another connection made as the server tells of them, the pointer
// moved as a user moves it, and what the server itself tells of its
// extensions and of the input a client selected.

#include <QCoreApplication>
#include <QGuiApplication>

#include <xcb/xcb.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <chrono>
#include <cstdint>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <sstream>
#include <string>
#include <vector>

#include "Platform/CursorImageMonitor.hpp"
#include "Platform/DisplayLayout.hpp"
#include "Platform/X11Connection.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/EventLoop.hpp"
#include "Support/Printers.hpp"
#include "Support/WindowsMadeOn.hpp"

// Readable failure messages for the display layout's values.
namespace wraithly {
inline void PrintTo(const DevicePoint& p, std::ostream* out) { *out << "root (" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const DeviceRect& r, std::ostream* out) {
    *out << "root (" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}
}  // namespace wraithly

namespace wraithly::test_support {

// A Qt application for the length of one test, made only when none exists
// (tests in the same program may make their own).
class ScopedApplication {
public:
    enum class Kind { core, gui };

    explicit ScopedApplication(Kind kind = Kind::core) {
        if (QCoreApplication::instance()) return;
        if (kind == Kind::gui) {
            application_ = std::make_unique<QGuiApplication>(argc_, argv_);
        } else {
            application_ = std::make_unique<QCoreApplication>(argc_, argv_);
        }
    }
    ScopedApplication(const ScopedApplication&) = delete;
    ScopedApplication& operator=(const ScopedApplication&) = delete;

private:
    int argc_ = 1;
    char name_[16] = "x11-tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> application_;
};

// The windows `xdotool search` finds with these arguments.
inline std::vector<xcb_window_t> searchWindows(std::vector<std::string> arguments) {
    arguments.insert(arguments.begin(), {"xdotool", "search"});
    std::istringstream lines(capture(arguments));
    std::vector<xcb_window_t> windows;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) windows.push_back(static_cast<xcb_window_t>(std::stoul(line)));
    }
    return windows;
}

// The visible windows that xdotool finds `by` ("--classname": the WM_CLASS
// instance, "--class": its class, "--name": the title) matching the pattern.
inline std::vector<xcb_window_t> visibleWindows(const char* by, const std::string& pattern) {
    return searchWindows({"--onlyvisible", by, pattern});
}

// Waits for a visible window that xdotool finds `by` the pattern; the first.
inline std::optional<xcb_window_t> waitForVisibleWindow(const char* by, const std::string& pattern,
                                                        std::chrono::milliseconds deadline = defaultDeadline) {
    std::optional<xcb_window_t> found;
    waitUntil(
        [&] {
            const auto windows = visibleWindows(by, pattern);
            if (!windows.empty()) found = windows.front();
            return found.has_value();
        },
        deadline);
    return found;
}

// The visible client windows whose WM_CLASS instance name is `name`.
inline std::vector<xcb_window_t> windowsNamed(const std::string& name) { return visibleWindows("--classname", name); }

// Waits for a visible client window of that instance name.
inline std::optional<xcb_window_t> waitForWindowNamed(const std::string& name,
                                                      std::chrono::milliseconds deadline = defaultDeadline) {
    return waitForVisibleWindow("--classname", name, deadline);
}

// Moves the pointer to a root point, as the user would.
inline void movePointer(int x, int y) { run({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}); }

// Whether the server shows a fully transparent cursor now (asked on a
// connection of the test's own).
inline bool displayedCursorIsBlank(X11Connection& queries) {
    xcb_connection_t* c = queries.connection();
    XcbReply<xcb_xfixes_get_cursor_image_reply_t> image(
        xcb_xfixes_get_cursor_image_reply(c, xcb_xfixes_get_cursor_image(c), nullptr));
    if (!image) return false;
    return cursorImageIsBlank({xcb_xfixes_get_cursor_image_cursor_image(image.get()),
                               static_cast<std::size_t>(xcb_xfixes_get_cursor_image_cursor_image_length(image.get()))});
}

// The XInput 2 events of the master devices that the server sends the client
// of `client` now (XCB_INPUT_XI_EVENT_MASK_* bits): its selection on the
// root, which the server tells only that client. None without XInput 2.
inline std::uint32_t selectedMasterEvents(X11Connection& client) {
    xcb_connection_t* c = client.connection();
    if (!client.isOpen() || !xcb_get_extension_data(c, &xcb_input_id)->present) return 0;
    XcbReply<xcb_input_xi_get_selected_events_reply_t> selected(
        xcb_input_xi_get_selected_events_reply(c, xcb_input_xi_get_selected_events(c, client.root()), nullptr));
    if (!selected) return 0;
    for (auto masks = xcb_input_xi_get_selected_events_masks_iterator(selected.get()); masks.rem;
         xcb_input_event_mask_next(&masks)) {
        if (masks.data->deviceid != XCB_INPUT_DEVICE_ALL_MASTER || masks.data->mask_len < 1) continue;
        return xcb_input_event_mask_mask(masks.data)[0];
    }
    return 0;
}

// Whether the client of `client` is sent raw key presses of the master devices now.
inline bool selectsRawKeyPresses(X11Connection& client) {
    return (selectedMasterEvents(client) & XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS) != 0;
}

// Whether the client of `client` is sent raw pointer motion of the master devices now.
inline bool selectsRawPointerMotion(X11Connection& client) {
    return (selectedMasterEvents(client) & XCB_INPUT_XI_EVENT_MASK_RAW_MOTION) != 0;
}

// Whether the X server ($DISPLAY) offers the extension of that name, as it
// answers a connection of the test's own.
inline bool serverOffersExtension(const std::string& name) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    XcbReply<xcb_query_extension_reply_t> reply(xcb_query_extension_reply(
        c, xcb_query_extension(c, static_cast<std::uint16_t>(name.size()), name.c_str()), nullptr));
    const bool offered = reply && reply->present;
    xcb_disconnect(c);
    return offered;
}

// A connection of the test's own, for windows and requests made by hand.
class TestDisplay {
public:
    TestDisplay() : connection_(xcb_connect(nullptr, nullptr)) {
        if (!xcb_connection_has_error(connection_)) screen_ = xcb_setup_roots_iterator(xcb_get_setup(connection_)).data;
    }
    ~TestDisplay() { xcb_disconnect(connection_); }
    TestDisplay(const TestDisplay&) = delete;
    TestDisplay& operator=(const TestDisplay&) = delete;

    bool isOpen() const { return screen_ != nullptr; }
    xcb_connection_t* connection() const { return connection_; }
    xcb_window_t root() const { return screen_->root; }

    xcb_atom_t atom(const char* name) const {
        xcb_intern_atom_reply_t* reply = xcb_intern_atom_reply(
            connection_, xcb_intern_atom(connection_, 0, static_cast<std::uint16_t>(std::strlen(name)), name), nullptr);
        const xcb_atom_t atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        std::free(reply);
        return atom;
    }

    // A window on the root; override-redirect ones bypass the window manager.
    // With blankCursor, the pointer shows a fully transparent cursor over it.
    xcb_window_t createWindow(int x, int y, int width, int height, bool overrideRedirect, bool blankCursor = false) {
        const xcb_window_t window = xcb_generate_id(connection_);
        std::uint32_t mask = XCB_CW_BACK_PIXEL | XCB_CW_OVERRIDE_REDIRECT;
        std::vector<std::uint32_t> values{screen_->white_pixel, overrideRedirect ? 1u : 0u};
        if (blankCursor) {
            const xcb_pixmap_t pixmap = xcb_generate_id(connection_);
            xcb_create_pixmap(connection_, 1, pixmap, screen_->root, 1, 1);
            const xcb_cursor_t cursor = xcb_generate_id(connection_);
            // Mask all zero: no pixel of the cursor is drawn.
            const xcb_gcontext_t gc = xcb_generate_id(connection_);
            const std::uint32_t zero = 0;
            xcb_create_gc(connection_, gc, pixmap, XCB_GC_FOREGROUND, &zero);
            const xcb_rectangle_t all{0, 0, 1, 1};
            xcb_poly_fill_rectangle(connection_, pixmap, gc, 1, &all);
            xcb_create_cursor(connection_, cursor, pixmap, pixmap, 0, 0, 0, 0, 0, 0, 0, 0);
            xcb_free_gc(connection_, gc);
            xcb_free_pixmap(connection_, pixmap);
            mask |= XCB_CW_CURSOR;
            values.push_back(cursor);
        }
        xcb_create_window(connection_, XCB_COPY_FROM_PARENT, window, screen_->root, static_cast<std::int16_t>(x),
                          static_cast<std::int16_t>(y), static_cast<std::uint16_t>(width),
                          static_cast<std::uint16_t>(height), 0, XCB_WINDOW_CLASS_INPUT_OUTPUT, screen_->root_visual,
                          mask, values.data());
        return window;
    }

    void map(xcb_window_t window) {
        xcb_map_window(connection_, window);
        const std::uint32_t above = XCB_STACK_MODE_ABOVE;
        xcb_configure_window(connection_, window, XCB_CONFIG_WINDOW_STACK_MODE, &above);
        sync();
    }

    void destroy(xcb_window_t window) {
        xcb_destroy_window(connection_, window);
        sync();
    }

    void setCardinal(xcb_window_t window, const char* property, std::uint32_t value) {
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom(property), XCB_ATOM_CARDINAL, 32, 1,
                            &value);
        sync();
    }

    void setWindowType(xcb_window_t window, const char* type) {
        const xcb_atom_t value = atom(type);
        xcb_change_property(connection_, XCB_PROP_MODE_REPLACE, window, atom("_NET_WM_WINDOW_TYPE"), XCB_ATOM_ATOM, 32,
                            1, &value);
        sync();
    }

    // Asks the window manager to add or remove a _NET_WM_STATE of a client window.
    void changeState(xcb_window_t window, const char* state, bool add) {
        xcb_client_message_event_t message{};
        message.response_type = XCB_CLIENT_MESSAGE;
        message.format = 32;
        message.window = window;
        message.type = atom("_NET_WM_STATE");
        message.data.data32[0] = add ? 1 : 0;
        message.data.data32[1] = atom(state);
        message.data.data32[3] = 1;  // a normal application
        xcb_send_event(connection_, 0, screen_->root,
                       XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY,
                       reinterpret_cast<const char*>(&message));
        sync();
    }

    // Waits until the server has handled every request sent so far.
    void sync() { std::free(xcb_get_input_focus_reply(connection_, xcb_get_input_focus(connection_), nullptr)); }

private:
    xcb_connection_t* connection_;
    const xcb_screen_t* screen_ = nullptr;
};

}  // namespace wraithly::test_support
