/*
 * Creates the About panel lazily on the first show, then on every show hands it, with the X11
 * connection, to bringPanelForward.
 */
#include "App/Panels/AboutPanelController.hpp"

#include "App/Panels/AboutPanelView.hpp"
#include "App/Style/ApplicationIcon.hpp"
#include "App/Panels/PanelWindow.hpp"

namespace wraithly {

void AboutPanelController::show() {
    if (!window_) window_ = makeWindow(AboutPanelContent::fromBuild(), applicationIcon());
    bringPanelForward(connection_, window_.get());
}

std::unique_ptr<QDialog> AboutPanelController::makeWindow(const AboutPanelContent& content, const QImage& icon) {
    auto* view = new AboutPanelView(icon, content);
    // The view is passed with a fixed title, the window's object name and the view's 420-point
    // width.
    return makePanelWindow(view, QStringLiteral("About Wraithly"), QStringLiteral("wraithly.about.window"),
                           AboutPanelView::width);
}

}  // namespace wraithly
