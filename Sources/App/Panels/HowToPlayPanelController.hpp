#pragma once

#include <memory>

#include <QDialog>

#include "App/Panels/HowToPlayView.hpp"
#include "Runtime/Shared.hpp"

namespace wraithly {

class X11Connection;

// Owns the How-to-Play panel: builds it on the first show, keeps it for the
// life of the controller and brings the same panel forward on every later show,
// where the user last left it. The program's one controller belongs to
// ShellControllers. Main thread only; destroy it before the QApplication.
class HowToPlayPanelController {
public:
    // A panel already open on another desktop is brought to the user's
    // through `connection`.
    explicit HowToPlayPanelController(X11Connection& connection) : connection_(connection) {}
    HowToPlayPanelController(const HowToPlayPanelController&) = delete;
    HowToPlayPanelController& operator=(const HowToPlayPanelController&) = delete;

    // Shows the panel, creating it on the first call with its check box bound
    // to the given shared setting. A later call brings the same panel forward
    // and leaves the setting it already holds in place.
    void show(Shared<bool> showAtLaunch);

    // Closes the panel and keeps it for the next show.
    void close();

    // The panel, none before the first show.
    QDialog* window() const { return window_.get(); }

    // A configured panel around the view, not yet on screen.
    static std::unique_ptr<QDialog> makeWindow(HowToPlayView* view);

private:
    X11Connection& connection_;
    std::unique_ptr<QDialog> window_;
};

}  // namespace wraithly
