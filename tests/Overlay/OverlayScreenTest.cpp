/*
 * Checks overlayScreens, which makes one panel per usable display of a DisplayLayout. The first
 * listed display becomes the origin of the global points, and each panel keeps its native device
 * rectangle. Identifiers are the outputs' own, or the panels' positions when any of them is zero
 * or repeated.
 */
#include <gtest/gtest.h>

#include <limits>

#include "Overlay/OverlayScreen.hpp"

namespace wraithly {
namespace {

// Collects the panel identifiers in panel order, so a case compares order and values at once.
std::vector<std::uint32_t> idsOf(const std::vector<OverlayScreen>& screens) {
    std::vector<std::uint32_t> ids;
    for (const OverlayScreen& screen : screens) ids.push_back(screen.geometry.id);
    return ids;
}

TEST(OverlayScreens, FollowTheLayoutPrimaryFirstInGlobalPoints) {
    // RIGHT is listed first, so it becomes the origin. LEFT, at device x 0, moves to -1920 while
    // its native rectangle stays at 0.
    const DisplayLayout layout({{70, "RIGHT", {1920, 0, 1920, 1080}}, {60, "LEFT", {0, 0, 1920, 1080}}});
    const auto screens = overlayScreens(layout);
    ASSERT_EQ(screens.size(), 2u);
    EXPECT_EQ(screens[0].geometry, (DisplayGeometry{70, {0, 0, 1920, 1080}}));
    EXPECT_EQ(screens[1].geometry, (DisplayGeometry{60, {-1920, 0, 1920, 1080}}));
    EXPECT_EQ(screens[1].native, (DeviceRect{0, 0, 1920, 1080}));
    EXPECT_EQ(geometries(screens)[1].id, 60u);
}

TEST(OverlayScreens, IdentifiersOfOneListAreUnique) {
    struct Case {
        const char* name;
        std::vector<NativeDisplay> displays;
        std::vector<std::uint32_t> ids;
    };
    // In the second case the valid 7 is replaced as well: the fallback to positions applies to the
    // whole list, not just to the clashing entries.
    const Case cases[] = {
        {"distinct outputs keep theirs", {{5, "A", {0, 0, 100, 100}}, {9, "B", {100, 0, 100, 100}}}, {5, 9}},
        {"two without an output: positions for all",
         {{0, "A", {0, 0, 100, 100}}, {0, "B", {100, 0, 100, 100}}, {7, "C", {200, 0, 100, 100}}},
         {0, 1, 2}},
        {"an identifier equal to another's: positions for all",
         {{1, "A", {0, 0, 100, 100}}, {1, "B", {100, 0, 100, 100}}},
         {0, 1}},
    };
    for (const Case& c : cases) {
        EXPECT_EQ(idsOf(overlayScreens(DisplayLayout(c.displays))), c.ids) << c.name;
    }
}

TEST(OverlayScreens, MirroredAndUnusableDisplaysGetNoPanel) {
    const double nan = std::numeric_limits<double>::quiet_NaN();
    // MIRROR repeats A's rectangle, EMPTY has zero width and BROKEN has a NaN origin. The two
    // displays left keep their own unique identifiers, 1 and 5.
    const DisplayLayout layout({{1, "A", {0, 0, 100, 100}},
                                {2, "MIRROR", {0, 0, 100, 100}},
                                {3, "EMPTY", {100, 0, 0, 100}},
                                {4, "BROKEN", {nan, 0, 100, 100}},
                                {5, "B", {100, 0, 100, 100}}});
    EXPECT_EQ(idsOf(overlayScreens(layout)), (std::vector<std::uint32_t>{1, 5}));
    // An empty layout gives no panels rather than failing.
    EXPECT_TRUE(overlayScreens(DisplayLayout()).empty());
}

}  // namespace
}  // namespace wraithly
