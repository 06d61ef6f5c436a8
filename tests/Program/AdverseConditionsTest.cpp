// The real `wraithly` binary where its surroundings are against it: no X
// server (one line and status 1, not Qt's abort), a lock file that cannot be
// used (still one instance: nothing in the runtime folder is needed), and a
// stderr whose reader has gone (a report there is dropped; SIGPIPE does not
// end the program).
#include <gtest/gtest.h>

#include <cstdlib>
#include <string>

#include <QDir>
#include <QFile>

#include "Program/ProgramTestSupport.hpp"

namespace wraithly {
namespace {

using namespace program_testing;

TEST(ProgramUnderAdverseConditions, WithoutAnXServerItSaysSoInOneLineAndEnds) {
    struct Case {
        const char* name;
        std::optional<std::string> display;
        const char* line;
    };
    const Case cases[] = {
        {"DISPLAY unset", std::nullopt, "wraithly: cannot open display: DISPLAY is not set\n"},
        {"DISPLAY empty", "", "wraithly: cannot open display: DISPLAY is not set\n"},
        {"no server at :99999", ":99999",
         "wraithly: cannot open display \":99999\": no X server can be reached there, or it refused the "
         "connection\n"},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun program(WRAITHLY_BINARY);
        program.setEnvironment("DISPLAY", c.display);
        program.start();
        EXPECT_EQ(program.waitForExit(15s), std::optional<int>(1));
        EXPECT_EQ(program.errors(), QByteArray(c.line)) << "one line, nothing from Qt";
    }
}

TEST(ProgramUnderAdverseConditions, AScreenTheXServerLacksIsSaidInOneLine) {
    // The desktop's own display, with a screen number it does not have.
    std::string display = std::getenv("DISPLAY");
    if (const auto dot = display.rfind('.'); dot != std::string::npos && dot > display.rfind(':'))
        display.erase(dot);
    display += ".7";
    ProgramRun program(WRAITHLY_BINARY);
    program.setEnvironment("DISPLAY", display);
    program.start();
    EXPECT_EQ(program.waitForExit(15s), std::optional<int>(1));
    EXPECT_EQ(program.errors(),
              QByteArray(("wraithly: cannot open display \"" + display + "\": the X server has no such screen\n").c_str()))
        << "one line, nothing from Qt";
}

TEST(ProgramUnderAdverseConditions, OneInstanceWhenTheRuntimeFolderCannotHoldALockFile) {
    struct Case {
        const char* name;
        // Spoils the run's runtime folder before the first start.
        std::function<void(ProgramRun&)> spoil;
    };
    const Case cases[] = {
        {"the lock file is a symbolic link",
         [](ProgramRun& program) { QFile::link(program.path("elsewhere.lock"), program.path("wraithly.lock")); }},
        {"the runtime folder is not a writable folder",
         [](ProgramRun& program) {
             QFile file(program.path("not-a-folder"));
             ASSERT_TRUE(file.open(QIODevice::WriteOnly));
             program.setEnvironment("XDG_RUNTIME_DIR", program.path("not-a-folder").toStdString());
         }},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        ProgramRun program(WRAITHLY_BINARY);
        ProgramWindows windows;
        c.spoil(program);
        program.start();
        ASSERT_TRUE(waitForDockedIcon(windows));

        const pid_t second = program.start();
        ASSERT_GT(second, 0);
        const auto secondStatus = program.waitForExit(second, 10s);
        if (!secondStatus) {
            kill(second, SIGKILL);
            program.waitForExit(second, 5s);
        }
        EXPECT_EQ(secondStatus, std::optional<int>(0)) << "the second one ends at once";
        // (Qt may add a warning of its own about the runtime folder.)
        EXPECT_EQ(program.errors().count("Wraithly is already running.\n"), 1) << program.errors().toStdString();
        EXPECT_TRUE(program.isRunning());

        kill(program.pid(), SIGTERM);
        EXPECT_EQ(program.waitForExit(), std::optional<int>(0));
    }
}

TEST(ProgramUnderAdverseConditions, ASettingChangedWhileTheLockIsBlockedIsSavedAtQuitOnceItClears) {
    ProgramRun program(WRAITHLY_BINARY);
    ProgramWindows windows;
    const QString lock = program.settingsPath() + QStringLiteral(".lock");
    ASSERT_TRUE(QDir().mkpath(lock));
    program.start();
    const auto icon = waitForDockedIcon(windows);
    ASSERT_TRUE(icon);

    // Down, Return: the quickest frequency, which cannot be saved yet.
    clickOn(*icon, 3);
    ASSERT_TRUE(waitUntil([&] { return windows.hasPopupMenu(); }, 30s));
    pressKeys({"Down", "Return"});
    ASSERT_TRUE(waitUntil([&] { return !windows.hasPopupMenu(); }, 30s));
    runEventLoop(3s);
    EXPECT_EQ(program.setting("spawnFrequency"), QStringLiteral("possessed"));
    EXPECT_EQ(program.errors().count("will not be kept until the lock clears"), 1) << program.errors().toStdString();

    ASSERT_TRUE(QDir().rmdir(lock));
    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.waitForExit(), std::optional<int>(0));
    EXPECT_EQ(program.setting("spawnFrequency"), QStringLiteral("poltergeist")) << "saved at quit";
}

TEST(ProgramUnderAdverseConditions, AReportToAStderrWithoutReaderIsDroppedAndTheProgramGoesOn) {
    // A pipe whose reading end is closed: every write to it raises SIGPIPE.
    int brokenPipe[2];
    ASSERT_EQ(pipe2(brokenPipe, O_CLOEXEC), 0);
    ::close(brokenPipe[0]);

    ProgramRun program(WRAITHLY_BINARY);
    ProgramWindows windows;
    // The settings folder is a file, so that the next settings write fails
    // and is reported on stderr.
    ASSERT_TRUE(QDir(program.path("config/Wraithly")).removeRecursively());
    {
        QFile blocker(program.path("config/Wraithly"));
        ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
    }
    program.start(brokenPipe[1]);
    const auto icon = waitForDockedIcon(windows);
    ASSERT_TRUE(icon);

    // Choosing a frequency writes the settings.
    clickOn(*icon, 3);
    ASSERT_TRUE(waitUntil([&] { return windows.hasPopupMenu(); }, 5s));
    pressKeys({"Down", "Return"});
    runEventLoop(3s);
    EXPECT_TRUE(program.isRunning()) << "a failed report is no reason to end";

    // The second instance's one line goes to the same broken pipe.
    const pid_t second = program.start(brokenPipe[1]);
    const auto secondStatus = program.waitForExit(second, 10s);
    if (!secondStatus) {
        kill(second, SIGKILL);
        program.waitForExit(second, 5s);
    }
    EXPECT_EQ(secondStatus, std::optional<int>(0));

    kill(program.pid(), SIGTERM);
    EXPECT_EQ(program.waitForExit(), std::optional<int>(0)) << "not 141, the status of a death by SIGPIPE";
    ::close(brokenPipe[1]);
}

}  // namespace
}  // namespace wraithly
