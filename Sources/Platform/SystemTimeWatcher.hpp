#pragma once

#include <QString>
#include <QStringList>

#include <sys/types.h>
#include <time.h>

#include <functional>
#include <memory>
#include <string>
#include <vector>

class QSocketNotifier;

namespace wraithly {

class FileWatch;

// What changed the calendar meaning of the current time. (Locale changes have
// no notification on Linux, so none is reported.)
enum class SystemTimeChange {
    dayChanged,       // the calendar day ended
    clockChanged,     // the system clock was set
    timeZoneChanged,  // the system time zone changed
};

// The next local midnight after `now` (CLOCK_REALTIME), in the time zone the
// C library has loaded; always later than `now` (an hour later should the
// zone give no usable midnight).
timespec nextLocalMidnight(timespec now);

// How a read of the day timer ended.
enum class DayTimerRead {
    expired,       // the armed moment came: a day boundary
    clockChanged,  // ECANCELED: the realtime clock was set while armed
    nothing,       // nothing to read yet, or another error
};
DayTimerRead classifyDayTimerRead(ssize_t bytesRead, int error);

// Watches for day, clock and time-zone changes and calls its observer on the
// thread of the Qt event loop it was made on.
//
// - Day and clock: a CLOCK_REALTIME timerfd armed for the next day boundary
//   with TFD_TIMER_ABSTIME | TFD_TIMER_CANCEL_ON_SET. Expiry is a day change;
//   ECANCELED on read means the clock was set. Either way it is armed again
//   for the boundary after the new now.
// - Time zone: the zone files are watched (with their folders, so a replaced
//   file is watched again); when a file's target or content changes, tzset()
//   reloads the zone, the observer hears timeZoneChanged and the day timer
//   is armed for the new zone's midnight.
//
// stop() (or destruction) removes every observer: the observer is never
// called afterwards. The observer itself may stop or destroy the watcher.
class SystemTimeWatcher {
public:
    using Observer = std::function<void(SystemTimeChange)>;

    struct Options {
        // The files that name the system time zone.
        QStringList timeZonePaths{QStringLiteral("/etc/localtime"), QStringLiteral("/etc/timezone")};
        // The next day boundary after a CLOCK_REALTIME instant.
        std::function<timespec(timespec)> nextDayBoundary = nextLocalMidnight;
    };

    explicit SystemTimeWatcher(Observer observer);
    SystemTimeWatcher(Observer observer, Options options);
    ~SystemTimeWatcher();
    SystemTimeWatcher(const SystemTimeWatcher&) = delete;
    SystemTimeWatcher& operator=(const SystemTimeWatcher&) = delete;

    // Removes every observer, and lets go of the day timer and the file
    // watches; idempotent.
    void stop();

private:
    void armDayTimer();
    void readDayTimer();
    void timeZoneFilesChanged();
    std::string timeZoneFingerprint() const;
    void notify(SystemTimeChange change);

    Observer observer_;
    Options options_;
    int timerFD_ = -1;
    std::unique_ptr<QSocketNotifier> timerNotifier_;
    std::unique_ptr<FileWatch> fileWatch_;
    std::string fingerprint_;
    bool watching_ = false;
    bool notifying_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wraithly
