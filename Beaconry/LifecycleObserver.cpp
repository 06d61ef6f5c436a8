/*
 * Turns Qt application signals into one of the three lifecycle notifications. install connects an
 * observer by signal name: aboutToQuit for termination, applicationStateChanged for the other two.
 * The state slot keeps wasActive_ between calls so that resigning fires only when leaving the
 * active state. The owner controls how long the connection lasts by keeping or destroying the
 * returned observer.
 */
#include "Beaconry/LifecycleObserver.hpp"

#include <QCoreApplication>

namespace beaconry {

LifecycleObserver::LifecycleObserver(LifecycleNotification notification, std::function<void()> handler)
    : notification_(notification), handler_(std::move(handler)) {}

std::unique_ptr<LifecycleObserver> LifecycleObserver::install(LifecycleNotification notification,
                                                              std::function<void()> handler) {
    QCoreApplication* app = QCoreApplication::instance();
    // The class is checked by name, so a plain QCoreApplication gives none.
    if (!app || !app->inherits("QGuiApplication")) return nullptr;
    std::unique_ptr<LifecycleObserver> observer(new LifecycleObserver(notification, std::move(handler)));
    // String-based connects are resolved at run time and return false when the signal or slot is
    // not found.
    const bool connected = notification == LifecycleNotification::willTerminate
                               ? QObject::connect(app, SIGNAL(aboutToQuit()), observer.get(), SLOT(aboutToQuit()))
                               : QObject::connect(app, SIGNAL(applicationStateChanged(Qt::ApplicationState)),
                                                  observer.get(), SLOT(applicationStateChanged(Qt::ApplicationState)));
    if (!connected) return nullptr;
    return observer;
}

void LifecycleObserver::applicationStateChanged(Qt::ApplicationState state) {
    const bool active = state == Qt::ApplicationActive;
    // Qt reports only real changes; before the first one, the previous state
    // is unknown and a change away from active counts as resigning.
    const bool wasActive = wasActive_.value_or(!active);
    wasActive_ = active;
    if (notification_ == LifecycleNotification::didBecomeActive && active) handler_();
    if (notification_ == LifecycleNotification::didResignActive && !active && wasActive) handler_();
}

void LifecycleObserver::aboutToQuit() {
    // Only the willTerminate observer is connected to aboutToQuit, so this check matches only that
    // notification.
    if (notification_ == LifecycleNotification::willTerminate) handler_();
}

}  // namespace beaconry
