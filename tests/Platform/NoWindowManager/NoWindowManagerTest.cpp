// The window list without a window manager: the root window's children.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "Platform/WindowList.hpp"
#include "Platform/X11Connection.hpp"
#include "Support/X11Session.hpp"

namespace wraithly {
namespace {

using test_support::waitUntil;

// Returns a pointer into the list, or null when no window has that id; the pointer is valid only
// while the list is unchanged.
const WindowInfo* find(const std::vector<WindowInfo>& list, xcb_window_t id) {
    const auto it = std::find_if(list.begin(), list.end(), [id](const WindowInfo& w) { return w.id == id; });
    return it == list.end() ? nullptr : &*it;
}

TEST(NoWindowManager, ListsMappedTopLevelsTopmostFirst) {
    X11Connection connection;
    test_support::TestDisplay display;
    ASSERT_TRUE(connection.isOpen());
    const DisplayLayout layout = readDisplayLayout(connection);

    // xeyes runs as its own process, so its window's owner PID differs from this test's, whose
    // test-display windows carry getpid().
    test_support::ChildProcess xeyes({"xeyes", "-name", "wraithly-bare", "-geometry", "300x200+100+100"});
    const xcb_window_t lower = display.createWindow(500, 500, 200, 100, false);
    display.map(lower);
    const xcb_window_t upper = display.createWindow(600, 200, 300, 150, false);
    display.map(upper);
    // Neither the override-redirect popup nor the never-mapped window may appear in the list.
    const xcb_window_t popup = display.createWindow(0, 0, 50, 50, true);  // override-redirect
    display.map(popup);
    const xcb_window_t unmapped = display.createWindow(0, 0, 50, 50, false);
    display.sync();

    const auto eyes = test_support::waitForWindowNamed("wraithly-bare");
    ASSERT_TRUE(eyes);
    std::vector<WindowInfo> list;
    // Polls because xeyes creates and maps its window in its own time.
    ASSERT_TRUE(waitUntil([&] {
        list = readWindowList(connection);
        return find(list, *eyes) != nullptr;
    }));

    EXPECT_FALSE(find(list, popup));
    EXPECT_FALSE(find(list, unmapped));
    ASSERT_TRUE(find(list, lower) && find(list, upper));
    // The index in the list, where a smaller index means higher in the stacking order.
    const auto position = [&](xcb_window_t id) { return find(list, id) - list.data(); };
    EXPECT_LT(position(upper), position(lower));
    EXPECT_EQ(find(list, upper)->bounds, (DeviceRect{600, 200, 300, 150}));
    EXPECT_EQ(find(list, upper)->ownerPID, getpid());
    EXPECT_EQ(find(list, *eyes)->ownerPID, xeyes.pid());
    // xeyes keeps the 1-pixel border Xt gives it; the bounds include it.
    EXPECT_EQ(find(list, *eyes)->bounds, (DeviceRect{100, 100, 302, 202}));
    // The frame's y is 1080 − (100 + 202) = 778 on the single 1920 × 1080 display. For upper,
    // whose owner PID equals the pid passed in, windowFrame gives no frame.
    EXPECT_EQ(windowFrame(*find(list, *eyes), getpid(), layout), (Rect{100, 778, 302, 202}));
    EXPECT_FALSE(windowFrame(*find(list, upper), getpid(), layout));
}

}  // namespace
}  // namespace wraithly
