#pragma once

#include <functional>
#include <string>
#include <string_view>

namespace wraithly {

// A failure of the system underneath that the program survives in a lesser
// way: no X server or a missing X extension, a timer the kernel will not make
// or arm, a clock whose resolution cannot be read, a settings file that cannot
// be written. These are not programming errors (see IssueReporter for those):
// they are reported so that someone can see why a part stopped working.
struct PlatformFailure {
    // What failed, as one fixed text: "timerfd_create(CLOCK_BOOTTIME) failed".
    // Two reports with the same text are the same failure.
    std::string what;
    // Why, or what it affects: an errno text, a file name, a display name.
    std::string detail;
};

using PlatformFailureHandler = std::function<void(const PlatformFailure&)>;

// Passes the failure to the handler the first time its `what` is reported;
// later reports of the same `what` are dropped, so a failure met on every
// frame or every write is reported once, not spammed. Safe from any thread;
// the handler is called outside any lock.
void reportPlatformFailure(std::string_view what, std::string_view detail = {});

// Replaces the process-wide handler and returns the previous one; a null
// handler restores the default, which writes "wraithly: <what>: <detail>" to
// stderr. The new handler has seen no failure yet: every failure is passed on
// to it once more.
PlatformFailureHandler setPlatformFailureHandler(PlatformFailureHandler handler);

}  // namespace wraithly
