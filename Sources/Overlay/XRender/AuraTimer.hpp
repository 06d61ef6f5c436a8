#pragma once

#include <QObject>

#include <functional>

namespace wraithly {

// The shield aura's animation timer: a precise Qt timer of 33 ms (30 ticks a
// second) that exists only while it is wanted. Started when first wanted,
// killed as soon as it is not, so an idle overlay keeps no timer at all.
// Main thread only.
class AuraTimer final : public QObject {
public:
    static constexpr int intervalMilliseconds = 33;

    explicit AuraTimer(std::function<void()> onTick);
    ~AuraTimer() override;

    void setWanted(bool wanted);
    // Starts the timer, or starts its count of 33 ms again when it runs: the
    // next tick comes a whole interval from now.
    void restart();

protected:
    void timerEvent(QTimerEvent* event) override;

private:
    std::function<void()> onTick_;
    int timerID_ = 0;
};

}  // namespace wraithly
