/*
 * Wraps a Qt timer whose id is kept in timerID_, where zero means none runs. setWanted and restart
 * start or kill it, and timerEvent passes only its ticks to the callback.
 */
#include "Overlay/XRender/AuraTimer.hpp"

#include <QTimerEvent>

#include <utility>

namespace wraithly {

AuraTimer::AuraTimer(std::function<void()> onTick) : onTick_(std::move(onTick)) {}

AuraTimer::~AuraTimer() { setWanted(false); }

void AuraTimer::setWanted(bool wanted) {
    if (wanted && timerID_ == 0) {
        timerID_ = startTimer(intervalMilliseconds, Qt::PreciseTimer);
    } else if (!wanted && timerID_ != 0) {
        killTimer(timerID_);
        timerID_ = 0;
    }
}

void AuraTimer::restart() {
    if (timerID_ != 0) killTimer(timerID_);
    timerID_ = startTimer(intervalMilliseconds, Qt::PreciseTimer);
}

void AuraTimer::timerEvent(QTimerEvent* event) {
    // Events of any other timer go to QObject's own handler.
    if (event->timerId() != timerID_) {
        QObject::timerEvent(event);
        return;
    }
    onTick_();
}

}  // namespace wraithly
