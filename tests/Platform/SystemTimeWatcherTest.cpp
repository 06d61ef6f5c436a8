// Day, clock and time-zone changes.
#include <gtest/gtest.h>

#include <QDir>
#include <QFile>

#include <sys/stat.h>
#include <sys/timerfd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Platform/SystemTimeWatcher.hpp"
#include "Support/ProcessDescriptors.hpp"
#include "Support/StandInFiles.hpp"
#include "Support/X11Session.hpp"

namespace wraithly {
namespace {

using namespace std::chrono_literals;
using test_support::runEventLoop;
using test_support::waitUntil;

// Sets TZ for one test and puts the old value back.
class ScopedTimeZone {
public:
    // Saves any current TZ before overwriting it, so the destructor can restore it. tzset makes
    // the C library reread TZ, so local-time conversions in the code under test follow the new
    // zone at once.
    explicit ScopedTimeZone(const char* zone) {
        if (const char* old = std::getenv("TZ")) previous_ = old;
        setenv("TZ", zone, 1);
        tzset();
    }
    // Restores the exact earlier state: a TZ that was unset is unset again rather than set to some
    // value, and tzset is called again so the restored zone takes effect.
    ~ScopedTimeZone() {
        if (previous_) {
            setenv("TZ", previous_->c_str(), 1);
        } else {
            unsetenv("TZ");
        }
        tzset();
    }

private:
    // Empty when TZ was unset at construction; this picks between the two restore paths in the
    // destructor.
    std::optional<std::string> previous_;
};

TEST(NextLocalMidnight, IsTheStartOfTheNextLocalDay) {
    ScopedTimeZone utc("UTC");
    struct Case {
        time_t now;
        time_t midnight;
    };
    // In UTC every day is 86400 s, so the expected midnight is the next multiple of 86400 strictly
    // after now. 1700006400 is itself such a multiple (86400 × 19676), so it maps to 1700006400 +
    // 86400 = 1700092800, and one second earlier maps to 1700006400.
    const Case cases[] = {
        {1700000000, 1700006400},  // 2023-11-14 22:13:20 → 2023-11-15 00:00
        {1700006400, 1700092800},  // exactly midnight: the next one
        {1700006399, 1700006400},  // one second before
    };
    for (const Case& c : cases) {
        // The input carries 500 ns, so a result that kept the input's fraction would fail the
        // tv_nsec check on the next line.
        EXPECT_EQ(nextLocalMidnight({c.now, 500}).tv_sec, c.midnight) << c.now;
        EXPECT_EQ(nextLocalMidnight({c.now, 500}).tv_nsec, 0);
    }
}

TEST(NextLocalMidnight, FollowsTheZoneAcrossDaylightSavingChanges) {
    // Without the zone database, TZ would not resolve to New York's rules and the daylight-saving
    // expectations would not hold, so the test is skipped instead of failing.
    if (!QFile::exists(QStringLiteral("/usr/share/zoneinfo/America/New_York"))) GTEST_SKIP() << "no zone database";
    ScopedTimeZone newYork("America/New_York");
    // 2024-03-09 12:00 EST → 2024-03-10 00:00 EST (05:00 UTC).
    EXPECT_EQ(nextLocalMidnight({1710003600, 0}).tv_sec, 1710046800);
    // 2024-03-10 12:00 EDT, a 23-hour day → 2024-03-11 00:00 EDT (04:00 UTC).
    EXPECT_EQ(nextLocalMidnight({1710086400, 0}).tv_sec, 1710129600);
}

// classifyDayTimerRead takes a read's return value and errno. A full 8-byte expiry count is a day
// change. ECANCELED, which a TFD_TIMER_CANCEL_ON_SET timer gets when the realtime clock is set, is
// a clock change. Would-block, interrupted and zero-byte reads report nothing.
TEST(DayTimerRead, ExpiryIsADayChangeAndCancellationAClockChange) {
    EXPECT_EQ(classifyDayTimerRead(8, 0), DayTimerRead::expired);
    EXPECT_EQ(classifyDayTimerRead(-1, ECANCELED), DayTimerRead::clockChanged);
    EXPECT_EQ(classifyDayTimerRead(-1, EAGAIN), DayTimerRead::nothing);
    EXPECT_EQ(classifyDayTimerRead(-1, EINTR), DayTimerRead::nothing);
    EXPECT_EQ(classifyDayTimerRead(0, 0), DayTimerRead::nothing);
}

using test_support::realtimeIn;

// A day timer as the kernel lists it: a CLOCK_REALTIME timerfd set for an
// absolute moment, and to be cancelled when the clock is set.
int dayTimerCount() {
    // Counts every matching timer descriptor in the process, not only a watcher's, so callers
    // subtract the baseline taken in SetUp.
    return static_cast<int>(std::ranges::count_if(test_support::timerFds(), [](const test_support::TimerFd& timer) {
        return timer.clock == CLOCK_REALTIME && timer.settimeFlags == (TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET);
    }));
}

// Fixture giving each test its own folder of zone files, an application for the event loop, and
// kernel-side counts of what the watchers hold open.
class TimeZoneFiles : public test_support::StandInZoneFiles {
protected:
    test_support::ScopedApplication application;

