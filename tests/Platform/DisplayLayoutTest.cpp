// Display list and the conversions between root pixels and global points.
#include <gtest/gtest.h>

#include <QGuiApplication>
#include <QScreen>

#include <cmath>
#include <limits>

#include "Overlay/Projection/DisplayGeometry.hpp"
#include "Platform/DisplayLayout.hpp"
#include "Platform/X11Connection.hpp"
#include "Support/X11Session.hpp"

namespace wraithly {
namespace {

// A primary of 1440 x 900 pixels at the root's origin, a second display to
// its right whose top lies 200 pixels lower, and a third above the primary.
DisplayLayout threeDisplays(double scale) {
    // Displays are given as id, name and root-pixel rectangle (x, y, width, height), with the
    // first entry as the primary; scale is device pixels per point.
    return DisplayLayout(
        {{1, "PRIMARY", {0, 0, 1440, 900}}, {2, "RIGHT", {1440, 200, 1920, 1080}}, {3, "ABOVE", {0, -600, 800, 600}}},
        scale);
}

TEST(DisplayLayout, ConvertsRootPointsToGlobalPoints) {
    struct Case {
        double scale;
        DevicePoint root;
        Point global;
    };
    // The cases follow x = (rootX − primaryX) / scale and y = (primaryY + primaryHeight − rootY) /
    // scale, so y grows upwards from the primary's bottom edge; for example, (2000, 1000) at scale
    // 1 gives (2000, 900 − 1000) = (2000, −100).
    const Case cases[] = {
        {1, {0, 0}, {0, 900}},                                           // the primary's top-left corner
        {1, {0, 900}, {0, 0}},                                           // its bottom-left corner is the origin
        {1, {100, 850}, {100, 50}},    {1, {2000, 1000}, {2000, -100}},  // on the lower display to the right
        {1, {400, -300}, {400, 1200}},                                   // above the primary
        {2, {100, 850}, {50, 25}},                                       // two device pixels per point
        {2, {1440, 200}, {720, 350}},
    };
    for (const Case& c : cases) {
        const DisplayLayout layout = threeDisplays(c.scale);
        EXPECT_EQ(layout.globalFromRoot(c.root), c.global) << c.root.x << "," << c.root.y << " σ " << c.scale;
    }
}

TEST(DisplayLayout, PrimaryOffTheRootOriginStillHasTheGlobalOrigin) {
    // The primary sits right of another display: its bottom-left is still (0, 0).
    const DisplayLayout layout({{1, "P", {1920, 100, 1280, 1024}}, {2, "L", {0, 0, 1920, 1200}}});
    // The first display given is the primary even though another one sits at the root origin; L's
    // frame y is 100 + 1024 − (0 + 1200) = −76, and its x is 0 − 1920.
    EXPECT_EQ(layout.frames()[0], (Rect{0, 0, 1280, 1024}));
    EXPECT_EQ(layout.frames()[1], (Rect{-1920, -76, 1920, 1200}));
    EXPECT_EQ(layout.globalFromRoot(DevicePoint{1920, 1124}), (Point{0, 0}));
    EXPECT_EQ(layout.globalFromRoot(DevicePoint{0, 0}), (Point{-1920, 1124}));
}

TEST(DisplayLayout, FramesPrimaryFirstInPoints) {
    // Each frame's y is its bottom edge measured up from the primary's bottom: for RIGHT it is 900
    // − (200 + 1080) = −380, and at scale 2 every value is halved.
    EXPECT_EQ(threeDisplays(1).frames(),
              (std::vector<Rect>{{0, 0, 1440, 900}, {1440, -380, 1920, 1080}, {0, 900, 800, 600}}));
    EXPECT_EQ(threeDisplays(2).frames(),
              (std::vector<Rect>{{0, 0, 720, 450}, {720, -190, 960, 540}, {0, 450, 400, 300}}));
}

TEST(DisplayLayout, WindowBoundsBecomeGlobalFrames) {
    struct Case {
        double scale;
        DeviceRect bounds;
        Rect frame;
    };
    // A bounds rectangle with a negative extent is normalised first: x 500 with width −400 spans
    // 100 to 500. The frame's y is then 900 − (50 + 300) = 550.
    const Case cases[] = {
        {1, {100, 50, 400, 300}, {100, 550, 400, 300}},
        {1, {500, 50, -400, 300}, {100, 550, 400, 300}},   // negative width: origin at the other edge
        {1, {100, 350, 400, -300}, {100, 550, 400, 300}},  // negative height likewise
        {1, {1500, 300, 200, 100}, {1500, 500, 200, 100}},
        {2, {100, 50, 400, 300}, {50, 275, 200, 150}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(threeDisplays(c.scale).globalFromRoot(c.bounds), c.frame)
            << c.bounds.x << "," << c.bounds.y << " " << c.bounds.width << "x" << c.bounds.height;
    }
}

// A root point, in global points and then in the coordinates of the display's
// own overlay (origin at its top-left, y downwards), as the overlay takes it.
TEST(DisplayLayout, DisplayLocalPointsStartAtTheDisplaysTopLeft) {
    // localPoint measures y down from the frame's top: root (1540, 210) becomes global (100, 690),
    // RIGHT's top is −380 + 1080 = 700, so the local y is 700 − 690 = 10.
    const auto displayLocal = [](const DisplayLayout& layout, std::size_t display, DevicePoint root) {
        return localPoint(layout.globalFromRoot(root), layout.frame(layout.displays()[display]));
    };
    const DisplayLayout one = threeDisplays(1);
    EXPECT_EQ(displayLocal(one, 1, {1540, 210}), (Point{100, 10}));
    EXPECT_EQ(displayLocal(one, 2, {10, -590}), (Point{10, 10}));
    const DisplayLayout two = threeDisplays(2);
    EXPECT_EQ(displayLocal(two, 1, {1540, 210}), (Point{50, 5}));
}

TEST(DisplayLayout, WithoutDisplaysTheZeroRectangleIsThePrimary) {
    // With no displays, the primary rectangle is all zeros, so a root point keeps its x and only
    // has its y negated.
    const DisplayLayout layout;
    EXPECT_TRUE(layout.frames().empty());
    EXPECT_EQ(layout.primaryGeometry(), DeviceRect{});
    EXPECT_EQ(layout.globalFromRoot(DevicePoint{10, 20}), (Point{10, -20}));
}

TEST(DisplayLayout, UnusableScaleCountsAsOne) {
    constexpr double nan = std::numeric_limits<double>::quiet_NaN();
    constexpr double infinity = std::numeric_limits<double>::infinity();
    // Zero, negative, NaN and infinite scales each give a layout whose scale is 1.
    for (double scale : {0.0, -2.0, nan, infinity}) {
        EXPECT_EQ(DisplayLayout({}, scale).scale(), 1) << scale;
    }
}

TEST(DisplayLayout, CommonScaleIsThePrimarysWhenAllAgree) {
    struct Case {
        std::vector<double> ratios;
        double scale;
    };
    // An empty list, any disagreement, or a non-positive ratio each give 1; {2, 1} and {1, 2} both
    // give 1, whichever ratio comes first.
    const Case cases[] = {
        {{}, 1}, {{2}, 2}, {{2, 2, 2}, 2}, {{2, 1}, 1}, {{1, 2}, 1}, {{1.5, 1.5}, 1.5}, {{0, 0}, 1}, {{-1}, 1},
    };
    for (const Case& c : cases) EXPECT_EQ(commonDeviceScale(c.ratios), c.scale);
}

TEST(DisplayLayout, PrimaryMovesToTheFrontKeepingTheOthersInOrder) {
    const std::vector<NativeDisplay> displays{{1, "A", {}}, {2, "B", {}}, {3, "C", {}}};
    const auto ids = [](const std::vector<NativeDisplay>& list) {
        std::vector<std::uint32_t> result;
        for (const auto& display : list) result.push_back(display.id);
        return result;
    };
    // An index past the end, as 7 here, leaves the order as it was, the same as index 0.
    EXPECT_EQ(ids(primaryFirst(displays, 0)), (std::vector<std::uint32_t>{1, 2, 3}));
    EXPECT_EQ(ids(primaryFirst(displays, 2)), (std::vector<std::uint32_t>{3, 1, 2}));
    EXPECT_EQ(ids(primaryFirst(displays, 7)), (std::vector<std::uint32_t>{1, 2, 3}));
}

// Expects the test X server to present one 1920 × 1080 monitor through RANDR, with a non-zero id.
TEST(DisplayLayout, ReadsTheVirtualDesktopsOneMonitor) {
    test_support::ScopedApplication application(test_support::ScopedApplication::Kind::gui);
    X11Connection connection;
    ASSERT_TRUE(connection.isOpen());
    EXPECT_TRUE(connection.extensions().randr);
    const DisplayLayout layout = readDisplayLayout(connection);
    ASSERT_EQ(layout.displays().size(), 1u);
    EXPECT_EQ(layout.displays()[0].geometry, (DeviceRect{0, 0, 1920, 1080}));
    EXPECT_EQ(layout.frames(), (std::vector<Rect>{{0, 0, 1920, 1080}}));
    EXPECT_NE(layout.displays()[0].id, 0u);

    // Qt, which places the overlay, sees the same screen.
    if (!QGuiApplication::primaryScreen()) GTEST_SKIP() << "another test's application has no screens";
    // Qt's integer QRect for the primary screen is converted to a DeviceRect so it can be compared
    // with the RANDR reading.
    const QRect native = QGuiApplication::primaryScreen()->geometry();
    EXPECT_EQ((DeviceRect{double(native.x()), double(native.y()), double(native.width()), double(native.height())}),
              layout.displays()[0].geometry);
}

// A display name with no server behind it gives a closed connection with no descriptor; reading
// the layout and processing events on it must both return without throwing.
TEST(DisplayLayout, ClosedConnectionGivesNoDisplaysAndDoesNotThrow) {
    X11Connection connection(":987654");
    EXPECT_FALSE(connection.isOpen());
    EXPECT_EQ(connection.fileDescriptor(), -1);
    EXPECT_TRUE(readDisplayLayout(connection).displays().empty());
    connection.processPendingEvents();
}

}  // namespace
}  // namespace wraithly
