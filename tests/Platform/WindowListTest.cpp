// Other applications' windows: the filter, and the list read from the
// window manager of the virtual desktop.
#include <gtest/gtest.h>

#include <unistd.h>

#include <algorithm>
#include <cmath>
#include <functional>
#include <limits>
#include <sstream>

#include "Platform/DisplayLayout.hpp"
#include "Platform/WindowList.hpp"
#include "Platform/X11Connection.hpp"
#include "Support/X11Session.hpp"
#include "Runtime/PlatformFailures.hpp"

namespace wraithly {
namespace {

using namespace std::chrono_literals;
using test_support::capture;
using test_support::ChildProcess;
using test_support::run;
using test_support::waitUntil;

constexpr pid_t ownPID = 4242;

// A primary display 900 points high.
DisplayLayout primary900() { return DisplayLayout({{1, "P", {0, 0, 1440, 900}}}); }

WindowInfo ordinaryWindow() {
    WindowInfo window;
    window.id = 7;
    window.layer = WindowInfo::normalLayer;
    window.ownerPID = 99;
    window.alpha = 1;
    window.bounds = DeviceRect{100, 50, 400, 300};
    return window;
}

TEST(WindowFrame, KeepsOrdinaryWindowsOfOtherProcesses) {
    const Rect flipped{100, 550, 400, 300};
    struct Case {
        const char* what;
        std::function<void(WindowInfo&)> change;
        std::optional<Rect> frame;
    };
    const Case cases[] = {
        {"an ordinary window, flipped at the primary's top", [](WindowInfo&) {}, flipped},
        {"a raised layer", [](WindowInfo& w) { w.layer = WindowInfo::raisedLayer; }, std::nullopt},
        {"layer 25", [](WindowInfo& w) { w.layer = 25; }, std::nullopt},
        {"no layer", [](WindowInfo& w) { w.layer = std::nullopt; }, std::nullopt},
        {"our own window", [](WindowInfo& w) { w.ownerPID = ownPID; }, std::nullopt},
        {"no owner passes", [](WindowInfo& w) { w.ownerPID = std::nullopt; }, flipped},
        {"alpha exactly 0.05", [](WindowInfo& w) { w.alpha = 0.05; }, std::nullopt},
        {"alpha 0.06", [](WindowInfo& w) { w.alpha = 0.06; }, flipped},
        {"alpha 0", [](WindowInfo& w) { w.alpha = 0.0; }, std::nullopt},
        {"alpha NaN", [](WindowInfo& w) { w.alpha = std::numeric_limits<double>::quiet_NaN(); }, std::nullopt},
        {"no alpha passes", [](WindowInfo& w) { w.alpha = std::nullopt; }, flipped},
        {"no bounds", [](WindowInfo& w) { w.bounds = std::nullopt; }, std::nullopt},
        {"negative width",
         [](WindowInfo& w) {
             w.bounds = DeviceRect{500, 50, -400, 300};
         },
         flipped},
    };
    for (const Case& c : cases) {
        WindowInfo window = ordinaryWindow();
        c.change(window);
        EXPECT_EQ(windowFrame(window, ownPID, primary900()), c.frame) << c.what;
    }
}

TEST(WindowFrame, EnvironmentKeepsTheListOrderAndTheFrontmostDecidesFullScreen) {
    WindowInfo front = ordinaryWindow();
    front.bounds = DeviceRect{0, 0, 1440, 900};  // fills the display
    WindowInfo behind = ordinaryWindow();
    WindowInfo own = ordinaryWindow();
    own.ownerPID = ownPID;
    own.bounds = DeviceRect{0, 0, 1440, 900};
    const Rect display{0, 0, 1440, 900};

    const SpawnEnvironment full = spawnEnvironment({front, behind}, ownPID, primary900(), display);
    EXPECT_TRUE(full.isFullScreen);
    EXPECT_TRUE(full.windowFrames.empty());

    // Our own full-size overlay in front changes nothing.
    WindowInfo second = ordinaryWindow();
    second.bounds = DeviceRect{600, 400, 300, 200};
    const SpawnEnvironment normal = spawnEnvironment({own, behind, second}, ownPID, primary900(), display);
    EXPECT_FALSE(normal.isFullScreen);
    EXPECT_EQ(normal.windowFrames, (std::vector<Rect>{{100, 550, 400, 300}, {600, 300, 300, 200}}));
}

TEST(WindowFrame, WithoutDisplaysTheGivenDisplaysTopIsUsed) {
    const SpawnEnvironment empty = spawnEnvironment({}, ownPID, DisplayLayout(), Rect::zero());
    EXPECT_EQ(empty, SpawnEnvironment::empty());
    const SpawnEnvironment flipped =
        spawnEnvironment({ordinaryWindow()}, ownPID, DisplayLayout(), Rect{0, 0, 1440, 900});
    EXPECT_EQ(flipped.windowFrames, (std::vector<Rect>{{100, 550, 400, 300}}));
}

// Real client windows under openbox.
class ClientWindows : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(connection.isOpen());
        ASSERT_TRUE(display.isOpen());
        EXPECT_TRUE(connection.extensions().resource);
        layout = readDisplayLayout(connection);
    }

