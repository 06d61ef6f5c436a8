#pragma once

#include <memory>

#include "App/Tray/StatusItemController.hpp"
#include "Clients/Dependencies.hpp"
#include "Features/WraithlyStore.hpp"

class QMenu;

namespace wraithly {

// Owns the one store of the game and, once launching has finished, the tray
// item controller. It starts the game with appDidLaunch after the tray item is
// installed, and stops it with appWillTerminate before the item is removed.
// The shell's other controllers, which the store's effects reach, are
// ShellControllers' and outlive this delegate (the rule is written there).
// Main thread only.
class WraithlyAppDelegate {
public:
    // Creates the store: the initial state with the two settings read from
    // the standard settings store, the root feature on `dependencies`.
    WraithlyAppDelegate(Dependencies dependencies, Scheduler& scheduler,
                        StatusItemController::Options statusItemOptions = StatusItemController::Options::standard());
    ~WraithlyAppDelegate();

    // The tray item controller with a menu titled "Wraithly" and this store,
    // its item installed, then appDidLaunch.
    void applicationDidFinishLaunching();
    // appWillTerminate, then the tray item goes (when there is one).
    void applicationWillTerminate();

    WraithlyStore& store() { return store_; }
    // None until launching has finished.
    StatusItemController* statusItemController() const { return statusItemController_.get(); }

private:
    WraithlyStore store_;
    StatusItemController::Options statusItemOptions_;
    std::unique_ptr<QMenu> menu_;
    std::unique_ptr<StatusItemController> statusItemController_;
};

}  // namespace wraithly
