/*
 * Reports platform call failures once per distinct `what` text, through a replaceable process-wide
 * handler that writes to stderr by default. The handler is called outside the lock.
 */
#include "Runtime/PlatformFailures.hpp"

#include <cstdio>
#include <mutex>
#include <set>
#include <utility>

namespace wraithly {
namespace {

void writeToStderr(const PlatformFailure& failure) {
    if (failure.detail.empty()) {
        std::fprintf(stderr, "wraithly: %s\n", failure.what.c_str());
    } else {
        std::fprintf(stderr, "wraithly: %s: %s\n", failure.what.c_str(), failure.detail.c_str());
    }
}

struct Reporter {
    std::mutex mutex;
    PlatformFailureHandler handler = writeToStderr;
    std::set<std::string, std::less<>> reported;
};

Reporter& reporter() {
    static Reporter instance;
    return instance;
}

}  // namespace

void reportPlatformFailure(std::string_view what, std::string_view detail) {
    PlatformFailureHandler handler;
    {
        std::lock_guard lock(reporter().mutex);
        // A `what` already in the set returns here, so a failing call is reported once; `detail`
        // is not part of the key.
        if (!reporter().reported.emplace(what).second) return;
        handler = reporter().handler;
    }
    handler(PlatformFailure{std::string(what), std::string(detail)});
}

PlatformFailureHandler setPlatformFailureHandler(PlatformFailureHandler handler) {
    std::lock_guard lock(reporter().mutex);
    auto previous = std::move(reporter().handler);
    reporter().handler = handler ? std::move(handler) : PlatformFailureHandler(writeToStderr);
    // Changing the handler clears the set, so the new handler hears each failure again.
    reporter().reported.clear();
    return previous;
}

}  // namespace wraithly
