#pragma once

// The certificate room: ChallengeCertificateContent (the texts), ChallengeCertificateView and
// Renderer (the 1200 × 1200 picture, CertificateGlow), CertificateWindow and CertificateController.

#include <QMessageBox>
#include <QPointer>
#include <QString>

#include <functional>
#include <vector>

#include "App/Certificate/CertificateWindow.hpp"
#include "Model/Challenge.hpp"

namespace wraithly {

// Presents challenge certificates: renders the PNG, shows it in the one
// certificate window and reports every failure in the "Certificate
// Unavailable" alert. The program's one controller belongs to
// ShellControllers. Main thread only; destroy it before the QApplication.
class CertificateController {
public:
    // Support opens through the desktop.
    CertificateController();
    // Its windows go with it: the current one, one it replaced that still
    // waits for its deferred deletion, and the alert.
    ~CertificateController();
    CertificateController(const CertificateController&) = delete;
    CertificateController& operator=(const CertificateController&) = delete;

    // Renders the result's certificate in the user's current locale and time
    // zone and shows it, replacing any earlier certificate window. A failure
    // shows the alert and leaves an earlier window as it was.
    void present(const ChallengeResult& result);

    // Shows "Certificate Unavailable" with the description: window-modal on
    // the certificate window while that is visible, otherwise in a window of
    // its own, centred, that "OK" closes.
    void showUnavailableAlert(const QString& description);
    // The same alert for a certificate that could not be saved at the path,
    // with the system's reason in place of the advice to show it again.
    void showSaveFailedAlert(const QString& path, const QString& reason);

    // Opens the support page; by default through the desktop.
    std::function<void()> openSupport;

    // The current certificate window (kept after "Done" hides it) and the
    // alert shown last while it is open.
    CertificateWindow* window() const { return window_; }
    QMessageBox* alert() const { return alert_; }

private:
    // Shows "Certificate Unavailable" with the informative text, as above.
    void showAlert(const QString& informativeText);

    QPointer<QMessageBox> alert_;
    QPointer<CertificateWindow> window_;
    // Windows replaced by a later certificate, until their deletion has run.
    std::vector<QPointer<CertificateWindow>> replaced_;
};

}  // namespace wraithly
