#include <gtest/gtest.h>

#include <QDir>
#include <QFile>
#include <QLockFile>
#include <QSysInfo>
#include <QTemporaryDir>

#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <cstdlib>
#include <ctime>
#include <functional>
#include <memory>
#include <ostream>

#include "Beaconry/SettingsFile.hpp"
#include "Clients/Live/QSettingsStore.hpp"
#include "Clients/Live/SystemCalendar.hpp"
#include "Support/CollectedFailures.hpp"
#include "Runtime/Shared.hpp"
#include "Support/ReturnsWithin.hpp"

using namespace wraithly;
using namespace std::chrono_literals;

namespace {

using test_support::CollectedFailures;

TEST(QSettingsStore, ValuesSurviveANewStoreAndReadBackByType) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Wraithly/Wraithly.conf");
    {
        QSettingsStore store(path);
        store.setValue("showHowToPlayAtLaunch", false);
        store.setValue("spawnFrequency", std::string("eerie"));
        store.setValue("count", std::int64_t{5});
        store.setValue("gone", std::string("x"));
        // A key that is set and then removed must read back as absent, just like one that was
        // never written.
        store.remove("gone");
    }
    auto store = std::make_shared<QSettingsStore>(path);
    EXPECT_EQ(store->value("showHowToPlayAtLaunch"), SettingValue(false));
    EXPECT_EQ(store->value("spawnFrequency"), SettingValue(std::string("eerie")));
    EXPECT_EQ(store->value("count"), SettingValue(std::int64_t{5}));
    EXPECT_FALSE(store->value("gone"));
    EXPECT_FALSE(store->value("missing"));

    // A shared value over the file: wrong types read as the default.
    Shared<bool> flag(store, "count", true);
    // "count" holds the integer 5, not a bool, so flag gives its default, true, instead of
    // converting 5.
    EXPECT_TRUE(flag.get());
    Shared<bool> howTo(store, "showHowToPlayAtLaunch", true);
    EXPECT_FALSE(howTo.get());
}

