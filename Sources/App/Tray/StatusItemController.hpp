#pragma once

// The tray room: StatusItemController (the status item and its menu), StatusMenuContent and
// StatusMenuSnapshot (what the menu shows), StatusMenuCommand (what a row does), StatusIcons.

#include <chrono>
#include <functional>
#include <memory>

#include "App/Tray/StatusMenuCommand.hpp"
#include "App/Tray/StatusMenuSnapshot.hpp"
#include "Features/WraithlyStore.hpp"
#include "Model/Locale.hpp"

class QAction;
class QMenu;
class QMessageBox;
class QObject;
class QSystemTrayIcon;
class QTimer;

namespace wraithly {

// The program's tray icon and the menu behind it. The menu holds no state of
// its own: each time it is about to open, it is rebuilt from a fresh
// StatusMenuSnapshot of the store's state, and choosing a row sends that
// row's command to the store. A right click opens the menu, and so does a left
// click (an XEmbed tray icon only reports that one as a trigger, and a
// StatusNotifierItem host, which draws the exported menu itself on a right
// click, reports it as an activation). Main thread only.
class StatusItemController {
public:
    struct Options {
        // How long a tray may take to appear before the user is told, once,
        // that there is none. An icon that docks later still shows.
        std::chrono::milliseconds trayGracePeriod{10'000};
        // Whether the desktop has a system tray now.
        std::function<bool()> isTrayAvailable;
        // The user's locale, read at every rebuild (for the points text).
        std::function<Locale()> locale;

        // The desktop's tray and the system locale.
        static Options standard();
    };

    StatusItemController(QMenu& menu, WraithlyStore& store, Options options = Options::standard());
    ~StatusItemController();
    StatusItemController(const StatusItemController&) = delete;
    StatusItemController& operator=(const StatusItemController&) = delete;

    // Shows the tray icon with its menu and builds the menu once; a second
    // call while installed adds nothing.
    void installStatusItem();
    // Takes the tray icon away, when there is one.
    void removeStatusItem();
    // Replaces the menu's rows with rows made from a fresh snapshot.
    void rebuildMenu();
    // Sends the command's action to the store at once.
    void send(const StatusMenuCommand& command);
    // One menu entry for a row (owned by the menu, not yet added to it).
    QAction* makeMenuItem(const StatusMenuSnapshot::Item& item);

    QMenu& menu() const { return *menu_; }
    // None before installStatusItem() and after removeStatusItem().
    QSystemTrayIcon* statusItem() const { return statusItem_.get(); }

private:
    void addSectionHeader(const std::string& title);
    void openMenuAtPointer();
    void checkTrayAfterGracePeriod();

    QMenu* menu_;
    WraithlyStore* store_;
    Options options_;
    // Receiver of this controller's connections: they end with it.
    std::unique_ptr<QObject> context_;
    std::unique_ptr<QSystemTrayIcon> statusItem_;
    std::unique_ptr<QTimer> graceTimer_;
    // The "no tray" message, once it has been shown.
    std::unique_ptr<QMessageBox> missingTrayNotice_;
};

}  // namespace wraithly
