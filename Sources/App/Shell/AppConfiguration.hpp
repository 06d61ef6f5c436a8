#pragma once

#include <string>

#include "Clients/Live/LiveBeaconryClient.hpp"

namespace wraithly {

// What the build fixes for one program: its version and identifier, and the
// telemetry service it reports its launch to.
struct AppConfiguration {
    std::string bundleIdentifier;
    // The user-visible version ("1.0.0") and the build number.
    std::string marketingVersion;
    std::string buildVersion;
    TelemetryConfiguration telemetry;
};

}  // namespace wraithly
