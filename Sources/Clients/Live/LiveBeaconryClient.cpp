/*
 * Implements the live launch telemetry and the checked telemetry constants it reads.
 * liveBeaconryClient gives every recordLaunch call one shared TelemetryConstants. Each call hops
 * to the main thread, reads the constants (parsing them on first use), starts the shared telemetry
 * library, waits for one flush and stops the library. Parsing runs under a once flag, so
 * simultaneous first reads trigger a single parse and later reads return the stored values.
 */
#include "Clients/Live/LiveBeaconryClient.hpp"

#include <memory>
#include <mutex>
#include <regex>

#include "Beaconry/Beaconry.hpp"
#include "Clients/Live/MainThreadHop.hpp"
#include "Runtime/FatalError.hpp"

namespace wraithly {

namespace {

Task<void> recordLaunchOnMainThread(Scheduler* scheduler, std::shared_ptr<const TelemetryConstants> constants) {
    // Every call into the telemetry library below runs on the main thread after this hop.
    co_await MainThreadHop(*scheduler);
    const QUrl baseURL = constants->telemetryBaseURL();
    const QUuid itemID = constants->telemetryItemID();
    beaconry::Beaconry& telemetry = beaconry::Beaconry::shared();
    telemetry.start(baseURL, itemID, std::nullopt, beaconry::TestMode::automatic, true);
    // One upload attempt of what start queued; its outcome is not looked at.
    try {
        // The flush's completion callback resumes the task. The empty function returned here means
        // no cancel action is registered for the flush itself.
        co_await Suspension([&telemetry](Suspension::Waker wake) {
            telemetry.flush(std::move(wake));
            return std::function<void()>();
        });
    } catch (const CancellationError&) {
        telemetry.stop();
        throw;
    }
    // The task returns to the main thread before stopping the library, as it did before starting
    // it.
    co_await MainThreadHop(*scheduler);
    telemetry.stop();
}

}  // namespace

TelemetryConstants::TelemetryConstants(TelemetryConfiguration configuration)
    : configuration_(std::move(configuration)) {}

bool TelemetryConstants::isValidBaseURL(const QUrl& url) {
    // A relative reference fails, and so does an absolute URL without a host, such as a file path.
    return url.isValid() && !url.isRelative() && !url.host().isEmpty();
}

std::optional<QUuid> TelemetryConstants::parseItemID(const std::string& text) {
    // regex_match must cover the whole text, so braces, extra characters or a missing hyphen are
    // rejected before QUuid parses anything.
    static const std::regex form("[0-9A-Fa-f]{8}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{4}-[0-9A-Fa-f]{12}");
    if (!std::regex_match(text, form)) return std::nullopt;
    return QUuid::fromString(QString::fromStdString(text));
}

void TelemetryConstants::build() const {
    // The base URL is checked before the identifier, so when both texts are bad, the URL is the
    // one reported.
    std::call_once(once_, [this] {
        const QUrl url(QString::fromStdString(configuration_.baseURLText), QUrl::StrictMode);
        if (!isValidBaseURL(url)) {
            fatalError("the built-in telemetry base URL \"" + configuration_.baseURLText + "\" is not an absolute URL");
        }
        baseURL_ = url;
        const std::optional<QUuid> id = parseItemID(configuration_.itemIDText);
        if (!id) {
            fatalError("the built-in telemetry item identifier \"" + configuration_.itemIDText + "\" is not a UUID");
        }
        itemID_ = *id;
    });
}

const QUrl& TelemetryConstants::telemetryBaseURL() const {
    build();
    return baseURL_;
}

const QUuid& TelemetryConstants::telemetryItemID() const {
    build();
    return itemID_;
}

BeaconryClient liveBeaconryClient(Scheduler& scheduler, TelemetryConfiguration configuration) {
    // All calls of this client share one constants object, so the texts are parsed at most once.
    // The scheduler is kept by pointer and must outlive the client.
    auto constants = std::make_shared<const TelemetryConstants>(std::move(configuration));
    return BeaconryClient{[loop = &scheduler, constants] { return recordLaunchOnMainThread(loop, constants); }};
}

}  // namespace wraithly
