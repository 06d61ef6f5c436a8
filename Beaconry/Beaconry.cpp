/*
 * Runs the client's queue on the Qt event loop. start checks and records the endpoint, then
 * installs lifecycle observers and a single-shot timer. track validates and stamps events into
 * events_, and runFlush moves a size-limited batch from the front into one UploadSession send.
 * completeSend either forgets the batch or puts it back at the front. generation_ and
 * periodicTask_ are counters compared inside callbacks, so work begun before stop() or before
 * collection was switched off cannot requeue events or restart the timer.
 */
#include "Beaconry/Beaconry.hpp"

#include <algorithm>
#include <chrono>

#include <QTextBoundaryFinder>
#include <QTimer>

#include "Beaconry/SampleContext.hpp"

namespace beaconry {

namespace {

// Exact host texts that may be reached over plain "http".
const QStringList& insecureHosts() {
    static const QStringList hosts{QStringLiteral("localhost"), QStringLiteral("127.0.0.1")};
    return hosts;
}

// The number of user-perceived characters (grapheme clusters) of a text.
int characterCount(const QString& text) {
    // Each move to the next grapheme boundary returns its position, or -1 at the end, so each step
    // counts one cluster. For example, "e" followed by a combining accent counts 1, not 2.
    QTextBoundaryFinder finder(QTextBoundaryFinder::Grapheme, text);
    int count = 0;
    while (finder.toNextBoundary() > 0) ++count;
    return count;
}

double millisecondsSince1970() {
    const auto since = std::chrono::system_clock::now().time_since_epoch();
    return std::chrono::duration<double, std::milli>(since).count();
}

// The base URL with the path component "api/v1/count" appended.
QUrl uploadURL(QUrl base) {
    // Example: the path "/x" becomes "/x/api/v1/count", and an empty path becomes "/api/v1/count".
    // The slash is added only when one is missing, so "/x/" does not get a double slash.
    QString path = base.path(QUrl::FullyEncoded);
    if (!path.endsWith(QLatin1Char('/'))) path += QLatin1Char('/');
    path += QStringLiteral("api/v1/count");
    base.setPath(path, QUrl::TolerantMode);
    return base;
}

}  // namespace

Beaconry& Beaconry::shared() {
    // The instance is created once, on first call, and never deleted, so its destructor never
    // runs.
    static Beaconry* const instance = new Beaconry();
    return *instance;
}

Beaconry::Beaconry() : Beaconry(Options{}) {}

Beaconry::Beaconry(Options options)
    : session_(options.session),
      batchWindow_(options.batchWindow),
      identityStore_(std::move(options.identityStore)),
      makeEventID_(std::move(options.makeEventID)),
      now_(std::move(options.now)),
      sampleContext_(std::move(options.sampleContext)),
      context_(std::make_unique<QObject>()) {
    // Each option left empty is replaced here by the live implementation, so the members are
    // non-empty from this point on.
    if (!identityStore_) {
        identityStore_ = std::make_shared<UserDefaultsInstallationIdentityStore>(
            std::make_shared<SettingsUserDefaults>(), [] { return std::optional<QString>(makeInstallationToken()); });
    }
    if (!makeEventID_) makeEventID_ = [] { return QUuid::createUuid(); };
    if (!now_) now_ = millisecondsSince1970;
    if (!sampleContext_) {
        sampleContext_ = [](const std::optional<QString>& appVersion) { return sampleContext(appVersion); };
    }
}

Beaconry::~Beaconry() {
    // Queued calls and timers end with their receiver, before anything they touch.
    context_.reset();
    timer_.reset();
    observers_.clear();
}

void Beaconry::post(std::function<void()> job) {
    // A queued call on context_ runs the job on a later turn of the event loop, never inside the
    // caller.
    QMetaObject::invokeMethod(context_.get(), std::move(job), Qt::QueuedConnection);
}

void Beaconry::start(const QUrl& endpoint, const QUuid& itemID, const std::optional<QString>& appVersion,
                     TestMode testMode, bool collectionEnabled) {
    // A second start while started is ignored; stop() clears endpoint_ so start works again.
    if (endpoint_) return;

    const QString scheme = endpoint.scheme();
    // An empty host becomes none, which isAllowedInsecureHost never accepts.
    const std::optional<QString> host = endpoint.host().isEmpty() ? std::nullopt : std::optional(endpoint.host());
    const bool acceptable = scheme == QStringLiteral("https") ||
                            (scheme == QStringLiteral("http") && isAllowedInsecureHost(host, insecureHosts()));
    if (!acceptable) return;

    endpoint_ = uploadURL(endpoint);
    // Braces are stripped and the text lowercased, so the same identifier always gives the same
    // audience key.
    itemID_ = itemID.toString(QUuid::WithoutBraces).toLower();
    appVersion_ = appVersion;
    testMode_ = resolve(testMode);
    // collectionEnabled_ is forced on first, so the call below takes the switch-off path when the
    // argument is false. That path clears the queue and removes the token stored for the itemID_
    // set just above. track then drops app_launch.
    collectionEnabled_ = true;
    setCollectionEnabled(collectionEnabled);
    track(QStringLiteral("app_launch"));

    observe(LifecycleNotification::didBecomeActive, QStringLiteral("app_active"));
    observe(LifecycleNotification::didResignActive, QStringLiteral("app_background"));
    observe(LifecycleNotification::willTerminate, QStringLiteral("app_terminate"));

    timer_ = std::make_unique<QTimer>();
    timer_->setSingleShot(true);
    // A coarse timer may fire up to 5 % early; the period is a full sleep.
    timer_->setTimerType(Qt::PreciseTimer);
    // Each start gets a new task number. A timeout or completion from an older task compares
    // unequal and does nothing.
    const std::uint64_t task = ++periodicTask_;
    QObject::connect(timer_.get(), &QTimer::timeout, context_.get(), [this, task] {
        if (task != periodicTask_) return;
        // The timer is restarted only after the flush finishes, so the 5 s window counts from the
        // end of one flush to the next.
        runFlush(true, [this, task] {
            if (task == periodicTask_ && timer_) timer_->start(batchWindow_);
        });
    });
    timer_->start(batchWindow_);
}

void Beaconry::observe(LifecycleNotification notification, const QString& eventName) {
    auto observer = LifecycleObserver::install(notification, [this, eventName] {
        // Tracked from the event loop, not inside the notification; a client
        // that is gone takes its queued calls with it.
        post([this, eventName] { track(eventName); });
    });
    // install returns none without a GUI application, and then no observer is kept.
    if (observer) observers_.push_back(std::move(observer));
}

void Beaconry::setCollectionEnabled(bool enabled) {
    collectionEnabled_ = enabled;
    if (enabled) return;
    // Whatever was collected before switching off is never sent: not from the
    // queue, and not from a send that fails after this point either.
    ++generation_;
    events_.clear();
    failures_ = 0;
    audienceToken_.reset();
    // itemID_ is empty before the first start, so switching off then removes nothing.
    if (!itemID_.isEmpty()) identityStore_->removeToken(itemID_);
}

void Beaconry::track(const QString& name, const AnalyticsDictionary& payload) {
    if (!collectionEnabled_) return;
    if (!endpoint_) return;
    if (name.isEmpty()) return;
    // The limit counts graphemes, not UTF-16 units: an emoji made of two units counts as 1 of the
    // 64.
    if (characterCount(name) > maxEventNameLength) return;
    // The test runs on UTF-8 bytes, so any non-ASCII character fails it.
    if (containsInvalidEventNameCharacter(name)) return;
    if (payload.size() > maxPayloadEntries) return;

    // The token is fetched once and cached until stop() or switch-off. It stays none if the store
    // cannot make one.
    if (!audienceToken_) audienceToken_ = identityStore_->token(itemID_);

    // The event captures the device context and test flag as they are at the moment of tracking.
    Event event{makeEventID_(), name, now_(), payload, sampleContext_(appVersion_), testMode_};

    const std::optional<QByteArray> encodedPayload = encodePayload(payload);
    // Encoding fails on a non-finite number, and an encoded payload over 4096 bytes is also
    // dropped.
    if (!encodedPayload || encodedPayload->size() > maxPayloadBytes) return;

    events_.push_back(std::move(event));
    while (events_.size() > maxQueuedEvents) events_.pop_front();

    // The flush is posted so that track returns first. Each track at 20 or more posts another
    // flush, which ends at once while one is already sending.
    if (events_.size() >= flushThreshold) post([this] { flush(); });
}

void Beaconry::trackPageView(const QString& path) {
    const QString normalized = normalizedPagePath(path);
    // Example: "/a?b#c" becomes "/a". "a/b" is dropped for lacking the leading slash, as is a path
    // longer than 256 graphemes.
    if (!normalized.startsWith(QLatin1Char('/')) || characterCount(normalized) > maxPagePathLength) return;
    track(QStringLiteral("page_view"),
          {{QStringLiteral("path"), AnalyticsValue::string(normalized)},
           {QStringLiteral("source"), AnalyticsValue::string(QStringLiteral("Internal"))}});
}

void Beaconry::flush(std::function<void()> completion) { runFlush(false, std::move(completion)); }

void Beaconry::runFlush(bool periodic, std::function<void()> completion) {
    // The completion is always posted, so it runs after flush has returned, even on the early
    // exits below.
    auto finish = [this, completion = std::move(completion)] {
        if (completion) post(completion);
    };
    // flushing_ allows only one send at a time. A flush that finds it set just finishes.
    if (flushing_ || events_.empty() || !endpoint_) {
        finish();
        return;
    }
    flushing_ = true;
    // The generation at send time is kept so completeSend can tell whether stop() or a switch-off
    // happened meanwhile.
    const std::uint64_t generation = generation_;

    // Up to 50 events, fewer while their encoding exceeds the byte limit; a
    // single event goes out whatever its size.
    std::size_t count = std::min(events_.size(), maxBatchEvents);
    std::vector<QByteArray> encoded;
    encoded.reserve(count);
    bool encodable = true;
    for (std::size_t i = 0; i < count; ++i) {
        std::optional<QByteArray> event = encodeEvent(events_[i]);
        if (!event) {
            encodable = false;
            break;
        }
        encoded.push_back(std::move(*event));
    }
    // The batch is shrunk one event at a time. For example, 50 events totalling 300 KiB lose
    // events from the end until the encoding fits 240 KiB, but never below one event.
    while (encodable && count >= 2 && encodedBatchSize(itemID_, audienceToken_, encoded, count) > maxBatchBytes) {
        --count;
    }

    std::vector<Event> batch(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(count));
    // The batch leaves the queue now, so tracks made during the send queue behind it.
    events_.erase(events_.begin(), events_.begin() + static_cast<std::ptrdiff_t>(count));

    // If any of the first events cannot be encoded, the whole batch is treated as a failed send.
    // It returns to the queue until the failure limit drops it.
    if (!encodable) {
        completeSend(std::move(batch), generation, false);
        finish();
        return;
    }
    encoded.resize(count);
    const QByteArray body = encodeBatch(itemID_, audienceToken_, encoded);

    const UploadSession::SendID id = session_.send(
        *endpoint_, body,
        [this, batch = std::move(batch), generation, finish = std::move(finish)](std::optional<int> status) mutable {
            inFlight_.reset();
            // Only a received status other than 429 and below 500 counts as delivered. A 400 is
            // delivered and dropped, while a 503, a 429 or no status puts the batch back.
            const bool delivered = status && *status != 429 && *status < 500;
            completeSend(std::move(batch), generation, delivered);
            finish();
        });
    // The send is recorded with its origin, so stop() cancels only a send the timer started.
    inFlight_ = Send{id, periodic};
}

void Beaconry::completeSend(std::vector<Event> batch, std::uint64_t generation, bool delivered) {
    if (delivered) {
        failures_ = 0;
    } else {
        ++failures_;
        // A batch is put back only while collection is on, the generation is unchanged, and the
        // failures are within the limit. Failures 1 to 3 requeue; the 4th drops the batch.
        if (collectionEnabled_ && failures_ <= maxConsecutiveFailures && generation == generation_) {
            // Reinserted at the front, so the retried events keep their place before newer ones.
            events_.insert(events_.begin(), std::make_move_iterator(batch.begin()),
                           std::make_move_iterator(batch.end()));
            // Trimming is from the back, so the newest queued events are the ones lost.
            if (events_.size() > maxQueuedEvents) events_.resize(maxQueuedEvents);
        } else {
            // The batch is dropped and the count restarts, so the next batch gets its own three
            // retries.
            failures_ = 0;
        }
    }
    flushing_ = false;
}

void Beaconry::stop() {
    // The generation bump keeps a send still in flight from requeuing its batch.
    ++generation_;
    ++periodicTask_;
    timer_.reset();
    // A send started by flush() is not cancelled; its callback still runs and clears flushing_.
    if (inFlight_ && inFlight_->periodic) session_.cancel(inFlight_->id);
    observers_.clear();
    events_.clear();
    audienceToken_.reset();
    // Without an endpoint, track drops every event and runFlush sends nothing until the next
    // start.
    endpoint_.reset();
    collectionEnabled_ = true;
}

bool Beaconry::isAllowedInsecureHost(const std::optional<QString>& host, const QStringList& allowedHosts) {
    // The comparison is exact text; an empty candidate matches nothing, even an empty entry in the
    // list.
    const QString candidate = host.value_or(QString());
    return std::any_of(allowedHosts.begin(), allowedHosts.end(),
                       [&](const QString& allowed) { return !candidate.isEmpty() && candidate == allowed; });
}

bool Beaconry::containsInvalidEventNameCharacter(const QString& name) {
    const QByteArray bytes = name.toUtf8();
    // Letters and digits are ASCII ranges only. Each byte of a multi-byte UTF-8 character falls
    // outside them.
    return std::any_of(bytes.begin(), bytes.end(), [](char c) {
        const bool letter = (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
        const bool digit = c >= '0' && c <= '9';
        return !(letter || digit || c == '-' || c == '.' || c == '_');
    });
}

QString Beaconry::normalizedPagePath(const QString& path) {
    QString result = path;
    // The query is cut first, then the fragment. Example: "/a#b?c" becomes "/a#b" and then "/a".
    if (const qsizetype query = result.indexOf(QLatin1Char('?')); query >= 0) result.truncate(query);
    if (const qsizetype fragment = result.indexOf(QLatin1Char('#')); fragment >= 0) result.truncate(fragment);
    return result;
}

}  // namespace beaconry
