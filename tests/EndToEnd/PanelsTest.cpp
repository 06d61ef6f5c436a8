// The program's windows where the user is: a panel chosen again from the menu
// comes to the desktop the user is on, at the place it was left, and out of
// the taskbar when it was minimised; every window carries the application's
// icon and asks the window manager for a close button only.
#include <gtest/gtest.h>

#include <sstream>

#include <QDir>

#include "App/Style/ApplicationIcon.hpp"
#include "EndToEnd/EndToEndSupport.hpp"
#include "EndToEnd/WindowManagerState.hpp"

namespace wraithly {
namespace {

using namespace end_to_end;

// A panel and the keys that choose its row, counted up from the bottom of the menu.
struct PanelRow {
    const char* title;
    std::vector<const char*> keys;
};

const PanelRow howToPlayRow{"How to Play Wraithly", {"Up", "Up", "Up", "Up", "Up"}};
const PanelRow aboutRow{"About Wraithly", {"Up", "Up", "Up", "Up"}};

// The tray icon: docked in trayer, or in the tray of the window manager's own
// taskbar (icewm, fluxbox), where it is the one small window of the program
// (icewm makes it override-redirect).
bool isTrayIcon(const FoundWindow& window) {
    return window.dockedInTray || (window.width <= 32 && window.height <= 32);
}

std::optional<FoundWindow> trayIcon(ProgramWindows& windows) {
    for (const FoundWindow& window : windows.list()) {
        if (isTrayIcon(window)) return window;
    }
    return std::nullopt;
}

bool hasPopupMenu(ProgramWindows& windows) {
    for (const FoundWindow& window : windows.list()) {
        if (window.overrideRedirect && !isTrayIcon(window)) return true;
    }
    return false;
}

// Opens the tray menu with a right click; clicks once more when it has not
// shown within 3 s, as a user would.
bool openMenu(ProgramWindows& windows) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto icon = trayIcon(windows);
        if (!icon) return false;
        clickOn(*icon, 3);
        if (waitUntil([&] { return hasPopupMenu(windows); }, 3s)) return true;
        run({"xdotool", "key", "Escape"});
        runEventLoop(300ms);
    }
    return false;
}

void chooseMenuRow(ProgramWindows& windows, const std::vector<const char*>& keys) {
    ASSERT_TRUE(openMenu(windows)) << "the tray menu opens";
    for (const char* key : keys) pressKeys({key});
    pressKeys({"Return"});
}

// The client windows with exactly this title, mapped or not (or only the viewable ones).
std::vector<xcb_window_t> windowsTitled(const std::string& title, bool onlyVisible = false) {
    if (onlyVisible) return test_support::searchWindows({"--onlyvisible", "--name", "^" + title + "$"});
    return test_support::searchWindows({"--name", "^" + title + "$"});
}

xcb_window_t waitForWindowTitled(const std::string& title, std::chrono::milliseconds deadline = 15s) {
    return test_support::waitForVisibleWindow("--name", "^" + title + "$", deadline).value_or(XCB_WINDOW_NONE);
}

std::optional<WindowGeometry> geometryOf(xcb_window_t window) { return windowGeometry(std::to_string(window)); }

std::string describe(const std::optional<WindowGeometry>& g) {
    if (!g) return "no geometry";
    return std::to_string(g->width) + "x" + std::to_string(g->height) + "+" + std::to_string(g->x) + "+" +
           std::to_string(g->y);
}

bool switchToDesktop(WindowManagerState& state, std::uint32_t desktop) {
    run({"xdotool", "set_desktop", std::to_string(desktop)});
    return waitUntil([&] { return state.currentDesktop() == desktop; }, 10s);
}

// How the window manager sees a window, for failure messages.
std::string describe(WindowManagerState& state, xcb_window_t window) {
    std::ostringstream text;
    const auto desktop = state.desktopOf(window);
    text << "desktop " << (desktop ? std::to_string(*desktop) : "none") << " of current "
         << state.currentDesktop().value_or(999) << (state.isViewable(window) ? ", viewable" : ", not viewable")
         << (state.isHidden(window) ? ", hidden" : "") << (state.activeWindow() == window ? ", active" : ", not active")
         << ", at " << describe(geometryOf(window));
    return text.str();
}