    // The entry for a window, waiting until the list satisfies the condition.
    template <typename Condition>
    std::vector<WindowInfo> waitForList(Condition condition) {
        return test_support::readUntil([&] { return readWindowList(connection); }, condition);
    }

    static const WindowInfo* find(const std::vector<WindowInfo>& list, xcb_window_t id) {
        const auto it = std::find_if(list.begin(), list.end(), [id](const WindowInfo& w) { return w.id == id; });
        return it == list.end() ? nullptr : &*it;
    }

    static std::vector<xcb_window_t> order(const std::vector<WindowInfo>& list, const std::vector<xcb_window_t>& ids) {
        std::vector<xcb_window_t> result;
        for (const WindowInfo& window : list) {
            if (std::find(ids.begin(), ids.end(), window.id) != ids.end()) result.push_back(window.id);
        }
        return result;
    }

    // The frame extents the window manager announces for a window (left, right, top, bottom).
    static std::vector<int> frameExtents(xcb_window_t window) {
        std::string text = capture({"xprop", "-id", std::to_string(window), "_NET_FRAME_EXTENTS"});
        std::replace(text.begin(), text.end(), ',', ' ');
        std::istringstream in(text.substr(text.find('=') + 1));
        std::vector<int> values;
        for (int value; in >> value;) values.push_back(value);
        return values;
    }

    X11Connection connection;
    test_support::TestDisplay display;
    DisplayLayout layout;
};

