/*
 * Checks how platform failures reach the failure handler. Each distinct failure text is passed on
 * once per installed handler, with the detail of its first report, even when many threads report
 * it at once. A null handler selects a default that writes one line per failure to stderr. The
 * other tests drive real platform code into failing (an unwritable settings file, an unreachable X
 * server, an unreadable clock resolution, timers the kernel refuses) and check the exact text each
 * reports, and that the working case reports nothing. A collector made after another is gone
 * receives earlier failures again.
 */
#include <gtest/gtest.h>

#include <QFile>
#include <QFileDevice>
#include <QTemporaryDir>

#include <fcntl.h>
#include <sys/resource.h>
#include <unistd.h>

#include <string>
#include <thread>
#include <vector>

#include "Clients/Live/QSettingsStore.hpp"
#include "Clients/Live/QtScheduler.hpp"
#include "Support/CollectedFailures.hpp"
#include "Support/NoFreeDescriptors.hpp"
#include "Platform/SystemTimeWatcher.hpp"
#include "Platform/X11Connection.hpp"
#include "Support/X11Session.hpp"
#include "Runtime/Clock.hpp"
#include "Runtime/PlatformFailures.hpp"
#include "Runtime/RunLoop.hpp"

using namespace wraithly;
using namespace std::chrono_literals;