QByteArray contents(const QString& path) {
    QFile file(path);
    // A file that cannot be opened, such as a missing one, reads as empty bytes.
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

void write(const QString& path, const QByteArray& bytes) {
    // The Wraithly subfolder does not exist yet in a fresh temporary directory, so it is created
    // before the file is opened.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QFile file(path);
    // A fatal assertion here returns only from this helper; the calling test carries on.
    ASSERT_TRUE(file.open(QIODevice::WriteOnly | QIODevice::Truncate));
    file.write(bytes);
}

// A write that never returns fails the test instead of hanging it.
bool returns(std::function<void()> work) { return test_support::returnsWithin(20s, std::move(work)); }

// The ways in which the settings file's lock (<file>.lock) cannot be taken.
enum class LockBlock { folder, heldByARunningProcess, staleInAReadOnlyFolder };

struct BlockedLockCase {
    const char* name;
    LockBlock block;
};

void PrintTo(const BlockedLockCase& c, std::ostream* out) { *out << c.name; }

// Makes the lock of the settings file at `path` impossible to take until released.
class BlockedLock {
public:
    // held_ is built on the lock path in every case but is only locked in the
    // heldByARunningProcess case.
    BlockedLock(LockBlock block, const QString& path) : block_(block), path_(path), held_(path + ".lock") {
        const QString lock = path + ".lock";
        switch (block) {
        // A directory at the lock path leaves no room for a lock file there.
        case LockBlock::folder: EXPECT_TRUE(QDir().mkpath(lock)); break;
        case LockBlock::heldByARunningProcess:
            // This process, which is running and has the name that QLockFile
            // wrote: not stale for 30 s.
            EXPECT_TRUE(held_.tryLock(0));
            break;
        case LockBlock::staleInAReadOnlyFolder: {
            // The lock of a process that has ended, which QLockFile would
            // remove if the folder let it.
            const pid_t child = ::fork();
            if (child == 0) ::_exit(0);
            ::waitpid(child, nullptr, 0);
            // The lock holds the ended child's pid, a name and this machine's host name, so it
            // looks like a lock left behind on this host.
            write(lock, QByteArray::number(child) + "\nwraithly\n" + QSysInfo::machineHostName().toUtf8() + "\n");
            // Read and execute permission only: the stale lock cannot be deleted and no new file
            // can be created in the folder.
            EXPECT_TRUE(QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::ExeOwner));
            break;
        }
        }
    }
    ~BlockedLock() { release(); }

    void release() {
        switch (block_) {
        case LockBlock::folder: QDir().rmdir(path_ + ".lock"); break;
        case LockBlock::heldByARunningProcess: held_.unlock(); break;
        case LockBlock::staleInAReadOnlyFolder:
            // Restoring write permission lets the stale lock be removed; the lock file itself is
            // left where it is.
            QFile::setPermissions(folder(), QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
            break;
        }
    }

private:
    QString folder() const { return QFileInfo(path_).absolutePath(); }

    LockBlock block_;
    QString path_;
    QLockFile held_;
};

// A settings file holding one value, its store, and its lock blocked in the case's way.
class SettingsFileLock : public ::testing::TestWithParam<BlockedLockCase> {
protected:
    void SetUp() override {
        // Root ignores folder permissions, so this block would not hold, and the case is skipped.
        if (GetParam().block == LockBlock::staleInAReadOnlyFolder && ::geteuid() == 0) {
            GTEST_SKIP() << "root writes into read-only folders";
        }
        path = dir.filePath("Wraithly/Wraithly.conf");
        // The store is opened before the lock is blocked, so reading the initial value is not
        // affected by the block.
        write(path, "[General]\nspawnFrequency=haunted\n");
        store = std::make_shared<QSettingsStore>(path);
        lock = std::make_unique<BlockedLock>(GetParam().block, path);
    }

    QTemporaryDir dir;
    QString path;
    CollectedFailures collected;
    std::shared_ptr<QSettingsStore> store;
    std::unique_ptr<BlockedLock> lock;
};

TEST_P(SettingsFileLock, AWriteThatCannotTakeItReturnsKeepsTheValueInMemoryAndIsReportedOnceThenSavedLater) {
    // Kept so the test can show that the file was not touched while the lock was blocked.
    const QByteArray before = contents(path);

    ASSERT_TRUE(returns([this] { store->setValue("spawnFrequency", std::string("eerie")); }));
    ASSERT_TRUE(returns([this] {
        store->setValue("showHowToPlayAtLaunch", false);
        // Set and then removed while blocked: "gone" must appear neither in memory nor in the file
        // written later.
        store->setValue("gone", std::int64_t{3});
        store->remove("gone");
    }));
    EXPECT_EQ(store->value("spawnFrequency"), SettingValue(std::string("eerie")));
    EXPECT_EQ(store->value("showHowToPlayAtLaunch"), SettingValue(false));
    EXPECT_FALSE(store->value("gone"));
    EXPECT_EQ(contents(path), before);
    auto failures = collected.failures();
    // Three blocked writes produce a single report.
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].what, "cannot write the settings file " + path.toStdString());
    EXPECT_EQ(failures[0].detail, "its lock file " + path.toStdString() +
                                      ".lock could not be taken (another process holds it, or it is stale and cannot "
                                      "be removed); changed settings will not be kept until the lock clears (they are "
                                      "tried again with later changes and at quit)");

    // Once the lock can be taken, the next write saves what was kept too.
    lock->release();
    ASSERT_TRUE(returns([this] { store->setValue("count", std::int64_t{5}); }));
    // The first write after release saves every value kept in memory, with the keys in
    // alphabetical order and "gone" left out.
    EXPECT_EQ(contents(path), "[General]\ncount=5\nshowHowToPlayAtLaunch=false\nspawnFrequency=eerie\n");
    EXPECT_EQ(collected.failures().size(), 1u);
}

