#pragma once

#include <atomic>
#include <coroutine>
#include <exception>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

#include "Runtime/Scheduler.hpp"

// Coroutines on GCC 12 (Debian 12's compiler): two shapes are miscompiled and
// kept out of this code base.
// - A `co_await` whose operand names a by-value parameter of the coroutine,
//   standing directly in an `if` or `while` condition: the body never runs, or
//   the program dies with SIGILL. Await into a local first, then test the local.
// - A `co_return` from a nested block that holds locals with destructors. Keep
//   `co_return` at the top level of the coroutine (leave loops with `break`).
// Clang 14 compiles both correctly; the workaround costs nothing there.

namespace wraithly {

// Thrown by a sleep or a stream read when the task around it has been cancelled.
// Effect bodies let it propagate: the runtime ends them quietly.
struct CancellationError : std::exception {
    const char* what() const noexcept override { return "task cancelled"; }
};

// What one top-level task (an effect's body and everything it awaits) shares:
// the scheduler it resumes on and its cancellation flag. The suspension point
// the task currently waits at may leave a hook that wakes it early on cancel.
class TaskContext {
public:
    explicit TaskContext(Scheduler& scheduler) : scheduler_(&scheduler) {}

    Scheduler& scheduler() const { return *scheduler_; }
    bool isCancelled() const { return cancelled_.load(std::memory_order_acquire); }

    // Marks the task cancelled and runs the waiting suspension point's hook once.
    void cancel() {
        std::function<void()> hook;
        {
            std::lock_guard lock(mutex_);
            if (cancelled_.exchange(true)) return;
            hook = std::move(hook_);
            hook_ = nullptr;
        }
        if (hook) hook();
    }

    // Installs the hook of the suspension point that is about to wait. Returns
    // false, installing nothing, when the task is already cancelled.
    bool setCancelHook(std::function<void()> hook) {
        std::lock_guard lock(mutex_);
        if (cancelled_.load()) return false;
        hook_ = std::move(hook);
        return true;
    }
    void clearCancelHook() {
        std::lock_guard lock(mutex_);
        hook_ = nullptr;
    }

private:
    Scheduler* scheduler_;
    std::atomic<bool> cancelled_{false};
    std::mutex mutex_;
    std::function<void()> hook_;
};

namespace detail {

struct PromiseBase {
    TaskContext* context = nullptr;
    std::coroutine_handle<> continuation;
    std::exception_ptr error;

    std::suspend_always initial_suspend() noexcept { return {}; }
    struct FinalAwaiter {
        bool await_ready() noexcept { return false; }
        template <class P>
        std::coroutine_handle<> await_suspend(std::coroutine_handle<P> done) noexcept {
            auto next = done.promise().continuation;
            return next ? next : std::noop_coroutine();
        }
        void await_resume() noexcept {}
    };
    FinalAwaiter final_suspend() noexcept { return {}; }
    void unhandled_exception() { error = std::current_exception(); }
};

}  // namespace detail

namespace detail {

// What every task shares: owning its coroutine, and starting it in the
// awaiting task's context when awaited.
template <class Promise>
class TaskHandle {
public:
    TaskHandle(TaskHandle&& other) noexcept : handle_(std::exchange(other.handle_, {})) {}
    TaskHandle& operator=(TaskHandle&& other) noexcept {
        if (this != &other) {
            if (handle_) handle_.destroy();
            handle_ = std::exchange(other.handle_, {});
        }
        return *this;
    }
    ~TaskHandle() {
        if (handle_) handle_.destroy();
    }

    bool await_ready() const noexcept { return false; }
    template <class P>
    std::coroutine_handle<> await_suspend(std::coroutine_handle<P> caller) noexcept {
        handle_.promise().context = caller.promise().context;
        handle_.promise().continuation = caller;
        return handle_;
    }

protected:
    explicit TaskHandle(std::coroutine_handle<Promise> handle) : handle_(handle) {}
    Promise& promise() const { return handle_.promise(); }
    void rethrowError() const {
        if (handle_.promise().error) std::rethrow_exception(handle_.promise().error);
    }

private:
    std::coroutine_handle<Promise> handle_;
};

template <class T>
struct ValuePromise;
struct VoidPromise;

}  // namespace detail

// A lazy coroutine. It starts when awaited, runs in the awaiting task's
// context, and hands its result (or its exception) to the awaiter.
template <class T = void>
class [[nodiscard]] Task : public detail::TaskHandle<detail::ValuePromise<T>> {
public:
    using promise_type = detail::ValuePromise<T>;

