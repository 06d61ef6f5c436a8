/*
 * Runs the update client's endpoints as coroutines that move to the main thread before they touch
 * the UpdaterController, which makes its Updater on first need and starts it once. Start asks the
 * disabled rule first, on the calling thread, and hops only when the rule allows it; a manual
 * check always hops and makes the updater if needed.
 */
#include "Clients/Live/LiveUpdateClient.hpp"

#include <utility>

#include "Clients/Live/MainThreadHop.hpp"
#include "Clients/Live/ScheduledUpdateCheck.hpp"

namespace wraithly {

namespace {

Task<void> startOnMainThread(Scheduler* scheduler, std::shared_ptr<UpdaterController> holder,
                             std::function<bool()> scheduledChecksDisabled) {
    // The rule is asked before the hop, on the caller's thread; when it answers true the task ends
    // without touching the holder.
    if (scheduledChecksDisabled()) co_return;
    co_await MainThreadHop(*scheduler);
    holder->makeControllerIfNeeded();
}

Task<void> checkOnMainThread(Scheduler* scheduler, std::shared_ptr<UpdaterController> holder) {
    co_await MainThreadHop(*scheduler);
    holder->checkForUpdates();
}

}  // namespace

Updater::Options UpdaterController::standardOptions(Updater::Presenter present) {
    Updater::Options options;
    options.present = std::move(present);
    return options;
}

UpdaterController::UpdaterController(Updater::Options options) : options_(std::move(options)) {}

UpdaterController::~UpdaterController() = default;

Updater& UpdaterController::makeControllerIfNeeded() {
    // The updater is made and started only once; later calls return the same one, so a start and a
    // manual check share it in either order.
    if (!controller_) {
        controller_ = std::make_unique<Updater>(options_);
        controller_->start();
    }
    return *controller_;
}

void UpdaterController::checkForUpdates() { makeControllerIfNeeded().checkForUpdates(); }

UpdateClient liveUpdateClient(Scheduler& scheduler, std::shared_ptr<UpdaterController> holder,
                              std::function<bool()> scheduledChecksDisabled) {
    // An empty function selects the default rule, which the start lambda asks again on each call.
    if (!scheduledChecksDisabled) scheduledChecksDisabled = [] { return isScheduledUpdateCheckDisabled(); };
    return UpdateClient{
        [loop = &scheduler, holder] { return checkOnMainThread(loop, holder); },
        [loop = &scheduler, holder, disabled = std::move(scheduledChecksDisabled)] {
            return startOnMainThread(loop, holder, disabled);
        },
    };
}

}  // namespace wraithly