    void SetUp() override {
        StandInZoneFiles::SetUp();
        // Taken after the base SetUp and before any watcher exists, so dayTimers() counts only
        // timers armed during the test.
        dayTimersBefore_ = dayTimerCount();
    }

    // Default options except that the watcher reads this test's zone files instead of the
    // system's.
    SystemTimeWatcher::Options options() const {
        SystemTimeWatcher::Options result;
        result.timeZonePaths = timeZonePaths();
        return result;
    }

    // What the watchers have in place, as the kernel tells: their day timers
    // (beyond those open when the test began), and the inotify watches on the
    // zone files and their folder (which is this test's own).
    int dayTimers() const { return dayTimerCount() - dayTimersBefore_; }
    // Collects the inodes of both zone files and of their folder, then counts inotify watches on
    // any of them. A path that stat cannot find adds no inode, so a removed file's watch is not
    // counted.
    int zoneFileWatches() const {
        QStringList paths = timeZonePaths();
        paths << folder();
        std::vector<ino_t> zoneFiles;
        for (const QString& file : paths) {
            struct stat status {};
            if (::stat(file.toLocal8Bit().constData(), &status) == 0) zoneFiles.push_back(status.st_ino);
        }
        // Each watch on a matching inode counts once, so two watches on the same file would count
        // twice.
        return static_cast<int>(std::ranges::count_if(test_support::inotifyWatchedInodes(), [&](ino_t inode) {
            return std::ranges::find(zoneFiles, inode) != zoneFiles.end();
        }));
    }

    // Every change reported to the observer, in the order reported.
    std::vector<SystemTimeChange> seen;

private:
    int dayTimersBefore_ = 0;
};

// nextDayBoundary always answers 100 ms ahead, so the day timer keeps expiring and must be
// re-armed after each expiry for the test to see more than one dayChanged.
TEST_F(TimeZoneFiles, DayTimerArmedAMomentAheadYieldsAndIsArmedAgain) {
    SystemTimeWatcher::Options withShortDays = options();
    int armed = 0;
    // Takes the place of nextLocalMidnight; armed counts how often the watcher asks for the next
    // boundary.
    withShortDays.nextDayBoundary = [&armed](timespec) {
        ++armed;
        return realtimeIn(100ms);
    };
    SystemTimeWatcher watcher([this](SystemTimeChange change) { seen.push_back(change); }, withShortDays);
    // Watching: the day timer, and the folder and both files.
    EXPECT_EQ(dayTimers(), 1);
    // One watch on the folder and one on each of the two zone files.
    EXPECT_EQ(zoneFileWatches(), 3);
    ASSERT_TRUE(waitUntil([&] { return seen.size() >= 2; }, 30s));
    for (SystemTimeChange change : seen) EXPECT_EQ(change, SystemTimeChange::dayChanged);
    // One arming at start plus one after each of at least two expiries gives at least three.
    EXPECT_GE(armed, 3);

    // stop releases the timer and every inotify watch at once, as the kernel's counts show. The
    // 100 ms boundary would come around about four times in the 400 ms that follow, yet nothing
    // more is reported.
    watcher.stop();
    EXPECT_EQ(dayTimers(), 0);
    EXPECT_EQ(zoneFileWatches(), 0);
    const std::size_t count = seen.size();
    runEventLoop(400ms);
    EXPECT_EQ(seen.size(), count);
}

TEST_F(TimeZoneFiles, AReplacedZoneFileYieldsEveryTime) {
    SystemTimeWatcher watcher([this](SystemTimeChange change) { seen.push_back(change); }, options());
    // Gives startup time to settle: putting the watches in place must not itself report a change.
    runEventLoop(50ms);
    EXPECT_TRUE(seen.empty());

    // Replacing gives the path a new inode, so a watch held on the old inode would hear no more;
    // the next replace checks that the watcher has watched the new file.
    replace("timezone", "Asia/Tokyo\n");
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.front(), SystemTimeChange::timeZoneChanged);
    runEventLoop(100ms);
    // One replacement raises several file events, yet it must produce exactly one report.
    EXPECT_EQ(seen.size(), 1u) << "one change, one element";

