#pragma once

#include <memory>

#include <QDialog>
#include <QImage>

#include "App/Panels/AboutPanelContent.hpp"

namespace wraithly {

// Owns the About panel: builds it on the first show, keeps it for the life of
// the process and brings the same panel forward on every later show, where
// the user last left it. Main thread only.
class AboutPanelController {
public:
    AboutPanelController() = default;
    AboutPanelController(const AboutPanelController&) = delete;
    AboutPanelController& operator=(const AboutPanelController&) = delete;

    // The one controller of the running application, never released.
    static AboutPanelController& shared();

    // Shows the panel, creating it on the first call from this build's
    // information and the application's icon.
    void show();

    // The panel, none before the first show.
    QDialog* window() const { return window_.get(); }

    // A configured panel for the content and icon, not yet on screen.
    static std::unique_ptr<QDialog> makeWindow(const AboutPanelContent& content, const QImage& icon);

private:
    std::unique_ptr<QDialog> window_;
};

}  // namespace wraithly
