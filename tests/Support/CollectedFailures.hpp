#pragma once

// Collects the platform failures reported while it lives, instead of writing
// them to stderr; the previous handler comes back when it goes.

#include <mutex>
#include <string>
#include <utility>
#include <vector>

#include "Runtime/PlatformFailures.hpp"

namespace wraithly::test_support {

class CollectedFailures {
public:
    CollectedFailures()
        : previous_(setPlatformFailureHandler([this](const PlatformFailure& failure) {
              std::lock_guard lock(mutex_);
              failures_.push_back(failure);
          })) {}
    ~CollectedFailures() { setPlatformFailureHandler(std::move(previous_)); }
    CollectedFailures(const CollectedFailures&) = delete;
    CollectedFailures& operator=(const CollectedFailures&) = delete;

    std::vector<PlatformFailure> failures() const {
        std::lock_guard lock(mutex_);
        return failures_;
    }

    // The `what` of every failure so far, in order.
    std::vector<std::string> whats() const {
        std::vector<std::string> texts;
        for (const auto& failure : failures()) texts.push_back(failure.what);
        return texts;
    }

private:
    mutable std::mutex mutex_;
    std::vector<PlatformFailure> failures_;
    PlatformFailureHandler previous_;
};

}  // namespace wraithly::test_support