    // The replaced file is watched again.
    replace("localtime", "zone B");
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 2; }));
    // Written in place.
    write("timezone", "America/Lima\n");
    ASSERT_TRUE(waitUntil([&] { return seen.size() == 3; }));
    // Replaced by the same content: the zone did not change.
    replace("timezone", "America/Lima\n");
    runEventLoop(200ms);
    EXPECT_EQ(seen.size(), 3u);
    for (SystemTimeChange change : seen) EXPECT_EQ(change, SystemTimeChange::timeZoneChanged);
}

TEST_F(TimeZoneFiles, ASymlinkPointedElsewhereYields) {
    write("zoneA", "zone A");
    write("zoneB", "zone B");
    QFile::remove(path("localtime"));
    ASSERT_TRUE(QFile::link(path("zoneA"), path("localtime")));
    SystemTimeWatcher watcher([this](SystemTimeChange change) { seen.push_back(change); }, options());

    // As timedatectl does it: a new link renamed over the old one.
    ASSERT_TRUE(QFile::link(path("zoneB"), path("localtime.new")));
    // rename swaps the link in one step; the watcher has to notice through the folder, since the
    // old link itself is only moved over.
    ASSERT_EQ(std::rename(path("localtime.new").toLocal8Bit().constData(), path("localtime").toLocal8Bit().constData()),
              0);
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
    EXPECT_EQ(seen.front(), SystemTimeChange::timeZoneChanged);
}

// A zone file missing at start does not stop the watcher; its creation in the watched folder is
// reported.
TEST_F(TimeZoneFiles, AMissingFileThatAppearsYields) {
    QFile::remove(path("timezone"));
    SystemTimeWatcher watcher([this](SystemTimeChange change) { seen.push_back(change); }, options());
    write("timezone", "Africa/Nairobi\n");
    ASSERT_TRUE(waitUntil([&] { return !seen.empty(); }));
}

TEST_F(TimeZoneFiles, StoppedWatchersStayQuietAndOthersGoOn) {
    std::vector<SystemTimeChange> other;
    SystemTimeWatcher first([this](SystemTimeChange change) { seen.push_back(change); }, options());
    SystemTimeWatcher second([&other](SystemTimeChange change) { other.push_back(change); }, options());
    // Stopping twice must be harmless.
    first.stop();
    first.stop();
    // The second watcher still reports, so stopping one watcher does not remove watches another
    // relies on.
    replace("timezone", "Asia/Tokyo\n");
    ASSERT_TRUE(waitUntil([&] { return !other.empty(); }));
    // Extra time in which a late report to the stopped watcher would have surfaced.
    runEventLoop(100ms);
    EXPECT_TRUE(seen.empty());
}

// With 20 ms days, both watchers would report many times unless a stop or destroy made from inside
// the observer takes effect at once.
TEST_F(TimeZoneFiles, TheObserverMayStopOrDestroyItsWatcher) {
    SystemTimeWatcher::Options withShortDays = options();
    withShortDays.nextDayBoundary = [](timespec) { return realtimeIn(20ms); };

    int stops = 0;
    std::unique_ptr<SystemTimeWatcher> stopping;
    stopping = std::make_unique<SystemTimeWatcher>(
        [&](SystemTimeChange) {
            ++stops;
            // stopping is assigned before the event loop runs, and reports only come from the
            // event loop, so the pointer is set by the time this runs.
            stopping->stop();
        },
        withShortDays);
    int destroys = 0;
    std::unique_ptr<SystemTimeWatcher> destroying;
    destroying = std::make_unique<SystemTimeWatcher>(
        [&](SystemTimeChange) {
            ++destroys;
            // Destroys the watcher from inside its own callback; the test passes only if the
            // watcher touches none of its state once the observer returns.
            destroying.reset();
        },
        withShortDays);
    ASSERT_TRUE(waitUntil([&] { return stops == 1 && destroys == 1; }));
    runEventLoop(150ms);
    EXPECT_EQ(stops, 1);
    EXPECT_EQ(destroys, 1);
    EXPECT_FALSE(destroying);
    // The destroyed watcher has let go of everything: what is left would be
    // the stopped one's.
    EXPECT_EQ(dayTimers(), 0);
    EXPECT_EQ(zoneFileWatches(), 0);
}

}  // namespace
}  // namespace wraithly
