/*
 * Tests the Beaconry client's upload path against a local HttpTestServer: the exact request bytes,
 * batch limits by count and by size, which statuses count as delivered, transport failures and
 * timeouts, bounded memory for large answers, the retry limit, where events queued during a send
 * end up, one send at a time, the count and timer triggers, and how stop and opting out treat a
 * send in flight. DeterministicClient fixes identifiers, clock and context, so bodies compare byte
 * for byte. startClean uploads the launch event first and records base, the request count so far,
 * which later indices are taken from. Replies are queued with enqueue or set for every answer with
 * setDefaultReply, and a held reply stays pending until release gives it a status.
 */
#include <gtest/gtest.h>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>

#include "Beaconry/Beaconry.hpp"
#include "HttpTestServer.hpp"
#include "Support/MemoryGrowth.hpp"
#include "TestSupport.hpp"

namespace beaconry {
namespace {

using namespace std::chrono_literals;
using test_support::DeterministicClient;
using test_support::flushAndWait;
using test_support::HttpTestServer;
using test_support::queuedNames;
using test_support::Reply;
using test_support::uploadedEvents;
using test_support::waitUntil;

// This is the token DeterministicClient's generator always returns, and the identity store accepts
// it as well formed.
const QString token(64, QLatin1Char('a'));

// Names of the events in one uploaded body.
std::vector<QString> namesIn(const test_support::ReceivedRequest& request) {
    std::vector<QString> names;
    for (const auto& event : uploadedEvents(request))
        names.push_back(event.toObject().value(QStringLiteral("name")).toString());
    return names;
}

// The names are prefix+i for i from `from` up to but not including `to`; ("e", 0, 3) gives e0, e1,
// e2.
std::vector<QString> numbered(const QString& prefix, int from, int to) {
    std::vector<QString> names;
    for (int i = from; i < to; ++i) names.push_back(prefix + QString::number(i));
    return names;
}

class UploadFlushTest : public ::testing::Test {
protected:
    // Starts a client against the test server and clears the launch event
    // out of the way with one successful upload.
    void startClean(DeterministicClient& client) {
        const std::size_t before = server.requests().size();
        client.start(server.baseURL());
        ASSERT_TRUE(flushAndWait(*client));
        ASSERT_EQ(server.requests().size(), before + 1);
        ASSERT_TRUE(client->events().empty());
        // base is the request count after the launch upload, so tests index their own requests as
        // base, base+1 and so on.
        base = server.requests().size();
    }
    void trackNumbered(DeterministicClient& client, int count, const QString& prefix = QStringLiteral("e")) {
        for (int i = 0; i < count; ++i) client->track(prefix + QString::number(i));
    }

    HttpTestServer server;
    std::size_t base = 0;
};

TEST_F(UploadFlushTest, PostsTheExactBatchBytes) {
    DeterministicClient client;
    client.start(server.baseURL());
    // The payload mixes a number, a boolean and a string with a slash and quotes, to pin the JSON
    // encoding: \/ and \".
    client->track(QStringLiteral("tap"),
                  {{QStringLiteral("n"), AnalyticsValue::number(1)},
                   {QStringLiteral("ok"), AnalyticsValue::boolean(false)},
                   {QStringLiteral("where"), AnalyticsValue::string(QStringLiteral("a/b \"c\""))}});
    // A Set-Cookie header in the reply, used later to show that no cookie is sent back.
    Reply withCookie;
    withCookie.extraHeaders = "Set-Cookie: session=1; Path=/\r\n";
    server.enqueue(withCookie);
    ASSERT_TRUE(flushAndWait(*client));

    ASSERT_EQ(server.requests().size(), 1u);
    const auto& request = server.requests()[0];
    EXPECT_EQ(request.method, "POST");
    EXPECT_EQ(request.path, "/api/v1/count");
    EXPECT_EQ(request.header("content-type"), QByteArray("application/json"));
    // itemId is appID in lowercase. The launch event comes first with identifier 1 and timestamp
    // 1700000000000.5, then tap with identifier 2, one ms later because the clock advances 1 ms
    // per event; testMode is false under TestMode::production.
    EXPECT_EQ(
        request.body,
        QByteArray(R"({"itemId":"e621e1f8-c36c-495a-93fc-0c247a3e6e5f","audienceToken":")") + token.toLatin1() +
            R"(","events":[)"
            R"({"id":"00000000-0000-4000-8000-000000000001","name":"app_launch","timestamp":1700000000000.5,)"
            R"("payload":{},"context":{"osName":"Linux"},"testMode":false},)"
            R"({"id":"00000000-0000-4000-8000-000000000002","name":"tap","timestamp":1700000000001.5,)"
            R"("payload":{"n":1,"ok":false,"where":"a\/b \"c\""},"context":{"osName":"Linux"},"testMode":false}]})");
    EXPECT_TRUE(client->events().empty());
    EXPECT_FALSE(client->flushing());

    // The cookie the service set is neither kept nor sent back.
    client->track(QStringLiteral("again"));
    ASSERT_TRUE(flushAndWait(*client));
    ASSERT_EQ(server.requests().size(), 2u);
    EXPECT_FALSE(server.requests()[1].header("cookie"));
}

