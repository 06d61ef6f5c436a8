#pragma once

#include <functional>
#include <memory>

#include "Clients/UpdateClient.hpp"
#include "Platform/Updater.hpp"

namespace wraithly {

class Scheduler;

// Holds the updater of the live update client (the program has one holder,
// ShellControllers'). The updater is made on first need (the first
// start that is not switched off, or the first manual check), already
// started, and kept as long as the holder. Main thread only.
class UpdaterController {
public:
    // This build's feed (WRAITHLY_UPDATE_FEED_URL) and version, every result
    // handed to `present`.
    static Updater::Options standardOptions(Updater::Presenter present);

    explicit UpdaterController(Updater::Options options);
    ~UpdaterController();
    UpdaterController(const UpdaterController&) = delete;
    UpdaterController& operator=(const UpdaterController&) = delete;

    // The updater; none until it is first needed.
    Updater* controller() const { return controller_.get(); }

    // Makes the updater, started, unless it exists.
    Updater& makeControllerIfNeeded();

    // Makes the updater if needed, then checks now, as the user asked.
    void checkForUpdates();

private:
    Updater::Options options_;
    std::unique_ptr<Updater> controller_;
};

// The live update client on a holder:
// - start: nothing when scheduledChecksDisabled() answers true (by default the
//   process environment's rule, isScheduledUpdateCheckDisabled()); otherwise,
//   on the main thread, makes the started updater unless it exists. It asks
//   for no check itself.
// - checkForUpdates: on the main thread, makes the started updater if needed
//   (whatever the environment says) and checks now.
UpdateClient liveUpdateClient(Scheduler& scheduler, std::shared_ptr<UpdaterController> holder,
                              std::function<bool()> scheduledChecksDisabled = {});

}  // namespace wraithly