TEST_P(SettingsFileLock, AfterOneWaitInVainLaterWritesDoNotWaitForItAgain) {
    ASSERT_TRUE(returns([this] { store->setValue("spawnFrequency", std::string("eerie")); }));

    // Were each of them to wait for the lock again, these would take 15 s.
    constexpr int writes = 30;
    // The budget is half the time that 30 full lock waits would take, so the test passes only if
    // most of the writes skip the wait.
    const bool quick = test_support::returnsWithin(
        beaconry::SettingsFile::lockWait * writes / 2, [this] {
            for (int n = 0; n < writes; ++n) store->setValue("count", std::int64_t{n});
        });
    EXPECT_TRUE(quick) << "a lock that was waited for in vain holds up every later write";
    // The loop's last value is writes - 1, which is 29.
    EXPECT_EQ(store->value("count"), SettingValue(std::int64_t{writes - 1}));
    EXPECT_EQ(collected.failures().size(), 1u);

    // A lock that clears in the meantime is taken by the next write, without a wait.
    lock->release();
    ASSERT_TRUE(returns([this] { store->setValue("later", true); }));
    // Written at once after release: count holds the loop's last value, and showHowToPlayAtLaunch
    // is absent because this test never set it.
    EXPECT_EQ(contents(path), "[General]\ncount=29\nlater=true\nspawnFrequency=eerie\n");
}

TEST_P(SettingsFileLock, WhatCouldNotBeSavedIsSavedAtTheEndOnceTheLockClears) {
    ASSERT_TRUE(returns([this] { store->setValue("spawnFrequency", std::string("eerie")); }));

    // Still blocked at the end: nothing is written and nothing more is said.
    bool saved = true;
    // While the lock is still blocked, saveUnsavedChanges returns false, leaves the file as it
    // was, and adds no second report (the count of one is checked at the end).
    ASSERT_TRUE(returns([&saved] { saved = beaconry::SettingsFile::saveUnsavedChanges(); }));
    EXPECT_FALSE(saved);
    EXPECT_EQ(contents(path), "[General]\nspawnFrequency=haunted\n");

    lock->release();
    ASSERT_TRUE(returns([&saved] { saved = beaconry::SettingsFile::saveUnsavedChanges(); }));
    EXPECT_TRUE(saved);
    EXPECT_EQ(contents(path), "[General]\nspawnFrequency=eerie\n");
    EXPECT_EQ(collected.failures().size(), 1u);
}

INSTANTIATE_TEST_SUITE_P(
    Blocked, SettingsFileLock,
    ::testing::Values(BlockedLockCase{"LockIsAFolder", LockBlock::folder},
                      BlockedLockCase{"LockHeldByARunningProcess", LockBlock::heldByARunningProcess},
                      BlockedLockCase{"StaleLockInAReadOnlyFolder", LockBlock::staleInAReadOnlyFolder}),
    [](const auto& info) { return std::string(info.param.name); });

TEST(QSettingsStore, AFileThatIsNotValidIniIsReportedAsUnreadableAndCopiedAsideBeforeItIsRewritten) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Wraithly/Wraithly.conf");
    // The line without "=" makes the file invalid INI, yet the keys on the readable lines around
    // it still load.
    const QByteArray handEdited =
        "[General]\nshowHowToPlayAtLaunch=false\nremember to change this back\n"
        "spawnFrequency=eerie\n";
    write(path, handEdited);
    CollectedFailures collected;
    QSettingsStore store(path);
    EXPECT_EQ(store.value("showHowToPlayAtLaunch"), SettingValue(false));
    EXPECT_EQ(store.value("spawnFrequency"), SettingValue(std::string("eerie")));
    store.setValue("count", std::int64_t{5});

    // The rewrite drops the unreadable line and keeps the readable keys.
    EXPECT_EQ(contents(path), "[General]\ncount=5\nshowHowToPlayAtLaunch=false\nspawnFrequency=eerie\n");
    EXPECT_EQ(contents(path + ".invalid"), handEdited);
    const auto failures = collected.failures();
    ASSERT_EQ(failures.size(), 1u);
    EXPECT_EQ(failures[0].what, "cannot read the settings file " + path.toStdString() + " as INI");
    EXPECT_EQ(failures[0].detail,
              "the lines that could not be read are ignored and will be left out when a setting is next saved; the "
              "file as it was is copied to " +
                  path.toStdString() + ".invalid");
}

