// One instance per user session: the lock is exclusive between holders,
// released with its holder, never inherited by programs started from here,
// needs nothing from the runtime folder, and a lock that cannot be had is
// reported once and does not keep the program from running. Only a Wraithly
// of the same user counts as holding it: another user's process, or one of
// ours that is not Wraithly, cannot keep the program from starting.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <grp.h>
#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <sys/wait.h>
#include <unistd.h>

#include <atomic>
#include <cstddef>
#include <cstring>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>
#include <thread>

#include <QFile>
#include <QTemporaryDir>

#include "App/Shell/SingleInstanceLock.hpp"
#include "Support/CollectedFailures.hpp"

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

// A Unix socket bound to the abstract address of `name`.
int boundSocket(const std::string& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0 || ::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) != 0) {
        if (fd >= 0) ::close(fd);
        return -1;
    }
    return fd;
}

// Accepts one connection on `fd` and writes `answer` to it.
void answerOnce(int fd, std::string_view answer) {
    const int connection = ::accept4(fd, nullptr, nullptr, SOCK_CLOEXEC);
    if (connection < 0) return;
    [[maybe_unused]] const ssize_t sent = ::send(connection, answer.data(), answer.size(), MSG_NOSIGNAL);
    ::close(connection);
}

TEST(SingleInstanceLock, AProcessOfTheSameUserThatIsNotWraithlyIsReportedOnceAndTheProgramRuns) {
    struct Case {
        const char* name;
        bool listens;
        // Sent to whoever connects; none: never answers.
        std::optional<std::string_view> answer;
    };
    const Case cases[] = {
        {"binds the name and does not listen", false, std::nullopt},
        {"listens and never answers", true, std::nullopt},
        {"answers something else", true, "HTTP/1.0 200 OK\r\n\r\n"},
        {"closes without answering", true, ""},
        {"answers the start of the greeting only", true, SingleInstanceLock::greeting.substr(0, 8)},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        const std::string name = uniqueName();
        const int impostor = boundSocket(name);
        ASSERT_GE(impostor, 0);
        if (c.listens) {
            ASSERT_EQ(::listen(impostor, 4), 0);
        }
        std::thread answering;
        if (c.answer) answering = std::thread([&] { answerOnce(impostor, *c.answer); });

        test_support::CollectedFailures failures;
        {
            const SingleInstanceLock lock(name);
            EXPECT_EQ(lock.outcome(), Outcome::unavailable);
        }
        ASSERT_EQ(failures.failures().size(), 1u);
        EXPECT_EQ(failures.failures()[0].what, "cannot make sure that only one Wraithly runs");
        EXPECT_NE(failures.failures()[0].detail.find("not Wraithly"), std::string::npos)
            << failures.failures()[0].detail;
        if (answering.joinable()) answering.join();
        ::close(impostor);
    }
}

TEST(SingleInstanceLock, AnotherUsersProcessCannotHoldIt) {
    if (::geteuid() != 0) GTEST_SKIP() << "needs root to run a process as another user";
    const std::string name = uniqueName();
    const uid_t nobody = 65534;
    int ready[2];
    ASSERT_EQ(::pipe2(ready, O_CLOEXEC), 0);
    const pid_t child = ::fork();
    ASSERT_GE(child, 0);
    if (child == 0) {
        // Another account that binds the name first and even greets like
        // Wraithly: only the system's word on who it is tells it apart.
        if (::setgroups(0, nullptr) != 0 || ::setresgid(nobody, nobody, nobody) != 0 ||
            ::setresuid(nobody, nobody, nobody) != 0)
            ::_exit(2);
        const int fd = boundSocket(name);
        if (fd < 0 || ::listen(fd, 4) != 0) ::_exit(3);
        [[maybe_unused]] const ssize_t written = ::write(ready[1], "r", 1);
        answerOnce(fd, SingleInstanceLock::greeting);
        ::pause();
        ::_exit(0);
    }
    ::close(ready[1]);
    // Ends the other user's process however the test ends.
    const std::unique_ptr<void, std::function<void(void*)>> ending(reinterpret_cast<void*>(1), [child](void*) {
        ::kill(child, SIGKILL);
        ::waitpid(child, nullptr, 0);
    });
    char byte = 0;
    const bool started = ::read(ready[0], &byte, 1) == 1;
    ::close(ready[0]);
    ASSERT_TRUE(started) << "the other user's process could not bind the name";

    test_support::CollectedFailures failures;
    {
        const SingleInstanceLock lock(name);
        EXPECT_EQ(lock.outcome(), Outcome::unavailable);
    }
    ASSERT_EQ(failures.failures().size(), 1u);
    EXPECT_NE(failures.failures()[0].detail.find("another user (uid 65534)"), std::string::npos)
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
