#pragma once

// Programs a test starts without a shell (client windows, xdotool, the game
// itself), known and stopped by their process ids.

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <chrono>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Support/EventLoop.hpp"

extern char** environ;

namespace wraithly::test_support {

// Where a child's standard output or errors go: a file descriptor of ours,
// or one of these.
inline constexpr int discarded = -1;  // to /dev/null
inline constexpr int inherited = -2;  // wherever the test's own go

struct SpawnOptions {
    int output = discarded;
    int errors = discarded;
    // The child's environment ("NAME=value", null-terminated); ours by default.
    char* const* environment = environ;
    // The child's working folder; ours when null.
    const char* directory = nullptr;
};

// Starts a program (looked up in PATH) with its standard input from
// /dev/null; its process id, or -1 when it could not be started.
inline pid_t spawnProcess(const std::vector<std::string>& arguments, const SpawnOptions& options = {}) {
    std::vector<char*> argv;
    for (const std::string& argument : arguments) argv.push_back(const_cast<char*>(argument.c_str()));
    argv.push_back(nullptr);
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
    const auto direct = [&](int to, int fd) {
        if (fd == discarded) {
            posix_spawn_file_actions_addopen(&actions, to, "/dev/null", O_WRONLY, 0);
        } else if (fd != inherited) {
            posix_spawn_file_actions_adddup2(&actions, fd, to);
        }
    };
    direct(1, options.output);
    direct(2, options.errors);
    if (options.directory) posix_spawn_file_actions_addchdir_np(&actions, options.directory);
    pid_t pid = -1;
    if (posix_spawnp(&pid, argv[0], &actions, nullptr, argv.data(), options.environment) != 0) pid = -1;
    posix_spawn_file_actions_destroy(&actions);
    return pid;
}

// The exit status of a wait status: the exit code, or 128 + the signal that
// ended the process (as a shell reports it).
inline int exitStatusOf(int status) { return WIFEXITED(status) ? WEXITSTATUS(status) : 128 + WTERMSIG(status); }

// A program running for as long as the object lives: stopped (SIGTERM, after
// 3 s SIGKILL) and reaped when it goes.
class ChildProcess {
public:
    explicit ChildProcess(const std::vector<std::string>& arguments, const SpawnOptions& options = {})
        : pid_(spawnProcess(arguments, options)) {}
    ~ChildProcess() { stop(); }
    ChildProcess(const ChildProcess&) = delete;
    ChildProcess& operator=(const ChildProcess&) = delete;

    // The process id; -1 when the program could not be started.
    pid_t pid() const { return pid_; }

    // Whether it has ended by now (reaping it then).
    bool hasEnded() {
        if (status_ || pid_ <= 0) return true;
        int status = 0;
        if (waitpid(pid_, &status, WNOHANG) != pid_) return false;
        status_ = exitStatusOf(status);
        return true;
    }

    // Waits for the program to end by itself, running the event loop; its
    // exit status, or none when it has not ended within the deadline.
    std::optional<int> waitForExit(std::chrono::milliseconds deadline = defaultDeadline) {
        waitUntil([this] { return hasEnded(); }, deadline);
        return status_;
    }

    // Waits as long as it takes, without the event loop; its exit status.
    std::optional<int> wait() {
        if (status_ || pid_ <= 0) return status_;
        int status = 0;
        while (waitpid(pid_, &status, 0) < 0 && errno == EINTR) {}
        status_ = exitStatusOf(status);
        return status_;
    }

    void stop() {
        if (hasEnded()) return;
        kill(pid_, SIGTERM);
        const auto end = std::chrono::steady_clock::now() + 3s;
        while (!hasEnded() && std::chrono::steady_clock::now() < end) std::this_thread::sleep_for(5ms);
        if (hasEnded()) return;
        kill(pid_, SIGKILL);
        wait();
    }

private:
    pid_t pid_;
    std::optional<int> status_;
};

// Runs a program to its end (its output discarded unless told otherwise);
// its exit status, or -1 when it could not be started.
inline int run(const std::vector<std::string>& arguments, const SpawnOptions& options = {}) {
    ChildProcess child(arguments, options);
    if (child.pid() <= 0) return -1;
    return child.wait().value_or(-1);
}

// Runs a program to its end; what it wrote to its standard output.
inline std::string capture(const std::vector<std::string>& arguments) {
    int fds[2];
    if (pipe2(fds, O_CLOEXEC) != 0) return {};
    ChildProcess child(arguments, SpawnOptions{.output = fds[1]});
    close(fds[1]);
    std::string output;
    char buffer[512];
    for (;;) {
        const ssize_t n = read(fds[0], buffer, sizeof buffer);
        if (n < 0 && errno == EINTR) continue;
        if (n <= 0) break;
        output.append(buffer, static_cast<std::size_t>(n));
    }
    close(fds[0]);
    child.wait();
    return output;
}

}  // namespace wraithly::test_support
