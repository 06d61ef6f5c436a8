#pragma once

#include <cstdint>
#include <functional>

namespace wraithly {

// Qt's notifications that the screens changed, heard in one place: a screen
// added or removed, another primary screen, a screen's geometry changed (not
// its available geometry, which a panel or tray reserving space changes). On
// each, the display layout cached by currentDisplayLayout() is forgotten
// first, and only then is every subscriber called, in the order they
// subscribed: whatever a subscriber reads is the new layout, whichever was
// connected first.
//
// The application's screens are listened to from the first subscription or
// the first read of the current layout while a QGuiApplication exists (and
// again after a new one is made); without one nothing is heard. Main thread
// only.
class ScreenChangeSubscription {
public:
    // Calls `changed` after every screen change until the subscription goes.
    explicit ScreenChangeSubscription(std::function<void()> changed);
    // May be destroyed from inside its own call.
    ~ScreenChangeSubscription();
    ScreenChangeSubscription(const ScreenChangeSubscription&) = delete;
    ScreenChangeSubscription& operator=(const ScreenChangeSubscription&) = delete;

private:
    std::uint64_t id_;
};

// Starts listening to the application's screens when there is a
// QGuiApplication and nobody listens yet; nothing otherwise.
void listenForScreenChanges();

}  // namespace wraithly
