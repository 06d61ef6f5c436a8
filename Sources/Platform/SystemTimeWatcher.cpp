/*
 * Notices three kinds of change to the system's time: reaching the next day boundary, a set of the
 * real-time clock, and a change to the time-zone files. A CLOCK_REALTIME timerfd, armed at an
 * absolute time and cancelled when the clock is set, is polled through a QSocketNotifier; each
 * read arms it again. A FileWatch on the zone paths compares a fingerprint of their links and
 * contents before anything is reported. notify copes with an observer that stops or destroys the
 * watcher.
 */
#include "Platform/SystemTimeWatcher.hpp"

#include <QFile>
#include <QFileInfo>
#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>
#include <string>
#include <system_error>

#include "Runtime/PlatformFailures.hpp"

#include "Platform/FileWatch.hpp"

namespace wraithly {

// One day is added to the broken-down local time, and mktime normalises the result. With tm_isdst
// −1, mktime picks the daylight-saving offset itself. Example: on the last day of a month the
// result is midnight on the first of the next. A failed conversion, or a result not after now,
// gives now plus one hour.
timespec nextLocalMidnight(timespec now) {
    const time_t seconds = now.tv_sec;
    tm local{};
    if (!localtime_r(&seconds, &local)) return {seconds + 3600, 0};
    local.tm_mday += 1;
    local.tm_hour = 0;
    local.tm_min = 0;
    local.tm_sec = 0;
    local.tm_isdst = -1;
    const time_t next = mktime(&local);
    if (next == static_cast<time_t>(-1) || next <= seconds) return {seconds + 3600, 0};
    return {next, 0};
}

namespace {

// Reports a timerfd call that failed, with errno's text.
void reportDayTimerFailure(const char* call, int error) {
    reportPlatformFailure(std::string(call) + " failed for CLOCK_REALTIME",
                          std::generic_category().message(error) + "; day and clock changes are not noticed");
}

}  // namespace

DayTimerRead classifyDayTimerRead(ssize_t bytesRead, int error) {
    // ECANCELED comes from TFD_TIMER_CANCEL_ON_SET. Anything else, such as EAGAIN on a wake with
    // nothing pending, counts as nothing.
    if (bytesRead > 0) return DayTimerRead::expired;
    if (bytesRead < 0 && error == ECANCELED) return DayTimerRead::clockChanged;
    return DayTimerRead::nothing;
}

SystemTimeWatcher::SystemTimeWatcher(Observer observer) : SystemTimeWatcher(std::move(observer), Options()) {}

SystemTimeWatcher::SystemTimeWatcher(Observer observer, Options options)
    : observer_(std::move(observer)), options_(std::move(options)) {
    if (!options_.nextDayBoundary) options_.nextDayBoundary = nextLocalMidnight;
    watching_ = true;

    // Non-blocking, so a read with nothing pending returns at once and never stalls the event
    // loop.
    timerFD_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timerFD_ >= 0) {
        timerNotifier_ = std::make_unique<QSocketNotifier>(timerFD_, QSocketNotifier::Read);
        QObject::connect(timerNotifier_.get(), &QSocketNotifier::activated, timerNotifier_.get(),
                         [this] { readDayTimer(); });
        armDayTimer();
    } else {
        // Without the timer, only time-zone changes are reported.
        reportDayTimerFailure("timerfd_create", errno);
    }

    // Taken before the watch exists, so the first event is compared against the files as they were
    // at the start.
    fingerprint_ = timeZoneFingerprint();
    fileWatch_ =
        std::make_unique<FileWatch>(options_.timeZonePaths, [this](const QString&) { timeZoneFilesChanged(); });
}

SystemTimeWatcher::~SystemTimeWatcher() {
    stop();
    *alive_ = false;
}

void SystemTimeWatcher::stop() {
    if (!watching_) return;
    watching_ = false;
    if (timerNotifier_) {
        timerNotifier_->setEnabled(false);
        QObject::disconnect(timerNotifier_.get(), nullptr, nullptr, nullptr);
    }
    // The file watch may be stopped from inside its own handler.
    fileWatch_.reset();
    if (notifying_) {
        // Stopped from the observer, inside the notifier's signal: it goes
        // once the signal has returned.
        if (timerNotifier_) timerNotifier_.release()->deleteLater();
    } else {
        timerNotifier_.reset();
    }
    if (timerFD_ >= 0) {
        ::close(timerFD_);
        timerFD_ = -1;
    }
}

void SystemTimeWatcher::armDayTimer() {
    if (timerFD_ < 0) return;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    itimerspec spec{};
    spec.it_value = options_.nextDayBoundary(now);
    // A zero value would disarm the timer.
    if (spec.it_value.tv_sec <= 0 && spec.it_value.tv_nsec <= 0) spec.it_value = {0, 1};
    // A set of the clock makes the next read fail with ECANCELED, which is reported as
    // clockChanged.
    if (::timerfd_settime(timerFD_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr) != 0) {
        reportDayTimerFailure("timerfd_settime", errno);
    }
}

void SystemTimeWatcher::readDayTimer() {
    std::uint64_t expirations = 0;
    const ssize_t n = ::read(timerFD_, &expirations, sizeof expirations);
    const DayTimerRead outcome = classifyDayTimerRead(n, n < 0 ? errno : 0);
    if (outcome == DayTimerRead::nothing) return;
    // Armed again before the observer runs: it may stop the watcher.
    armDayTimer();
    notify(outcome == DayTimerRead::expired ? SystemTimeChange::dayChanged : SystemTimeChange::clockChanged);
}

std::string SystemTimeWatcher::timeZoneFingerprint() const {
    // Where each file points and what it holds; zone files are a few KiB.
    std::string fingerprint;
    for (const QString& path : options_.timeZonePaths) {
        const QFileInfo info(path);
        fingerprint += path.toStdString();
        // The NUL separators keep the path, the link target and the contents apart. The '+' tells
        // an empty readable file from a missing one.
        fingerprint += '\0';
        if (info.isSymLink()) fingerprint += info.symLinkTarget().toStdString();
        fingerprint += '\0';
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            fingerprint += '+';
            fingerprint += file.read(1 << 20).toStdString();
        }
        fingerprint += '\0';
    }
    return fingerprint;
}

void SystemTimeWatcher::timeZoneFilesChanged() {
    if (!watching_) return;
    std::string fingerprint = timeZoneFingerprint();
    if (fingerprint == fingerprint_) return;
    fingerprint_ = std::move(fingerprint);
    // tzset makes the C library load the new zone before the timer is armed for its midnight.
    tzset();
    armDayTimer();
    notify(SystemTimeChange::timeZoneChanged);
}

void SystemTimeWatcher::notify(SystemTimeChange change) {
    if (!watching_ || !observer_) return;
    // The observer may stop or even destroy the watcher.
    const std::shared_ptr<bool> alive = alive_;
    // Copied, so replacing or destroying observer_ during the call does not destroy the running
    // function.
    const Observer observer = observer_;
    notifying_ = true;
    observer(change);
    if (*alive) notifying_ = false;
}

}  // namespace wraithly
