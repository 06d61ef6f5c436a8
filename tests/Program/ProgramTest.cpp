// The real `wraithly` binary as a user meets it in the virtual desktop: no
// window of its own, the icon docked in the tray, the menu on a right and on a
// left click, keyboard choices that reach the settings file and the desktop
// opener, Quit, SIGTERM and SIGINT ending it with status 0, one instance per
// session, and nothing on stderr.
#include <gtest/gtest.h>

#include "Clients/SupportURL.hpp"
#include "Program/ProgramTestSupport.hpp"

namespace wraithly {
namespace {

using namespace program_testing;

// Opens the menu with the given mouse button and waits for it to show.
bool openMenu(ProgramWindows& windows, const FoundWindow& icon, int button) {
    clickOn(icon, button);
    return waitUntil([&] { return windows.hasPopupMenu(); }, 30s);
}

TEST(Program, DocksQuietlyAndIsPlayedFromTheMenuWithTheKeyboard) {
    ProgramRun program(WRAITHLY_BINARY);
    ProgramWindows windows;
    program.start();
    const auto icon = waitForDockedIcon(windows);
    ASSERT_TRUE(icon) << "the tray icon docks in the tray";
    EXPECT_EQ(icon->width, 22);
    EXPECT_EQ(icon->height, 22);
    runEventLoop(500ms);
    EXPECT_EQ(windows.otherWindowCount(), 0) << "no window of its own";

    // Right click, Down, Return: the first enabled row, the quickest frequency.
    ASSERT_TRUE(openMenu(windows, *icon, 3)) << "a right click opens the menu";
    pressKeys({"Down", "Return"});
    EXPECT_TRUE(waitUntil([&] { return program.setting("spawnFrequency") == "poltergeist"; }, 30s))
        << "stored: " << program.setting("spawnFrequency").toStdString();
    EXPECT_TRUE(waitUntil([&] { return !windows.hasPopupMenu(); }, 30s));

    // Left click opens the same menu; Up twice from the bottom is "Support Wraithly…".
    ASSERT_TRUE(openMenu(windows, *icon, 1)) << "a left click opens the menu";
    pressKeys({"Up", "Up", "Return"});
    const QByteArray support(supportURL().string().c_str());
    EXPECT_TRUE(waitUntil([&] { return program.readFile("opened.txt").trimmed() == support; }, 30s))
        << "opened: " << program.readFile("opened.txt").toStdString();

    // Up once is "Quit Wraithly".
    ASSERT_TRUE(openMenu(windows, *icon, 1));
    pressKeys({"Up", "Return"});
    EXPECT_EQ(program.waitForExit(), std::optional<int>(0));
    EXPECT_FALSE(windows.dockedIcon()) << "the tray icon is gone";
    EXPECT_EQ(windows.list().size(), 0u);
    EXPECT_EQ(program.setting("spawnFrequency"), QStringLiteral("poltergeist"));
    EXPECT_EQ(program.errors(), QByteArray()) << "stderr stays quiet";
}

TEST(Program, ShowsHowToPlayAtLaunchWhenTheSettingIsOn) {
    ProgramRun program(WRAITHLY_BINARY, ProgramSettings{std::nullopt, std::nullopt});
    ProgramWindows windows;
    program.start();
    ASSERT_TRUE(waitForDockedIcon(windows));
    ASSERT_TRUE(waitUntil([&] { return windows.otherWindowCount() == 1; }, 30s)) << "the How-to-Play panel";
    EXPECT_EQ(run({"sh", "-c", "xdotool search --sync --onlyvisible --name 'How to Play Wraithly' >/dev/null"}), 0);
    const int activated = run({"sh", "-c",
                               "xdotool windowactivate --sync $(xdotool search --onlyvisible --name "
                               "'How to Play Wraithly' | head -n 1)"});
    EXPECT_EQ(activated, 0);
    pressKeys({"Return"});
    EXPECT_TRUE(waitUntil([&] { return windows.otherWindowCount() == 0; }, 30s)) << "Return closes the panel";
    runEventLoop(1s);
    EXPECT_TRUE(program.isRunning()) << "closing the last window does not end the program";

    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.waitForExit(), std::optional<int>(0));
    EXPECT_EQ(program.errors(), QByteArray());
}

TEST(Program, TerminationSignalsEndItCleanly) {
    for (int signal : {SIGTERM, SIGINT, SIGHUP}) {
        SCOPED_TRACE(strsignal(signal));
        ProgramRun program(WRAITHLY_BINARY);
        ProgramWindows windows;
        program.start();
        ASSERT_TRUE(waitForDockedIcon(windows));
        kill(program.pid(), signal);
        EXPECT_EQ(program.waitForExit(), std::optional<int>(0));
        EXPECT_FALSE(windows.dockedIcon());
        EXPECT_EQ(program.setting("spawnFrequency"), QStringLiteral("possessed")) << "settings intact";
        EXPECT_EQ(program.errors(), QByteArray());
    }
}

TEST(Program, EndsCleanlyWithThePanelAndTheMenuOpen) {
    ProgramRun program(WRAITHLY_BINARY, ProgramSettings{std::nullopt, std::nullopt});
    ProgramWindows windows;
    program.start();
    const auto icon = waitForDockedIcon(windows);
    ASSERT_TRUE(icon);
    ASSERT_TRUE(waitUntil([&] { return windows.otherWindowCount() == 1; }, 30s)) << "the How-to-Play panel";
    ASSERT_TRUE(openMenu(windows, *icon, 3));
    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.waitForExit(), std::optional<int>(0));
    EXPECT_EQ(windows.list().size(), 0u);
    EXPECT_EQ(program.errors(), QByteArray());
}

TEST(Program, ASecondInstanceEndsAtOnceAndLeavesTheFirstRunning) {
    ProgramRun program(WRAITHLY_BINARY);
    ProgramWindows windows;
    program.start();
    const auto icon = waitForDockedIcon(windows);
    ASSERT_TRUE(icon);

    const pid_t second = program.start();
    ASSERT_GT(second, 0);
    EXPECT_EQ(program.waitForExit(second, 30s), std::optional<int>(0)) << "the second one ends at once";
    EXPECT_EQ(program.errors(), QByteArray("Wraithly is already running.\n"));
    EXPECT_TRUE(program.isRunning());
    runEventLoop(500ms);
    int docked = 0;
    for (const auto& window : windows.list()) docked += window.dockedInTray;
    EXPECT_EQ(docked, 1) << "one icon";

    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.waitForExit(), std::optional<int>(0));
}

}  // namespace
}  // namespace wraithly
