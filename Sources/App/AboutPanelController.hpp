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
    QDialog* window() const { return window_.get(); }

private:
    std::unique_ptr<QDialog> window_;
};

}  // namespace wraithly
