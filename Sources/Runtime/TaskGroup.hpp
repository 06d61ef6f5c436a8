#pragma once

#include <cstddef>
#include <memory>

#include "Runtime/Task.hpp"

namespace wraithly {

// Top-level tasks that run outside the store (the producers of the live
// clients' streams, for instance), kept together so that their owner can end
// them all: cancelAll() cancels every task still running, and each one ends at
// its next suspension, once the scheduler has run its resumption. The owner
// keeps the scheduler's loop running until runningCount() is 0 before the
// objects those tasks use go; a task that never gets to end keeps its
// coroutine frames for good.
//
// Main thread only. A task that ends after the group has gone ends quietly.
class TaskGroup {
public:
    explicit TaskGroup(Scheduler& scheduler);
    TaskGroup(const TaskGroup&) = delete;
    TaskGroup& operator=(const TaskGroup&) = delete;

    Scheduler& scheduler() const;

    // Starts `task` at once as a top-level task of the group (it runs until
    // its first suspension before this returns). Answers its context, which
    // cancels that task alone. A task that ends with an error other than
    // cancellation has ended too; the error is reported as an issue.
    std::shared_ptr<TaskContext> start(Task<void> task);

    // Cancels every task still running.
    void cancelAll();

    // The tasks started and not ended yet.
    std::size_t runningCount() const;

private:
    struct Running;
    std::shared_ptr<Running> running_;
};

}  // namespace wraithly
