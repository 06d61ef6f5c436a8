/*
 * Tests how SettingsUserDefaults behaves when its settings file cannot be written because a
 * directory stands where the lock file goes. Values stay readable from memory, one problem reaches
 * SettingsFile's handler, and a later write made after the block is gone saves everything still
 * held. CollectedProblems installs the handler for its own lifetime and gathers problems under a
 * mutex, since the writes run on other threads.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QTemporaryDir>

#include <chrono>
#include <memory>
#include <mutex>
#include <vector>

#include "Beaconry/SettingsFile.hpp"
#include "Beaconry/UserDefaults.hpp"
#include "Support/ReturnsWithin.hpp"
#include "TestSupport.hpp"

namespace beaconry {
namespace {

using namespace std::chrono_literals;

// The problems handed to SettingsFile's handler while it lives.
class CollectedProblems {
public:
    // The handler captures this, so copying is deleted and the destructor clears the handler
    // before the collector is gone.
    CollectedProblems() {
        SettingsFile::setProblemHandler([this](const SettingsFileProblem& problem) {
            std::lock_guard lock(mutex_);
            problems_.push_back(problem);
        });
    }
    ~CollectedProblems() { SettingsFile::setProblemHandler(nullptr); }
    CollectedProblems(const CollectedProblems&) = delete;
    CollectedProblems& operator=(const CollectedProblems&) = delete;

    std::vector<SettingsFileProblem> problems() const {
        std::lock_guard lock(mutex_);
        return problems_;
    }

private:
    mutable std::mutex mutex_;
    std::vector<SettingsFileProblem> problems_;
};

QByteArray contents(const QString& path) {
    QFile file(path);
    return file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray();
}

// The defaults are the main thread's, but a write that never returned would
// hang the test there: each runs on a thread of its own, one at a time.
TEST(SettingsUserDefaults, AStringWhoseLockFileCannotBeTakenIsKeptInMemoryReportedOnceAndSavedWithALaterWrite) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("Game/Game.conf"));
    const QString lock = path + QStringLiteral(".lock");
    // A directory at the lock path makes the lock impossible to take without changing any
    // permissions.
    ASSERT_TRUE(QDir().mkpath(lock));
    CollectedProblems collected;
    auto defaults = std::make_shared<SettingsUserDefaults>(path);

    // returnsWithin fails the assertion if the writes do not finish within 20 s, so a write that
    // blocks on the lock shows up as a failure instead of a hang.
    ASSERT_TRUE(wraithly::test_support::returnsWithin(20s, [defaults] {
        defaults->setString(QStringLiteral("token"), QStringLiteral("token"));
        defaults->setString(QStringLiteral("gone"), QStringLiteral("gone"));
        defaults->removeObject(QStringLiteral("gone"));
    }));
    EXPECT_EQ(defaults->stringForKey(QStringLiteral("token")), QStringLiteral("token"));
    EXPECT_FALSE(defaults->stringForKey(QStringLiteral("gone")));
    EXPECT_FALSE(QFile::exists(path));
    auto problems = collected.problems();
    // Three failed writes give exactly one report.
    ASSERT_EQ(problems.size(), 1u);
    EXPECT_EQ(problems[0].what, QStringLiteral("cannot write the settings file ") + path);
    EXPECT_TRUE(problems[0].detail.startsWith(QStringLiteral("its lock file ") + lock))
        << problems[0].detail.toStdString();

    // Removing the directory lets the next write take the lock.
    ASSERT_TRUE(QDir().rmdir(lock));
    ASSERT_TRUE(wraithly::test_support::returnsWithin(
        20s, [defaults] { defaults->setString(QStringLiteral("later"), QStringLiteral("later")); }));
    // The later write also saves the earlier token, which was kept in memory, and never the
    // removed "gone"; the successful write adds no problem.
    EXPECT_EQ(contents(path), "[General]\nlater=later\ntoken=token\n");
    EXPECT_EQ(collected.problems().size(), 1u);
}

}  // namespace
}  // namespace beaconry
