// The virtual desktop the X11 tests run in: a window manager that lists
// client windows, and a compositor.
#include <gtest/gtest.h>
#include <xcb/xcb.h>

#include <array>
#include <chrono>
#include <cstdio>
#include <cstdlib>
#include <memory>
#include <string>
#include <thread>

namespace {

std::string capture(const std::string& command) {
    std::string out;
    std::unique_ptr<FILE, int (*)(FILE*)> pipe(popen(command.c_str(), "r"), pclose);
    if (!pipe) return out;
    std::array<char, 512> buffer{};
    while (fgets(buffer.data(), buffer.size(), pipe.get())) out += buffer.data();
    return out;
}

TEST(VirtualDesktop, ClientWindowAppearsInTheStackingList) {
    ASSERT_NE(std::getenv("DISPLAY"), nullptr);
    // Starts xmessage in the background and records its process id in a file, so the later kill
    // can find it.
    std::system("xmessage -name wraithly-smoke 'hello' >/dev/null 2>&1 & echo $! > /tmp/wraithly-smoke.pid");
    std::string found;
    // Polls up to 100 times at 50 ms intervals, about five seconds, until xdotool prints a window
    // id.
    for (int i = 0; i < 100 && found.empty(); ++i) {
        std::this_thread::sleep_for(std::chrono::milliseconds(50));
        found = capture("xdotool search --classname wraithly-smoke 2>/dev/null");
    }
    // Reads the stacking list before xmessage is killed, while its window is still managed.
    const std::string stacking = capture("xprop -root _NET_CLIENT_LIST_STACKING");
    std::system("kill $(cat /tmp/wraithly-smoke.pid) 2>/dev/null; rm -f /tmp/wraithly-smoke.pid");
    // Asserts only after cleanup, because a failing ASSERT returns at once and would leave
    // xmessage running.
    ASSERT_FALSE(found.empty()) << "xmessage never mapped";
    // xdotool prints decimal ids; xprop prints hexadecimal ones.
    char hex[32];
    // std::stoul stops at the first non-digit, so only the first id found is used; for example,
    // 4194311 becomes "0x400007".
    std::snprintf(hex, sizeof hex, "0x%lx", std::stoul(found));
    EXPECT_NE(stacking.find(hex), std::string::npos) << stacking << " lacks " << hex;
}

TEST(VirtualDesktop, CompositorOwnsItsSelection) {
    // Connects to the default display and disconnects when the test leaves scope.
    std::unique_ptr<xcb_connection_t, void (*)(xcb_connection_t*)> connection(xcb_connect(nullptr, nullptr),
                                                                              xcb_disconnect);
    ASSERT_EQ(xcb_connection_has_error(connection.get()), 0);
    const std::string name = "_NET_WM_CM_S0";
    xcb_window_t owner = XCB_NONE;
    // Polls with the same five-second budget, since the compositor may not yet own the selection
    // when the test starts.
    for (int i = 0; i < 100 && owner == XCB_NONE; ++i) {
        auto* atom = xcb_intern_atom_reply(connection.get(),
                                           xcb_intern_atom(connection.get(), 0, name.size(), name.c_str()), nullptr);
        ASSERT_NE(atom, nullptr);
        auto* reply = xcb_get_selection_owner_reply(connection.get(),
                                                    xcb_get_selection_owner(connection.get(), atom->atom), nullptr);
        // A missing reply counts as no owner; both replies are malloc'd by xcb and freed here.
        owner = reply ? reply->owner : XCB_NONE;
        free(reply);
        free(atom);
        if (owner == XCB_NONE) std::this_thread::sleep_for(std::chrono::milliseconds(50));
    }
    EXPECT_NE(owner, static_cast<xcb_window_t>(XCB_NONE));
}

}  // namespace
