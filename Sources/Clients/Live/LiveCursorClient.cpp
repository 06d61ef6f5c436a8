#include "Clients/Live/LiveCursorClient.hpp"

#include <QCoreApplication>

#include <algorithm>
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

constexpr Duration activityPollInterval = 250ms;
// Waiting for the displayed cursor to change, the visibility producer still
// resolves this often, for what no event reports (an image read that failed).
constexpr Duration visibilityLookAgainInterval = 30s;
// Waiting for the user, the activity producer still looks this often: a
// pointer warped by a program (xdotool, a remote desktop) sends no raw event.
constexpr Duration activityLookAgainInterval = 1s;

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

// How a wait for the cursor's events ended.
enum class WaitEnd { event, deadline, cancelled };

// The arming of a wait until the cursor reports an event of `kind` or until
// `timeout` has passed on the continuous clock; `end` tells which came first.
// For user input, `last` is where the waiting task last saw the pointer: what
// happened between that look and the server's taking pointer motion into the
// selection sent no event, so the wait ends at once when the pointer has moved
// since or a key went down just before.
Suspension::Arm wakeArm(Scheduler* scheduler, const std::shared_ptr<LiveCursor>& cursor, LiveCursor::Wake kind,
                        Duration timeout, Point last, std::shared_ptr<WaitEnd> end) {
    struct Pending {
        bool done = false;
        Scheduler::TimerID timer = 0;
        LiveCursor::WaiterID waiter = 0;
    };
    return [scheduler, weak = std::weak_ptr<LiveCursor>(cursor), kind, timeout, last, end](Suspension::Waker wake) {
        const auto pending = std::make_shared<Pending>();
        const auto withdraw = [scheduler, weak, pending] {
            if (pending->done) return false;
            pending->done = true;
            scheduler->cancelTimer(pending->timer);
            if (const auto cursor = weak.lock()) cursor->removeWaiter(pending->waiter);
            return true;
        };
        // Called from the connection's event handlers too: the task goes on
        // in a job of its own.
        const auto fire = [scheduler, withdraw, wake, end](WaitEnd how) {
            if (!withdraw()) return;
            *end = how;
            scheduler->post(wake);
        };
        pending->timer = scheduler->scheduleAt(CLOCK_BOOTTIME, readClock(CLOCK_BOOTTIME) + timeout,
                                               [fire] { fire(WaitEnd::deadline); });
        if (const auto cursor = weak.lock()) {
            pending->waiter = cursor->addWaiter(kind, [fire] { fire(WaitEnd::event); });
            if (kind == LiveCursor::Wake::userInput) {
                // A round trip: the server has taken the selection when it answers.
                const Point now = cursor->pointerLocation();
                if (countsAsActivity(now.x - last.x, now.y - last.y, cursor->secondsSinceKeyDown())) {
                    fire(WaitEnd::event);
                }
            }
        }
        return std::function<void()>([withdraw] { withdraw(); });
    };
}

// Waits as `arm` says, which sets `end` when it wakes the task.
Task<WaitEnd> waitForWake(Suspension::Arm arm, std::shared_ptr<WaitEnd> end) {
    WaitEnd result = WaitEnd::cancelled;
    try {
        Suspension suspension(std::move(arm));
        co_await suspension;
        result = *end;
    } catch (const CancellationError&) {
        result = WaitEnd::cancelled;
    }
    co_return result;
}

Task<WaitEnd> waitForCursorChange(Scheduler* scheduler, std::shared_ptr<LiveCursor> cursor) {
    auto end = std::make_shared<WaitEnd>(WaitEnd::cancelled);
    Suspension::Arm arm =
        wakeArm(scheduler, cursor, LiveCursor::Wake::cursorChange, visibilityLookAgainInterval, Point::zero(), end);
    const WaitEnd result = co_await waitForWake(std::move(arm), end);
    co_return result;
}

Task<WaitEnd> waitForUserInput(Scheduler* scheduler, std::shared_ptr<LiveCursor> cursor, Point last) {
    auto end = std::make_shared<WaitEnd>(WaitEnd::cancelled);
    Suspension::Arm arm = wakeArm(scheduler, cursor, LiveCursor::Wake::userInput, activityLookAgainInterval, last, end);
    const WaitEnd result = co_await waitForWake(std::move(arm), end);
    co_return result;
}