TEST_F(UploadFlushTest, SendsAtMostFiftyEventsPerBatch) {
    DeterministicClient client;
    startClean(client);
    // With the queue empty after startClean, 51 events give one batch of e0–e49 and leave e50 for
    // the next flush.
    trackNumbered(client, 51);
    ASSERT_TRUE(flushAndWait(*client));
    ASSERT_EQ(server.requests().size(), base + 1);
    EXPECT_EQ(namesIn(server.requests()[base]), numbered(QStringLiteral("e"), 0, 50));
    EXPECT_EQ(queuedNames(*client), std::vector<QString>{QStringLiteral("e50")});

    ASSERT_TRUE(flushAndWait(*client));
    ASSERT_EQ(server.requests().size(), base + 2);
    EXPECT_EQ(namesIn(server.requests()[base + 1]), std::vector<QString>{QStringLiteral("e50")});
    EXPECT_TRUE(client->events().empty());
}

TEST_F(UploadFlushTest, ShrinksABatchToTheByteLimitAndSendsAnOversizedEventAlone) {
    DeterministicClient client;
    startClean(client);
    // About 6 KB of context per event: 50 events are far above 240 KiB.
    client.context.emplace(QStringLiteral("filler"), AnalyticsValue::string(QString(6000, QLatin1Char('z'))));
    trackNumbered(client, 50);
    ASSERT_TRUE(flushAndWait(*client));
    ASSERT_EQ(server.requests().size(), base + 1);
    const QByteArray& body = server.requests()[base].body;
    const std::size_t sent = namesIn(server.requests()[base]).size();
    // The body fits the limit, but one more event of about 6100 bytes would not, so the batch
    // holds as many of the oldest events as fit, in order, and the rest stay queued.
    EXPECT_LE(body.size(), Beaconry::maxBatchBytes);
    EXPECT_GT(body.size() + 6100, Beaconry::maxBatchBytes);  // one more event would not have fitted
    EXPECT_EQ(namesIn(server.requests()[base]), numbered(QStringLiteral("e"), 0, static_cast<int>(sent)));
    EXPECT_EQ(queuedNames(*client), numbered(QStringLiteral("e"), static_cast<int>(sent), 50));

    // One event whose encoding alone exceeds the limit still goes out.
    client->stop();
    client.context = {{QStringLiteral("filler"), AnalyticsValue::string(QString(300'000, QLatin1Char('z')))}};
    client.start(server.baseURL());
    client->track(QStringLiteral("big"));
    ASSERT_TRUE(flushAndWait(*client));
    const std::size_t last = server.requests().size() - 1;
    EXPECT_EQ(namesIn(server.requests()[last]), std::vector<QString>{QStringLiteral("app_launch")});
    EXPECT_GT(server.requests()[last].body.size(), Beaconry::maxBatchBytes);
    ASSERT_TRUE(flushAndWait(*client));
    EXPECT_EQ(namesIn(server.requests().back()), std::vector<QString>{QStringLiteral("big")});
}

// 2xx, 3xx and 4xx other than 429 count as delivered and drop the batch; 429 and 5xx keep it
// queued and add one failure.
TEST_F(UploadFlushTest, StatusCodesDecideBetweenDeliveredAndRetried) {
    struct Case {
        int status;
        bool delivered;
    } cases[] = {{200, true}, {204, true},  {301, true},  {400, true},  {404, true},
                 {499, true}, {429, false}, {500, false}, {503, false}, {599, false}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.status);
        // A fresh client for each case, so failures start at zero.
        DeterministicClient client;
        startClean(client);
        client->track(QStringLiteral("first"));
        client->track(QStringLiteral("second"));
        server.enqueue(Reply::withStatus(c.status));
        ASSERT_TRUE(flushAndWait(*client));
        ASSERT_EQ(server.requests().size(), base + 1);
        if (c.delivered) {
            EXPECT_TRUE(client->events().empty());
            EXPECT_EQ(client->failures(), 0);
        } else {
            EXPECT_EQ(queuedNames(*client), (std::vector<QString>{QStringLiteral("first"), QStringLiteral("second")}));
            EXPECT_EQ(client->failures(), 1);
        }
        EXPECT_FALSE(client->flushing());
    }
}

TEST_F(UploadFlushTest, TransportFailuresAreRetried) {
    const QUrl closedURL = test_support::closedPortURL();
    struct Case {
        const char* label;
        std::optional<Reply> reply;  // none: a port nobody listens on
    } cases[] = {
        {"closed port", std::nullopt},
        {"garbage answer", Reply::notHttp()},
        {"no answer within the idle timeout", Reply::silence()},
        {"answer after the idle timeout", Reply::withStatus(200, 1500)},
        {"connection closed without an answer", Reply::closing()},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        // The 300 ms idle timeout fails the silent and late answers quickly, while the 60 s
        // overall limit never fires.
        DeterministicClient client(std::chrono::hours(1),
                                   SessionConfiguration{.idleTimeout = 300ms, .requestTimeout = 60s});
        client.start(c.reply ? server.baseURL() : closedURL);
        client->track(QStringLiteral("e"));
        // Every answer, since Qt sends a request again when a connection breaks before a valid answer.
        if (c.reply) server.setDefaultReply(*c.reply);
        ASSERT_TRUE(flushAndWait(*client, 30s));
        // The launch event was never delivered, so it stays queued ahead of e.
        EXPECT_EQ(queuedNames(*client), (std::vector<QString>{QStringLiteral("app_launch"), QStringLiteral("e")}));
        EXPECT_EQ(client->failures(), 1);
        EXPECT_FALSE(client->flushing());
    }
    server.setDefaultReply(Reply());
}

// With a 60 s idle timeout, only the 300 ms overall deadline can end the silent request, and the
// launch event stays queued.
TEST_F(UploadFlushTest, OverallRequestTimeoutEndsASlowTrickle) {
    DeterministicClient client(std::chrono::hours(1),
                               SessionConfiguration{.idleTimeout = 60s, .requestTimeout = 300ms});
    client.start(server.baseURL());
    server.enqueue(Reply::silence());
    ASSERT_TRUE(flushAndWait(*client, 30s));
    EXPECT_EQ(client->failures(), 1);
    EXPECT_EQ(client->events().size(), 1u);
}

// The status is all the library reads: a long or endless answer body is never
// held in memory and never keeps the send waiting. (Without a bound, the whole
// body gathers in the reply, and an endless one until the request deadline:
// the bound on the time, which holds however busy the machine.)
TEST_F(UploadFlushTest, AnswerBodiesAreNeverHeldInMemory) {
    // 256 MiB is far more than the 24 MiB growth allowed below, so buffering the body would fail
    // the test. The 307 is followed, which makes two requests, as the request-count check against
    // replies.size() shows.
    constexpr qint64 body = 256 * 1024 * 1024;
    Reply redirect = Reply::withStatus(307);
    redirect.extraHeaders = "Location: /elsewhere\r\n";
    struct Case {
        const char* label;
        std::vector<Reply> replies;
    } cases[] = {
        {"a 256 MiB body", {Reply::hugeBody(body)}},
        {"an endless chunked body", {Reply::endlessChunks(body)}},
        {"an endless chunked body after a redirect", {redirect, Reply::endlessChunks(body)}},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.label);
        DeterministicClient client(std::chrono::hours(1),
                                   SessionConfiguration{.idleTimeout = 60s, .requestTimeout = 60s});
        startClean(client);
        client->track(QStringLiteral("e"));
        for (const Reply& reply : c.replies) server.enqueue(reply);

        const auto started = std::chrono::steady_clock::now();
        // MemoryGrowth samples while the flush runs, and RecordProperty puts the measured peak and
        // time into the test report.
        wraithly::test_support::MemoryGrowth growth;
        ASSERT_TRUE(flushAndWait(*client, 30s));
        growth.stopSampling();
        const auto took =
            std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - started);
        RecordProperty(
            c.label, QStringLiteral("%1 MiB, %2 ms").arg(growth.peakMiB(), 0, 'f', 1).arg(took.count()).toStdString());

        EXPECT_LT(growth.peakMiB(), 24.0);
        EXPECT_LT(took, 30s);
        EXPECT_EQ(server.requests().size(), base + c.replies.size());
        EXPECT_EQ(client->failures(), 0);
        EXPECT_TRUE(client->events().empty());
    }
}

TEST_F(UploadFlushTest, ABatchIsRetriedThreeTimesThenDropped) {
    DeterministicClient client;
    startClean(client);
    client->track(QStringLiteral("doomed"));
    // Every answer is 500. Each of the first three flushes resends the same batch and adds one
    // failure.
    server.setDefaultReply(Reply::withStatus(500));
    for (int attempt = 1; attempt <= 3; ++attempt) {
        ASSERT_TRUE(flushAndWait(*client));
        EXPECT_EQ(client->failures(), attempt);
        EXPECT_EQ(queuedNames(*client), std::vector<QString>{QStringLiteral("doomed")});
    }
    // The fourth attempt is still posted and then its batch is dropped, resetting failures to 0;
    // all four bodies are identical.
    ASSERT_TRUE(flushAndWait(*client));
    EXPECT_EQ(client->failures(), 0);
    EXPECT_TRUE(client->events().empty());
    EXPECT_EQ(server.requests().size(), base + 4);
    for (std::size_t i = base; i < base + 4; ++i) EXPECT_EQ(server.requests()[i].body, server.requests()[base].body);

    // A success in between starts the count again.
    client->track(QStringLiteral("next"));
    // The count started again after the drop, so one failure gives 1, and a success then resets it
    // to 0.
    ASSERT_TRUE(flushAndWait(*client));
    EXPECT_EQ(client->failures(), 1);
    server.setDefaultReply(Reply::withStatus(200));
    ASSERT_TRUE(flushAndWait(*client));
    EXPECT_EQ(client->failures(), 0);
    EXPECT_TRUE(client->events().empty());
}

TEST_F(UploadFlushTest, EventsTrackedDuringAFailingSendFollowTheReturnedBatch) {
    DeterministicClient client;
    startClean(client);
    trackNumbered(client, 50, QStringLiteral("old"));
    server.enqueue(Reply::held());
    bool done = false;
    client->flush([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return server.pendingCount() == 1; }));
    // The 50 old events left the queue when the send began.
    EXPECT_TRUE(client->events().empty());
    EXPECT_TRUE(client->flushing());
    // 190 new events pass the 20-event threshold, but no second send starts while one is in
    // flight, as the queue size shows.
    trackNumbered(client, 190, QStringLiteral("new"));
    EXPECT_EQ(client->events().size(), 190u);
    server.release(503);
    ASSERT_TRUE(waitUntil([&] { return done; }));

    std::vector<QString> expected = numbered(QStringLiteral("old"), 0, 50);
    const auto newer = numbered(QStringLiteral("new"), 0, 150);
    expected.insert(expected.end(), newer.begin(), newer.end());
    // The returned 50 go back to the front, followed by the first 150 new events, and the newest
    // 40 are dropped, giving 200 in all.
    EXPECT_EQ(queuedNames(*client), expected);
    EXPECT_EQ(client->failures(), 1);
}