TEST_F(ClientWindows, ListsClientsFrontFirstWithOwnersAndFrames) {
    ChildProcess xterm({"xterm", "-name", "wraithly-xterm", "-geometry", "80x24+100+150"});
    ChildProcess xeyes({"xeyes", "-name", "wraithly-xeyes", "-geometry", "300x200+700+300"});
    ChildProcess xmessage({"xmessage", "-name", "wraithly-xmessage", "-geometry", "+1200+500", "boo"});
    const auto term = test_support::waitForWindowNamed("wraithly-xterm");
    const auto eyes = test_support::waitForWindowNamed("wraithly-xeyes");
    const auto message = test_support::waitForWindowNamed("wraithly-xmessage");
    ASSERT_TRUE(term && eyes && message);
    const std::vector<xcb_window_t> ids{*term, *eyes, *message};

    // Raise them one after the other: the last raised is in front. xeyes
    // takes no focus, so it goes first (a window manager may give the focus
    // back to the window that had it, and raise that again, whenever it
    // likes) and never becomes the active window (no --sync); each of the
    // others is raised once the one before is in front.
    const auto raise = [&](xcb_window_t id, bool takesFocus) {
        std::vector<std::string> command{"xdotool", "windowactivate"};
        if (takesFocus) command.push_back("--sync");
        command.push_back(std::to_string(id));
        run(command);
        waitForList([&](const auto& l) {
            const auto front = order(l, ids);
            return !front.empty() && front.front() == id;
        });
    };
    raise(*eyes, false);
    raise(*message, true);
    raise(*term, true);
    auto list = waitForList([&](const auto& l) { return order(l, ids) == std::vector{*term, *message, *eyes}; });
    EXPECT_EQ(order(list, ids), (std::vector{*term, *message, *eyes}));
    raise(*message, true);
    list = waitForList([&](const auto& l) { return order(l, ids) == std::vector{*message, *term, *eyes}; });
    EXPECT_EQ(order(list, ids), (std::vector{*message, *term, *eyes}));

    // Owners from the X-Resource extension: the very processes we started
    // (xeyes sets no _NET_WM_PID).
    ASSERT_TRUE(find(list, *term) && find(list, *eyes) && find(list, *message));
    EXPECT_EQ(find(list, *term)->ownerPID, xterm.pid());
    EXPECT_EQ(find(list, *eyes)->ownerPID, xeyes.pid());
    EXPECT_EQ(find(list, *message)->ownerPID, xmessage.pid());
    for (xcb_window_t id : ids) {
        EXPECT_EQ(find(list, id)->layer, WindowInfo::normalLayer);
        EXPECT_FALSE(find(list, id)->alpha);
    }

    // xterm asked for its frame at (100, 150): the frame's top-left is there
    // and it is the client grown by the decoration.
    const std::vector<int> extents = frameExtents(*term);
    ASSERT_EQ(extents.size(), 4u);
    XcbReply<xcb_get_geometry_reply_t> client(
        xcb_get_geometry_reply(display.connection(), xcb_get_geometry(display.connection(), *term), nullptr));
    ASSERT_TRUE(client);
    const auto frame = windowFrame(*find(list, *term), getpid(), layout);
    ASSERT_TRUE(frame);
    EXPECT_EQ(frame->x, 100);
    EXPECT_EQ(frame->maxY(), 1080 - 150);
    EXPECT_EQ(frame->width, client->width + extents[0] + extents[1]);
    EXPECT_EQ(frame->height, client->height + extents[2] + extents[3]);

    // The frames handed on keep the list's order.
    const std::vector<Rect> frames = otherWindowFrames(list, getpid(), layout);
    ASSERT_GE(frames.size(), 3u);
    EXPECT_EQ(frames[1], *frame);
}

TEST_F(ClientWindows, LeavesOutOurOwnDocksMinimisedAndNearlyTransparentWindows) {
    ChildProcess xterm({"xterm", "-name", "wraithly-xterm2", "-geometry", "80x24+50+50"});
    ChildProcess xeyes({"xeyes", "-name", "wraithly-xeyes2", "-geometry", "300x200+900+300"});
    const auto term = test_support::waitForWindowNamed("wraithly-xterm2");
    const auto eyes = test_support::waitForWindowNamed("wraithly-xeyes2");
    ASSERT_TRUE(term && eyes);

    // A managed window of our own process, and a dock of our own.
    const xcb_window_t own = display.createWindow(300, 300, 500, 400, false);
    display.map(own);
    const xcb_window_t dock = display.createWindow(0, 1000, 1920, 80, false);
    display.setWindowType(dock, "_NET_WM_WINDOW_TYPE_DOCK");
    display.map(dock);

    auto list =
        waitForList([&](const auto& l) { return find(l, own) && find(l, dock) && find(l, *term) && find(l, *eyes); });
    ASSERT_TRUE(find(list, own) && find(list, dock));
    EXPECT_EQ(find(list, own)->ownerPID, getpid());
    EXPECT_EQ(find(list, own)->layer, WindowInfo::normalLayer);
    EXPECT_EQ(find(list, dock)->layer, WindowInfo::raisedLayer);
    EXPECT_FALSE(windowFrame(*find(list, own), getpid(), layout));
    EXPECT_TRUE(windowFrame(*find(list, own), getpid() + 1, layout));
    EXPECT_FALSE(windowFrame(*find(list, dock), getpid() + 1, layout));

    // Opacity from _NET_WM_WINDOW_OPACITY: half stays, 4 % is left out.
    display.setCardinal(*eyes, "_NET_WM_WINDOW_OPACITY", 0x80000000u);
    list = waitForList([&](const auto& l) { return find(l, *eyes) && find(l, *eyes)->alpha; });
    ASSERT_TRUE(find(list, *eyes) && find(list, *eyes)->alpha);
    EXPECT_NEAR(*find(list, *eyes)->alpha, 0.5, 1e-6);
    EXPECT_TRUE(windowFrame(*find(list, *eyes), getpid(), layout));
    display.setCardinal(*eyes, "_NET_WM_WINDOW_OPACITY", 0x0A3D70A3u);  // 0.04
    list = waitForList([&](const auto& l) { return find(l, *eyes) && find(l, *eyes)->alpha < 0.05; });
    EXPECT_FALSE(windowFrame(*find(list, *eyes), getpid(), layout));

    // Minimised: gone from the list.
    run({"xdotool", "windowminimize", "--sync", std::to_string(*term)});
    list = waitForList([&](const auto& l) { return !find(l, *term); });
    EXPECT_FALSE(find(list, *term));
    EXPECT_TRUE(find(list, *eyes));

    display.destroy(own);
    display.destroy(dock);
    list = waitForList([&](const auto& l) { return !find(l, own) && !find(l, dock); });
    EXPECT_FALSE(find(list, own));
}

