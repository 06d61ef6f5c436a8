// SIGTERM, SIGINT and SIGHUP reach the main thread through the self-pipe,
// including a signal that came before anyone listened.
#include <gtest/gtest.h>

#include <signal.h>

#include "App/AppTestSupport.hpp"
#include "App/TerminationSignals.hpp"

namespace wraithly {
namespace {

TEST(TerminationSignals, EachSignalBecomesOneCallOnTheMainThread) {
    ASSERT_TRUE(TerminationSignals::install());
    // Arrives while nobody listens: it waits in the pipe.
    ::raise(SIGTERM);

    std::vector<int> received;
    const TerminationSignals signalsToQuit([&](int signal) { received.push_back(signal); });
    EXPECT_TRUE(app_testing::spinUntil([&] { return received.size() == 1; }));
    ::raise(SIGINT);
    ::raise(SIGHUP);
    EXPECT_TRUE(app_testing::spinUntil([&] { return received.size() == 3; }));
    EXPECT_EQ(received, (std::vector<int>{SIGTERM, SIGINT, SIGHUP}));
}

}  // namespace
}  // namespace wraithly
