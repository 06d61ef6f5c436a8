/*
 * Builds the certificate window for a finished challenge as a plain dialog with a heading, the
 * score and a Done button. The process-wide controller holds the window, so each new result
 * replaces the one before it.
 */
#include "App/CertificateController.hpp"

#include <QDialog>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

#include "Clients/Live/LiveLocale.hpp"

namespace wraithly {

CertificateController& CertificateController::shared() {
    static CertificateController controller;
    return controller;
}

void CertificateController::present(const ChallengeResult& result) {
    // The earlier window is closed at once but deleted only when control returns to the event
    // loop.
    if (window_) {
        window_->close();
        window_->deleteLater();
    }
    window_ = new QDialog();
    QDialog* panel = window_;
    panel->setObjectName(QStringLiteral("wraithly.certificate.window"));
    panel->setWindowTitle(QStringLiteral("Wraithly Challenge Certificate"));
    auto* layout = new QVBoxLayout(panel);
    layout->addWidget(new QLabel(QStringLiteral("WRAITHLY CHALLENGE CERTIFICATE"), panel));
    layout->addWidget(new QLabel(QStringLiteral("Points: %1").arg(QString::fromStdString(
                                     result.scoreText(systemLocale()))),
                                 panel));
    auto* done = new QPushButton(QStringLiteral("Done"), panel);
    done->setObjectName(QStringLiteral("wraithly.certificate.done"));
    done->setDefault(true);
    // Done only closes the dialog; it stays allocated in window_ until the next present replaces
    // it.
    QObject::connect(done, &QPushButton::clicked, panel, &QDialog::close);
    layout->addWidget(done);
    panel->show();
    panel->raise();
    panel->activateWindow();
}

}  // namespace wraithly
