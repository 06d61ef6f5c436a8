#pragma once

#include <QObject>
#include <QSocketNotifier>

#include <map>
#include <memory>

#include "Runtime/Scheduler.hpp"
#include "Runtime/TaskGroup.hpp"

namespace wraithly {

// The Qt event loop as the runtime's scheduler. Posted jobs are queued calls on
// the main thread; timers sleep on a timerfd of their own POSIX clock (one per
// clock, armed for the earliest deadline), so CLOCK_BOOTTIME timers also count
// the time the machine sleeps.
//
// It also keeps the tasks that the live clients run on it outside the store
// (their streams' producers): the program cancels them and lets them end
// before the clients' objects and the scheduler go.
class QtScheduler : public QObject, public Scheduler {
public:
    explicit QtScheduler(QObject* parent = nullptr);
    ~QtScheduler() override;

    void post(Job job) override;
    TimerID scheduleAt(clockid_t clock, Duration deadline, Job job) override;
    void cancelTimer(TimerID id) override;

    // The live clients' own long-running tasks, started on this scheduler.
    TaskGroup& backgroundTasks() { return backgroundTasks_; }

private:
    struct ClockTimer {
        int fd = -1;
        std::unique_ptr<QSocketNotifier> notifier;
        Duration armedFor{-1};
    };
    struct Timer {
        clockid_t clock;
        Duration deadline;
        Job job;
    };
    ClockTimer& timerFor(clockid_t clock);
    void fire(clockid_t clock);
    void rearm(clockid_t clock);

    std::map<clockid_t, ClockTimer> clocks_;
    std::map<TimerID, Timer> timers_;
    TimerID nextTimer_ = 0;
    TaskGroup backgroundTasks_{*this};
};

}  // namespace wraithly