// Each distinct unreadable version gets its own copy: .invalid, then .invalid.1, then .invalid.2.
// Bytes equal to an existing copy reuse that copy, and the report then says "kept in" instead of
// "copied to".
TEST(QSettingsStore, EveryUnreadableVersionOfTheFileIsKeptInACopyOfItsOwn) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Wraithly/Wraithly.conf");
    const QByteArray first = "[General]\nspawnFrequency=eerie\nmy first note\n";
    const QByteArray second = "[General]\nspawnFrequency=haunted\nmy second note\n";
    struct Step {
        QByteArray written;
        const char* copy;  // where the report says the file as it was is
        const char* how;
    };
    const Step steps[] = {
        {first, ".invalid", "copied to"},
        {second, ".invalid.1", "copied to"},
        {first, ".invalid", "kept in"},  // the same bytes again: no new copy
        {"[General]\nthird\n", ".invalid.2", "copied to"},
    };
    for (const Step& step : steps) {
        SCOPED_TRACE(step.copy);
        write(path, step.written);
        // A fresh collector and store for each step, so each reading of the file reports exactly
        // once.
        CollectedFailures collected;
        QSettingsStore store(path);
        store.setValue("count", std::int64_t{1});
        const auto failures = collected.failures();
        ASSERT_EQ(failures.size(), 1u);
        const std::string where = std::string(step.how) + " " + path.toStdString() + step.copy;
        EXPECT_TRUE(failures[0].detail.ends_with(where)) << failures[0].detail;
        EXPECT_EQ(contents(path + step.copy), step.written);
    }
    EXPECT_EQ(contents(path + ".invalid"), first);
    EXPECT_EQ(contents(path + ".invalid.1"), second);
    // The repeated first version produced no extra copy, so numbering stops at .invalid.2.
    EXPECT_FALSE(QFile::exists(path + ".invalid.3"));
}

struct ZoneCase {
    const char* zone;
    std::time_t inside;  // an instant in the day
    double hours;        // that day's length
};

TEST(SystemCalendar, DaysFollowTheTimeZoneIncludingDaylightSavingChanges) {
    // setenv changes TZ for the whole process, so the old value is saved and restored at the end.
    const char* saved = std::getenv("TZ");
    const std::string previous = saved ? saved : "";
    const ZoneCase cases[] = {
        {"UTC", 1700000000, 24},
        {"America/New_York", 1710079200, 23},  // 2024-03-10, clocks go forward
        {"Europe/Berlin", 1729980000, 25},     // 2024-10-27, clocks go back
    };
    SystemCalendar calendar;
    for (const auto& c : cases) {
        setenv("TZ", c.zone, 1);
        // tzset applies the new TZ to the C library's local-time conversions before the day is
        // computed.
        tzset();
        const auto day = calendar.dayInterval(static_cast<double>(c.inside));
        ASSERT_TRUE(day) << c.zone;
        EXPECT_LE(day->start, c.inside);
        EXPECT_GT(day->end, c.inside);
        // 23 h on the spring-forward day and 25 h on the fall-back day, as 82800 and 90000
        // seconds.
        EXPECT_DOUBLE_EQ(day->end - day->start, c.hours * 3600) << c.zone;
        // The end is exclusive: one second before it is still the same day, and the end itself is
        // not.
        EXPECT_TRUE(calendar.isSameDay(day->start, day->end - 1));
        EXPECT_FALSE(calendar.isSameDay(day->start, day->end));
    }
    // NaN has no day, so dayInterval returns nothing.
    EXPECT_FALSE(calendar.dayInterval(std::numeric_limits<double>::quiet_NaN()));
    if (saved) {
        setenv("TZ", previous.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

}  // namespace
