#pragma once

#include <condition_variable>
#include <deque>
#include <map>
#include <mutex>
#include <optional>
#include <tuple>

#include "Runtime/Scheduler.hpp"

namespace wraithly {

// A main loop in plain C++: posted jobs in order, timers on the POSIX clocks.
// Tests drive it by hand with `runUntilIdle`; tools and benchmarks can `run` it.
class RunLoop final : public Scheduler {
public:
    RunLoop() = default;
    ~RunLoop() override;
    RunLoop(const RunLoop&) = delete;
    RunLoop& operator=(const RunLoop&) = delete;

    void post(Job job) override;
    TimerID scheduleAt(clockid_t clock, Duration deadline, Job job) override;
    void cancelTimer(TimerID id) override;

    // Runs posted jobs and due timers until none is left; returns how many ran.
    std::size_t runUntilIdle();
    // Runs, waiting for timers, until `done` holds or `timeout` passes on the
    // monotonic clock; returns whether `done` held.
    bool runUntil(const std::function<bool()>& done, Duration timeout);
    // Runs until `stop` is called.
    void run();
    void stop();

private:
    struct Timer {
        clockid_t clock;
        Duration deadline;
        Job job;
    };
    std::optional<Job> takeJob();
    std::optional<Job> takeDueTimer();
    // Waits until a job is posted, a timer is due, or `limit` passes.
    void waitForWork(std::optional<Duration> limit);

    std::mutex mutex_;
    std::condition_variable wake_;
    std::deque<Job> jobs_;
    std::map<TimerID, Timer> timers_;
    TimerID nextTimer_ = 0;
    bool stopped_ = false;
};

}  // namespace wraithly
