#pragma once

#include <QCoreApplication>
#include <QEventLoop>
#include <QTimer>

#include <chrono>
#include <thread>

namespace wraithly::test_support {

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

}  // namespace wraithly::test_support
