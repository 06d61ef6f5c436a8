/*
 * Decides from environment variables whether scheduled update checks stay off; the overload
 * without arguments answers from the process environment through getenv.
 */
#include "Clients/Live/ScheduledUpdateCheck.hpp"

#include <cstdlib>

namespace wraithly {

bool isScheduledUpdateCheckDisabled(const EnvironmentLookup& environment) {
    // An empty lookup function answers nothing, so the checks stay on.
    if (!environment) return false;
    if (environment("XCTestConfigurationFilePath")) return true;
    if (environment("XCInjectBundleInto")) return true;
    return environment("WRAITHLY_DISABLE_SCHEDULED_UPDATES") == std::optional<std::string>("1");
}

bool isScheduledUpdateCheckDisabled() {
    return isScheduledUpdateCheckDisabled([](std::string_view name) -> std::optional<std::string> {
        // The name is copied into a std::string because getenv needs a null-terminated name.
        const char* value = std::getenv(std::string(name).c_str());
        if (!value) return std::nullopt;
        return std::string(value);
    });
}

}  // namespace wraithly
