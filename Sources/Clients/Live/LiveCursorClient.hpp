#pragma once

#include <memory>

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
// typing allowance) is shared: each sample and each visibility poll advances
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

    // The visibility state, for inspection.
    const CursorVisibilityResolver& resolver() const { return resolver_; }

private:
    Point pointerLocation(const DisplayLayout& layout);

    X11Connection& connection_;
    std::unique_ptr<X11EventNotifier> events_;
    CursorImageMonitor image_;
    KeyPressMonitor keys_;
    CursorVisibilityResolver resolver_;
    ReduceMotionSetting reduceMotion_;
    Point lastLocation_ = Point::zero();
};

// Whether one activity poll saw the user: a key went down within the last
// half second (0 ≤ idle ≤ 0.5), or the pointer moved by at least 0.5 points
// (dx² + dy² ≥ 0.25). A negative or NaN idle never counts as a key press.
bool countsAsActivity(double dx, double dy, double secondsSinceKeyDown);

// The live cursor client on `cursor`:
// - sample and reduceMotionEnabled read on the main thread;
// - visibilityChanges polls every 0.1 s of `clock` and yields the first
//   reading at once, then each change;
// - activityChanges polls every 0.25 s of `clock` and yields one element per
//   poll that saw the user (countsAsActivity against the previous poll).
// Each stream keeps only its newest unread element. Making a stream starts
// its polling task among the scheduler's background tasks (on the main loop);
// when the stream ends (its reader is cancelled or it is dropped) or the task
// is cancelled with the others, the task's sleep is cancelled, the task
// finishes the stream and ends.
CursorClient liveCursorClient(QtScheduler& scheduler, AnyClock clock, std::shared_ptr<LiveCursor> cursor);

}  // namespace wraithly
