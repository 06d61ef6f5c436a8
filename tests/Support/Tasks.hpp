/*
 * Runs a Task<void> on a given Scheduler with a fresh TaskContext. Its completion is recorded in
 * shared flags: whether it finished, and the exception it ended with. A test can then drive the
 * loop and check both.
 */
#pragma once

#include <memory>

#include "Runtime/RunLoop.hpp"
#include "Runtime/Task.hpp"

namespace wraithly::test_support {

// A task started outside any store, for exercising clocks and streams.
struct Started {
    std::shared_ptr<TaskContext> context;
    std::shared_ptr<bool> done = std::make_shared<bool>(false);
    std::shared_ptr<std::exception_ptr> error = std::make_shared<std::exception_ptr>();
    void cancel() const { context->cancel(); }
};

inline Started start(Scheduler& loop, Task<void> task) {
    Started started{std::make_shared<TaskContext>(loop)};
    auto done = started.done;
    auto error = started.error;
    // The callback holds its own copies of done and error, so both stay alive even if the Started
    // is dropped before the task ends.
    startTask(std::move(task), started.context, [done, error](std::exception_ptr e) {
        *done = true;
        *error = e;
    });
    return started;
}

}  // namespace wraithly::test_support
