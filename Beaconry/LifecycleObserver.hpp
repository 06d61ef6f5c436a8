#pragma once

#include <functional>
#include <memory>
#include <optional>

#include <QObject>

namespace beaconry {

// The application lifecycle moments the client counts.
enum class LifecycleNotification {
    didBecomeActive,  // the application became the active one
    didResignActive,  // it stopped being the active one
    willTerminate,    // it is about to quit
};

// Listens to one lifecycle notification of the running GUI application and
// calls `handler` for each. The library does not link Qt's GUI module, so it
// connects by signal name to QGuiApplication's applicationStateChanged and to
// aboutToQuit. Destroying the observer disconnects it.
class LifecycleObserver final : public QObject {
    Q_OBJECT

public:
    // None when the process has no GUI application object to listen to.
    static std::unique_ptr<LifecycleObserver> install(LifecycleNotification notification,
                                                      std::function<void()> handler);

private Q_SLOTS:
    void applicationStateChanged(Qt::ApplicationState state);
    void aboutToQuit();

private:
    LifecycleObserver(LifecycleNotification notification, std::function<void()> handler);

    LifecycleNotification notification_;
    std::function<void()> handler_;
    // Whether the application was last seen active; unknown until the first change.
    std::optional<bool> wasActive_;
};

}  // namespace beaconry
