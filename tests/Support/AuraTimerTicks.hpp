#pragma once

// The shield aura's animation timers as the event loop runs them.

#include <QAbstractEventDispatcher>
#include <QCoreApplication>
#include <QEvent>
#include <QObject>
#include <QPointer>

#include <chrono>
#include <vector>

#include "Overlay/XRender/EmojiOverlayView.hpp"
#include "Support/EventLoop.hpp"

namespace wraithly::test_support {

// Whether the object holds a Qt timer now, as the event dispatcher sees it.
inline bool holdsQtTimer(QObject* object) {
    QAbstractEventDispatcher* dispatcher = QAbstractEventDispatcher::instance();
    return object && dispatcher && !dispatcher->registeredTimers(object).isEmpty();
}

// Counts the ticks that the event loop delivers to the aura's animation
// timers (AuraTimer) while it lives, watching the application's events, and
// tells whether a timer seen ticking is registered with the event loop now
// (a timer is known from its first tick on). Main thread only.
class AuraTimerTicks final : public QObject {
public:
    AuraTimerTicks() { QCoreApplication::instance()->installEventFilter(this); }
    ~AuraTimerTicks() override { QCoreApplication::instance()->removeEventFilter(this); }
    AuraTimerTicks(const AuraTimerTicks&) = delete;
    AuraTimerTicks& operator=(const AuraTimerTicks&) = delete;

    // The ticks so far.
    int count() const { return ticks_; }

    // Runs the event loop until the next tick; whether it came in time.
    bool waitForTick(std::chrono::milliseconds deadline = defaultDeadline) {
        const int before = ticks_;
        return waitUntil([&] { return ticks_ > before; }, deadline);
    }

    // Whether one of the timers seen ticking exists now.
    bool timerExists() const {
        for (const QPointer<QObject>& timer : timers_) {
            if (holdsQtTimer(timer)) return true;
        }
        return false;
    }

protected:
    bool eventFilter(QObject* watched, QEvent* event) override {
        if (event->type() == QEvent::Timer && dynamic_cast<AuraTimer*>(watched)) {
            ++ticks_;
            bool known = false;
            for (const QPointer<QObject>& timer : timers_) known = known || timer == watched;
            if (!known) timers_.emplace_back(watched);
        }
        return false;
    }

private:
    int ticks_ = 0;
    std::vector<QPointer<QObject>> timers_;
};

}  // namespace wraithly::test_support