TEST_F(ClientWindows, AFullScreenWindowInFrontMakesTheDisplayFullScreen) {
    ChildProcess xterm({"xterm", "-name", "wraithly-xterm3", "-geometry", "80x24+200+200"});
    ChildProcess xeyes({"xeyes", "-name", "wraithly-xeyes3", "-geometry", "300x200+900+300"});
    const auto term = test_support::waitForWindowNamed("wraithly-xterm3");
    const auto eyes = test_support::waitForWindowNamed("wraithly-xeyes3");
    ASSERT_TRUE(term && eyes);
    const Rect screen{0, 0, 1920, 1080};

    auto list = waitForList([&](const auto& l) { return find(l, *term) && find(l, *eyes); });
    SpawnEnvironment environment = spawnEnvironment(list, getpid(), layout, screen);
    EXPECT_FALSE(environment.isFullScreen);
    EXPECT_GE(environment.windowFrames.size(), 2u);

    display.changeState(*term, "_NET_WM_STATE_FULLSCREEN", true);
    list = waitForList([&](const auto& l) {
        const WindowInfo* w = find(l, *term);
        return w && w->bounds && w->bounds->width == 1920 && w->bounds->height == 1080 && l.front().id == *term;
    });
    ASSERT_TRUE(find(list, *term));
    EXPECT_EQ(find(list, *term)->bounds, (DeviceRect{0, 0, 1920, 1080}));
    environment = spawnEnvironment(list, getpid(), layout, screen);
    EXPECT_TRUE(environment.isFullScreen);
    EXPECT_TRUE(environment.windowFrames.empty());

    // Marked above as well, as fluxbox marks full-screen windows by itself
    // (written here directly, since not every window manager takes the request):
    // still the ordinary level, so the display stays full screen.
    const std::uint32_t fullScreenAbove[] = {display.atom("_NET_WM_STATE_FULLSCREEN"),
                                             display.atom("_NET_WM_STATE_ABOVE")};
    xcb_change_property(display.connection(), XCB_PROP_MODE_REPLACE, *term, display.atom("_NET_WM_STATE"),
                        XCB_ATOM_ATOM, 32, 2, fullScreenAbove);
    display.sync();
    list = readWindowList(connection);
    ASSERT_TRUE(find(list, *term));
    EXPECT_EQ(find(list, *term)->layer, WindowInfo::normalLayer);
    EXPECT_TRUE(spawnEnvironment(list, getpid(), layout, screen).isFullScreen);

    display.changeState(*term, "_NET_WM_STATE_FULLSCREEN", false);
    list = waitForList([&](const auto& l) {
        const WindowInfo* w = find(l, *term);
        return w && w->bounds && w->bounds->width < 1920;
    });
    EXPECT_FALSE(spawnEnvironment(list, getpid(), layout, screen).isFullScreen);
}

