#pragma once

#include <deque>
#include <functional>
#include <memory>
#include <mutex>
#include <optional>
#include <utility>
#include <variant>

#include "Runtime/Task.hpp"

namespace wraithly {

// The element of streams that carry no value.
using Unit = std::monostate;

enum class StreamBuffering {
    unbounded,       // every element is kept until read
    bufferingNewest  // only the newest unread element is kept
};

// Why a stream's termination handler ran.
enum class StreamTermination { finished, cancelled };

namespace detail {

template <class T>
struct StreamState {
    std::mutex mutex;
    StreamBuffering buffering;
    std::deque<T> buffer;
    bool finished = false;
    bool terminated = false;
    std::function<void(StreamTermination)> onTermination;
    // The one waiting reader: resumed through its scheduler.
    std::function<void()> waiter;
    Scheduler* waiterScheduler = nullptr;

    explicit StreamState(StreamBuffering b) : buffering(b) {}

    // Runs the termination handler once, outside the lock.
    void terminate(StreamTermination why) {
        std::function<void(StreamTermination)> handler;
        {
            std::lock_guard lock(mutex);
            if (terminated) return;
            terminated = true;
            finished = true;
            handler = std::move(onTermination);
            onTermination = nullptr;
        }
        if (handler) handler(why);
    }
};

}  // namespace detail

// The producing end of a stream. Copies share the stream; any thread may yield.
template <class T>
class StreamContinuation {
public:
    explicit StreamContinuation(std::shared_ptr<detail::StreamState<T>> state) : state_(std::move(state)) {}

    // Hands over one element; ignored once the stream has ended.
    void yield(T element) const {
        std::function<void()> wake;
        Scheduler* scheduler = nullptr;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->finished) return;
            if (state_->buffering == StreamBuffering::bufferingNewest) state_->buffer.clear();
            state_->buffer.push_back(std::move(element));
            wake = std::exchange(state_->waiter, nullptr);
            scheduler = state_->waiterScheduler;
        }
        if (wake) scheduler->post(std::move(wake));
    }
    void yield() const requires std::is_same_v<T, Unit> { yield(Unit{}); }

    // Ends the stream: the reader gets what is buffered, then the end.
    void finish() const {
        std::function<void()> wake;
        Scheduler* scheduler = nullptr;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->finished) return;
            state_->finished = true;
            wake = std::exchange(state_->waiter, nullptr);
            scheduler = state_->waiterScheduler;
        }
        state_->terminate(StreamTermination::finished);
        if (wake) scheduler->post(std::move(wake));
    }

    // Runs once when the stream ends: finished by the producer, or given up by
    // its reader (cancelled, or the stream dropped).
    void setOnTermination(std::function<void(StreamTermination)> handler) const {
        bool runNow = false;
        {
            std::lock_guard lock(state_->mutex);
            if (state_->terminated) {
                runNow = true;
            } else {
                state_->onTermination = std::move(handler);
            }
        }
        if (runNow && handler) handler(StreamTermination::cancelled);
    }

private:
    std::shared_ptr<detail::StreamState<T>> state_;
};

// The reading end of a stream: one reader, which takes elements with
// `co_await stream.next()` until it returns nothing. A reader whose task is
// cancelled gets CancellationError and the stream ends for good.
template <class T>
class AsyncStream {
public:
    AsyncStream(AsyncStream&&) noexcept = default;
    AsyncStream& operator=(AsyncStream&&) noexcept = default;
    AsyncStream(const AsyncStream&) = delete;
    AsyncStream& operator=(const AsyncStream&) = delete;
    ~AsyncStream() {
        if (state_) state_->terminate(StreamTermination::cancelled);
    }

    // A new stream with its continuation.
    static std::pair<AsyncStream, StreamContinuation<T>> make(StreamBuffering buffering = StreamBuffering::unbounded) {
        auto state = std::make_shared<detail::StreamState<T>>(buffering);
        return {AsyncStream(state), StreamContinuation<T>(state)};
    }
    // A stream that is already finished: reading it ends at once.
    static AsyncStream finished() {
        auto [stream, continuation] = make();
        continuation.finish();
        return std::move(stream);
    }
    // A stream whose producer is `produce`, called at once with the continuation.
    static AsyncStream make(StreamBuffering buffering,
                            const std::function<void(const StreamContinuation<T>&)>& produce) {
        auto [stream, continuation] = make(buffering);
        produce(continuation);
        return std::move(stream);
    }

    Task<std::optional<T>> next() {
        // The one co_return stays at the top level of the coroutine (see Task.hpp).
        auto state = state_;
        std::optional<T> element;
        bool ended = false;
        for (;;) {
            co_await checkCancellationAndEnd();
            {
                std::lock_guard lock(state->mutex);
                if (!state->buffer.empty()) {
                    element.emplace(std::move(state->buffer.front()));
                    state->buffer.pop_front();
                } else {
                    ended = state->finished;
                }
            }
            if (element || ended) break;
            auto& context = co_await currentContext();
            bool cancelled = false;
            try {
                co_await waitForElement(state, &context.scheduler());
            } catch (const CancellationError&) {
                cancelled = true;
            }
            if (cancelled) {
                state->terminate(StreamTermination::cancelled);
                throw CancellationError();
            }
        }
        co_return std::move(element);
    }

private:
    explicit AsyncStream(std::shared_ptr<detail::StreamState<T>> state) : state_(std::move(state)) {}

    static Suspension waitForElement(std::shared_ptr<detail::StreamState<T>> state, Scheduler* scheduler) {
        return Suspension([state, scheduler](Suspension::Waker wake) -> std::function<void()> {
            std::lock_guard lock(state->mutex);
            if (!state->buffer.empty() || state->finished) {
                // Something arrived while this reader was getting ready to wait.
                scheduler->post(std::move(wake));
                return {};
            }
            state->waiter = std::move(wake);
            state->waiterScheduler = scheduler;
            return [state] {
                std::lock_guard undoLock(state->mutex);
                state->waiter = nullptr;
            };
        });
    }

    Task<void> checkCancellationAndEnd() {
        try {
            co_await checkCancellation();
        } catch (const CancellationError&) {
            state_->terminate(StreamTermination::cancelled);
            throw;
        }
    }

    std::shared_ptr<detail::StreamState<T>> state_;
};

}  // namespace wraithly
