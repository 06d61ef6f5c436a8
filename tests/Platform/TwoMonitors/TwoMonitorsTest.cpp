// Two displays side by side (RandR monitors LEFT and RIGHT, 1920 x 1080 each).
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <unistd.h>

#include <algorithm>

#include "Overlay/Projection/DisplayGeometry.hpp"
#include "Platform/DisplayLayout.hpp"
#include "Platform/PointerLocation.hpp"
#include "Platform/WindowList.hpp"
#include "Platform/X11Connection.hpp"
#include "Support/X11Session.hpp"

namespace wraithly {
namespace {

using test_support::movePointer;
using test_support::waitUntil;

// The RandR monitors as global rectangles (x, y, width, height); RIGHT starts where LEFT's 1920
// pixels end.
const Rect leftFrame{0, 0, 1920, 1080};
const Rect rightFrame{1920, 0, 1920, 1080};

// Qt gives screen geometry in device-independent pixels. Multiplying by devicePixelRatio gives
// device pixels, comparable with what is read from the X server; at ratio 1 the rectangle is
// unchanged.
DeviceRect nativeGeometry(const QScreen* screen) {
    const QRect r = screen->geometry();
    const double ratio = screen->devicePixelRatio();
    return {r.x() * ratio, r.y() * ratio, r.width() * ratio, r.height() * ratio};
}

TEST(TwoMonitors, DisplaysArePrimaryFirstAsQtSeesThem) {
    test_support::ScopedApplication application(test_support::ScopedApplication::Kind::gui);
    X11Connection connection;
    ASSERT_TRUE(connection.isOpen());
    // Displays come primary first, so LEFT, the primary, is at index 0.
    const DisplayLayout layout = readDisplayLayout(connection);
    ASSERT_EQ(layout.displays().size(), 2u);
    EXPECT_EQ(layout.displays()[0].name, "LEFT");
    EXPECT_EQ(layout.displays()[1].name, "RIGHT");
    EXPECT_NE(layout.displays()[0].id, layout.displays()[1].id);
    EXPECT_EQ(layout.frames(), (std::vector<Rect>{leftFrame, rightFrame}));

    // The overlay's screens: the same rectangles, the same primary.
    const QList<QScreen*> screens = QGuiApplication::screens();
    ASSERT_EQ(screens.size(), 2);
    // Qt's primary screen must match display 0. The other display only has to be somewhere in Qt's
    // list, since the order of Qt's screens is not checked.
    EXPECT_EQ(nativeGeometry(QGuiApplication::primaryScreen()), layout.displays()[0].geometry);
    std::vector<DeviceRect> qtRects;
    for (const QScreen* screen : screens) qtRects.push_back(nativeGeometry(screen));
    EXPECT_NE(std::find(qtRects.begin(), qtRects.end(), layout.displays()[1].geometry), qtRects.end());
    std::vector<double> ratios;
    for (const QScreen* screen : screens) ratios.push_back(screen->devicePixelRatio());
    // Both ratios are 1, so their common scale is 1.
    EXPECT_EQ(commonDeviceScale(ratios), 1);
}

// Global points count y upward from the bottom of the 1080-high layout: root y 300 gives 780, and
// 1079 gives 1. Local points are root coordinates relative to the display's frame: x 2500 on RIGHT
// gives 2500 − 1920 = 580.
TEST(TwoMonitors, PointerOnEitherDisplayInGlobalPoints) {
    X11Connection connection;
    const DisplayLayout layout = readDisplayLayout(connection);
    struct Case {
        int x, y;
        Point global;
        Rect frame;
        Point local;
    };
    const Case cases[] = {
        {2500, 300, {2500, 780}, rightFrame, {580, 300}}, {100, 1079, {100, 1}, leftFrame, {100, 1079}},
        {1919, 0, {1919, 1080}, leftFrame, {1919, 0}},  // top edge: the left display at distance 0
        {1920, 540, {1920, 540}, rightFrame, {0, 540}},   {3839, 1079, {3839, 1}, rightFrame, {1919, 1079}},
    };
    for (const Case& c : cases) {
        movePointer(c.x, c.y);
        // The pointer moves asynchronously, so the location is read until it equals the expected
        // point, and a position left over from the previous case is not taken.
        const std::optional<Point> seen = test_support::readUntil(
            [&] { return readPointerLocation(connection, layout); }, [&](const auto& p) { return p == c.global; });
        ASSERT_EQ(seen, c.global) << c.x << "," << c.y;
        const Rect frame = displayFrameContaining(*seen, layout.frames());
        EXPECT_EQ(frame, c.frame) << c.x << "," << c.y;
        // Where the display's own overlay has the pointer.
        EXPECT_EQ(localPoint(layout.globalFromRoot(*readPointerRootLocation(connection)), frame), c.local);
    }
}

TEST(TwoMonitors, WindowsCountForTheDisplayTheyAreOn) {
    X11Connection connection;
    test_support::TestDisplay display;
    const DisplayLayout layout = readDisplayLayout(connection);
    // An 80x24 xterm placed at x 2100, inside RIGHT, which starts at 1920.
    test_support::ChildProcess xterm({"xterm", "-name", "wraithly-right", "-geometry", "80x24+2100+100"});
    const auto term = test_support::waitForWindowNamed("wraithly-right");
    ASSERT_TRUE(term);

    std::vector<WindowInfo> list;
    ASSERT_TRUE(waitUntil([&] {
        list = readWindowList(connection);
        return std::any_of(list.begin(), list.end(), [&](const WindowInfo& w) { return w.id == *term; });
    }));
    const auto entry = std::find_if(list.begin(), list.end(), [&](const WindowInfo& w) { return w.id == *term; });
    // The frame is in global points: the window's top at root y 100 becomes maxY 1080 − 100 = 980.
    const auto frame = windowFrame(*entry, getpid(), layout);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->x, 2100);
    EXPECT_EQ(frame->maxY(), 980);
    // The window counts only for the display it is on: RIGHT's environment lists its frame, and
    // LEFT's lists none.
    EXPECT_EQ(spawnEnvironment(list, getpid(), layout, rightFrame).windowFrames, std::vector<Rect>{*frame});
    EXPECT_TRUE(spawnEnvironment(list, getpid(), layout, leftFrame).windowFrames.empty());

    // Full screen on the right display only.
    display.changeState(*term, "_NET_WM_STATE_FULLSCREEN", true);
    // Waits until the window manager has made the window full screen, which shows as bounds of one
    // whole display.
    ASSERT_TRUE(waitUntil([&] {
        list = readWindowList(connection);
        const auto it = std::find_if(list.begin(), list.end(), [&](const WindowInfo& w) { return w.id == *term; });
        return it != list.end() && it->bounds && it->bounds->width == 1920 && it->bounds->height == 1080;
    }));
    EXPECT_TRUE(spawnEnvironment(list, getpid(), layout, rightFrame).isFullScreen);
    EXPECT_FALSE(spawnEnvironment(list, getpid(), layout, leftFrame).isFullScreen);
}

}  // namespace
}  // namespace wraithly
