// One instance per user session: the lock is exclusive between processes,
// released with its holder, never inherited by programs started from here,
// and a lock file that cannot be made does not keep the program from running.
#include <gtest/gtest.h>

#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>

#include <QTemporaryDir>

#include "App/SingleInstanceLock.hpp"

extern char** environ;

namespace wraithly {
namespace {

using Outcome = SingleInstanceLock::Outcome;

TEST(SingleInstanceLock, OneHolderAtATime) {
    QTemporaryDir runtime;
    const std::string path = runtime.filePath(QStringLiteral("wraithly.lock")).toStdString();
    {
        const SingleInstanceLock first(path);
        EXPECT_EQ(first.outcome(), Outcome::acquired);
        const SingleInstanceLock second(path);
        EXPECT_EQ(second.outcome(), Outcome::heldByAnother);
    }
    const SingleInstanceLock afterwards(path);
    EXPECT_EQ(afterwards.outcome(), Outcome::acquired);
}

TEST(SingleInstanceLock, ProgramsStartedByTheHolderDoNotKeepIt) {
    QTemporaryDir runtime;
    const std::string path = runtime.filePath(QStringLiteral("wraithly.lock")).toStdString();
    pid_t child = -1;
    {
        const SingleInstanceLock holder(path);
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
        acquired = SingleInstanceLock(path).outcome() == Outcome::acquired;
        if (!acquired) usleep(10'000);
    }
    EXPECT_TRUE(acquired);
    kill(child, SIGKILL);
    waitpid(child, nullptr, 0);
}

TEST(SingleInstanceLock, AnUnusableLockFileLetsTheProgramRun) {
    const SingleInstanceLock lock("/nonexistent-folder/wraithly.lock");
    EXPECT_EQ(lock.outcome(), Outcome::unavailable);
}

TEST(SingleInstanceLock, TheStandardPathIsInTheRuntimeFolder) {
    const QByteArray saved = qgetenv("XDG_RUNTIME_DIR");
    qputenv("XDG_RUNTIME_DIR", "/run/user/4242");
    EXPECT_EQ(SingleInstanceLock::standardPath(), "/run/user/4242/wraithly.lock");
    qunsetenv("XDG_RUNTIME_DIR");
    EXPECT_EQ(SingleInstanceLock::standardPath(),
              (std::filesystem::temp_directory_path() / ("wraithly-" + std::to_string(getuid()) + ".lock")).string());
    qputenv("XDG_RUNTIME_DIR", saved);
}

}  // namespace
}  // namespace wraithly
