// One instance per user session: the lock is exclusive between holders,
// released with its holder, never inherited by programs started from here,
// needs nothing from the runtime folder, and a lock that cannot be had is
// reported once and does not keep the program from running.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>

#include <QFile>
#include <QTemporaryDir>

#include "App/Shell/SingleInstanceLock.hpp"
#include "Platform/CollectedFailures.hpp"

extern char** environ;

namespace wraithly {
namespace {

using Outcome = SingleInstanceLock::Outcome;

// A name no other test process on this machine uses.
std::string uniqueName() {
    static std::atomic<int> counter{0};
    return "wraithly-test-" + std::to_string(getpid()) + "-" + std::to_string(counter++);
}

// Sets $XDG_RUNTIME_DIR (none: unsets it) while it lives.
class RuntimeFolder {
public:
    explicit RuntimeFolder(const char* path)
        : saved_(qgetenv("XDG_RUNTIME_DIR")), wasSet_(qEnvironmentVariableIsSet("XDG_RUNTIME_DIR")) {
        if (path) {
            qputenv("XDG_RUNTIME_DIR", path);
        } else {
            qunsetenv("XDG_RUNTIME_DIR");
        }
    }
    ~RuntimeFolder() {
        if (wasSet_) {
            qputenv("XDG_RUNTIME_DIR", saved_);
        } else {
            qunsetenv("XDG_RUNTIME_DIR");
        }
    }

private:
    QByteArray saved_;
    bool wasSet_;
};

TEST(SingleInstanceLock, OneHolderAtATime) {
    const std::string name = uniqueName();
    {
        const SingleInstanceLock first(name);
        EXPECT_EQ(first.outcome(), Outcome::acquired);
        const SingleInstanceLock second(name);
        EXPECT_EQ(second.outcome(), Outcome::heldByAnother);
        const SingleInstanceLock other(uniqueName());
        EXPECT_EQ(other.outcome(), Outcome::acquired) << "another name is another lock";
    }
    const SingleInstanceLock afterwards(name);
    EXPECT_EQ(afterwards.outcome(), Outcome::acquired);
}

TEST(SingleInstanceLock, ProgramsStartedByTheHolderDoNotKeepIt) {
    const std::string name = uniqueName();
    pid_t child = -1;
    {
        const SingleInstanceLock holder(name);
        ASSERT_EQ(holder.outcome(), Outcome::acquired);
        // As the desktop's URL opener would be: still running after we end.
        char sleep[] = "sleep";
        char seconds[] = "30";
        char* argv[] = {sleep, seconds, nullptr};
        ASSERT_EQ(posix_spawnp(&child, "sleep", nullptr, nullptr, argv, environ), 0);
    }
    // The child closes its copy while it execs, a moment after the parent
    // goes on; it keeps running for 30 s, so an inherited lock would stay held.
    bool acquired = false;
    for (int attempt = 0; attempt < 100 && !acquired; ++attempt) {
        acquired = SingleInstanceLock(name).outcome() == Outcome::acquired;
        if (!acquired) usleep(10'000);
    }
    EXPECT_TRUE(acquired);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

TEST(SingleInstanceLock, HeldWhateverTheRuntimeFolderIs) {
    QTemporaryDir scratch;
    const QString notAFolder = scratch.filePath(QStringLiteral("not-a-folder"));
    {
        QFile file(notAFolder);
        ASSERT_TRUE(file.open(QIODevice::WriteOnly));
    }
    ASSERT_TRUE(
        QFile::link(scratch.filePath(QStringLiteral("elsewhere")), scratch.filePath(QStringLiteral("wraithly.lock"))));
    const QByteArray folders[] = {
        scratch.filePath(QStringLiteral("missing")).toLocal8Bit(), notAFolder.toLocal8Bit(),
        scratch.path().toLocal8Bit(),  // holds a symbolic link named wraithly.lock
    };
    for (const QByteArray& folder : folders) {
        SCOPED_TRACE(folder.toStdString());
        const RuntimeFolder runtime(folder.constData());
        test_support::CollectedFailures failures;
        const SingleInstanceLock first;
        EXPECT_EQ(first.outcome(), Outcome::acquired);
        const SingleInstanceLock second;
        EXPECT_EQ(second.outcome(), Outcome::heldByAnother);
        EXPECT_TRUE(failures.failures().empty());
    }
}

TEST(SingleInstanceLock, ALockThatCannotBeHadIsReportedOnceAndLetsTheProgramRun) {
    test_support::CollectedFailures failures;
    const std::string tooLong(200, 'w');
    const SingleInstanceLock lock(tooLong);
    EXPECT_EQ(lock.outcome(), Outcome::unavailable);
    const SingleInstanceLock again(tooLong);
    EXPECT_EQ(again.outcome(), Outcome::unavailable);
    ASSERT_EQ(failures.failures().size(), 1u);
    EXPECT_EQ(failures.failures()[0].what, "cannot make sure that only one Wraithly runs");
    EXPECT_NE(failures.failures()[0].detail.find("File name too long"), std::string::npos)
        << failures.failures()[0].detail;
}

TEST(SingleInstanceLock, TheStandardNameIsTheUsersAndTheirRuntimeFoldersOnly) {
    const std::string user = "wraithly-" + std::to_string(getuid());
    std::string first;
    {
        const RuntimeFolder runtime("/run/user/4242");
        first = SingleInstanceLock::standardName();
        EXPECT_EQ(first.rfind(user + "-", 0), 0u) << first;
        EXPECT_EQ(first.size(), user.size() + 17) << "16 hex digits name the folder";
        EXPECT_EQ(SingleInstanceLock::standardName(), first) << "the same every time";
    }
    {
        const RuntimeFolder runtime("/run/user/4243");
        EXPECT_NE(SingleInstanceLock::standardName(), first);
    }
    {
        const RuntimeFolder runtime(nullptr);
        EXPECT_EQ(SingleInstanceLock::standardName(), user);
    }
}

}  // namespace
}  // namespace wraithly
