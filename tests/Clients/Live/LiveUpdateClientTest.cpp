// The live update client: when the updater is made, and the checks it runs.
// The feed address is one the updater refuses without asking the network,
// so every check ends at once with a failed result.
#include <gtest/gtest.h>

#include <cstdlib>
#include <memory>
#include <vector>

#include "Clients/Live/LiveUpdateClient.hpp"
#include "Clients/Live/QtScheduler.hpp"
#include "Clients/Live/LiveClientTestSupport.hpp"

namespace wraithly {
namespace {

using namespace std::chrono_literals;
using test_support::await;

class LiveUpdateClientTest : public ::testing::Test {
protected:
    // A controller whose first scheduled check is an hour away, so none runs during a test. Each
    // result it presents is appended to the fixture's shared vector, which the lambda holds
    // through its own copy of the pointer.
    std::shared_ptr<UpdaterController> makeHolder() {
        Updater::Options options;
        options.feedAddress = QUrl(QStringLiteral("http://example.org/feed.json"));
        options.currentVersion = QStringLiteral("1.0.0");
        options.firstScheduledCheck = std::chrono::hours(1);
        options.present = [results = results](const UpdateCheckResult& result) { results->push_back(result); };
        return std::make_shared<UpdaterController>(options);
    }

    test_support::ScopedApplication application;
    QtScheduler scheduler;
    std::shared_ptr<std::vector<UpdateCheckResult>> results = std::make_shared<std::vector<UpdateCheckResult>>();
};

// Calling start twice leaves one started updater. The empty results show that starting runs no
// check.
TEST_F(LiveUpdateClientTest, StartMakesTheStartedUpdaterOnceAndChecksNothing) {
    const auto holder = makeHolder();
    // The last argument says whether scheduled checks are off; false here, so start makes the
    // updater.
    const UpdateClient client = liveUpdateClient(scheduler, holder, [] { return false; });
    ASSERT_TRUE(await(scheduler, client.start()));
    ASSERT_NE(holder->controller(), nullptr);
    EXPECT_TRUE(holder->controller()->isStarted());
    Updater* const first = holder->controller();
    ASSERT_TRUE(await(scheduler, client.start()));
    EXPECT_EQ(holder->controller(), first);
    EXPECT_TRUE(results->empty());

    // Two manual checks: two results from the same updater.
    ASSERT_TRUE(await(scheduler, client.checkForUpdates()));
    // The second manual check reuses the first updater instead of making another.
    ASSERT_TRUE(await(scheduler, client.checkForUpdates()));
    EXPECT_EQ(holder->controller(), first);
    ASSERT_EQ(results->size(), 2u);
    // Both results failed, because the feed address is refused. Both count as user-initiated,
    // because they were manual checks.
    for (const UpdateCheckResult& result : *results) {
        EXPECT_EQ(result.outcome, UpdateCheckOutcome::failed);
        EXPECT_TRUE(result.userInitiated);
    }
}

TEST_F(LiveUpdateClientTest, WhenScheduledChecksAreOffAManualCheckStillMakesTheUpdater) {
    const auto holder = makeHolder();
    // Scheduled checks are off here, so start makes nothing. A manual check then makes and starts
    // the updater itself.
    const UpdateClient client = liveUpdateClient(scheduler, holder, [] { return true; });
    ASSERT_TRUE(await(scheduler, client.start()));
    EXPECT_EQ(holder->controller(), nullptr);

    ASSERT_TRUE(await(scheduler, client.checkForUpdates()));
    ASSERT_NE(holder->controller(), nullptr);
    EXPECT_TRUE(holder->controller()->isStarted());
    EXPECT_EQ(results->size(), 1u);
}

// Without a predicate, the client reads the process environment.
TEST_F(LiveUpdateClientTest, TheProcessEnvironmentDecidesByDefault) {
    // Clears the two test-runner variables, so that only the variable under test decides in the
    // cases below.
    unsetenv("XCTestConfigurationFilePath");
    unsetenv("XCInjectBundleInto");
    struct Case {
        const char* value;
        bool makesUpdater;
    };
    // Only "1" turns scheduled checks off. "0", an empty value and an unset variable all let start
    // make the updater.
    const Case cases[] = {{"1", false}, {"0", true}, {"", true}, {nullptr, true}};
    for (const Case& c : cases) {
        if (c.value) {
            setenv("WRAITHLY_DISABLE_SCHEDULED_UPDATES", c.value, 1);
        } else {
            unsetenv("WRAITHLY_DISABLE_SCHEDULED_UPDATES");
        }
        const auto holder = makeHolder();
        ASSERT_TRUE(await(scheduler, liveUpdateClient(scheduler, holder).start()));
        EXPECT_EQ(holder->controller() != nullptr, c.makesUpdater) << (c.value ? c.value : "unset");
    }
    unsetenv("WRAITHLY_DISABLE_SCHEDULED_UPDATES");
    // With scheduled updates allowed, the test-configuration variable is set, even though it is
    // empty. Start then makes no updater, so its presence alone turns scheduled checks off.
    setenv("XCTestConfigurationFilePath", "", 1);
    const auto holder = makeHolder();
    ASSERT_TRUE(await(scheduler, liveUpdateClient(scheduler, holder).start()));
    EXPECT_EQ(holder->controller(), nullptr);
    // Unset again, so that later tests in the process see no test-runner variable.
    unsetenv("XCTestConfigurationFilePath");
}

}  // namespace
}  // namespace wraithly
