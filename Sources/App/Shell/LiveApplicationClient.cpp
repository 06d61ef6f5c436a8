#include "App/Shell/LiveApplicationClient.hpp"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMetaObject>
#include <QUrl>

#include "App/Panels/AboutPanelController.hpp"
#include "App/Shell/ApplicationQuit.hpp"
#include "App/Certificate/CertificateController.hpp"
#include "App/Panels/HowToPlayPanelController.hpp"
#include "Clients/Live/MainThreadHop.hpp"

namespace wraithly {

namespace {

Task<bool> openURL(Scheduler* scheduler, URL url) {
    co_await MainThreadHop(*scheduler);
    const bool opened = QDesktopServices::openUrl(QUrl(QString::fromStdString(url.string())));
    co_return opened;
}

Task<void> quit(Scheduler* scheduler) {
    co_await MainThreadHop(*scheduler);
    QMetaObject::invokeMethod(QCoreApplication::instance(), quitApplication, Qt::QueuedConnection);
}

Task<void> showAbout(Scheduler* scheduler) {
    co_await MainThreadHop(*scheduler);
    AboutPanelController::shared().show();
}

Task<void> showHowToPlay(Scheduler* scheduler, Shared<bool> showAtLaunch) {
    co_await MainThreadHop(*scheduler);
    HowToPlayPanelController::shared().show(showAtLaunch);
}

Task<void> present(Scheduler* scheduler, ChallengeResult result) {
    co_await MainThreadHop(*scheduler);
    CertificateController::shared().present(result);
}

}  // namespace

ApplicationClient liveApplicationClient(Scheduler& scheduler) {
    Scheduler* loop = &scheduler;
    return ApplicationClient{
        [loop](URL url) { return openURL(loop, std::move(url)); },
        [loop] { return quit(loop); },
        [loop] { return showAbout(loop); },
        [loop](Shared<bool> showAtLaunch) { return showHowToPlay(loop, std::move(showAtLaunch)); },
    };
}

CertificateClient liveCertificateClient(Scheduler& scheduler) {
    return CertificateClient{[loop = &scheduler](ChallengeResult result) { return present(loop, result); }};
}

}  // namespace wraithly
