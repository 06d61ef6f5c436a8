#pragma once

#include <memory>

class QDialog;

namespace wraithly {

// The About panel: built on first use, kept for the life of the process and
// brought to the front on every request. Main thread only.
class AboutPanelController {
public:
    static AboutPanelController& shared();

    void show();
    // The panel, once it has been shown.
    QDialog* window() const { return window_; }

private:
    // Never released: it lives as long as the process, past the application
    // object, whose destruction must not come after a widget's.
    QDialog* window_ = nullptr;
};

}  // namespace wraithly