// Each panel is opened on the first desktop and moved off the centre; on the
// second desktop its menu row brings it there, where it was; minimised, its
// row brings it back, in front and focused.
TEST(Panels, AReShownPanelComesToTheCurrentDesktopWhereItWasAndOutOfMinimised) {
    ProgramRun program(WRAITHLY_BINARY, ProgramSettings{false, "ghostTown"});
    ProgramWindows windows;
    WindowManagerState state;
    program.start();
    ASSERT_TRUE(waitUntil([&] { return trayIcon(windows).has_value(); }, 15s));

    int offset = 0;
    for (const PanelRow& row : {howToPlayRow, aboutRow}) {
        SCOPED_TRACE(row.title);
        ASSERT_TRUE(switchToDesktop(state, 0));
        chooseMenuRow(windows, row.keys);
        const xcb_window_t panel = waitForWindowTitled(row.title);
        ASSERT_NE(panel, XCB_WINDOW_NONE) << "the panel shows";
        ASSERT_TRUE(waitUntil([&] { return state.desktopOf(panel) == 0u; }, 10s)) << describe(state, panel);

        // Away from where it was first placed, so that keeping the place is seen.
        const auto first = geometryOf(panel);
        ASSERT_TRUE(first);
        offset += 40;
        run({"xdotool", "windowmove", std::to_string(panel), std::to_string(120 + offset),
             std::to_string(90 + offset)});
        ASSERT_TRUE(waitUntil([&] { return geometryOf(panel) && geometryOf(panel)->x != first->x; }, 10s));
        runEventLoop(500ms);
        const auto placed = geometryOf(panel);
        ASSERT_TRUE(placed);

        ASSERT_TRUE(switchToDesktop(state, 1));
        ASSERT_TRUE(waitUntil([&] { return !state.isViewable(panel); }, 10s))
            << "the panel stays behind on the first desktop: " << describe(state, panel);
        chooseMenuRow(windows, row.keys);
        EXPECT_TRUE(waitUntil([&] { return state.isViewable(panel) && state.desktopOf(panel) == 1u; }, 15s))
            << "the panel comes to the second desktop: " << describe(state, panel);
        runEventLoop(500ms);
        const auto shown = geometryOf(panel);
        EXPECT_TRUE(shown && placed && *shown == *placed)
            << "where it was, " << describe(placed) << "; now " << describe(shown);
        EXPECT_EQ(windowsTitled(row.title).size(), 1u) << "still one panel";

        run({"xdotool", "windowminimize", std::to_string(panel)});
        if (!waitUntil([&] { return state.isHidden(panel) || !state.isViewable(panel); }, 10s)) {
            // icewm keeps to the panel's hints, which ask for no minimising.
            std::printf("The window manager does not minimise \"%s\".\n", row.title);
            continue;
        }
        runEventLoop(500ms);
        chooseMenuRow(windows, row.keys);
        EXPECT_TRUE(waitUntil(
            [&] { return !state.isHidden(panel) && state.isViewable(panel) && state.activeWindow() == panel; }, 15s))
            << "the panel is back, in front and focused: " << describe(state, panel);
        EXPECT_EQ(state.desktopOf(panel), std::optional<std::uint32_t>(1));
    }

    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.waitForExit(), std::optional<int>(0));
    EXPECT_EQ(program.errors(), QByteArray()) << "stderr stays quiet";
}

// The application's icon as the window manager reads it from a window: the
// largest icon of _NET_WM_ICON is the generated 256-pixel picture.
void expectApplicationIcon(WindowManagerState& state, xcb_window_t window, const char* what) {
    const QImage expected = applicationIcon().convertToFormat(QImage::Format_ARGB32);
    ASSERT_FALSE(expected.isNull());
    const std::vector<QImage> icons = state.icons(window);
    const QImage* largest = nullptr;
    for (const QImage& icon : icons) {
        if (!largest || icon.width() > largest->width()) largest = &icon;
    }
    ASSERT_TRUE(largest) << what << " has no _NET_WM_ICON";
    ASSERT_TRUE(largest->size() == expected.size())
        << what << ": a " << largest->width() << "-pixel icon, the window manager's own, not the application's";
    int differing = 0;
    for (int y = 0; y < expected.height(); ++y) {
        for (int x = 0; x < expected.width(); ++x) {
            const QRgb a = largest->pixel(x, y), b = expected.pixel(x, y);
            differing += colourDistance(a, b) > 6 || std::abs(qAlpha(a) - qAlpha(b)) > 2;
        }
    }
    EXPECT_EQ(differing, 0) << what << ": pixels unlike the application's icon";
}