TEST_F(UploadFlushTest, SendsNeverOverlap) {
    DeterministicClient client;
    startClean(client);
    server.setDefaultReply(Reply::withStatus(200, 400));
    trackNumbered(client, 3);
    int completed = 0;
    // Each answer takes 400 ms. The second flush finds a send in flight and completes first, so
    // completed reaches 1 while flushing is still true.
    client->flush([&] { ++completed; });
    client->flush([&] { ++completed; });  // returns at once: a send is in flight
    ASSERT_TRUE(waitUntil([&] { return completed == 1; }));
    EXPECT_TRUE(client->flushing());
    ASSERT_TRUE(waitUntil([&] { return completed == 2; }));
    EXPECT_EQ(server.requests().size(), base + 1);

    // The threshold and explicit flushes racing over 120 events still send one batch at a time.
    server.setDefaultReply(Reply::withStatus(200, 30));
    // 120 events cross the threshold again and again, and five explicit flushes race with them.
    trackNumbered(client, 120, QStringLiteral("burst"));
    for (int i = 0; i < 5; ++i) client->flush();
    // Sending 120 events takes at least three batches of 50, so the predicate starts another flush
    // whenever the client is idle with events left.
    ASSERT_TRUE(waitUntil([&] {
        if (!client->flushing() && !client->events().empty()) client->flush();
        return client->events().empty() && !client->flushing();
    }));
    // With at most one request at a time and every name in order, no event was lost, duplicated or
    // reordered.
    EXPECT_EQ(server.maxConcurrent(), 1);
    std::vector<QString> uploaded;
    for (std::size_t i = base + 1; i < server.requests().size(); ++i) {
        const auto names = namesIn(server.requests()[i]);
        uploaded.insert(uploaded.end(), names.begin(), names.end());
    }
    EXPECT_EQ(uploaded, numbered(QStringLiteral("burst"), 0, 120));
}

