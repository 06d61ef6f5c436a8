#include "Runtime/TaskGroup.hpp"

#include <vector>

#include "Runtime/IssueReporter.hpp"

namespace wraithly {

struct TaskGroup::Running {
    Scheduler* scheduler;
    std::vector<std::shared_ptr<TaskContext>> contexts;
};

TaskGroup::TaskGroup(Scheduler& scheduler) : running_(std::make_shared<Running>(Running{&scheduler, {}})) {}

Scheduler& TaskGroup::scheduler() const { return *running_->scheduler; }

std::shared_ptr<TaskContext> TaskGroup::start(Task<void> task) {
    auto context = std::make_shared<TaskContext>(*running_->scheduler);
    running_->contexts.push_back(context);
    // The task may end before startTask returns; the record goes with it then.
    startTask(std::move(task), context,
              [weak = std::weak_ptr<Running>(running_), ended = context.get()](std::exception_ptr error) {
                  if (const auto running = weak.lock()) {
                      std::erase_if(running->contexts, [ended](const auto& c) { return c.get() == ended; });
                  }
                  if (error) reportEndedWithError("A background task", error);
              });
    return context;
}

void TaskGroup::cancelAll() {
    // Cancelling only posts resumptions, yet a copy keeps the loop safe from
    // a task that ends inside a cancel hook.
    const auto contexts = running_->contexts;
    for (const auto& context : contexts) context->cancel();
}

std::size_t TaskGroup::runningCount() const { return running_->contexts.size(); }

}  // namespace wraithly
