#include "App/Panels/HowToPlayPanelController.hpp"

#include "App/Panels/PanelWindow.hpp"

namespace wraithly {

void HowToPlayPanelController::show(Shared<bool> showAtLaunch) {
    if (!window_) {
        // The panel lives inside this controller and dies with it, so "Done"
        // never reaches a controller that is gone.
        auto* view = new HowToPlayView(std::move(showAtLaunch), [this] { close(); });
        window_ = makeWindow(view);
    }
    bringPanelForward(connection_, window_.get());
}

void HowToPlayPanelController::close() {
    if (window_) window_->close();
}

std::unique_ptr<QDialog> HowToPlayPanelController::makeWindow(HowToPlayView* view) {
    return makePanelWindow(view, QStringLiteral("How to Play Wraithly"), QStringLiteral("wraithly.howToPlay.window"),
                           HowToPlayView::width);
}

}  // namespace wraithly
