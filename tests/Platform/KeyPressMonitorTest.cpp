// Seconds since the last key press, from XInput 2 raw key events.
#include <gtest/gtest.h>

#include <cmath>
#include <optional>

#include "Platform/KeyPressMonitor.hpp"
#include "Platform/PointerLocation.hpp"
#include "Platform/X11EventNotifier.hpp"
#include "Support/X11Session.hpp"

namespace wraithly {
namespace {

using test_support::run;
using test_support::waitUntil;

TEST(KeyPressUptime, DatesAnEventBackByItsAgeOnTheServersClock) {
    struct Case {
        const char* what;
        double now;
        std::uint32_t serverTime;
        double expected;
    };
    const Case cases[] = {
        {"same clock, 120 ms old", 1000.5, 1000380, 1000.38},
        {"same clock, 5 s old", 1000.5, 995500, 995.5},
        {"older than 5 s: now", 1000.5, 995000, 1000.5},
        {"from the future: now", 1000.5, 1000600, 1000.5},
        {"a server with another clock: now", 1000.5, 12, 1000.5},
        // The server's 32-bit millisecond clock wrapped 4294967.296 s after it started.
        {"across the wrap", 4294967.5, 4294967000u, 4294967.0},
        {"after the wrap", 4294968.0, 500, 4294967.796},
    };
    for (const Case& c : cases) EXPECT_NEAR(keyPressUptime(c.now, c.serverTime), c.expected, 1e-6) << c.what;
}

// The system's uptime as a monitor's clock, remembering its last reading.
struct RememberedUptime {
    double last = 0;
    KeyPressMonitor::Clock clock() {
        return [this] { return last = systemUptime(); };
    }
};

// The uptime of the last key press a monitor on that clock has seen: the
// clock's reading when asked, less the seconds since. None before the first.
std::optional<double> lastKeyPressUptime(KeyPressMonitor& keys, const RememberedUptime& uptime) {
    const double since = keys.secondsSinceLastKeyPress();
    if (std::isinf(since)) return std::nullopt;
    return uptime.last - since;
}

TEST(KeyPressMonitor, SeesKeysTypedThroughTheTestDevice) {
    X11Connection connection;
    ASSERT_TRUE(connection.isOpen());
    RememberedUptime uptime;
    KeyPressMonitor keys(connection, uptime.clock());
    // XInput 2 is there: the server sends the monitor's connection raw key presses.
    ASSERT_TRUE(test_support::selectsRawKeyPresses(connection));
    EXPECT_TRUE(std::isinf(keys.secondsSinceLastKeyPress()));
    EXPECT_FALSE(lastKeyPressUptime(keys, uptime));

    const double before = systemUptime();
    run({"xdotool", "key", "shift"});
    ASSERT_TRUE(waitUntil([&] { return keys.secondsSinceLastKeyPress() < 5; }));
    const double after = systemUptime();
    const std::optional<double> pressed = lastKeyPressUptime(keys, uptime);
    ASSERT_TRUE(pressed);
    // Dated by the server's clock, within the time the tool ran.
    EXPECT_GE(*pressed, before - 0.02);
    EXPECT_LE(*pressed, after);

    test_support::runEventLoop(std::chrono::milliseconds(300));
    EXPECT_GE(keys.secondsSinceLastKeyPress(), 0.29);

    // Pointer motion is no key press.
    test_support::movePointer(300, 300);
    test_support::movePointer(310, 320);
    EXPECT_GE(keys.secondsSinceLastKeyPress(), 0.29);
}

TEST(KeyPressMonitor, EventsAreDispatchedToEveryReaderOfTheConnection) {
    X11Connection connection;
    KeyPressMonitor first(connection);
    KeyPressMonitor second(connection);
    run({"xdotool", "key", "ctrl"});
    ASSERT_TRUE(waitUntil([&] { return first.secondsSinceLastKeyPress() < 5; }));
    EXPECT_LT(second.secondsSinceLastKeyPress(), 5);
}

TEST(KeyPressMonitor, ReportsPointerMotionOnlyWhileItIsSelected) {
    X11Connection connection;
    RememberedUptime uptime;
    KeyPressMonitor keys(connection, uptime.clock());
    ASSERT_TRUE(test_support::selectsRawKeyPresses(connection));
    int inputs = 0;
    keys.setInputHandler([&] { ++inputs; });
    // xdotool's relative moves go through the XTEST pointer, as a mouse's
    // would. A key press after a move comes after whatever the move sent.
    // (A later press is dated later by far more than the rounding of the
    // uptime worked out from the seconds since.)
    const auto moveThenPressAKey = [&] {
        const std::optional<double> before = lastKeyPressUptime(keys, uptime);
        run({"xdotool", "mousemove_relative", "--", "7", "3"});
        run({"xdotool", "key", "shift"});
        return waitUntil([&] {
            const std::optional<double> last = lastKeyPressUptime(keys, uptime);
            return last && (!before || *last > *before + 1e-6);
        });
    };

    ASSERT_TRUE(moveThenPressAKey());
    EXPECT_EQ(inputs, 1) << "the key press only";

    keys.selectPointerMotion(true);
    EXPECT_TRUE(test_support::selectsRawPointerMotion(connection));
    inputs = 0;
    ASSERT_TRUE(moveThenPressAKey());
    EXPECT_GE(inputs, 2) << "the motion and the key press";

    keys.selectPointerMotion(false);
    keys.secondsSinceLastKeyPress();
    inputs = 0;
    ASSERT_TRUE(moveThenPressAKey());
    EXPECT_EQ(inputs, 1) << "the key press only, again";
}

TEST(X11EventNotifier, DispatchesEventsFromTheEventLoopWithoutAReader) {
    test_support::ScopedApplication application;
    X11Connection connection;
    KeyPressMonitor keys(connection);
    int inputs = 0;
    keys.setInputHandler([&] { ++inputs; });
    X11EventNotifier notifier(connection);
    run({"xdotool", "key", "shift"});
    // The handler hears only what was dispatched: nobody asks the monitor to
    // drain the connection here.
    EXPECT_TRUE(waitUntil([&] { return inputs > 0; }));
}

TEST(KeyPressMonitor, WithoutAConnectionNoKeyWasEverPressed) {
    X11Connection closed(":987654");
    // No server there, so no XInput 2.
    ASSERT_FALSE(closed.isOpen());
    KeyPressMonitor keys(closed);
    EXPECT_TRUE(std::isinf(keys.secondsSinceLastKeyPress()));
}

}  // namespace
}  // namespace wraithly
