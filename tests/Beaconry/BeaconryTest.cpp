/*
 * Exercises the analytics client through the deterministic test client: which endpoints start it,
 * which events and payloads it queues, how it trims its queue, how it normalises page paths, how
 * it handles the stored audience token when collection is switched off, and how stop leaves a
 * state that a later start can reuse. Each case builds a fresh client, so no state crosses cases.
 * After a successful start the queue already holds one app_launch event, which is why an accepted
 * single event shows up as a size of two. The lifecycle tests emit the application's own signals
 * and then run the event loop, because the client tracks them from queued work.
 */
#include <gtest/gtest.h>
#include <QCoreApplication>
#include <QGuiApplication>

#include "Beaconry/Beaconry.hpp"
#include "Beaconry/InstallationIdentityStore.hpp"
#include "TestSupport.hpp"

namespace beaconry {
namespace {

using namespace std::chrono_literals;

using test_support::appID;
using test_support::DeterministicClient;
using test_support::otherAppID;
using test_support::queuedNames;

// A loopback http address that start accepts, used wherever a test only needs a started client.
const QUrl local(QStringLiteral("http://127.0.0.1:9"));

// Builds the settings key that an audience token is stored under: the prefix, then the identifier
// in lower case without braces. The tests use it to look up or plant the token for one
// application.
QString tokenKey(const QUuid& id) {
    return QLatin1String(audienceKeyPrefix) + id.toString(QUuid::WithoutBraces).toLower();
}

// Makes a payload of count numeric entries named k0, k1 and so on. entries(20) sits exactly at the
// entry limit and entries(21) goes one past it.
AnalyticsDictionary entries(int count) {
    AnalyticsDictionary payload;
    for (int i = 0; i < count; ++i) payload.emplace(QStringLiteral("k%1").arg(i), AnalyticsValue::number(i));
    return payload;
}

// Emits one of the GUI application's signals as Qt itself would.
void emitApplicationSignal(const char* signal, QGenericArgument argument = QGenericArgument()) {
    // invokeMethod reaches the signal by name through the meta-object, and DirectConnection runs
    // the connected slots before it returns. The assertion fails if the application object has no
    // such signal or argument type.
    ASSERT_TRUE(QMetaObject::invokeMethod(QCoreApplication::instance(), signal, Qt::DirectConnection, argument));
}

TEST(BeaconryStart, AcceptsHttpsAndLocalHttpOnly) {
    struct Case {
        const char* url;
        bool starts;
        const char* endpoint;
    } cases[] = {
        {"https://telemetry.example.com", true, "https://telemetry.example.com/api/v1/count"},
        {"https://telemetry.example.com/base", true, "https://telemetry.example.com/base/api/v1/count"},
        {"https://telemetry.example.com/base/", true, "https://telemetry.example.com/base/api/v1/count"},
        {"http://localhost:8080", true, "http://localhost:8080/api/v1/count"},
        {"http://127.0.0.1:1234/", true, "http://127.0.0.1:1234/api/v1/count"},
        {"http://telemetry.example.com", false, ""},
        {"http://localhost.example.com", false, ""},
        {"http://localhost@example.com", false, ""},
        {"http://[::1]:8080", false, ""},
        {"http://10.0.0.1", false, ""},
        {"ftp://localhost", false, ""},
        {"file:///tmp/x", false, ""},
        {"localhost:8080", false, ""},
        {"//example.com/path", false, ""},
        {"", false, ""},
    };
    for (const auto& c : cases) {
        DeterministicClient client;
        client.start(QUrl(QString::fromLatin1(c.url)));
        SCOPED_TRACE(c.url);
        // A refused URL leaves the client wholly unstarted: no endpoint, no periodic flush, no
        // observers, no queued event and no item identifier. A started client has three observers.
        EXPECT_EQ(client->endpoint().has_value(), c.starts);
        EXPECT_EQ(client->hasPeriodicFlush(), c.starts);
        EXPECT_EQ(client->observerCount(), c.starts ? 3u : 0u);
        if (c.starts) {
            EXPECT_EQ(client->endpoint()->toString(), QString::fromLatin1(c.endpoint));
            EXPECT_EQ(queuedNames(*client), std::vector<QString>{QStringLiteral("app_launch")});
            EXPECT_EQ(client->itemID(), QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
        } else {
            EXPECT_TRUE(client->events().empty());
            EXPECT_TRUE(client->itemID().isEmpty());
        }
    }
    EXPECT_TRUE(Beaconry::isAllowedInsecureHost(QStringLiteral("localhost"), {QStringLiteral("localhost")}));
    // An absent host never matches, even when the allowed list holds an empty string.
    EXPECT_FALSE(Beaconry::isAllowedInsecureHost(std::nullopt, {QStringLiteral("localhost"), QString()}));
}

TEST(BeaconryStart, SecondStartChangesNothing) {
    DeterministicClient client;
    // The second start is ignored entirely: the endpoint, identifier, version, test mode and
    // collection setting all keep the first call's values, and no second app_launch is queued.
    client->start(local, appID, QStringLiteral("1.0"), TestMode::test, true);
    client->start(QUrl(QStringLiteral("https://other.example.com")), otherAppID, QStringLiteral("2.0"),
                  TestMode::production, false);
    EXPECT_EQ(client->endpoint(), QUrl(QStringLiteral("http://127.0.0.1:9/api/v1/count")));
    EXPECT_EQ(client->itemID(), QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
    EXPECT_EQ(client->appVersion(), QStringLiteral("1.0"));
    EXPECT_TRUE(client->testMode());
    EXPECT_TRUE(client->collectionEnabled());
    EXPECT_EQ(client->events().size(), 1u);
    EXPECT_EQ(client->observerCount(), 3u);
}

TEST(BeaconryStart, CollectionOffQueuesNothingAndDeletesTheStoredToken) {
    DeterministicClient client;
    // Tokens are planted for two applications so the test can show that starting with collection
    // off deletes only the token kept under the identifier being started.
    client.defaults->setString(QString(64, QLatin1Char('1')), tokenKey(appID));
    client.defaults->setString(QString(64, QLatin1Char('2')), tokenKey(otherAppID));
    client->start(local, appID, std::nullopt, TestMode::production, false);
    EXPECT_TRUE(client->endpoint());
    EXPECT_FALSE(client->collectionEnabled());
    EXPECT_TRUE(client->events().empty());
    EXPECT_FALSE(client.defaults->stringForKey(tokenKey(appID)));
    EXPECT_TRUE(client.defaults->stringForKey(tokenKey(otherAppID)));

    client->track(QStringLiteral("ignored"));
    EXPECT_TRUE(client->events().empty());

    // Switching on again: the next accepted event fetches a fresh token.
    client->setCollectionEnabled(true);
    client->track(QStringLiteral("counted"));
    EXPECT_EQ(queuedNames(*client), std::vector<QString>{QStringLiteral("counted")});
    // The fresh token is the test client's value, and it is also written back under the started
    // identifier's key.
    EXPECT_EQ(client->audienceToken(), QString(64, QLatin1Char('a')));
    EXPECT_EQ(client.defaults->stringForKey(tokenKey(appID)), QString(64, QLatin1Char('a')));
}

TEST(BeaconryTrack, DropsEventsOutsideTheStartedCollectingState) {
    DeterministicClient client;
    client->track(QStringLiteral("before_start"));
    EXPECT_TRUE(client->events().empty());
    EXPECT_FALSE(client->audienceToken());

    // Only a started client with collection on queues anything. Stop empties the queue and forgets
    // the token, so an event tracked just before stop is lost as well.
    client.start(local);
    client->setCollectionEnabled(false);
    client->track(QStringLiteral("collection_off"));
    EXPECT_TRUE(client->events().empty());
    client->setCollectionEnabled(true);

    client->track(QStringLiteral("kept"));
    client->stop();
    EXPECT_TRUE(client->events().empty());
    client->track(QStringLiteral("after_stop"));
    EXPECT_TRUE(client->events().empty());
    EXPECT_FALSE(client->audienceToken());
}

TEST(BeaconryTrack, EventNames) {
    // As the cases show, a name is accepted when it has 1 to 64 characters drawn from ASCII
    // letters, digits, hyphen, dot and underscore. Empty, longer, spaced, slashed, accented, emoji
    // and control-character names are dropped.
    struct Case {
        QString name;
        bool queued;
    } cases[] = {
        {QStringLiteral("app_launch"), true},
        {QStringLiteral("Level-2.done_OK"), true},
        {QString(64, QLatin1Char('x')), true},
        {QString(), false},
        {QString(65, QLatin1Char('x')), false},
        {QStringLiteral("two words"), false},
        {QStringLiteral("a/b"), false},
        {QStringLiteral("caf\u00e9"), false},
        {QStringLiteral("emoji_\U0001F47B"), false},
        {QStringLiteral("tab\t"), false},
    };
    for (const auto& c : cases) {
        DeterministicClient client;
        client.start(local);
        client->track(c.name);
        // Two events means the name was queued after app_launch; one means it was dropped.
        EXPECT_EQ(client->events().size(), c.queued ? 2u : 1u) << c.name.toStdString();
    }
}

TEST(BeaconryTrack, PayloadEntryAndByteLimits) {
    // {"k":"<n characters>"} is 8 + n bytes.
    const auto sized = [](qsizetype bytes) {
        // For example, sized(4096) holds 4088 characters; the six bytes of {"k":" and the two of
        // "} bring it to 4096.
        return AnalyticsDictionary{{QStringLiteral("k"), AnalyticsValue::string(QString(bytes - 8, QLatin1Char('v')))}};
    };
    // Escaping counts: each "/" is written as two bytes.
    const auto slashes = [](qsizetype bytes) {
        return AnalyticsDictionary{
            {QStringLiteral("k"), AnalyticsValue::string(QString((bytes - 8) / 2, QLatin1Char('/')))}};
    };
    // Each limit is tested exactly at the limit and one step past it. Infinity and NaN are refused
    // because JSON has no form for them.
    struct Case {
        const char* label;
        AnalyticsDictionary payload;
        bool queued;
    } cases[] = {
        {"20 entries", entries(20), true},
        {"21 entries", entries(21), false},
        {"4096 bytes", sized(4096), true},
        {"4097 bytes", sized(4097), false},
        {"4096 bytes of escapes", slashes(4096), true},
        {"4098 bytes of escapes", slashes(4098), false},
        {"infinite number",
         {{QStringLiteral("x"), AnalyticsValue::number(std::numeric_limits<double>::infinity())}},
         false},
        {"not a number",
         {{QStringLiteral("x"), AnalyticsValue::number(std::numeric_limits<double>::quiet_NaN())}},
         false},
    };
    for (const auto& c : cases) {
        DeterministicClient client;
        client.start(local);
        client->track(QStringLiteral("e"), c.payload);
        EXPECT_EQ(client->events().size(), c.queued ? 2u : 1u) << c.label;
    }
}

TEST(BeaconryTrack, QueueKeepsTheNewest200) {
    DeterministicClient client;
    client.start(local);
    // The 205 events plus app_launch make 206. Dropping the six oldest removes app_launch and e0
    // to e4, so e5 leads, and the queue never passes 200 along the way.
    for (int i = 0; i < 205; ++i) {
        client->track(QStringLiteral("e%1").arg(i));
        EXPECT_LE(client->events().size(), 200u);
    }
    ASSERT_EQ(client->events().size(), 200u);
    EXPECT_EQ(client->events().front().name, QStringLiteral("e5"));
    EXPECT_EQ(client->events().back().name, QStringLiteral("e204"));
}

TEST(BeaconryTrack, EventsCarryTheirStamps) {
    DeterministicClient client;
    client->start(local, appID, QStringLiteral("3.1"), TestMode::test, true);
    // Context added after start is still attached to an event tracked afterwards.
    client.context.emplace(QStringLiteral("extra"), AnalyticsValue::boolean(true));
    client->track(QStringLiteral("e"), {{QStringLiteral("n"), AnalyticsValue::number(2)}});
    const Beaconry::Event& event = client->events().back();
    // The identifier and timestamp come from the deterministic test client, which is what lets the
    // test compare exact values.
    EXPECT_EQ(event.id, test_support::eventID(2));
    EXPECT_EQ(event.timestamp, 1700000000001.5);
    EXPECT_TRUE(event.testMode);
    EXPECT_EQ(event.payload.at(QStringLiteral("n")), AnalyticsValue::number(2));
    EXPECT_EQ(event.context.at(QStringLiteral("extra")), AnalyticsValue::boolean(true));
}

TEST(BeaconryTrackPageView, NormalisesAndChecksThePath) {
    // The query or fragment is cut at whichever of ? and # comes first. The 256-character limit,
    // slash included, applies to what remains, and the path must start with a slash, so an empty
    // path or one beginning with ? or # is refused. A tracked view carries the path and a source
    // of Internal.
    struct Case {
        QString path;
        std::optional<QString> tracked;
    } cases[] = {
        {QStringLiteral("/settings"), QStringLiteral("/settings")},
        {QStringLiteral("/a?x=1#frag"), QStringLiteral("/a")},
        {QStringLiteral("/a#frag?x=1"), QStringLiteral("/a")},
        {QStringLiteral("/a?x=1"), QStringLiteral("/a")},
        {QStringLiteral("/"), QStringLiteral("/")},
        {QLatin1Char('/') + QString(255, QLatin1Char('p')), QLatin1Char('/') + QString(255, QLatin1Char('p'))},
        {QLatin1Char('/') + QString(256, QLatin1Char('p')), std::nullopt},
        {QLatin1Char('/') + QString(255, QLatin1Char('p')) + QStringLiteral("?long=query"),
         QLatin1Char('/') + QString(255, QLatin1Char('p'))},
        {QStringLiteral("settings"), std::nullopt},
        {QStringLiteral("?/a"), std::nullopt},
        {QStringLiteral("#/a"), std::nullopt},
        {QString(), std::nullopt},
    };
    for (const auto& c : cases) {
        DeterministicClient client;
        client.start(local);
        client->trackPageView(c.path);
        SCOPED_TRACE(c.path.toStdString());
        if (!c.tracked) {
            EXPECT_EQ(client->events().size(), 1u);
            continue;
        }
        ASSERT_EQ(client->events().size(), 2u);
        const Beaconry::Event& event = client->events().back();
        EXPECT_EQ(event.name, QStringLiteral("page_view"));
        EXPECT_EQ(event.payload, (AnalyticsDictionary{
                                     {QStringLiteral("path"), AnalyticsValue::string(*c.tracked)},
                                     {QStringLiteral("source"), AnalyticsValue::string(QStringLiteral("Internal"))}}));
    }
}

TEST(BeaconryStop, ReturnsToNotStartedAndANewStartUsesTheNewIdentifier) {
    DeterministicClient client;
    client->start(local, appID, QStringLiteral("1.0"), TestMode::test, true);
    client->setCollectionEnabled(false);
    client->setCollectionEnabled(true);
    client->track(QStringLiteral("e"));
    client->stop();
    // Stop clears everything tied to the run: endpoint, queue, token, periodic flush and
    // observers. It keeps the item identifier, version, test mode and collection setting for the
    // next start.
    EXPECT_FALSE(client->endpoint());
    EXPECT_TRUE(client->collectionEnabled());
    EXPECT_TRUE(client->events().empty());
    EXPECT_FALSE(client->audienceToken());
    EXPECT_FALSE(client->hasPeriodicFlush());
    EXPECT_EQ(client->observerCount(), 0u);
    EXPECT_EQ(client->itemID(), QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f"));
    EXPECT_EQ(client->appVersion(), QStringLiteral("1.0"));
    EXPECT_TRUE(client->testMode());

    // Switching off while stopped still removes the last identifier's token.
    EXPECT_TRUE(client.defaults->stringForKey(tokenKey(appID)));
    client->setCollectionEnabled(false);
    EXPECT_FALSE(client.defaults->stringForKey(tokenKey(appID)));
    client->setCollectionEnabled(true);

    // After a restart with another identifier, the token is stored only under the new identifier's
    // key, and the old key stays empty.
    client.start(local, otherAppID);
    EXPECT_EQ(client->itemID(), QStringLiteral("0f5c7a3b-1d2e-4f60-8a9b-c0d1e2f30415"));
    EXPECT_TRUE(client.defaults->stringForKey(tokenKey(otherAppID)));
    EXPECT_FALSE(client.defaults->stringForKey(tokenKey(appID)));
}

TEST(BeaconryLifecycle, CountsActivityChangesAndTerminationWhileStarted) {
    // The lifecycle observers hang on the GUI application's signals, so this test needs the
    // QApplication that main creates.
    ASSERT_TRUE(QCoreApplication::instance()->inherits("QGuiApplication"));
    DeterministicClient client;
    client.start(local);

    emitApplicationSignal("applicationStateChanged", Q_ARG(Qt::ApplicationState, Qt::ApplicationActive));
    emitApplicationSignal("applicationStateChanged", Q_ARG(Qt::ApplicationState, Qt::ApplicationInactive));
    emitApplicationSignal("applicationStateChanged", Q_ARG(Qt::ApplicationState, Qt::ApplicationHidden));
    emitApplicationSignal("applicationStateChanged", Q_ARG(Qt::ApplicationState, Qt::ApplicationActive));
    emitApplicationSignal("aboutToQuit");
    // The events are tracked from the event loop, not inside the notification.
    EXPECT_EQ(client->events().size(), 1u);
    test_support::runEventLoop(20ms);
    // Active becomes app_active, Hidden becomes app_background and aboutToQuit becomes
    // app_terminate. Inactive adds no event, as the expected list shows.
    EXPECT_EQ(queuedNames(*client),
              (std::vector<QString>{QStringLiteral("app_launch"), QStringLiteral("app_active"),
                                    QStringLiteral("app_background"), QStringLiteral("app_active"),
                                    QStringLiteral("app_terminate")}));

    client->stop();
    // With the client stopped its observers are gone, so neither these signals nor switching
    // collection back on brings back any event.
    emitApplicationSignal("applicationStateChanged", Q_ARG(Qt::ApplicationState, Qt::ApplicationInactive));
    emitApplicationSignal("aboutToQuit");
    test_support::runEventLoop(20ms);
    client->setCollectionEnabled(true);
    EXPECT_TRUE(client->events().empty());

    // A notification whose event is still waiting when the client stops adds nothing.
    client.start(local);
    emitApplicationSignal("applicationStateChanged", Q_ARG(Qt::ApplicationState, Qt::ApplicationActive));
    client->stop();
    test_support::runEventLoop(20ms);
    EXPECT_TRUE(client->events().empty());
}

// A tool without GUI application object has no lifecycle to observe, but the
// client still starts.
TEST(BeaconryCore, StartsWithoutGuiApplication) {
    // When this run has a GUI application, the check is handed to a run of the BeaconryCore tests
    // under a plain core application, and this run only checks that it passed.
    if (!test_support::isCoreApplicationRun()) {
        EXPECT_TRUE(test_support::passesInCoreApplication(QStringLiteral("BeaconryCore.*")));
        return;
    }
    DeterministicClient client;
    client.start(local);
    EXPECT_TRUE(client->endpoint());
    EXPECT_TRUE(client->hasPeriodicFlush());
    // Without a GUI application no observers are installed, yet start still sets the endpoint, the
    // periodic flush and app_launch. aboutToQuit then adds no app_terminate.
    EXPECT_EQ(client->observerCount(), 0u);
    EXPECT_EQ(client->events().size(), 1u);
    emitApplicationSignal("aboutToQuit");
    test_support::runEventLoop(20ms);
    EXPECT_EQ(client->events().size(), 1u);
}

}  // namespace
}  // namespace beaconry
