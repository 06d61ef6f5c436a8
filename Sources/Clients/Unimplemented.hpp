#pragma once

#include <source_location>
#include <string>
#include <string_view>

#include "Runtime/IssueReporter.hpp"

namespace wraithly {

// What an endpoint left unimplemented by a test value does on every call:
// it reports "Unimplemented: 'Client.endpoint'" at the place the endpoint is
// declared and lets the caller go on with its placeholder.
inline void reportUnimplemented(std::string_view endpoint,
                                std::source_location where = std::source_location::current()) {
    reportIssue("Unimplemented: '" + std::string(endpoint) + "'", where);
}

}  // namespace wraithly
