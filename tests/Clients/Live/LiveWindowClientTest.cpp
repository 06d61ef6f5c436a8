// The live window client against real client windows under openbox.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>

#include "Clients/Live/LiveWindowClient.hpp"
#include "Clients/Live/QtScheduler.hpp"
#include "Clients/Live/LiveClientTestSupport.hpp"
#include "Platform/WindowList.hpp"
#include "Platform/X11Connection.hpp"

namespace wraithly {
namespace {

using namespace std::chrono_literals;
using test_support::await;
using test_support::ChildProcess;
using test_support::run;
using test_support::waitUntil;

const Rect screenFrame{0, 0, 1920, 1080};

class LiveWindowClientTest : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(connection.isOpen());
        ASSERT_TRUE(display.isOpen());
    }

    SpawnEnvironment environment(Rect displayFrame) {
        const auto result = await(scheduler, client.environment(displayFrame));
        EXPECT_TRUE(result);
        return result.value_or(SpawnEnvironment::empty());
    }

    static bool hasFrameAt(const SpawnEnvironment& environment, double x, double maxY) {
        return std::any_of(environment.windowFrames.begin(), environment.windowFrames.end(),
                           [&](const Rect& frame) { return frame.x == x && frame.maxY() == maxY; });
    }

    test_support::ScopedApplication application{test_support::ScopedApplication::Kind::gui};
    X11Connection connection;
    test_support::TestDisplay display;
    QtScheduler scheduler;
    WindowClient client = liveWindowClient(scheduler, connection);
};

TEST_F(LiveWindowClientTest, FramesOfOtherApplicationsWindowsFrontFirst) {
    // Frames are placed where asked: x as given, the top 1080 − y in global points.
    ChildProcess xterm({"xterm", "-name", "wraithly-live-term", "-geometry", "80x24+300+200"});
    ChildProcess message({"xmessage", "-name", "wraithly-live-message", "-geometry", "320x160+1100+600", "Boo"});
    const auto term = test_support::waitForWindowNamed("wraithly-live-term");
    const auto note = test_support::waitForWindowNamed("wraithly-live-message");
    ASSERT_TRUE(term && note);

    // A window of our own, managed like the others, is never among the frames.
    const xcb_window_t own = display.createWindow(700, 100, 500, 300, false);
    display.map(own);
    ASSERT_TRUE(waitUntil([&] {
        const auto list = readWindowList(connection);
        return std::any_of(list.begin(), list.end(), [&](const WindowInfo& w) { return w.id == own; });
    }));

    SpawnEnvironment seen;
    ASSERT_TRUE(waitUntil([&] {
        seen = environment(screenFrame);
        return hasFrameAt(seen, 300, 880) && hasFrameAt(seen, 1100, 480);
    }));
    EXPECT_FALSE(seen.isFullScreen);
    EXPECT_EQ(seen.windowFrames.size(), 2u);

    // Front to back: the activated window comes first.
    for (const auto& [window, x] : {std::pair{*note, 1100.0}, std::pair{*term, 300.0}}) {
        run({"xdotool", "windowactivate", "--sync", std::to_string(window)});
        EXPECT_TRUE(waitUntil([&] {
            seen = environment(screenFrame);
            return !seen.windowFrames.empty() && seen.windowFrames.front().x == x;
        })) << x;
    }

    // Another display's frame sees none of them.
    EXPECT_EQ(environment(Rect{1920, 0, 1280, 1024}), SpawnEnvironment::empty());

    // The frontmost window covering the display makes it full screen.
    display.changeState(*term, "_NET_WM_STATE_FULLSCREEN", true);
    EXPECT_TRUE(waitUntil([&] { return environment(screenFrame).isFullScreen; }));
    EXPECT_TRUE(environment(screenFrame).windowFrames.empty());

    display.destroy(own);
}

}  // namespace
}  // namespace wraithly
