#pragma once

#include <memory>
#include <optional>

#include "Runtime/Shared.hpp"

class QDialog;

namespace wraithly {

// The How-to-Play panel: built on first use with the shared show-at-launch
// setting, which its check box reads and writes; kept for the life of the
// process, brought back by every later request. Main thread only.
class HowToPlayPanelController {
public:
    static HowToPlayPanelController& shared();

    // The first call builds the panel around `showAtLaunch`; later calls
    // bring it back as it is (the panel already holds the same setting).
    void show(Shared<bool> showAtLaunch);
    // Closes the panel without releasing it.
    void close();
    // The panel, once it has been shown.
    QDialog* window() const { return window_; }

private:
    std::optional<Shared<bool>> showAtLaunch_;
    // Never released: it lives as long as the process, past the application
    // object, whose destruction must not come after a widget's.
    QDialog* window_ = nullptr;
};

}  // namespace wraithly