Task<void> watchVisibility(Scheduler* scheduler, std::shared_ptr<LiveCursor> cursor,
                           StreamContinuation<bool> continuation) {
    co_await MainThreadHop(*scheduler);
    std::optional<bool> last;
    for (;;) {
        const bool cancelled = co_await isCancelled();
        if (cancelled) break;
        // Draining the events first, the resolution sees every change that
        // arrived; one that arrives later wakes the wait below.
        const bool visible = cursor->resolveVisibility();
        if (last != visible) {
            continuation.yield(visible);
            last = visible;
        }
        const WaitEnd end = co_await waitForCursorChange(scheduler, cursor);
        if (end == WaitEnd::cancelled) break;
    }
    continuation.finish();
}

Task<void> watchActivity(Scheduler* scheduler, AnyClock clock, std::shared_ptr<LiveCursor> cursor,
                         StreamContinuation<Unit> continuation) {
    co_await MainThreadHop(*scheduler);
    Point last = cursor->pointerLocation();
    // Whether the previous look saw the user: then the next look follows
    // 0.25 s later; otherwise the task first waits for the user's input.
    bool userSeen = false;
    for (;;) {
        const bool cancelled = co_await isCancelled();
        if (cancelled) break;
        // After a wait that an event ended, the look follows 0.25 s later, so
        // that it measures the motion that woke the task; after one that ran
        // out, it follows at once.
        WaitEnd end = WaitEnd::event;
        if (!userSeen) end = co_await waitForUserInput(scheduler, cursor, last);
        if (end == WaitEnd::cancelled) break;
        if (end == WaitEnd::event) {
            const bool slept = co_await sleepForPoll(clock, activityPollInterval);
            if (!slept) break;
        }
        const Point location = cursor->pointerLocation();
        const double idle = cursor->secondsSinceKeyDown();
        userSeen = countsAsActivity(location.x - last.x, location.y - last.y, idle);
        if (userSeen) continuation.yield();
        last = location;
    }
    continuation.finish();
}

// A stream that keeps its newest element, fed by a producing task started now
// in `tasks`. When the stream ends for its reader, the task is cancelled: its
// sleep or wait ends at once (the timer is withdrawn) and it finishes.
template <class T, class Poll>
AsyncStream<T> producedStream(TaskGroup& tasks, Poll poll) {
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
      reduceMotion_(std::move(reduceMotion)) {
    image_.setChangeHandler([this] { wakeWaiters(Wake::cursorChange); });
    keys_.setInputHandler([this] { wakeWaiters(Wake::userInput); });
}

LiveCursor::~LiveCursor() {
    image_.setChangeHandler({});
    keys_.setInputHandler({});
    keys_.selectPointerMotion(false);
}

LiveCursor::WaiterID LiveCursor::addWaiter(Wake kind, std::function<void()> wake) {
    const WaiterID id = nextWaiter_++;
    waiters_.push_back(Waiter{id, kind, std::move(wake)});
    updateMotionSelection();
    return id;
}

void LiveCursor::removeWaiter(WaiterID id) {
    std::erase_if(waiters_, [id](const Waiter& waiter) { return waiter.id == id; });
    updateMotionSelection();
}

void LiveCursor::wakeWaiters(Wake kind) {
    // Each waiter is woken once: taken out first, so that a wake may add or
    // remove waiters.
    std::vector<Waiter> woken;
    std::erase_if(waiters_, [&](Waiter& waiter) {
        if (waiter.kind != kind) return false;
        woken.push_back(std::move(waiter));
        return true;
    });
    if (woken.empty()) return;
    updateMotionSelection();
    for (Waiter& waiter : woken) waiter.wake();
}

void LiveCursor::updateMotionSelection() {
    const bool wanted = std::any_of(waiters_.begin(), waiters_.end(),
                                    [](const Waiter& waiter) { return waiter.kind == Wake::userInput; });
    keys_.selectPointerMotion(wanted);
}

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
            return producedStream<Unit>(loop->backgroundTasks(),
                                        [loop, clock, cursor](StreamContinuation<Unit> continuation) {
                                            return watchActivity(loop, clock, cursor, std::move(continuation));
                                        });
        },
        [loop, cursor] { return reduceMotionOnMainThread(loop, cursor); },
        [loop, cursor] { return sampleOnMainThread(loop, cursor); },
        [loop, cursor] {
            return producedStream<bool>(loop->backgroundTasks(), [loop, cursor](StreamContinuation<bool> continuation) {
                return watchVisibility(loop, cursor, std::move(continuation));
            });
        },
    };
}

}  // namespace wraithly
