#pragma once

// Waiting in tests while the Qt event loop runs: for a condition, with a
// deadline, or for a while (to show that something does not happen).

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>

namespace wraithly::test_support {

using namespace std::chrono_literals;

// How long waitUntil waits unless told otherwise: generous, so that a busy
// two-core machine meets it; only a test that fails waits this long.
inline constexpr std::chrono::milliseconds defaultDeadline = 15s;

// Runs the Qt event loop for about `duration` as the program's own loop runs:
// blocking until something arrives, so that the dispatcher announces that it
// is about to block. X events that xcb read into its queue while waiting for
// a reply are handled at that moment (X11EventNotifier); a loop that only
// polls (QCoreApplication::processEvents) would leave them there until more
// bytes came on the connection. Without an application it only sleeps.
inline void runEventLoopStep(std::chrono::milliseconds duration) {
    if (!QCoreApplication::instance()) {
        std::this_thread::sleep_for(duration);
        return;
    }
    QEventLoop loop;
    QTimer::singleShot(duration, &loop, &QEventLoop::quit);
    loop.exec();
}

// Looks at the condition, running the event loop in between (5 ms at a
// time), until it holds or the deadline has passed. Answers whether it held.
template <typename Condition>
bool waitUntil(Condition&& condition, std::chrono::milliseconds deadline = defaultDeadline) {
    const auto end = std::chrono::steady_clock::now() + deadline;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= end) return false;
        runEventLoopStep(5ms);
    }
}

// Reads a value again and again, running the event loop in between, until it
// passes `accepts` or the deadline has passed; the last value read.
template <typename Read, typename Accepts>
auto readUntil(Read&& read, Accepts&& accepts, std::chrono::milliseconds deadline = defaultDeadline) {
    decltype(read()) value{};
    waitUntil(
        [&] {
            value = read();
            return accepts(value);
        },
        deadline);
    return value;
}

// Runs the event loop for `duration`.
inline void runEventLoop(std::chrono::milliseconds duration) {
    waitUntil([] { return false; }, duration);
}

}  // namespace wraithly::test_support
