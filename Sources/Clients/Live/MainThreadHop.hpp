#pragma once

#include <coroutine>

#include "Runtime/Scheduler.hpp"

namespace wraithly {

// Whether the caller runs on the thread of the Qt event loop (the main
// thread). Without an application object every thread counts as the main one.
bool isMainThread();

// `co_await MainThreadHop(scheduler)` continues the awaiting coroutine on the
// main thread: at once when it already runs there, otherwise as a job posted
// to the scheduler, whose jobs run on the main thread. The live endpoints that
// touch the X connection, Qt objects or the updater begin with it.
class MainThreadHop {
public:
    explicit MainThreadHop(Scheduler& scheduler) : scheduler_(&scheduler) {}

    bool await_ready() const { return isMainThread(); }
    void await_suspend(std::coroutine_handle<> caller) const {
        scheduler_->post([caller] { caller.resume(); });
    }
    void await_resume() const noexcept {}

private:
    Scheduler* scheduler_;
};

}  // namespace wraithly
