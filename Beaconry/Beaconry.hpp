#pragma once

#include <chrono>
#include <cstdint>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

#include <QObject>
#include <QString>
#include <QStringList>
#include <QUrl>
#include <QUuid>

#include "Beaconry/AnalyticsValue.hpp"
#include "Beaconry/InstallationIdentityStore.hpp"
#include "Beaconry/LifecycleObserver.hpp"
#include "Beaconry/TestMode.hpp"
#include "Beaconry/UploadSession.hpp"
#include "Beaconry/WireFormat.hpp"

class QTimer;

namespace beaconry {

// A small analytics client. Once started with the telemetry service's base URL
// and the application's identifier, it accepts named events with a small
// payload, stamps each with an identifier, a time, the device context and the
// test flag, keeps them in an in-memory queue and uploads them in JSON batches
// to <base URL>/api/v1/count: when 20 have gathered, every 5 s, or when asked.
// It also counts the application's lifecycle ("app_launch", "app_active",
// "app_background", "app_terminate").
//
// Everything runs on the Qt main thread, inside its event loop. Nothing is
// reported to the caller and nothing is logged: invalid input is dropped, and
// a failed upload is retried at most three times in a row, then dropped.
//
// Typical use, once per launch:
//     auto& client = beaconry::Beaconry::shared();
//     client.start(baseURL, appID, std::nullopt, beaconry::TestMode::automatic, true);
//     client.flush([&client] { client.stop(); });
class Beaconry {
public:
    using Event = beaconry::Event;
    using Batch = beaconry::Batch;
    using ContextSampler = std::function<AnalyticsDictionary(const std::optional<QString>& appVersion)>;

    // What a client is built from. Every field left empty takes the live value.
    struct Options {
        // Source of the installation token. Live: tokens in the application's
        // settings file (SettingsUserDefaults) made by makeInstallationToken().
        std::shared_ptr<InstallationIdentityStore> identityStore;
        // Identifier of each new event. Live: a random UUID.
        std::function<QUuid()> makeEventID;
        // Time of each new event in milliseconds since 1970-01-01 00:00 UTC. Live: the system clock.
        std::function<double()> now;
        // Context of each new event. Live: sampleContext().
        ContextSampler sampleContext;
        // Period of the automatic flush, counted from the end of the previous one.
        std::chrono::milliseconds batchWindow{5'000};
        SessionConfiguration session;
    };

    static constexpr int maxEventNameLength = 64;
    static constexpr std::size_t maxPayloadEntries = 20;
    static constexpr qsizetype maxPayloadBytes = 4096;
    static constexpr std::size_t maxQueuedEvents = 200;
    static constexpr std::size_t flushThreshold = 20;
    static constexpr std::size_t maxBatchEvents = 50;
    static constexpr qsizetype maxBatchBytes = 240 * 1024;
    static constexpr std::int64_t maxConsecutiveFailures = 3;
    static constexpr int maxPagePathLength = 256;

    // The process-wide instance with live values, created on first use and never released.
    static Beaconry& shared();

    Beaconry();
    explicit Beaconry(Options options);
    ~Beaconry();
    Beaconry(const Beaconry&) = delete;
    Beaconry& operator=(const Beaconry&) = delete;

    // Starts the client: only "https" URLs, or "http" to "localhost" or
    // "127.0.0.1", are accepted; anything else, or a second start while
    // started, changes nothing. Queues "app_launch" (unless collection is off),
    // installs the lifecycle observers and the periodic flush.
    void start(const QUrl& endpoint, const QUuid& itemID, const std::optional<QString>& appVersion, TestMode testMode,
               bool collectionEnabled);
    // Switching off empties the queue, resets the failure count and deletes
    // the stored installation token; switching on does nothing else.
    void setCollectionEnabled(bool enabled);
    // Queues one event, or drops it silently when it is not acceptable.
    void track(const QString& name, const AnalyticsDictionary& payload = {});
    // Tracks "page_view" for a path without its query and fragment.
    void trackPageView(const QString& path);
    // Sends one batch of up to 50 queued events and waits for the answer.
    // `completion` runs on the main thread when this flush has ended (also
    // when there was nothing to send or another send was in flight), always
    // after `flush` has returned.
    void flush(std::function<void()> completion = {});
    // Stops the periodic flush (cancelling a send it is waiting for), removes
    // the lifecycle observers, empties the queue and forgets the token. A send
    // still in flight completes, but its batch is never queued again.
    void stop();

    // Observed state.
    const std::optional<QUrl>& endpoint() const { return endpoint_; }
    const QString& itemID() const { return itemID_; }
    const std::optional<QString>& appVersion() const { return appVersion_; }
    const std::optional<QString>& audienceToken() const { return audienceToken_; }
    bool testMode() const { return testMode_; }
    bool collectionEnabled() const { return collectionEnabled_; }
    const std::deque<Event>& events() const { return events_; }
    bool flushing() const { return flushing_; }
    std::int64_t failures() const { return failures_; }
    bool hasPeriodicFlush() const { return timer_ != nullptr; }
    std::size_t observerCount() const { return observers_.size(); }

    static bool isAllowedInsecureHost(const std::optional<QString>& host, const QStringList& allowedHosts);
    static bool containsInvalidEventNameCharacter(const QString& name);
    static QString normalizedPagePath(const QString& path);

private:
    struct Send {
        UploadSession::SendID id;
        bool periodic;
    };

    void observe(LifecycleNotification notification, const QString& eventName);
    void schedulePeriodicFlush();
    void runFlush(bool periodic, std::function<void()> completion);
    void completeSend(std::vector<Event> batch, std::uint64_t generation, bool delivered);
    void post(std::function<void()> job);

    std::optional<QUrl> endpoint_;
    QString itemID_;
    std::optional<QString> appVersion_;
    std::optional<QString> audienceToken_;
    bool testMode_ = false;
    bool collectionEnabled_ = true;
    std::deque<Event> events_;
    bool flushing_ = false;
    std::int64_t failures_ = 0;
    std::unique_ptr<QTimer> timer_;
    // Identifies the running periodic flush task; a new value ends the old one.
    std::uint64_t periodicTask_ = 0;
    std::vector<std::unique_ptr<LifecycleObserver>> observers_;
    UploadSession session_;
    std::chrono::milliseconds batchWindow_;
    std::shared_ptr<InstallationIdentityStore> identityStore_;

    std::function<QUuid()> makeEventID_;
    std::function<double()> now_;
    ContextSampler sampleContext_;
    // Ended by stop() and by switching collection off: a send that completes
    // under an older generation never puts its batch back.
    std::uint64_t generation_ = 0;
    std::optional<Send> inFlight_;
    // Receiver of queued calls and timers; destroyed first.
    std::unique_ptr<QObject> context_;
};

}  // namespace beaconry
