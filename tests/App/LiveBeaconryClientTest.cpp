// The live launch telemetry against a real HTTP server on 127.0.0.1: one
// upload of the launch, then the library is stopped with nothing left
// running; an unreachable service ends the same way. The built-in texts are
// parsed once, and a text that does not parse stops the program.
#include <gtest/gtest.h>

#include "App/AppTestSupport.hpp"
#include "Beaconry/Beaconry.hpp"
#include "Beaconry/HttpTestServer.hpp"
#include "Clients/Live/LiveBeaconryClient.hpp"
#include "Clients/Live/QtScheduler.hpp"
#include "Support/EventLoop.hpp"
#include "Support/Tasks.hpp"

namespace wraithly {
namespace {

using namespace std::chrono_literals;

constexpr const char* itemID = "cc29b07c-ced1-4a10-910b-02acc3d3fd7d";

Task<void> markDone(Task<void> task, std::shared_ptr<bool> done) {
    co_await std::move(task);
    *done = true;
}

struct TelemetryFixture : ::testing::Test {
    QtScheduler scheduler;

    // Runs recordLaunch to its end; whether it ended in time.
    bool recordLaunch(const std::string& baseURL) {
        BeaconryClient client = liveBeaconryClient(scheduler, TelemetryConfiguration{baseURL, itemID});
        auto done = std::make_shared<bool>(false);
        test_support::start(scheduler, markDone(client.recordLaunch(), done));
        return test_support::waitUntil([&] { return *done; }, 15s);
    }

    static void expectStoppedAndEmpty() {
        const beaconry::Beaconry& telemetry = beaconry::Beaconry::shared();
        EXPECT_FALSE(telemetry.hasPeriodicFlush());
        EXPECT_EQ(telemetry.observerCount(), 0u);
        EXPECT_TRUE(telemetry.events().empty());
    }
};

TEST_F(TelemetryFixture, OneUploadOfTheLaunchThenNothingKeepsRunning) {
    beaconry::test_support::HttpTestServer server;
    ASSERT_TRUE(recordLaunch(server.baseURL().toString().toStdString()));

    ASSERT_EQ(server.requests().size(), 1u);
    const auto& upload = server.requests().front();
    EXPECT_EQ(upload.method, QByteArray("POST"));
    EXPECT_EQ(upload.path, QByteArray("/api/v1/count"));
    EXPECT_TRUE(upload.body.contains("\"app_launch\"")) << upload.body.toStdString();
    EXPECT_TRUE(upload.body.contains(itemID)) << upload.body.toStdString();
    expectStoppedAndEmpty();

    // No periodic flush comes later (its window is 5 s).
    beaconry::test_support::runEventLoop(5500ms);
    EXPECT_EQ(server.requests().size(), 1u);
}

TEST_F(TelemetryFixture, AnUnreachableServiceEndsAfterTheFailedAttempt) {
    ASSERT_TRUE(recordLaunch(beaconry::test_support::closedPortURL().toString().toStdString()));
    expectStoppedAndEmpty();
}

TEST(TelemetryConstants, BaseURLsAndItemIdentifiers) {
    struct URLCase {
        const char* text;
        bool valid;
    };
    for (const URLCase& c : std::initializer_list<URLCase>{
             {"https://telemetry.wraithly.invalid", true},
             {"http://127.0.0.1:43117", true},
             {"telemetry.wraithly.invalid", false},
             {"/api", false},
             {"https://", false},
             {"", false},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TelemetryConstants::isValidBaseURL(QUrl(QString::fromLatin1(c.text), QUrl::StrictMode)), c.valid);
    }

    struct IDCase {
        const char* text;
        bool valid;
    };
    for (const IDCase& c : std::initializer_list<IDCase>{
             {itemID, true},
             {"CC29B07C-CED1-4A10-910B-02ACC3D3FD7D", true},
             {"{cc29b07c-ced1-4a10-910b-02acc3d3fd7d}", false},
             {"cc29b07cced14a10910b02acc3d3fd7d", false},
             {"cc29b07c-ced1-4a10-910b-02acc3d3fd7", false},
             {"gc29b07c-ced1-4a10-910b-02acc3d3fd7d", false},
         }) {
        SCOPED_TRACE(c.text);
        EXPECT_EQ(TelemetryConstants::parseItemID(c.text).has_value(), c.valid);
    }
    EXPECT_EQ(TelemetryConstants::parseItemID(itemID),
              std::optional<QUuid>(QUuid(QStringLiteral("cc29b07c-ced1-4a10-910b-02acc3d3fd7d"))));
}

TEST(TelemetryConstantsDeathTest, ATextThatDoesNotParseStopsTheProgramOnFirstUse) {
    // The base URL is built first: with both texts bad, its message comes.
    const TelemetryConstants bothBad(TelemetryConfiguration{"not a url", "nor a uuid"});
    EXPECT_DEATH(bothBad.telemetryItemID(), "telemetry base URL \"not a url\".*LiveBeaconryClient.cpp");
    const TelemetryConstants badID(TelemetryConfiguration{"https://telemetry.wraithly.invalid", "nor a uuid"});
    EXPECT_DEATH(badID.telemetryBaseURL(), "telemetry item identifier \"nor a uuid\".*LiveBeaconryClient.cpp");
    // Good texts are parsed once and kept.
    const TelemetryConstants good(TelemetryConfiguration{"https://telemetry.wraithly.invalid", itemID});
    EXPECT_EQ(&good.telemetryBaseURL(), &good.telemetryBaseURL());
    EXPECT_EQ(good.telemetryBaseURL().host(), QStringLiteral("telemetry.wraithly.invalid"));
}

}  // namespace
}  // namespace wraithly
