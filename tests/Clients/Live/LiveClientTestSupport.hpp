#pragma once

// Helpers for tests of the live clients: awaiting an endpoint's task and
// reading a stream from a task, both on a QtScheduler while the Qt event loop
// runs (see Support/EventLoop.hpp), and the timers the clients set on it.

#include <cstddef>
#include <memory>
#include <optional>
#include <set>
#include <utility>
#include <vector>

#include "Clients/Live/QtScheduler.hpp"
#include "Support/X11Session.hpp"
#include "Runtime/AsyncStream.hpp"
#include "Runtime/Task.hpp"
#include "Support/Tasks.hpp"

namespace wraithly::test_support {

// The Qt scheduler, counting the timers set on it through the runtime's
// scheduler interface: the ones pending now, and the ones that have fired
// (each one woke the loop).
class TimerCountingScheduler final : public QtScheduler {
public:
    TimerID scheduleAt(clockid_t clock, Duration deadline, Job job) override {
        auto id = std::make_shared<TimerID>(0);
        const TimerID timer = QtScheduler::scheduleAt(clock, deadline, [this, id, job = std::move(job)] {
            pending_.erase(*id);
            ++fired_;
            job();
        });
        *id = timer;
        pending_.insert(timer);
        return timer;
    }
    void cancelTimer(TimerID id) override {
        pending_.erase(id);
        QtScheduler::cancelTimer(id);
    }

    std::size_t pendingTimerCount() const { return pending_.size(); }
    std::size_t firedTimerCount() const { return fired_; }

private:
    std::set<TimerID> pending_;
    std::size_t fired_ = 0;
};

template <class T>
Task<void> storeResult(Task<T> task, std::shared_ptr<std::optional<T>> into) {
    into->emplace(co_await std::move(task));
}

inline Task<void> markDone(Task<void> task, std::shared_ptr<bool> done) {
    co_await std::move(task);
    *done = true;
}

// Runs the task on the scheduler until it ends; its result, or none when it
// did not end in time.
template <class T>
std::optional<T> await(Scheduler& scheduler, Task<T> task, std::chrono::milliseconds timeout = defaultDeadline) {
    auto result = std::make_shared<std::optional<T>>();
    test_support::start(scheduler, storeResult(std::move(task), result));
    waitUntil([&] { return result->has_value(); }, timeout);
    return *result;
}

inline bool await(Scheduler& scheduler, Task<void> task, std::chrono::milliseconds timeout = defaultDeadline) {
    auto done = std::make_shared<bool>(false);
    test_support::start(scheduler, markDone(std::move(task), done));
    return waitUntil([&] { return *done; }, timeout);
}

// What a reader task took from a stream so far.
template <class T>
struct Received {
    std::vector<T> elements;
    bool ended = false;  // the stream finished (not: the reader was cancelled)
};

template <class T>
Task<void> readAll(AsyncStream<T> stream, std::shared_ptr<Received<T>> into) {
    // Each element is awaited into a local first: GCC 12 miscompiles a
    // co_await on a by-value coroutine parameter written straight in a loop
    // condition.
    for (;;) {
        auto element = co_await stream.next();
        if (!element) break;
        into->elements.push_back(*element);
    }
    into->ended = true;
}

// A task that reads a stream to its end; cancel() stops reading, which ends
// the stream for its producer. The reader is cancelled when it goes, and waits
// (running the event loop) until its task has ended, so that nothing is left
// for a scheduler that goes next.
template <class T>
struct StreamReader {
    std::shared_ptr<Received<T>> received = std::make_shared<Received<T>>();
    test_support::Started task;

    StreamReader(Scheduler& scheduler, AsyncStream<T> stream)
        : task(test_support::start(scheduler, readAll(std::move(stream), received))) {}
    ~StreamReader() {
        cancel();
        waitUntil([&] { return isDone(); }, 2s);
    }
    StreamReader(const StreamReader&) = delete;
    StreamReader& operator=(const StreamReader&) = delete;

    std::size_t count() const { return received->elements.size(); }
    const std::vector<T>& elements() const { return received->elements; }
    bool waitForCount(std::size_t n, std::chrono::milliseconds timeout = defaultDeadline) const {
        return waitUntil([&] { return count() >= n; }, timeout);
    }
    void cancel() const { task.cancel(); }
    bool isDone() const { return *task.done; }
};

}  // namespace wraithly::test_support
