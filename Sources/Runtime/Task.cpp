/*
 * startTask wraps the lazy task in an eager coroutine whose initial and final suspends never
 * suspend. So the task runs to its first suspension at once, and the wrapper frees its own frame
 * when the task ends. The promise holds a shared owner of the context, so the context lives as
 * long as the task. It also exposes the context's pointer, which TaskHandle copies into each
 * awaited task.
 */
#include "Runtime/Task.hpp"

namespace wraithly {
namespace {

// An eager, self-destroying coroutine that owns one top-level task.
struct Detached {
    struct promise_type {
        TaskContext* context;
        std::shared_ptr<TaskContext> owner;

        promise_type(Task<void>&, std::shared_ptr<TaskContext>& ctx, std::function<void(std::exception_ptr)>&)
            : context(ctx.get()), owner(ctx) {}
        Detached get_return_object() { return {}; }
        std::suspend_never initial_suspend() noexcept { return {}; }
        std::suspend_never final_suspend() noexcept { return {}; }
        void return_void() {}
        void unhandled_exception() { std::terminate(); }
    };
};

Detached runDetached(Task<void> task, [[maybe_unused]] std::shared_ptr<TaskContext> context,
                     std::function<void(std::exception_ptr)> done) {
    std::exception_ptr error;
    try {
        co_await std::move(task);
    } catch (const CancellationError&) {
    } catch (...) {
        error = std::current_exception();
    }
    if (done) done(error);
}

}  // namespace

void startTask(Task<void> task, std::shared_ptr<TaskContext> context, std::function<void(std::exception_ptr)> done) {
    runDetached(std::move(task), std::move(context), std::move(done));
}

}  // namespace wraithly
