#pragma once

// Helpers for tests that run inside scripts/x11-session: child processes
// (client windows, xdotool) started and stopped by process id, waiting with a
// deadline while the Qt event loop runs, and small X requests of our own.

#include <QCoreApplication>
#include <QEventLoop>
#include <QGuiApplication>

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <xcb/xcb.h>

#include <chrono>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <vector>

#include <ostream>

#include "Support/EventLoopStep.hpp"
#include "Model/Geometry.hpp"
#include "Platform/DisplayLayout.hpp"

extern char** environ;

// Readable failure messages for the geometry values.
namespace wraithly {
inline void PrintTo(const Point& p, std::ostream* out) { *out << "(" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const Rect& r, std::ostream* out) {
    *out << "(" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}
inline void PrintTo(const DevicePoint& p, std::ostream* out) { *out << "root (" << p.x << ", " << p.y << ")"; }
inline void PrintTo(const DeviceRect& r, std::ostream* out) {
    *out << "root (" << r.x << ", " << r.y << ", " << r.width << " x " << r.height << ")";
}
}  // namespace wraithly

namespace wraithly::test_support {

using namespace std::chrono_literals;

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
    char name_[16] = "platform-tests";
    char* argv_[2] = {name_, nullptr};
    std::unique_ptr<QCoreApplication> application_;
};

// Polls the condition, running the Qt event loop in between, until it holds
// or the time is up. Answers whether it held.
template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = 15s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        test_support::runEventLoopStep(5ms);
    }
}

// Runs the event loop for a while (to show that something does not happen).
inline void runEventLoop(std::chrono::milliseconds duration) {
    waitUntil([] { return false; }, duration);
}

// A program started without a shell; stopped (SIGTERM, then reaped) when the
// object goes. Its output goes to /dev/null unless captured.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& arguments, int* outputPipe = nullptr) {
        std::vector<char*> argv;
        for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
        argv.push_back(nullptr);
        posix_spawn_file_actions_t actions;
        posix_spawn_file_actions_init(&actions);
        posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
        if (outputPipe) {
            posix_spawn_file_actions_adddup2(&actions, outputPipe[1], 1);
            posix_spawn_file_actions_addclose(&actions, outputPipe[0]);
            posix_spawn_file_actions_addclose(&actions, outputPipe[1]);
        } else {
            posix_spawn_file_actions_addopen(&actions, 1, "/dev/null", O_WRONLY, 0);
        }
        posix_spawn_file_actions_addopen(&actions, 2, "/dev/null", O_WRONLY, 0);
        if (posix_spawnp(&pid_, argv[0], &actions, nullptr, argv.data(), environ) != 0) pid_ = -1;
        posix_spawn_file_actions_destroy(&actions);
    }
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    pid_t pid() const { return pid_; }

    // Waits for the program to end by itself; its exit status, or -1.
    int wait() {
        if (pid_ <= 0) return -1;
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        pid_ = -1;
        return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    }

    void stop() {
        if (pid_ <= 0) return;
        kill(pid_, SIGTERM);
        int status = 0;
        for (int i = 0; i < 200; ++i) {
            if (waitpid(pid_, &status, WNOHANG) == pid_) {
                pid_ = -1;
                return;
            }
            std::this_thread::sleep_for(5ms);
        }
        kill(pid_, SIGKILL);
        waitpid(pid_, &status, 0);
        pid_ = -1;
    }

private:
    pid_t pid_ = -1;
};

// Runs a program to its end; its exit status.
inline int run(const std::vector<std::string>& arguments) {
    ChildProcess child(arguments);
    return child.wait();
}

// Runs a program to its end; what it wrote to its standard output.
inline std::string capture(const std::vector<std::string>& arguments) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    ChildProcess child(arguments, fds);
    close(fds[1]);
    std::string output;
    char buffer[512];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        output.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    child.wait();
    return output;
}

// The visible client windows whose WM_CLASS instance name is `name`.
inline std::vector<xcb_window_t> windowsNamed(const std::string& name) {
    std::istringstream lines(capture({"xdotool", "search", "--onlyvisible", "--classname", name}));
    std::vector<xcb_window_t> windows;
    for (std::string line; std::getline(lines, line);) {
        if (!line.empty()) windows.push_back(static_cast<xcb_window_t>(std::stoul(line)));
    }
    return windows;
}

// Waits for a visible client window of that instance name.
inline std::optional<xcb_window_t> waitForWindowNamed(const std::string& name,
                                                      std::chrono::milliseconds timeout = 10s) {
    std::optional<xcb_window_t> found;
    waitUntil(
        [&] {
            const auto windows = windowsNamed(name);
            if (!windows.empty()) found = windows.front();
            return found.has_value();
        },
        timeout);
    return found;
}

inline void movePointer(int x, int y) { run({"xdotool", "mousemove", std::to_string(x), std::to_string(y)}); }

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