    T await_resume() {
        this->rethrowError();
        return std::move(*this->promise().value);
    }

private:
    friend promise_type;
    explicit Task(std::coroutine_handle<promise_type> handle) : detail::TaskHandle<promise_type>(handle) {}
};

template <>
class [[nodiscard]] Task<void> : public detail::TaskHandle<detail::VoidPromise> {
public:
    using promise_type = detail::VoidPromise;

    void await_resume() { rethrowError(); }

private:
    friend promise_type;
    explicit Task(std::coroutine_handle<promise_type> handle) : detail::TaskHandle<promise_type>(handle) {}
};

namespace detail {

template <class T>
struct ValuePromise : PromiseBase {
    std::optional<T> value;
    Task<T> get_return_object() { return Task<T>(std::coroutine_handle<ValuePromise>::from_promise(*this)); }
    template <class U>
    void return_value(U&& result) {
        value.emplace(std::forward<U>(result));
    }
};

struct VoidPromise : PromiseBase {
    Task<void> get_return_object() { return Task<void>(std::coroutine_handle<VoidPromise>::from_promise(*this)); }
    void return_void() {}
};

}  // namespace detail

// A task that is done at once with `value`: for endpoints with nothing to wait for.
template <class T>
Task<T> ready(T value) {
    co_return value;
}
inline Task<void> ready() { co_return; }

// The context of the task that awaits this, without suspending.
struct CurrentContext {
    TaskContext* context = nullptr;
    bool await_ready() const noexcept { return false; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> caller) noexcept {
        context = caller.promise().context;
        return false;
    }
    TaskContext& await_resume() const noexcept { return *context; }
};
inline CurrentContext currentContext() { return {}; }

// Throws CancellationError when the awaiting task has been cancelled.
struct CheckCancellation {
    bool cancelled = false;
    bool await_ready() const noexcept { return false; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> caller) noexcept {
        cancelled = caller.promise().context && caller.promise().context->isCancelled();
        return false;
    }
    void await_resume() const {
        if (cancelled) throw CancellationError();
    }
};
inline CheckCancellation checkCancellation() { return {}; }

// Suspends until `wake` is called from the main loop, or until the task is
// cancelled, in which case the await throws CancellationError. The `arm`
// function receives the waker (call it once, on the main thread) and returns an
// undo function that forgets the waker when cancellation wins.
class Suspension {
public:
    using Waker = std::function<void()>;
    using Arm = std::function<std::function<void()>(Waker)>;

    explicit Suspension(Arm arm) : arm_(std::move(arm)) {}

    bool await_ready() const noexcept { return false; }
    template <class P>
    bool await_suspend(std::coroutine_handle<P> caller) {
        return suspend(caller, caller.promise().context);
    }
    void await_resume() const {
        if (state_->cancelled) throw CancellationError();
    }

private:
    struct State {
        bool done = false;
        bool cancelled = false;
    };
    bool suspend(std::coroutine_handle<> caller, TaskContext* context);

    Arm arm_;
    std::shared_ptr<State> state_ = std::make_shared<State>();
};

inline bool Suspension::suspend(std::coroutine_handle<> caller, TaskContext* context) {
    if (context && context->isCancelled()) {
        state_->cancelled = true;
        return false;
    }
    auto state = state_;
    auto waker = [state, caller, context] {
        if (state->done) return;
        state->done = true;
        if (context) context->clearCancelHook();
        caller.resume();
    };
    auto undo = arm_(waker);
    if (!context) return true;
    const bool armed = context->setCancelHook([state, caller, context, undo] {
        if (state->done) return;
        state->done = true;
        state->cancelled = true;
        if (undo) undo();
        context->scheduler().post([caller] { caller.resume(); });
    });
    if (!armed) {
        // Cancelled between the test above and now.
        if (!state->done) {
            state->done = true;
            state->cancelled = true;
            if (undo) undo();
            return false;
        }
    }
    return true;
}

// Starts `task` as a top-level task in `context` at once (it runs until its
// first suspension before this returns). `done` runs when it ends, with the
// exception it ended with, if any; a CancellationError counts as a quiet end.
void startTask(Task<void> task, std::shared_ptr<TaskContext> context,
               std::function<void(std::exception_ptr)> done = {});

}  // namespace wraithly
