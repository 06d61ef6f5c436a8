#pragma once

#include <memory>

#include "Model/Challenge.hpp"

class QDialog;

namespace wraithly {

// The certificate of a finished challenge in a window of its own; at most one
// such window exists. Main thread only.
class CertificateController {
public:
    static CertificateController& shared();

    // Shows the result, closing an earlier certificate window.
    void present(const ChallengeResult& result);
    // The current certificate window, if any.
    QDialog* window() const { return window_; }

private:
    // The current window is never released (an earlier one goes when it is
    // replaced): it lives as long as the process, past the application object,
    // whose destruction must not come after a widget's.
    QDialog* window_ = nullptr;
};

}  // namespace wraithly
