#pragma once

// For calls that might never return: the test fails instead of hanging.

#include <chrono>
#include <functional>
#include <future>
#include <memory>
#include <thread>

namespace wraithly::test_support {

// Runs `work` on a thread of its own and answers whether it returned within
// `limit`. A call that does not return is left behind on its thread, with what
// `work` holds, so give it shared ownership of what it uses.
inline bool returnsWithin(std::chrono::milliseconds limit, std::function<void()> work) {
    auto done = std::make_shared<std::promise<void>>();
    auto finished = done->get_future();
    std::thread([work = std::move(work), done] {
        work();
        done->set_value();
    }).detach();
    return finished.wait_for(limit) == std::future_status::ready;
}

}  // namespace wraithly::test_support
