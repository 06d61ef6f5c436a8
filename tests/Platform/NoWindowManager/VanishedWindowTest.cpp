// Reading or stacking against another client's window that is gone meets
// errors the program expects: they stay quiet, while an unexpected error on
// the same connection is still reported.
#include <gtest/gtest.h>

#include <algorithm>
#include <functional>
#include <string>
#include <vector>

#include "Overlay/XRender/OverlayWindow.hpp"
#include "Overlay/XRender/XRenderContext.hpp"
#include "Support/CollectedFailures.hpp"
#include "Platform/WindowList.hpp"
#include "Platform/X11Connection.hpp"
#include "Platform/X11Properties.hpp"
#include "Support/X11Session.hpp"

namespace wraithly {
namespace {

void settle(X11Connection& connection) {
    connection.reply(xcb_get_input_focus_reply, xcb_get_input_focus(connection.connection()));
    connection.processPendingEvents();
}

void setWindowProperty(test_support::TestDisplay& display, xcb_window_t window, const char* name,
                       const std::vector<xcb_window_t>& value) {
    xcb_change_property(display.connection(), XCB_PROP_MODE_REPLACE, window, display.atom(name), XCB_ATOM_WINDOW, 32,
                        static_cast<std::uint32_t>(value.size()), value.data());
}

// A stand-in for a window manager's announcements on the root, whose stacking
// list names the given windows (bottom to top); removed when it goes.
class StandInWindowManager {
public:
    StandInWindowManager(test_support::TestDisplay& display, const std::vector<xcb_window_t>& stacking)
        : display_(display), check_(display.createWindow(0, 0, 1, 1, true)) {
        setWindowProperty(display_, check_, "_NET_SUPPORTING_WM_CHECK", {check_});
        setWindowProperty(display_, display_.root(), "_NET_SUPPORTING_WM_CHECK", {check_});
        setWindowProperty(display_, display_.root(), "_NET_CLIENT_LIST_STACKING", stacking);
        display_.sync();
    }
    ~StandInWindowManager() {
        for (const char* name : {"_NET_SUPPORTING_WM_CHECK", "_NET_CLIENT_LIST_STACKING"}) {
            xcb_delete_property(display_.connection(), display_.root(), display_.atom(name));
        }
        display_.destroy(check_);
    }
    StandInWindowManager(const StandInWindowManager&) = delete;
    StandInWindowManager& operator=(const StandInWindowManager&) = delete;

private:
    test_support::TestDisplay& display_;
    xcb_window_t check_;
};

TEST(VanishedWindows, ErrorsAboutThemStayQuietWhileOthersAreReported) {
    test_support::TestDisplay display;
    ASSERT_TRUE(display.isOpen());
    const xcb_window_t live = display.createWindow(100, 100, 200, 100, false);
    display.map(live);
    // Another client's window, destroyed before the program gets to it.
    const xcb_window_t gone = display.createWindow(300, 300, 200, 100, false);
    display.map(gone);
    display.destroy(gone);

    struct Case {
        const char* name;
        std::function<void(X11Connection&)> meetVanishedWindow;
    };
    const std::vector<Case> cases{
        {"the window manager's stacking list names it",
         [&](X11Connection& connection) {
             StandInWindowManager manager(display, {gone, live});
             const std::vector<WindowInfo> list = readWindowList(connection);
             ASSERT_EQ(list.size(), 1u);
             EXPECT_EQ(list.front().id, live);
         }},
        {"one of its properties is read",
         [&](X11Connection& connection) {
             EXPECT_FALSE(firstProperty32(connection, gone, connection.atoms().netWmPid, XCB_ATOM_CARDINAL));
         }},
        {"an overlay window is stacked above it",
         [&](X11Connection& connection) {
             XRenderContext context(connection);
             ASSERT_TRUE(context.isUsable());
             const xcb_window_t window = createOverlayWindow(context, 0, 0, 10, 10, true, gone);
             xcb_destroy_window(connection.connection(), window);
         }},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::CollectedFailures collected;
        X11Connection connection;
        ASSERT_TRUE(connection.isOpen());
        c.meetVanishedWindow(connection);
        settle(connection);
        // Then a real mistake on the same connection: only that one is reported.
        xcb_map_window(connection.connection(), gone);
        settle(connection);
        EXPECT_EQ(collected.whats(), std::vector<std::string>{"X request MapWindow failed with BadWindow"});
    }
    display.destroy(live);
}

}  // namespace
}  // namespace wraithly
