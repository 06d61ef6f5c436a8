#pragma once

#include <mutex>
#include <optional>
#include <string>

#include <QUrl>
#include <QUuid>

#include "Clients/BeaconryClient.hpp"
#include "Runtime/Scheduler.hpp"

namespace wraithly {

// The telemetry service this build reports to, as the build wrote it down.
struct TelemetryConfiguration {
    // The service's base URL: scheme and host (and port) only, no path, no trailing slash.
    std::string baseURLText;
    // This application's identifier at the service: a UUID in its 36-character form.
    std::string itemIDText;
};

// The two telemetry constants, parsed from the configuration's texts once, on
// first use, from any thread: the base URL first, then the item identifier.
// A text that does not parse is a programming error: the program stops with
// a message naming this file and line.
class TelemetryConstants {
public:
    explicit TelemetryConstants(TelemetryConfiguration configuration);

    const QUrl& telemetryBaseURL() const;
    const QUuid& telemetryItemID() const;

    // Whether the text is an absolute URL with a scheme and a host.
    static bool isValidBaseURL(const QUrl& url);
    // The UUID of a text in the 8-4-4-4-12 hexadecimal form; none otherwise.
    static std::optional<QUuid> parseItemID(const std::string& text);

private:
    void build() const;

    TelemetryConfiguration configuration_;
    mutable std::once_flag once_;
    mutable QUrl baseURL_;
    mutable QUuid itemID_;
};

// The live launch telemetry: recordLaunch, on the main thread, starts the
// telemetry library with the constants (no version of its own, automatic test
// mode, collection on), waits for one upload attempt and stops the library
// again, which drops whatever is left in its queue. Nothing keeps running.
BeaconryClient liveBeaconryClient(Scheduler& scheduler, TelemetryConfiguration configuration);

}  // namespace wraithly