TEST_F(UploadFlushTest, TheTwentiethEventStartsAFlush) {
    DeterministicClient client;
    startClean(client);
    trackNumbered(client, 19);
    // Running the loop for 50 ms gives any flush triggered by the 19 events a chance to send; none
    // does.
    test_support::runEventLoop(50ms);
    EXPECT_EQ(server.requests().size(), base);
    client->track(QStringLiteral("twentieth"));
    ASSERT_TRUE(waitUntil([&] { return client->events().empty() && !client->flushing(); }));
    ASSERT_EQ(server.requests().size(), base + 1);
    EXPECT_EQ(namesIn(server.requests()[base]).size(), 20u);
}

// With a 100 ms window, the first timed flush carries app_launch and the next carries later,
// without explicit flushes.
TEST_F(UploadFlushTest, FlushesPeriodicallyWhileStarted) {
    DeterministicClient client(100ms);
    client.start(server.baseURL());
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 1; }, 30s));
    EXPECT_EQ(namesIn(server.requests()[0]), std::vector<QString>{QStringLiteral("app_launch")});
    client->track(QStringLiteral("later"));
    ASSERT_TRUE(waitUntil([&] { return server.requests().size() == 2; }, 30s));
    EXPECT_EQ(namesIn(server.requests()[1]), std::vector<QString>{QStringLiteral("later")});

    // After stop, turning collection on again does not restart the timer, and nothing is sent in
    // 400 ms.
    client->stop();
    client->setCollectionEnabled(true);
    test_support::runEventLoop(400ms);
    EXPECT_EQ(server.requests().size(), 2u);
    EXPECT_FALSE(client->hasPeriodicFlush());
}

