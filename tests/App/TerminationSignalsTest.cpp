// SIGTERM, SIGINT and SIGHUP reach the main thread through the self-pipe,
// including a signal that came before anyone listened; SIGPIPE ends nothing.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <string>

#include "App/AppTestSupport.hpp"
#include "Support/EventLoop.hpp"
#include "App/Shell/TerminationSignals.hpp"

namespace wraithly {
namespace {

TEST(TerminationSignals, EachSignalBecomesOneCallOnTheMainThread) {
    ASSERT_TRUE(TerminationSignals::install());
    // Arrives while nobody listens: it waits in the pipe.
    ::raise(SIGTERM);

    std::vector<int> received;
    const TerminationSignals signalsToQuit([&](int signal) { received.push_back(signal); });
    EXPECT_TRUE(test_support::waitUntil([&] { return received.size() == 1; }));
    ::raise(SIGINT);
    ::raise(SIGHUP);
    EXPECT_TRUE(test_support::waitUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT, SIGHUP}));
}

TEST(TerminationSignals, AWriteToAPipeWithoutReaderFailsAndEndsNothing) {
    TerminationSignals::ignoreBrokenPipes();
    int fds[2];
    ASSERT_EQ(::pipe2(fds, O_CLOEXEC), 0);
    ::close(fds[0]);
    errno = 0;
    EXPECT_EQ(::write(fds[1], "x", 1), -1);
    EXPECT_EQ(errno, EPIPE);
    ::close(fds[1]);

    // Programs started from here do not inherit an ignored SIGPIPE.
    FILE* status = ::popen("grep '^SigIgn:' /proc/self/status", "r");
    ASSERT_NE(status, nullptr);
    char line[128] = {};
    ASSERT_NE(std::fgets(line, sizeof line, status), nullptr);
    ::pclose(status);
    const unsigned long long ignored = std::stoull(std::string(line).substr(7), nullptr, 16);
    EXPECT_EQ(ignored & (1ull << (SIGPIPE - 1)), 0u) << line;
}

}  // namespace
}  // namespace wraithly
