// Quitting the real `wraithly` binary whatever window is open: a termination
// signal or "Quit Wraithly" ends it with status 0 even while a window that
// refuses to close (the no-tray notice, which has no escape button) or an
// update message is on screen. The time from the request
// to the exit is printed for each case.
//
// QuitWithoutTray.* needs a desktop without a tray (scripts/x11-session
// --no-tray): the notice comes after the 10-second grace period.
#include <gtest/gtest.h>

#include <QElapsedTimer>

#include <cstdio>
#include <functional>

#include "Program/ProgramTestSupport.hpp"

namespace wraithly {
namespace {

using namespace program_testing;

// Waits until the program shows exactly one window of its own.
std::optional<FoundWindow> waitForOneWindow(ProgramWindows& windows, std::chrono::milliseconds deadline) {
    std::optional<FoundWindow> found;
    waitUntil(
        [&] {
            found.reset();
            int count = 0;
            for (const auto& window : windows.list()) {
                if (window.dockedInTray || window.popupMenu) continue;
                found = window;
                ++count;
            }
            if (count != 1) found.reset();
            return found.has_value();
        },
        deadline);
    return found;
}

// Asks the program to end; answers once the request has been made.
struct QuitRequest {
    const char* name;
    std::function<void(ProgramRun&, const FoundWindow& openWindow)> ask;
};

QuitRequest bySignal(const char* name, int signal) {
    return {name, [signal](ProgramRun& program, const FoundWindow&) { kill(program.pid(), signal); }};
}

// Ends the program and checks that it ends cleanly; prints how long it took.
void expectCleanExit(ProgramRun& program, ProgramWindows& windows, const QuitRequest& request,
                     const FoundWindow& openWindow, const char* what) {
    QElapsedTimer sinceRequest;
    sinceRequest.start();
    request.ask(program, openWindow);
    EXPECT_EQ(program.waitForExit(20s), std::optional<int>(0)) << request.name << " ends the program";
    std::printf("%s with %s open: exit after %lld ms\n", request.name, what,
                static_cast<long long>(sinceRequest.elapsed()));
    EXPECT_EQ(windows.list().size(), 0u) << "no window is left";
    EXPECT_EQ(program.errors(), QByteArray()) << "stderr stays quiet";
}

TEST(QuitWithoutTray, EverySignalAndTheNoticesQuitButtonEndItWhileTheNoticeIsOpen) {
    const QuitRequest requests[] = {
        bySignal("SIGTERM", SIGTERM),
        bySignal("SIGINT", SIGINT),
        bySignal("SIGHUP", SIGHUP),
        {"the notice's Quit button",
         [](ProgramRun&, const FoundWindow& notice) {
             run({"xdotool", "windowactivate", "--sync", std::to_string(notice.id)});
             // Two buttons, "Keep Running" (the default) has the focus: one
             // Tab moves it to "Quit Wraithly".
             pressKeys({"Tab", "space"});
         }},
    };
    for (const auto& request : requests) {
        SCOPED_TRACE(request.name);
        ProgramRun program(WRAITHLY_BINARY);
        ProgramWindows windows;
        program.start();
        const auto notice = waitForOneWindow(windows, 30s);
        ASSERT_TRUE(notice) << "the no-tray notice after the grace period";
        runEventLoop(300ms);
        ASSERT_TRUE(program.isRunning());
        expectCleanExit(program, windows, request, *notice, "the no-tray notice");
    }
}

TEST(Quit, ASignalEndsItWhileTheUpdateMessageIsOpen) {
    ProgramRun program(WRAITHLY_BINARY);
    ProgramWindows windows;
    program.start();
    std::optional<FoundWindow> icon;
    ASSERT_TRUE(waitUntil([&] { return (icon = windows.dockedIcon()).has_value(); }, 15s));
    clickOn(*icon, 3);
    ASSERT_TRUE(waitUntil([&] { return windows.hasPopupMenu(); }, 5s));
    // Up three times from the bottom: "Check for Updates…". The feed's host
    // does not exist, so the check ends in an error message, which stays
    // until it is dismissed.
    pressKeys({"Up", "Up", "Up", "Return"});
    const auto message = waitForOneWindow(windows, 45s);
    ASSERT_TRUE(message) << "the update error message";
    runEventLoop(300ms);
    expectCleanExit(program, windows, bySignal("SIGTERM", SIGTERM), *message, "the update message");
}

}  // namespace
}  // namespace wraithly
