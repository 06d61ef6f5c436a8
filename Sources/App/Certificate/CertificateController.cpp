/*
 * Turns a challenge result into a certificate window and reports failures in a warning alert.
 * present renders the PNG and builds the window with callbacks into this controller; only after
 * both succeed does it replace the current window. A replaced window is queued for deferred
 * deletion and tracked through QPointers, so the destructor can delete any whose deletion is still
 * pending. Alerts attach to the certificate window while it is visible.
 */
#include "App/Certificate/CertificateController.hpp"

#include <QApplication>
#include <QDesktopServices>
#include <QDir>
#include <QLocale>
#include <QMessageBox>
#include <QPushButton>
#include <QTimeZone>
#include <QUrl>

#include "App/Certificate/ChallengeCertificateRenderer.hpp"
#include "Clients/SupportURL.hpp"

namespace wraithly {

namespace {

// Converts the support address to a QUrl and hands it to the desktop's default handler.
void openSupportPage() { QDesktopServices::openUrl(QUrl(QString::fromStdString(supportURL().string()))); }

}  // namespace

CertificateController::CertificateController() : openSupport(openSupportPage) {}

CertificateController::~CertificateController() {
    // A deferred deletion the event loop has not reached may never run once
    // the program quits: the windows are deleted here, while the application
    // still exists.
    for (const QPointer<CertificateWindow>& earlier : replaced_) delete earlier.data();
    // A QPointer's data() is null once its object has been deleted, and deleting null does
    // nothing.
    delete alert_.data();
    delete window_.data();
}

void CertificateController::present(const ChallengeResult& result) {
    // Rendering comes first, so a failure returns before anything has changed and the earlier
    // window stays as it was.
    const auto rendered = ChallengeCertificateRenderer::pngData(result, QLocale(), QTimeZone::systemTimeZone());
    if (const auto* error = std::get_if<ChallengeCertificateRenderer::RenderingError>(&rendered)) {
        showUnavailableAlert(ChallengeCertificateRenderer::description(*error));
        return;
    }

    CertificateWindow::Actions actions{
        .onDone =
            [this] {
                // Done only closes the window; it is kept, so window() still returns it.
                if (window_) window_->close();
            },
        .onError = [this](const QString& description) { showUnavailableAlert(description); },
        .onSaveError = [this](const QString& path, const QString& reason) { showSaveFailedAlert(path, reason); },
        .onSupport =
            [this] {
                if (openSupport) openSupport();
            },
    };
    auto made = CertificateWindow::make(std::get<QByteArray>(rendered), result, std::move(actions));
    if (const auto* error = std::get_if<CertificateWindow::PresentationError>(&made)) {
        showUnavailableAlert(CertificateWindow::description(*error));
        return;
    }

    // One certificate window at a time: the earlier one goes.
    if (window_) {
        window_->close();
        window_->deleteLater();
        // Drops entries whose deferred deletion has already run, so the list holds only windows
        // still waiting.
        std::erase_if(replaced_, [](const QPointer<CertificateWindow>& earlier) { return earlier.isNull(); });
        replaced_.emplace_back(window_);
    }
    // Ownership leaves the unique_ptr here; the window is then deleted by deleteLater on a later
    // replacement or by the destructor.
    window_ = std::get<std::unique_ptr<CertificateWindow>>(made).release();
    window_->show();
    window_->raise();
    window_->activateWindow();
}

void CertificateController::showUnavailableAlert(const QString& description) {
    showAlert(QStringLiteral("Wraithly kept your latest result. Try Show Last Certificate again.\n\n") + description);
}

void CertificateController::showSaveFailedAlert(const QString& path, const QString& reason) {
    showAlert(QStringLiteral("Wraithly could not save the certificate as \u201C%1\u201D.\n\n%2")
                  .arg(QDir::toNativeSeparators(path), reason));
}

void CertificateController::showAlert(const QString& informativeText) {
    // Example: after Done has hidden the window, onWindow is false and the alert opens on its own,
    // without a parent.
    const bool onWindow = window_ && window_->isVisible();
    auto* box = new QMessageBox(onWindow ? window_.data() : nullptr);
    box->setIcon(QMessageBox::Warning);
    box->setWindowTitle(QStringLiteral("Wraithly"));
    box->setText(QStringLiteral("Certificate Unavailable"));
    box->setInformativeText(informativeText);
    box->addButton(QStringLiteral("OK"), QMessageBox::AcceptRole);
    // "OK" closes the alert, which then goes; the reference is dropped with it.
    box->setAttribute(Qt::WA_DeleteOnClose);
    // The QPointer clears itself when the alert closes and deletes itself.
    alert_ = box;
    if (onWindow) {
        box->setWindowModality(Qt::WindowModal);
        // open() shows it window-modal and returns at once, without running a local event loop as
        // exec() would.
        box->open();
        return;
    }
    box->setWindowModality(Qt::NonModal);
    box->show();
    box->raise();
    box->activateWindow();
}

}  // namespace wraithly
