// SIGTERM, SIGINT and SIGHUP reach the main thread through the self-pipe,
// including a signal that came before anyone listened; SIGPIPE ends nothing;
// a pipe the system refuses is reported.
#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <string>

#include "App/AppTestSupport.hpp"
#include "Support/EventLoop.hpp"
#include "App/Shell/TerminationSignals.hpp"
#include "Support/CollectedFailures.hpp"
#include "Support/NoFreeDescriptors.hpp"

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

// In a process of its own, while no descriptor is free: the pipe cannot be
// made, which is reported once however often the handlers are asked for, and
// SIGTERM keeps its default. The process ends with the number of reports
// (100 when something was installed after all) and writes them out.
TEST(TerminationSignalsDeathTest, APipeTheSystemRefusesIsReportedOnce) {
    const auto installWithoutDescriptors = [] {
        test_support::CollectedFailures collected;
        bool installed = false;
        {
            const test_support::NoFreeDescriptors limit;
            installed = TerminationSignals::install();
            const TerminationSignals listener([](int) {});  // asks again
        }
        struct sigaction disposition {};
        ::sigaction(SIGTERM, nullptr, &disposition);
        for (const PlatformFailure& failure : collected.failures()) {
            std::fprintf(stderr, "[%s: %s]\n", failure.what.c_str(), failure.detail.c_str());
        }
        const bool caught = installed || disposition.sa_handler != SIG_DFL;
        std::_Exit(caught ? 100 : static_cast<int>(collected.failures().size()));
    };
    EXPECT_EXIT(installWithoutDescriptors(), testing::ExitedWithCode(1),
                "\\[pipe2 failed for the termination signals: Too many open files; the program ends at once on "
                "SIGTERM, SIGINT and SIGHUP instead of quitting\\]");
}

}  // namespace
}  // namespace wraithly
