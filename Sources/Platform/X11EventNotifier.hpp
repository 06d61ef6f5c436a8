#pragma once

#include <memory>

class QSocketNotifier;
class QObject;

namespace wraithly {

class X11Connection;

// Drives an X11Connection from the Qt event loop: its events are dispatched
// as soon as they arrive, and whatever a reply read left queued is dispatched
// before the loop sleeps. Without it, events are dispatched only when a
// reader asks. Make it on the thread that runs the loop; it must not outlive
// the connection.
class X11EventNotifier {
public:
    explicit X11EventNotifier(X11Connection& connection);
    ~X11EventNotifier();
    X11EventNotifier(const X11EventNotifier&) = delete;
    X11EventNotifier& operator=(const X11EventNotifier&) = delete;

private:
    X11Connection& connection_;
    std::unique_ptr<QSocketNotifier> notifier_;
    std::unique_ptr<QObject> context_;
};

}  // namespace wraithly
