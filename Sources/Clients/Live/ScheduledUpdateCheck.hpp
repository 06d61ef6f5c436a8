#pragma once

#include <functional>
#include <optional>
#include <string>
#include <string_view>

namespace wraithly {

// Looks up one environment variable: its value, or none when it is not set.
using EnvironmentLookup = std::function<std::optional<std::string>(std::string_view name)>;

// Whether scheduled update checks are off. True when, tested in this order,
// "XCTestConfigurationFilePath" is set (any value, even empty),
// "XCInjectBundleInto" is set (any value), or
// "WRAITHLY_DISABLE_SCHEDULED_UPDATES" is exactly "1"; false otherwise.
bool isScheduledUpdateCheckDisabled(const EnvironmentLookup& environment);

// The same question asked of the process environment.
bool isScheduledUpdateCheckDisabled();

}  // namespace wraithly
