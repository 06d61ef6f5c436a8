#pragma once

#include <cstdint>
#include <functional>
#include <memory>
#include <utility>
#include <vector>

#include "Clients/CursorClient.hpp"
#include "Clients/Live/QtScheduler.hpp"
#include "Platform/CursorImageMonitor.hpp"
#include "Platform/CursorVisibilityResolver.hpp"
#include "Platform/DisplayLayout.hpp"
#include "Platform/KeyPressMonitor.hpp"
#include "Platform/ReduceMotionSetting.hpp"
#include "Runtime/Clock.hpp"

namespace wraithly {

class X11Connection;
class X11EventNotifier;

// The pointer, the keyboard and the reduce-motion preference as the live
// cursor client reads them on one X connection. One instance serves every
// endpoint and every stream of the client, so the visibility state (the
// typing allowance) is shared: each sample and each visibility resolution advances
// it. Made and used on the main thread only.
//
// Without a display the readings degrade: the pointer stays at the zero
// point (or where it was last seen), the display frame is the zero
// rectangle, the pointer counts as visible and no key press is ever seen.
class LiveCursor {
public:
    explicit LiveCursor(X11Connection& connection,
                        ReduceMotionSetting::Sources reduceMotion = ReduceMotionSetting::defaultSources());
    ~LiveCursor();
    LiveCursor(const LiveCursor&) = delete;
    LiveCursor& operator=(const LiveCursor&) = delete;

    // One reading: the pointer in global points, the system uptime, the frame
    // of the display that holds the pointer (the nearest one when none does)
    // and whether the pointer counts as visible.
    CursorSample sample();

    // The pointer in global points; where it was last seen when it cannot be
    // read now (another X screen, no display).
    Point pointerLocation();

    // Seconds since the last key press anywhere on the display; +∞ before
    // the first.
    double secondsSinceKeyDown();

    // Whether the pointer counts as visible now: the platform's cursor
    // visibility with the typing allowance (a pointer hidden within 0.75 s of
    // a key press counts as visible until it is shown again).
    bool resolveVisibility();

    bool reduceMotionEnabled() const { return reduceMotion_.isEnabled(); }

    // What a waiter waits for: a change of the displayed cursor (the only
    // thing that can change the resolved visibility), or the user's input (a
    // key press or pointer motion by any device).
    enum class Wake { cursorChange, userInput };
    using WaiterID = std::uint64_t;

    // Calls `wake` once, when the next event of the kind is drained from the
    // connection (as the connection's event notifier does when one arrives).
    // Pointer motion is selected from the server only while a waiter waits
    // for user input. Without a display nothing ever wakes a waiter.
    WaiterID addWaiter(Wake kind, std::function<void()> wake);
    // Forgets a waiter; one that was woken or is unknown is ignored.
    void removeWaiter(WaiterID id);

private:
    struct Waiter {
        WaiterID id;
        Wake kind;
        std::function<void()> wake;
    };

    Point pointerLocation(const DisplayLayout& layout);
    void wakeWaiters(Wake kind);
    void updateMotionSelection();

    X11Connection& connection_;
    std::unique_ptr<X11EventNotifier> events_;
    CursorImageMonitor image_;
    KeyPressMonitor keys_;
    CursorVisibilityResolver resolver_;
    ReduceMotionSetting reduceMotion_;
    Point lastLocation_ = Point::zero();
    std::vector<Waiter> waiters_;
    WaiterID nextWaiter_ = 1;
};

// Whether one activity look saw the user: a key went down within the last
// half second (0 ≤ idle ≤ 0.5), or the pointer moved by at least 0.5 points
// (dx² + dy² ≥ 0.25). A negative or NaN idle never counts as a key press.
bool countsAsActivity(double dx, double dy, double secondsSinceKeyDown);

// The live cursor client on `cursor`:
// - sample and reduceMotionEnabled read on the main thread;
// - visibilityChanges yields the first reading at once, then each change: it
//   resolves the visibility again whenever the displayed cursor changes;
// - activityChanges looks every 0.25 s of `clock` while the user is active and
//   yields one element per look that saw the user (countsAsActivity against
//   the previous look). After a look that saw nothing it waits for a key press
//   or raw pointer motion and looks 0.25 s after one arrives; it also looks
//   once a second while it waits, since a pointer that a program warps sends
//   no raw motion.
// While the user does nothing, the visibility producer never wakes (save for
// a look every 30 s, for what no event reports, such as an image read that
// failed) and the activity producer wakes once a second.
// Each stream keeps only its newest unread element. Making a stream starts
// its producing task among the scheduler's background tasks (on the main
// loop); when the stream ends (its reader is cancelled or it is dropped) or
// the task is cancelled with the others, the task's wait is cancelled (its
// timer withdrawn), the task finishes the stream and ends.
CursorClient liveCursorClient(QtScheduler& scheduler, AnyClock clock, std::shared_ptr<LiveCursor> cursor);

}  // namespace wraithly
