#pragma once

#include <memory>

#include <QDialog>
#include <QImage>

#include "App/Panels/AboutPanelContent.hpp"

namespace wraithly {

class X11Connection;

// Owns the About panel: builds it on the first show, keeps it for the life of
// the controller and brings the same panel forward on every later show, where
// the user last left it. The program's one controller belongs to
// ShellControllers. Main thread only; destroy it before the QApplication.
class AboutPanelController {
public:
    // A panel already open on another desktop is brought to the user's
    // through `connection`.
    explicit AboutPanelController(X11Connection& connection) : connection_(connection) {}
    AboutPanelController(const AboutPanelController&) = delete;
    AboutPanelController& operator=(const AboutPanelController&) = delete;

    // Shows the panel, creating it on the first call from this build's
    // information and the application's icon.
    void show();

    // The panel, none before the first show.
    QDialog* window() const { return window_.get(); }

    // A configured panel for the content and icon, not yet on screen.
    static std::unique_ptr<QDialog> makeWindow(const AboutPanelContent& content, const QImage& icon);

private:
    X11Connection& connection_;
    std::unique_ptr<QDialog> window_;
};

}  // namespace wraithly