TEST_F(ClientWindows, AListedWindowThatIsGoneIsSkipped) {
    ChildProcess xmessage({"xmessage", "-name", "wraithly-xmessage4", "-geometry", "+600+600", "still here"});
    const auto message = test_support::waitForWindowNamed("wraithly-xmessage4");
    ASSERT_TRUE(message);
    ASSERT_TRUE(find(waitForList([&](const auto& l) { return find(l, *message); }), *message));

    // A stacking list naming windows that no longer exist, around a real one,
    // as it looks when windows close between the listing and the queries.
    const xcb_atom_t stacking = display.atom("_NET_CLIENT_LIST_STACKING");
    const std::uint32_t gone = display.createWindow(0, 0, 10, 10, false);
    display.destroy(gone);
    const std::uint32_t windows[] = {gone, *message, 0x7ffffff0u};
    xcb_change_property(display.connection(), XCB_PROP_MODE_REPLACE, display.root(), stacking, XCB_ATOM_WINDOW, 32, 3,
                        windows);
    display.sync();
    const auto list = readWindowList(connection);
    ASSERT_EQ(list.size(), 1u);
    EXPECT_EQ(list.front().id, *message);
    EXPECT_TRUE(connection.isOpen());
    connection.processPendingEvents();
    EXPECT_TRUE(connection.isOpen());
    // Any change makes the window manager write its list again.
    xmessage.stop();
    EXPECT_FALSE(find(waitForList([&](const auto& l) { return !find(l, *message); }), *message));
}

// A stacking list of 65,536 entries (another client can write any length):
// only the frontmost maxListedWindows entries are looked at, and that is said
// once. Each entry costs about ten requests, so the whole list would keep the
// main thread busy for seconds.
TEST_F(ClientWindows, AnOverlongStackingListIsCutToItsFrontmostEntries) {
    ChildProcess xmessage({"xmessage", "-name", "wraithly-xmessage5", "-geometry", "+600+600", "many"});
    const auto message = test_support::waitForWindowNamed("wraithly-xmessage5");
    ASSERT_TRUE(message);
    ASSERT_TRUE(find(waitForList([&](const auto& l) { return find(l, *message); }), *message));

    std::vector<std::string> reports;
    const PlatformFailureHandler previous = setPlatformFailureHandler(
        [&](const PlatformFailure& failure) { reports.push_back(failure.what + ": " + failure.detail); });

    constexpr std::uint32_t length = 65536;
    const xcb_atom_t stacking = display.atom("_NET_CLIENT_LIST_STACKING");
    const auto readWith = [&](bool realWindowOnTop) {
        // Ids nobody uses, with the real window at the bottom or the top of the list.
        std::vector<std::uint32_t> windows(length);
        for (std::uint32_t i = 0; i < length; ++i) windows[i] = 0x7fe00000u + i;
        windows[realWindowOnTop ? length - 1 : 0] = *message;
        xcb_change_property(display.connection(), XCB_PROP_MODE_REPLACE, display.root(), stacking, XCB_ATOM_WINDOW, 32,
                            length, windows.data());
        display.sync();
        const auto started = std::chrono::steady_clock::now();
        const auto list = readWindowList(connection);
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        RecordProperty(realWindowOnTop ? "read ms, real window on top" : "read ms, real window at the bottom",
                       static_cast<int>(took.count()));
        return list;
    };

    const auto bottom = readWith(false);
    EXPECT_FALSE(find(bottom, *message)) << "an entry past the bound is never looked at";
    const auto top = readWith(true);
    ASSERT_EQ(top.size(), 1u);
    EXPECT_EQ(top.front().id, *message);
    EXPECT_TRUE(connection.isOpen());

    setPlatformFailureHandler(previous);
    const auto said = std::count_if(reports.begin(), reports.end(),
                                    [](const std::string& text) { return text.find("65536") != std::string::npos; });
    EXPECT_EQ(said, 1);

    // Any change makes the window manager write its list again.
    xmessage.stop();
    EXPECT_FALSE(find(waitForList([&](const auto& l) { return !find(l, *message); }), *message));
}

}  // namespace
}  // namespace wraithly
