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
    QDialog* window() const { return window_.get(); }

private:
    std::unique_ptr<QDialog> window_;
};

}  // namespace wraithly