namespace {

using test_support::CollectedFailures;
using test_support::NoFreeDescriptors;
using test_support::ScopedApplication;

TEST(PlatformFailures, AReplacedHandlerReceivesEachFailureOnceAndANewHandlerAgain) {
    std::vector<std::string> whats;
    {
        // Fifty reports of the second failure and a repeat of the first reach the collector as
        // just two entries. Each keeps the detail of its first report, so "detail 0" and "why it
        // failed" stand, not "detail 49" or "again".
        CollectedFailures collected;
        reportPlatformFailure("first failure", "why it failed");
        for (int i = 0; i < 50; ++i) reportPlatformFailure("second failure", "detail " + std::to_string(i));
        reportPlatformFailure("first failure", "again");
        const auto failures = collected.failures();
        ASSERT_EQ(failures.size(), 2u);
        EXPECT_EQ(failures[0].what, "first failure");
        EXPECT_EQ(failures[0].detail, "why it failed");
        EXPECT_EQ(failures[1].what, "second failure");
        EXPECT_EQ(failures[1].detail, "detail 0");
    }
    // The first collector is gone here, and a fresh one hears "first failure" again, so the
    // once-only rule holds per handler, not for the whole process.
    CollectedFailures next;
    reportPlatformFailure("first failure");
    EXPECT_EQ(next.whats(), std::vector<std::string>{"first failure"});
}

TEST(PlatformFailures, ManyThreadsReportingTheSameFailurePassItOnOnce) {
    CollectedFailures collected;
    std::vector<std::thread> threads;
    // Eight threads each report the same failure 200 times, so 1600 reports race, yet the
    // collector sees it once.
    for (int t = 0; t < 8; ++t) {
        threads.emplace_back([] {
            for (int i = 0; i < 200; ++i) reportPlatformFailure("shared failure", "from a thread");
        });
    }
    for (auto& thread : threads) thread.join();
    EXPECT_EQ(collected.whats(), std::vector<std::string>{"shared failure"});
}

TEST(PlatformFailures, TheDefaultHandlerWritesOneLineToStderr) {
    // Passing nullptr installs the default handler. The returned handler is put back afterwards so
    // later tests keep collecting.
    const PlatformFailureHandler previous = setPlatformFailureHandler(nullptr);
    ::testing::internal::CaptureStderr();
    reportPlatformFailure("a default failure", "its detail");
    reportPlatformFailure("a default failure", "its detail");
    reportPlatformFailure("a bare failure");
    const std::string written = ::testing::internal::GetCapturedStderr();
    setPlatformFailureHandler(previous);
    // The repeated report prints nothing. A detail follows the failure after ": ", and a failure
    // without one ends its line there.
    EXPECT_EQ(written, "wraithly: a default failure: its detail\nwraithly: a bare failure\n");
}

// A settings file whose folder cannot be made or written: the write is lost,
// and said so once however many writes follow.
struct UnwritableCase {
    const char* name;
    bool needsPermissions;  // relies on folder permissions, which root ignores
};

TEST(PlatformFailures, ASettingsFileThatCannotBeWrittenIsReportedOnce) {
    // There are two ways to make the folder unusable: a folder with only read and search
    // permission for its owner, or a plain file named Wraithly occupying the path the store needs
    // as its folder.
    const UnwritableCase cases[] = {{"read-only folder", true}, {"folder that is a file", false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.name);
        // An effective user id of 0 is root, for whom the permission case proves nothing, so it is
        // skipped.
        if (c.needsPermissions && ::geteuid() == 0) continue;
        QTemporaryDir dir;
        QString path;
        if (c.needsPermissions) {
            path = dir.filePath("Wraithly.conf");
            ASSERT_TRUE(QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
        } else {
            QFile blocker(dir.filePath("Wraithly"));
            ASSERT_TRUE(blocker.open(QIODevice::WriteOnly));
            path = dir.filePath("Wraithly/Wraithly.conf");
        }
        CollectedFailures collected;
        QSettingsStore store(path);
        // Two writes and a removal make three failed attempts, which yield one report naming the
        // full path.
        store.setValue("showHowToPlayAtLaunch", false);
        store.setValue("spawnFrequency", std::string("eerie"));
        store.remove("spawnFrequency");
        const auto failures = collected.failures();
        ASSERT_EQ(failures.size(), 1u);
        EXPECT_EQ(failures[0].what, "cannot write the settings file " + path.toStdString());
        EXPECT_EQ(failures[0].detail, "the file or its folder cannot be written");
        // Gives the owner write permission back before the temporary folder is removed at the end
        // of the iteration.
        QFile::setPermissions(dir.path(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    }
}

TEST(PlatformFailures, AWritableSettingsFileReportsNothing) {
    QTemporaryDir dir;
    CollectedFailures collected;
    // The Wraithly folder does not exist yet; making it along the way must not count as a failure.
    QSettingsStore store(dir.filePath("Wraithly/Wraithly.conf"));
    store.setValue("showHowToPlayAtLaunch", false);
    store.remove("showHowToPlayAtLaunch");
    EXPECT_TRUE(collected.whats().empty());
}

TEST(PlatformFailures, AMissingXServerIsReported) {
    CollectedFailures collected;
    X11Connection connection(":4711");
    EXPECT_FALSE(connection.isOpen());
    // A second connection to the same address reports the same text, which is passed on only once.
    X11Connection again(":4711");
    const auto failures = collected.failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].what, "cannot connect to the X server at \":4711\"");
    EXPECT_FALSE(failures[0].detail.empty());
}

TEST(PlatformFailures, TheTestDesktopsXServerReportsNothingMissing) {
    CollectedFailures collected;
    X11Connection connection;
    ASSERT_TRUE(connection.isOpen());
    // Draining events on the session's own server must report nothing either.
    connection.processPendingEvents();
    EXPECT_TRUE(collected.whats().empty());
}

TEST(PlatformFailures, AClockWhoseResolutionCannotBeReadIsReported) {
    CollectedFailures collected;
    RunLoop loop;
    // The expected text shows clock_getres rejecting this id; the clock then answers a zero
    // resolution instead of failing.
    const SystemClock clock(static_cast<clockid_t>(4711), loop);
    EXPECT_EQ(clock.minimumResolution(), Duration::zero());
    EXPECT_EQ(collected.whats(), std::vector<std::string>{"clock_getres failed for clock 4711"});
    // A working clock adds no report, so the count stays at one.
    EXPECT_GT(makeSuspendingClock(loop)->minimumResolution(), Duration::zero());
    EXPECT_EQ(collected.failures().size(), 1u);
}

TEST(PlatformFailures, TimersTheKernelWillNotMakeAreReported) {
    ScopedApplication application;
    CollectedFailures collected;
    QtScheduler scheduler;
    {
        // The test expects every timerfd_create inside this scope to fail with the message "Too
        // many open files".
        NoFreeDescriptors limit;
        scheduler.scheduleAt(CLOCK_MONOTONIC, 1h, [] {});
        // Both timers use the same clock and so the same failure text, and the second is not
        // passed on. That is why only two failures arrive, the other from the watcher's realtime
        // timer.
        scheduler.scheduleAt(CLOCK_MONOTONIC, 2h, [] {});
        SystemTimeWatcher watcher([](SystemTimeChange) {});
    }
    const auto whats = collected.whats();
    ASSERT_EQ(whats.size(), 2u);
    EXPECT_EQ(whats[0], "timerfd_create failed for clock " + std::to_string(CLOCK_MONOTONIC));
    EXPECT_EQ(whats[1], "timerfd_create failed for CLOCK_REALTIME");
    EXPECT_NE(collected.failures()[0].detail.find("Too many open files"), std::string::npos);
}

}  // namespace
