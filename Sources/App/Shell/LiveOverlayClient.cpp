/*
 * Builds the live overlay client. Each of its three endpoints captures pointers to the scheduler
 * and the OverlayController, and returns a task that hops to the main thread before calling
 * render, start or stop.
 */
#include "App/Shell/LiveOverlayClient.hpp"

#include "Clients/Live/MainThreadHop.hpp"
#include "Overlay/OverlayController.hpp"

namespace wraithly {

namespace {

// The snapshot is moved into a by-value parameter, so it stays in the coroutine frame while the
// task waits for the hop.
Task<void> renderOnMainThread(Scheduler* scheduler, OverlayController* overlay, OverlaySnapshot snapshot) {
    co_await MainThreadHop(*scheduler);
    overlay->render(snapshot);
}

Task<void> startOnMainThread(Scheduler* scheduler, OverlayController* overlay) {
    co_await MainThreadHop(*scheduler);
    overlay->start();
}

Task<void> stopOnMainThread(Scheduler* scheduler, OverlayController* overlay) {
    co_await MainThreadHop(*scheduler);
    overlay->stop();
}

}  // namespace

OverlayClient liveOverlayClient(Scheduler& scheduler, OverlayController& overlay) {
    return OverlayClient{
        [loop = &scheduler, controller = &overlay](OverlaySnapshot snapshot) {
            return renderOnMainThread(loop, controller, std::move(snapshot));
        },
        [loop = &scheduler, controller = &overlay] { return startOnMainThread(loop, controller); },
        [loop = &scheduler, controller = &overlay] { return stopOnMainThread(loop, controller); },
    };
}

}  // namespace wraithly
