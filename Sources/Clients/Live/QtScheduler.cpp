/*
 * Implements the scheduler on the Qt event loop: posted jobs are queued to this object's thread,
 * and timers are kept per clock, each clock with one timerfd watched by a QSocketNotifier. A
 * clock's timerfd is armed, as an absolute time, for the earliest pending deadline on that clock;
 * when it fires, every timer due by then runs in deadline order and the fd is armed again.
 * Scheduling and cancelling rearm only the clock they touch.
 */
#include "Clients/Live/QtScheduler.hpp"

#include <QMetaObject>
#include <QPointer>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <string>
#include <system_error>
#include <vector>

#include "Runtime/PlatformFailures.hpp"

namespace wraithly {
namespace {

// Reports a timerfd call that failed, naming the clock and errno's text.
void reportTimerFailure(const char* call, clockid_t clock, int error) {
    reportPlatformFailure(std::string(call) + " failed for clock " + std::to_string(clock),
                          std::generic_category().message(error) + "; timers on this clock do not fire");
}

}  // namespace

QtScheduler::QtScheduler(QObject* parent) : QObject(parent) {}

QtScheduler::~QtScheduler() {
    for (auto& [clock, timer] : clocks_) {
        // Each notifier goes before its descriptor is closed, so none is left watching a closed
        // fd.
        timer.notifier.reset();
        if (timer.fd >= 0) ::close(timer.fd);
    }
}

void QtScheduler::post(Job job) {
    // Safe from any thread: the call is queued to this object's (the main) thread.
    QMetaObject::invokeMethod(
        this, [job = std::move(job)] { job(); }, Qt::QueuedConnection);
}

QtScheduler::ClockTimer& QtScheduler::timerFor(clockid_t clock) {
    auto& timer = clocks_[clock];
    // An fd below zero means there is no timerfd yet, so after a failed creation each later call
    // tries again.
    if (timer.fd < 0) {
        timer.fd = ::timerfd_create(clock, TFD_NONBLOCK | TFD_CLOEXEC);
        if (timer.fd >= 0) {
            timer.notifier = std::make_unique<QSocketNotifier>(timer.fd, QSocketNotifier::Read);
            QObject::connect(timer.notifier.get(), &QSocketNotifier::activated, this, [this, clock] { fire(clock); });
        } else {
            reportTimerFailure("timerfd_create", clock, errno);
        }
    }
    return timer;
}

Scheduler::TimerID QtScheduler::scheduleAt(clockid_t clock, Duration deadline, Job job) {
    const TimerID id = ++nextTimer_;
    // The timer is stored before the rearm, so its deadline is counted in the earliest one.
    timers_.emplace(id, Timer{clock, deadline, std::move(job)});
    timerFor(clock);
    rearm(clock);
    return id;
}

void QtScheduler::cancelTimer(TimerID id) {
    auto found = timers_.find(id);
    // An unknown ID, or one whose timer already ran, is ignored.
    if (found == timers_.end()) return;
    const clockid_t clock = found->second.clock;
    timers_.erase(found);
    rearm(clock);
}

void QtScheduler::rearm(clockid_t clock) {
    auto& timer = timerFor(clock);
    // -1 stands for no pending deadline; the loop keeps the smallest deadline on this clock.
    Duration earliest{-1};
    for (const auto& [id, t] : timers_) {
        if (t.clock != clock) continue;
        if (earliest < Duration::zero() || t.deadline < earliest) earliest = t.deadline;
    }
    // No system call when the fd is already armed for this deadline.
    if (earliest == timer.armedFor) return;
    timer.armedFor = earliest;
    itimerspec spec{};
    // With no deadline the spec stays all zero, which disarms the timerfd.
    if (earliest >= Duration::zero()) {
        // A deadline already passed is armed one nanosecond after the origin: it fires at once.
        const auto at = std::max(earliest, Duration(1));
        // A deadline of 2.5 s splits into tv_sec 2 and tv_nsec 500000000.
        spec.it_value.tv_sec = static_cast<time_t>(std::chrono::duration_cast<std::chrono::seconds>(at).count());
        spec.it_value.tv_nsec = static_cast<long>((at % std::chrono::seconds(1)).count());
    }
    if (timer.fd >= 0 && ::timerfd_settime(timer.fd, TFD_TIMER_ABSTIME, &spec, nullptr) != 0) {
        reportTimerFailure("timerfd_settime", clock, errno);
    }
}

void QtScheduler::fire(clockid_t clock) {
    auto& timer = timerFor(clock);
    // One read takes every expiration so far (the count is not needed).
    std::uint64_t expirations = 0;
    [[maybe_unused]] const ssize_t taken = ::read(timer.fd, &expirations, sizeof expirations);
    // Once read, the fd counts as unarmed, so the closing rearm sets it again even for an
    // unchanged deadline.
    timer.armedFor = Duration(-1);
    // Due timers are judged against this one reading; a timer that a job schedules at or before it
    // still runs in this pass.
    const Duration now = readClock(clock);
    // Due timers run in deadline order; each may set or cancel others.
    for (;;) {
        auto due = timers_.end();
        for (auto it = timers_.begin(); it != timers_.end(); ++it) {
            if (it->second.clock != clock || it->second.deadline > now) continue;
            if (due == timers_.end() || it->second.deadline < due->second.deadline) due = it;
        }
        if (due == timers_.end()) break;
        // The job is moved out and its entry erased before it runs, so it may add or cancel
        // timers, its own ID included; the search restarts after each job because the map may have
        // changed.
        Job job = std::move(due->second.job);
        timers_.erase(due);
        job();
    }
    rearm(clock);
}

}  // namespace wraithly