// The period is a full sleep: the first flush never comes before it has
// passed since start, and each later one never before it has passed since
// the previous flush ended (which is after its request arrived).
TEST_F(UploadFlushTest, PeriodicFlushNeverComesEarly) {
    constexpr auto window = 250ms;
    DeterministicClient client(window);
    const auto started = std::chrono::steady_clock::now();
    client.start(server.baseURL());
    // Each round tracks a tick so the next timed flush has something to send.
    for (std::size_t i = 1; i <= 8; ++i) {
        ASSERT_TRUE(waitUntil([&] { return server.requests().size() == i; }, 30s));
        // For the first flush, the gap is measured from start; for later ones, from the previous
        // request's arrival.
        const auto previous = i == 1 ? started : server.requests()[i - 2].receivedAt;
        EXPECT_GE(server.requests()[i - 1].receivedAt - previous, window) << "flush " << i;
        client->track(QStringLiteral("tick"));
    }
    client->stop();
}

// A flush before start sends nothing. After start, only the launch event goes out, and a flush
// with an empty queue sends nothing more.
TEST_F(UploadFlushTest, NothingToSendBeforeStartOrWithAnEmptyQueue) {
    DeterministicClient client;
    ASSERT_TRUE(flushAndWait(*client));
    client.start(server.baseURL());
    ASSERT_TRUE(flushAndWait(*client));
    ASSERT_TRUE(flushAndWait(*client));
    EXPECT_EQ(server.requests().size(), 1u);
}

