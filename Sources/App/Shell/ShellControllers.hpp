#pragma once

#include <memory>

#include "App/Certificate/CertificateController.hpp"
#include "App/Panels/AboutPanelController.hpp"
#include "App/Panels/HowToPlayPanelController.hpp"
#include "App/Shell/UpdatePrompt.hpp"
#include "Clients/Live/LiveUpdateClient.hpp"
#include "Overlay/OverlayController.hpp"

namespace wraithly {

class X11Connection;

// The shell's single controllers, owned here and nowhere else: the overlay,
// the About and How-to-Play panels, the certificate, and the updater with the
// prompt that shows its results. (The status item controller is the one
// other; it belongs to WraithlyAppDelegate beside the store it reads and
// sends to, and no effect reaches it.)
//
// Lifetime rule: the program makes one ShellControllers on the main thread
// after its QApplication and its X connection and before the store
// (runWraithly), and hands references to it to the live clients that reach it
// (programDependencies).
// It is destroyed after the store, once the store's effects and the
// scheduler's background tasks have ended, and before the X connection and
// the QApplication, so that every effect finds its controller and every
// window goes while the application still exists. Copies of the dependency record must not outlive
// it. Main thread only.
class ShellControllers {
public:
    // The overlay and the panels on `connection`; the updater on this build's
    // feed, its results shown by the prompt.
    explicit ShellControllers(X11Connection& connection);
    ~ShellControllers();
    ShellControllers(const ShellControllers&) = delete;
    ShellControllers& operator=(const ShellControllers&) = delete;

    OverlayController& overlay() { return overlay_; }
    AboutPanelController& aboutPanel() { return aboutPanel_; }
    HowToPlayPanelController& howToPlayPanel() { return howToPlayPanel_; }
    CertificateController& certificate() { return certificate_; }
    // Shared with the update client's endpoints, which hold it no longer than
    // the rule above allows.
    const std::shared_ptr<UpdaterController>& updater() { return updater_; }

private:
    // Declared in the order they may be made; they go in the reverse order,
    // the updater before the prompt it reports to.
    UpdatePrompt updatePrompt_;
    std::shared_ptr<UpdaterController> updater_;
    CertificateController certificate_;
    AboutPanelController aboutPanel_;
    HowToPlayPanelController howToPlayPanel_;
    OverlayController overlay_;
};

}  // namespace wraithly
