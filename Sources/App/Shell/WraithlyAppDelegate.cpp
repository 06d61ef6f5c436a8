/*
 * The constructor builds the store. Launch creates the menu, the tray controller and its item,
 * then sends AppDidLaunch. Terminate sends AppWillTerminate, then removes the item.
 */
#include "App/Shell/WraithlyAppDelegate.hpp"

#include <QMenu>

namespace wraithly {

WraithlyAppDelegate::WraithlyAppDelegate(Dependencies dependencies, Scheduler& scheduler,
                                         StatusItemController::Options statusItemOptions)
    : store_(WraithlyFeature::State(), WraithlyFeature(std::move(dependencies)).reducer(), scheduler),
      statusItemOptions_(std::move(statusItemOptions)) {}

WraithlyAppDelegate::~WraithlyAppDelegate() = default;

void WraithlyAppDelegate::applicationDidFinishLaunching() {
    // A repeated launch returns here, so the menu and item are made and AppDidLaunch sent only
    // once.
    if (statusItemController_) return;
    // menu_ is declared before the controller, so it is destroyed after the controller that holds
    // a reference to it.
    menu_ = std::make_unique<QMenu>();
    menu_->setTitle(QStringLiteral("Wraithly"));
    menu_->setObjectName(QStringLiteral("wraithly.menu"));
    auto controller = std::make_unique<StatusItemController>(*menu_, store_, statusItemOptions_);
    controller->installStatusItem();
    statusItemController_ = std::move(controller);
    store_.send(WraithlyFeature::Action::AppDidLaunch{});
}

void WraithlyAppDelegate::applicationWillTerminate() {
    store_.send(WraithlyFeature::Action::AppWillTerminate{});
    if (statusItemController_) statusItemController_->removeStatusItem();
}

}  // namespace wraithly
