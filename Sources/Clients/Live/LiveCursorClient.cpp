#include "Clients/Live/LiveCursorClient.hpp"

#include <QCoreApplication>

#include <chrono>
#include <cmath>
#include <optional>
#include <utility>

#include "Clients/Live/MainThreadHop.hpp"
#include "Platform/CurrentDisplayLayout.hpp"
#include "Platform/PointerLocation.hpp"
#include "Platform/X11Connection.hpp"
#include "Platform/X11EventNotifier.hpp"

namespace wraithly {

namespace {

using namespace std::chrono_literals;

constexpr Duration visibilityPollInterval = 100ms;
constexpr Duration activityPollInterval = 250ms;

Task<CursorSample> sampleOnMainThread(Scheduler* scheduler, std::shared_ptr<LiveCursor> cursor) {
    co_await MainThreadHop(*scheduler);
    co_return cursor->sample();
}

Task<bool> reduceMotionOnMainThread(Scheduler* scheduler, std::shared_ptr<LiveCursor> cursor) {
    co_await MainThreadHop(*scheduler);
    co_return cursor->reduceMotionEnabled();
}

// Sleeps until `interval` after now on the clock; false when the sleep was
// cancelled (the stream ended).
Task<bool> sleepForPoll(AnyClock clock, Duration interval) {
    bool slept = true;
    try {
        co_await clock->sleepUntil(clock->now() + interval);
    } catch (const CancellationError&) {
        slept = false;
    }
    co_return slept;
}

Task<bool> isCancelled() {
    TaskContext& context = co_await currentContext();
    co_return context.isCancelled();
}

Task<void> pollVisibility(Scheduler* scheduler, AnyClock clock, std::shared_ptr<LiveCursor> cursor,
                          StreamContinuation<bool> continuation) {
    co_await MainThreadHop(*scheduler);
    std::optional<bool> last;
    for (;;) {
        const bool cancelled = co_await isCancelled();
        if (cancelled) break;
        const bool visible = cursor->resolveVisibility();
        if (last != visible) {
            continuation.yield(visible);
            last = visible;
        }
        const bool slept = co_await sleepForPoll(clock, visibilityPollInterval);
        if (!slept) break;
    }
    continuation.finish();
}

Task<void> pollActivity(Scheduler* scheduler, AnyClock clock, std::shared_ptr<LiveCursor> cursor,
                        StreamContinuation<Unit> continuation) {
    co_await MainThreadHop(*scheduler);
    Point last = cursor->pointerLocation();
    for (;;) {
        const bool cancelled = co_await isCancelled();
        if (cancelled) break;
        const bool slept = co_await sleepForPoll(clock, activityPollInterval);
        if (!slept) break;
        const Point location = cursor->pointerLocation();
        const double idle = cursor->secondsSinceKeyDown();
        if (countsAsActivity(location.x - last.x, location.y - last.y, idle)) continuation.yield();
        last = location;
    }
    continuation.finish();
}

// A stream that keeps its newest element, fed by a polling task started now
// in `tasks`. When the stream ends for its reader, the task is cancelled: its
// sleep ends at once (the timer is withdrawn) and it finishes.
template <class T, class Poll>
AsyncStream<T> polledStream(TaskGroup& tasks, Poll poll) {
    auto made = AsyncStream<T>::make(StreamBuffering::bufferingNewest);
    const StreamContinuation<T> continuation = made.second;
    const std::shared_ptr<TaskContext> context = tasks.start(poll(continuation));
    // Cancelling is idempotent: it withdraws the pending sleep's timer and
    // posts the task's resumption (nothing is deleted here), so this may run
    // from the stream's destructor or from the task itself.
    continuation.setOnTermination([weak = std::weak_ptr<TaskContext>(context)](StreamTermination) {
        if (const auto running = weak.lock()) running->cancel();
    });
    return std::move(made.first);
}

}  // namespace

bool countsAsActivity(double dx, double dy, double secondsSinceKeyDown) {
    if (secondsSinceKeyDown >= 0 && secondsSinceKeyDown <= 0.5) return true;
    return dx * dx + dy * dy >= 0.25;
}

LiveCursor::LiveCursor(X11Connection& connection, ReduceMotionSetting::Sources reduceMotion)
    : connection_(connection),
      events_(connection.isOpen() && QCoreApplication::instance() ? std::make_unique<X11EventNotifier>(connection)
                                                                  : nullptr),
      image_(connection),
      keys_(connection),
      reduceMotion_(std::move(reduceMotion)) {}

LiveCursor::~LiveCursor() = default;

Point LiveCursor::pointerLocation(const DisplayLayout& layout) {
    if (const std::optional<Point> location = readPointerLocation(connection_, layout)) lastLocation_ = *location;
    return lastLocation_;
}

Point LiveCursor::pointerLocation() { return pointerLocation(currentDisplayLayout(connection_)); }

double LiveCursor::secondsSinceKeyDown() { return keys_.secondsSinceLastKeyPress(); }

bool LiveCursor::resolveVisibility() {
    const bool rawVisible = image_.isPointerVisible();
    return resolver_.resolve(rawVisible, keys_.secondsSinceLastKeyPress());
}

CursorSample LiveCursor::sample() {
    const DisplayLayout layout = currentDisplayLayout(connection_);
    CursorSample sample;
    sample.position = pointerLocation(layout);
    sample.timestamp = systemUptime();
    sample.displayFrame = displayFrameContaining(sample.position, layout.frames());
    sample.isVisible = resolveVisibility();
    return sample;
}

CursorClient liveCursorClient(QtScheduler& scheduler, AnyClock clock, std::shared_ptr<LiveCursor> cursor) {
    QtScheduler* const loop = &scheduler;
    return CursorClient{
        [loop, clock, cursor] {
            return polledStream<Unit>(loop->backgroundTasks(),
                                      [loop, clock, cursor](StreamContinuation<Unit> continuation) {
                                          return pollActivity(loop, clock, cursor, std::move(continuation));
                                      });
        },
        [loop, cursor] { return reduceMotionOnMainThread(loop, cursor); },
        [loop, cursor] { return sampleOnMainThread(loop, cursor); },
        [loop, clock, cursor] {
            return polledStream<bool>(loop->backgroundTasks(),
                                      [loop, clock, cursor](StreamContinuation<bool> continuation) {
                                          return pollVisibility(loop, clock, cursor, std::move(continuation));
                                      });
        },
    };
}

}  // namespace wraithly
