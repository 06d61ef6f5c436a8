#include "Platform/SystemTimeWatcher.hpp"

#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QSocketNotifier>

#include <sys/timerfd.h>
#include <unistd.h>

#include <cerrno>
#include <cstdint>

namespace wraithly {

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

DayTimerRead classifyDayTimerRead(ssize_t bytesRead, int error) {
    if (bytesRead > 0) return DayTimerRead::expired;
    if (bytesRead < 0 && error == ECANCELED) return DayTimerRead::clockChanged;
    return DayTimerRead::nothing;
}

SystemTimeWatcher::SystemTimeWatcher(Observer observer) : SystemTimeWatcher(std::move(observer), Options()) {}

SystemTimeWatcher::SystemTimeWatcher(Observer observer, Options options)
    : observer_(std::move(observer)), options_(std::move(options)) {
    if (!options_.nextDayBoundary) options_.nextDayBoundary = nextLocalMidnight;
    watching_ = true;

    timerFD_ = ::timerfd_create(CLOCK_REALTIME, TFD_NONBLOCK | TFD_CLOEXEC);
    if (timerFD_ >= 0) {
        timerNotifier_ = std::make_unique<QSocketNotifier>(timerFD_, QSocketNotifier::Read);
        QObject::connect(timerNotifier_.get(), &QSocketNotifier::activated, timerNotifier_.get(),
                         [this] { readDayTimer(); });
        armDayTimer();
    }

    fileWatcher_ = std::make_unique<QFileSystemWatcher>();
    QObject::connect(fileWatcher_.get(), &QFileSystemWatcher::fileChanged, fileWatcher_.get(),
                     [this] { timeZoneFilesChanged(); });
    QObject::connect(fileWatcher_.get(), &QFileSystemWatcher::directoryChanged, fileWatcher_.get(),
                     [this] { timeZoneFilesChanged(); });
    fingerprint_ = timeZoneFingerprint();
    rewatchTimeZoneFiles();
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
    if (fileWatcher_) QObject::disconnect(fileWatcher_.get(), nullptr, nullptr, nullptr);
    if (notifying_) {
        // Stopped from the observer, inside one of these objects' signals:
        // they go once the signal has returned.
        if (timerNotifier_) timerNotifier_.release()->deleteLater();
        if (fileWatcher_) fileWatcher_.release()->deleteLater();
    } else {
        timerNotifier_.reset();
        fileWatcher_.reset();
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
    ::timerfd_settime(timerFD_, TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET, &spec, nullptr);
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

void SystemTimeWatcher::rewatchTimeZoneFiles() {
    if (!fileWatcher_) return;
    for (const QString& path : options_.timeZonePaths) {
        const QFileInfo info(path);
        const QString folder = info.absolutePath();
        if (QFileInfo::exists(folder) && !fileWatcher_->directories().contains(folder)) fileWatcher_->addPath(folder);
        if ((info.exists() || info.isSymLink()) && !fileWatcher_->files().contains(path)) fileWatcher_->addPath(path);
    }
}

std::string SystemTimeWatcher::timeZoneFingerprint() const {
    // Where each file points and what it holds; zone files are a few KiB.
    std::string fingerprint;
    for (const QString& path : options_.timeZonePaths) {
        const QFileInfo info(path);
        fingerprint += path.toStdString();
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
    rewatchTimeZoneFiles();
    std::string fingerprint = timeZoneFingerprint();
    if (fingerprint == fingerprint_) return;
    fingerprint_ = std::move(fingerprint);
    tzset();
    armDayTimer();
    notify(SystemTimeChange::timeZoneChanged);
}

void SystemTimeWatcher::notify(SystemTimeChange change) {
    if (!watching_ || !observer_) return;
    // The observer may stop or even destroy the watcher.
    const std::shared_ptr<bool> alive = alive_;
    const Observer observer = observer_;
    notifying_ = true;
    observer(change);
    if (*alive) notifying_ = false;
}

}  // namespace wraithly
