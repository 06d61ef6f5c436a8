/*
 * Builds the live application and certificate clients as records of closures that capture plain
 * pointers to the scheduler and controllers. Each call starts a coroutine task. Each task first
 * awaits MainThreadHop, so the Qt work after it runs on the main thread whatever thread awaited
 * the task.
 */
#include "App/Shell/LiveApplicationClient.hpp"

#include <QCoreApplication>
#include <QDesktopServices>
#include <QMetaObject>
#include <QUrl>

#include "App/Certificate/CertificateController.hpp"
#include "App/Panels/AboutPanelController.hpp"
#include "App/Panels/HowToPlayPanelController.hpp"
#include "App/Shell/ApplicationQuit.hpp"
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
    // Queued rather than called here, so quitApplication runs from the event loop after the
    // current event instead of inside this coroutine's resumption.
    QMetaObject::invokeMethod(QCoreApplication::instance(), quitApplication, Qt::QueuedConnection);
}

Task<void> showAbout(Scheduler* scheduler, AboutPanelController* about) {
    co_await MainThreadHop(*scheduler);
    about->show();
}

Task<void> showHowToPlay(Scheduler* scheduler, HowToPlayPanelController* howToPlay, Shared<bool> showAtLaunch) {
    co_await MainThreadHop(*scheduler);
    howToPlay->show(showAtLaunch);
}

// The result is taken by value, so it lives in the coroutine frame while the task waits for the
// hop.
Task<void> present(Scheduler* scheduler, CertificateController* certificate, ChallengeResult result) {
    co_await MainThreadHop(*scheduler);
    certificate->present(result);
}

}  // namespace

ApplicationClient liveApplicationClient(Scheduler& scheduler, AboutPanelController& about,
                                        HowToPlayPanelController& howToPlay) {
    Scheduler* loop = &scheduler;
    return ApplicationClient{
        [loop](URL url) { return openURL(loop, std::move(url)); },
        [loop] { return quit(loop); },
        [loop, panel = &about] { return showAbout(loop, panel); },
        [loop, panel = &howToPlay](Shared<bool> showAtLaunch) {
            return showHowToPlay(loop, panel, std::move(showAtLaunch));
        },
    };
}

CertificateClient liveCertificateClient(Scheduler& scheduler, CertificateController& certificate) {
    return CertificateClient{[loop = &scheduler, controller = &certificate](ChallengeResult result) {
        return present(loop, controller, result);
    }};
}

}  // namespace wraithly
