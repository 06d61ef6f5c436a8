/*
 * Builds the overlay client: each of its three endpoints starts a coroutine that moves to the main
 * thread and then renders, starts or stops the shared overlay controller. The lambdas hold the
 * scheduler by pointer, so it must outlive the client and every task it returns.
 */
#include "Clients/Live/LiveOverlayClient.hpp"

#include "Clients/Live/MainThreadHop.hpp"
#include "Overlay/OverlayController.hpp"

namespace wraithly {

namespace {

// The snapshot is taken by value, so it lives in the coroutine frame across the hop.
Task<void> renderOnMainThread(Scheduler* scheduler, OverlaySnapshot snapshot) {
    co_await MainThreadHop(*scheduler);
    OverlayController::shared().render(snapshot);
}

Task<void> startOnMainThread(Scheduler* scheduler) {
    co_await MainThreadHop(*scheduler);
    OverlayController::shared().start();
}

Task<void> stopOnMainThread(Scheduler* scheduler) {
    co_await MainThreadHop(*scheduler);
    OverlayController::shared().stop();
}

}  // namespace

OverlayClient liveOverlayClient(Scheduler& scheduler) {
    return OverlayClient{
        [loop = &scheduler](OverlaySnapshot snapshot) { return renderOnMainThread(loop, std::move(snapshot)); },
        [loop = &scheduler] { return startOnMainThread(loop); },
        [loop = &scheduler] { return stopOnMainThread(loop); },
    };
}

}  // namespace wraithly