void expectCloseButtonOnly(WindowManagerState& state, xcb_window_t window, const char* what) {
    const auto hints = state.motifHints(window);
    ASSERT_TRUE(hints) << what << " has no Motif hints";
    EXPECT_TRUE(hints->withoutMinimizeOrMaximize()) << what << ": flags " << hints->flags << ", functions "
                                                    << hints->functions << ", decorations " << hints->decorations;
    EXPECT_TRUE(state.hasFixedSize(window)) << what << ": minimum and maximum size differ";
}

// The panels, the certificate window and its question each carry the icon and
// ask for a close button only.
TEST(Panels, EveryWindowCarriesTheApplicationIconAndAsksForACloseButtonOnly) {
    ProgramRun program(WRAITHLY_BINARY, ProgramSettings{false, "poltergeist"});
    ProgramWindows windows;
    WindowManagerState state;
    const ScreenPoint pointer{960, 600};
    parkPointer(pointer);
    program.start();
    ASSERT_TRUE(waitUntil([&] { return trayIcon(windows).has_value(); }, 15s));
    runEventLoop(500ms);
    const QImage empty = rootScreenshot();

    for (const PanelRow& row : {howToPlayRow, aboutRow}) {
        SCOPED_TRACE(row.title);
        chooseMenuRow(windows, row.keys);
        const xcb_window_t panel = waitForWindowTitled(row.title);
        ASSERT_NE(panel, XCB_WINDOW_NONE);
        expectApplicationIcon(state, panel, row.title);
        expectCloseButtonOnly(state, panel, row.title);
        run({"xdotool", "windowactivate", "--sync", std::to_string(panel)});
        pressKeys({"Escape"});
        ASSERT_TRUE(waitUntil([&] { return !state.isViewable(panel); }, 10s)) << "Escape closes the panel";
    }

    // A creature starts the challenge; stopping it shows the certificate.
    parkPointer(pointer);
    ASSERT_TRUE(waitForCreatureAround(pointer, empty)) << "no creature within 50 s";
    chooseMenuRow(windows, {"Down"});
    const std::string title = "Wraithly Challenge Certificate";
    const xcb_window_t certificate = waitForWindowTitled(title);
    ASSERT_NE(certificate, XCB_WINDOW_NONE) << "the certificate window";
    expectApplicationIcon(state, certificate, "the certificate window");
    expectCloseButtonOnly(state, certificate, "the certificate window");

    // Saving twice under the suggested name asks whether to replace the file.
    run({"xdotool", "windowactivate", "--sync", std::to_string(certificate)});
    pressKeys({"shift+Tab"});  // from Done back to Save, where the focus stays
    for (int save = 0; save < 2; ++save) {
        SCOPED_TRACE(save ? "saving again" : "saving");
        run({"xdotool", "windowactivate", "--sync", std::to_string(certificate)});
        pressKeys({"space"});
        ASSERT_FALSE(findWindow("--name", "Save As").empty()) << "the file dialog";
        runEventLoop(500ms);
        pressKeys({"Return"});
        if (save == 0) {
            EXPECT_TRUE(waitUntil(
                [&] { return !QDir(program.path("work")).entryList({QStringLiteral("*.png")}).isEmpty(); }, 5s));
        }
    }
    xcb_window_t question = XCB_WINDOW_NONE;
    waitUntil(
        [&] {
            for (xcb_window_t window : windowsTitled(title, true)) {
                if (window != certificate) question = window;
            }
            return question != XCB_WINDOW_NONE;
        },
        10s);
    ASSERT_NE(question, XCB_WINDOW_NONE) << "the question whether to replace the file";
    expectApplicationIcon(state, question, "the question");
    expectCloseButtonOnly(state, question, "the question");

    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.waitForExit(), std::optional<int>(0));
    EXPECT_EQ(program.errors(), QByteArray()) << "stderr stays quiet";
}

// Without a tray, the notice that says so carries the icon too.
TEST(NoTray, TheNoticeCarriesTheApplicationIcon) {
    ProgramRun program(WRAITHLY_BINARY, ProgramSettings{false, "ghostTown"});
    WindowManagerState state;
    program.start();
    const xcb_window_t notice = waitForWindowTitled("Wraithly", 30s);
    ASSERT_NE(notice, XCB_WINDOW_NONE) << "the notice";
    expectApplicationIcon(state, notice, "the notice");
    const auto hints = state.motifHints(notice);
    ASSERT_TRUE(hints);
    EXPECT_TRUE(hints->withoutMinimizeOrMaximize());
}

}  // namespace
}  // namespace wraithly