// A send that completes after stop() belongs to the stopped run: its batch is
// dropped, never uploaded by a later start under another identifier and token.
TEST_F(UploadFlushTest, AFailedSendCompletingAfterStopIsDropped) {
    DeterministicClient client;
    startClean(client);
    client->track(QStringLiteral("old_run"));
    server.enqueue(Reply::held());
    bool done = false;
    client->flush([&] { done = true; });
    ASSERT_TRUE(waitUntil([&] { return server.pendingCount() == 1; }));

    client->stop();
    // Only the periodic flush's own send is cancelled by stop(); this one runs on.
    test_support::runEventLoop(50ms);
    EXPECT_EQ(server.pendingCount(), 1);
    EXPECT_TRUE(client->flushing());
    // The toggle and the restart under otherAppID all happen while the old send is still held.
    client->setCollectionEnabled(false);
    client->setCollectionEnabled(true);
    client.start(server.baseURL(), test_support::otherAppID);
    server.release(500);
    ASSERT_TRUE(waitUntil([&] { return done; }));
    EXPECT_FALSE(client->flushing());
    EXPECT_EQ(client->failures(), 0);
    EXPECT_EQ(queuedNames(*client), std::vector<QString>{QStringLiteral("app_launch")});

    ASSERT_TRUE(flushAndWait(*client));
    const auto& last = server.requests().back();
    EXPECT_EQ(namesIn(last), std::vector<QString>{QStringLiteral("app_launch")});
    EXPECT_EQ(QJsonDocument::fromJson(last.body).object().value(QStringLiteral("itemId")).toString(),
              QStringLiteral("0f5c7a3b-1d2e-4f60-8a9b-c0d1e2f30415"));
}

// The periodic flush's send is held; stop cancels it without a release, drops app_launch and
// pending, and counts no failure.
TEST_F(UploadFlushTest, StopCancelsTheSendOfThePeriodicFlushAndDropsItsBatch) {
    DeterministicClient client(100ms);
    server.enqueue(Reply::held());
    client.start(server.baseURL());
    client->track(QStringLiteral("pending"));
    ASSERT_TRUE(waitUntil([&] { return server.pendingCount() == 1; }, 30s));
    client->stop();
    ASSERT_TRUE(waitUntil([&] { return !client->flushing(); }));
    EXPECT_TRUE(client->events().empty());
    EXPECT_EQ(client->failures(), 0);

    // The restart queues a new app_launch, which becomes the second request.
    client.start(server.baseURL());
    ASSERT_TRUE(flushAndWait(*client));
    EXPECT_EQ(namesIn(server.requests().back()), std::vector<QString>{QStringLiteral("app_launch")});
    EXPECT_EQ(server.requests().size(), 2u);
}

// The earlier 500 leaves failures at 1. Turning collection off during the held send drops its
// batch and resets failures to 0, even when collection is switched back on before the answer.
TEST_F(UploadFlushTest, SwitchingCollectionOffDuringASendDropsItsBatch) {
    for (const bool switchBackOn : {false, true}) {
        SCOPED_TRACE(switchBackOn);
        DeterministicClient client;
        startClean(client);
        client->track(QStringLiteral("before_opt_out"));
        server.enqueue(Reply::withStatus(500));
        ASSERT_TRUE(flushAndWait(*client));
        ASSERT_EQ(client->failures(), 1);

        server.enqueue(Reply::held());
        bool done = false;
        client->flush([&] { done = true; });
        ASSERT_TRUE(waitUntil([&] { return server.pendingCount() == 1; }));
        client->setCollectionEnabled(false);
        if (switchBackOn) client->setCollectionEnabled(true);
        server.release(500);
        ASSERT_TRUE(waitUntil([&] { return done; }));
        EXPECT_TRUE(client->events().empty());
        EXPECT_EQ(client->failures(), 0);
    }
}

// The launch client's sequence: start, await one flush, stop.
TEST_F(UploadFlushTest, LaunchSequenceSendsOneBatchAndLeavesNothingRunning) {
    // The sequence is run for a success and a failure. In both, one request is made and, after
    // stop in the completion, nothing is queued, no timer is left and the observer count is 0.
    for (const int status : {200, 500}) {
        DeterministicClient client;
        server.enqueue(Reply::withStatus(status));
        const std::size_t before = server.requests().size();
        client->start(server.baseURL(), test_support::appID, std::nullopt, TestMode::automatic, true);
        bool stopped = false;
        client->flush([&] {
            client->stop();
            stopped = true;
        });
        ASSERT_TRUE(waitUntil([&] { return stopped; }));
        EXPECT_EQ(server.requests().size(), before + 1);
        EXPECT_TRUE(client->events().empty());
        EXPECT_FALSE(client->hasPeriodicFlush());
        EXPECT_EQ(client->observerCount(), 0u);
    }
}

}  // namespace
}  // namespace beaconry
