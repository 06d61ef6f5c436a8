// Whether the pointer counts as visible: the platform's cursor image, the
// typing allowance, and both together on the virtual desktop.
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <vector>

#include "Platform/CursorImageMonitor.hpp"
#include "Platform/CursorVisibilityResolver.hpp"
#include "Platform/KeyPressMonitor.hpp"
#include "Support/X11Session.hpp"

namespace wraithly {
namespace {

using namespace std::chrono_literals;
using test_support::movePointer;
using test_support::run;
using test_support::waitUntil;

constexpr double never = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct Step {
    bool rawVisible;
    double idle;
    bool visible;
};

void expectSequence(const char* what, const std::vector<Step>& steps) {
    CursorVisibilityResolver resolver;
    for (std::size_t i = 0; i < steps.size(); ++i) {
        EXPECT_EQ(resolver.resolve(steps[i].rawVisible, steps[i].idle), steps[i].visible) << what << ", step " << i;
        EXPECT_EQ(resolver.previousRawVisibility, steps[i].rawVisible) << what << ", step " << i;
    }
}

TEST(CursorVisibilityResolver, HidingRightAfterAKeyPressStillCountsAsVisible) {
    expectSequence("hidden 0.3 s after a key, then kept while hidden",
                   {{true, never, true}, {false, 0.3, true}, {false, 5, true}, {false, 60, true}});
    expectSequence("shown again, then hidden with no key for 2 s",
                   {{true, 0.1, true}, {false, 0.3, true}, {true, 3, true}, {false, 2, false}, {false, 0.1, false}});
    expectSequence("already hidden at the first resolution, key 0.2 s ago", {{false, 0.2, true}, {false, 9, true}});
    expectSequence("already hidden at the first resolution, no key", {{false, never, false}, {false, 0.1, false}});
}

TEST(CursorVisibilityResolver, TheAllowanceIsJudgedAtTheFirstHiddenResolutionOnly) {
    struct Case {
        double idle;
        bool visible;
    };
    const Case cases[] = {{0, true}, {0.75, true}, {0.76, false}, {-0.01, false}, {nan, false}, {never, false}};
    for (const Case& c : cases) {
        CursorVisibilityResolver resolver;
        resolver.resolve(true, never);
        EXPECT_EQ(resolver.resolve(false, c.idle), c.visible) << "idle " << c.idle;
        EXPECT_EQ(resolver.keepsVisibleForTextEntry, c.visible) << "idle " << c.idle;
        // A key press while it stays hidden changes nothing.
        EXPECT_EQ(resolver.resolve(false, 0.1), c.visible) << "idle " << c.idle;
    }
}

TEST(CursorVisibilityResolver, ShowingThePointerClearsTheAllowance) {
    CursorVisibilityResolver resolver;
    resolver.resolve(false, 0.1);
    ASSERT_TRUE(resolver.keepsVisibleForTextEntry);
    EXPECT_TRUE(resolver.resolve(true, never));
    EXPECT_EQ(resolver, (CursorVisibilityResolver{false, true}));
    EXPECT_NE(CursorVisibilityResolver{}, (CursorVisibilityResolver{false, false}));
}

TEST(CursorImage, BlankOnlyWhenEveryPixelIsFullyTransparent) {
    struct Case {
        std::vector<std::uint32_t> pixels;
        bool blank;
    };
    const Case cases[] = {
        {{}, true},
        {{0x00000000, 0x00ffffff, 0x00123456}, true},  // colour without alpha draws nothing
        {{0x00000000, 0x01000000}, false},             // the faintest pixel shows
        {{0xff000000}, false},
        {{0x80ffffff, 0x00000000}, false},
    };
    for (const Case& c : cases) EXPECT_EQ(cursorImageIsBlank(c.pixels), c.blank) << c.pixels.size();
}

// A window with an invisible cursor in the top-left corner of the screen.
class BlankCursorWindow : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(display.isOpen());
        ASSERT_TRUE(connection.isOpen());
        window = display.createWindow(0, 0, 400, 400, true, true);
        display.map(window);
        movePointer(1000, 700);
    }
    void TearDown() override {
        if (display.isOpen()) display.destroy(window);
    }

    test_support::TestDisplay display;
    X11Connection connection;
    xcb_window_t window = XCB_NONE;
};

TEST_F(BlankCursorWindow, PointerOverItCountsAsHiddenByThePlatform) {
    // XFIXES is there, so the cursor image can be read.
    ASSERT_TRUE(test_support::serverOffersExtension("XFIXES"));
    CursorImageMonitor cursor(connection);
    EXPECT_TRUE(waitUntil([&] { return cursor.isPointerVisible(); }));
    for (int round = 0; round < 2; ++round) {  // the second time from the cache
        movePointer(200, 200);
        EXPECT_TRUE(waitUntil([&] { return !cursor.isPointerVisible(); })) << "round " << round;
        movePointer(1000, 700);
        EXPECT_TRUE(waitUntil([&] { return cursor.isPointerVisible(); })) << "round " << round;
    }
}

TEST_F(BlankCursorWindow, TypingJustBeforeTheCursorVanishesKeepsItVisible) {
    CursorImageMonitor cursor(connection);
    KeyPressMonitor keys(connection);
    ASSERT_TRUE(test_support::selectsRawKeyPresses(connection));
    CursorVisibilityResolver resolver;
    const auto sampleVisible = [&] {
        return resolver.resolve(cursor.isPointerVisible(), keys.secondsSinceLastKeyPress());
    };
    ASSERT_TRUE(waitUntil([&] { return cursor.isPointerVisible(); }));
    EXPECT_TRUE(sampleVisible());

    // A key goes down, then the pointer turns blank: still visible, and it stays so.
    // The key and the move go in one command; on a busy machine the pointer may
    // still turn blank too long after the key, and then it is shown again and
    // the pair tried anew.
    bool blankJustAfterTheKey = false;
    for (int attempt = 0; attempt < 10 && !blankJustAfterTheKey; ++attempt) {
        movePointer(1000, 700);
        ASSERT_TRUE(waitUntil([&] { return cursor.isPointerVisible(); }));
        EXPECT_TRUE(sampleVisible());
        run({"xdotool", "key", "shift", "mousemove", "200", "200"});
        ASSERT_TRUE(waitUntil([&] { return !cursor.isPointerVisible(); }));
        blankJustAfterTheKey = keys.secondsSinceLastKeyPress() <= 0.5;
    }
    ASSERT_TRUE(blankJustAfterTheKey);
    EXPECT_TRUE(sampleVisible());
    test_support::runEventLoop(900ms);
    EXPECT_TRUE(sampleVisible());

    // Shown again; then blank with no key for a while: hidden.
    movePointer(1000, 700);
    ASSERT_TRUE(waitUntil([&] { return cursor.isPointerVisible(); }));
    EXPECT_TRUE(sampleVisible());
    ASSERT_GT(keys.secondsSinceLastKeyPress(), 0.75);
    movePointer(200, 200);
    ASSERT_TRUE(waitUntil([&] { return !cursor.isPointerVisible(); }));
    EXPECT_FALSE(sampleVisible());
    EXPECT_FALSE(sampleVisible());
}

TEST(CursorImageMonitor, WithoutAConnectionThePointerCountsAsVisible) {
    X11Connection closed(":987654");
    // No server there, so no XFIXES.
    ASSERT_FALSE(closed.isOpen());
    CursorImageMonitor cursor(closed);
    EXPECT_TRUE(cursor.isPointerVisible());
}

}  // namespace
}  // namespace wraithly
