/*
 * Puts the tray icon on screen and keeps its menu in step with the store. Each opening clears the
 * menu and rebuilds its rows from a StatusMenuSnapshot, and each row's triggered signal sends its
 * command's action to the store. All connections go to context_, so they end when the controller
 * is destroyed. Installing also starts a single-shot grace timer. If no tray exists when it fires,
 * a non-modal notice offers to quit or keep running.
 */
#include "App/Tray/StatusItemController.hpp"

#include <QAction>
#include <QCursor>
#include <QFont>
#include <QMenu>
#include <QMessageBox>
#include <QPushButton>
#include <QSystemTrayIcon>
#include <QTimer>

#include "App/Tray/StatusIcons.hpp"
#include "Clients/Live/LiveLocale.hpp"

namespace wraithly {

namespace {

// Menu texts treat "&" as a mnemonic marker; a doubled one shows as itself.
QString menuText(const std::string& title) {
    // Example: "Stop Challenge & Get Certificate…" becomes "Stop Challenge && Get Certificate…",
    // which the menu shows with one ampersand instead of underlining the next letter.
    return QString::fromStdString(title).replace(QLatin1Char('&'), QLatin1String("&&"));
}

}  // namespace

StatusItemController::Options StatusItemController::Options::standard() {
    Options options;
    options.isTrayAvailable = [] { return QSystemTrayIcon::isSystemTrayAvailable(); };
    options.locale = systemLocale;
    return options;
}

StatusItemController::StatusItemController(QMenu& menu, WraithlyStore& store, Options options)
    : menu_(&menu), store_(&store), options_(std::move(options)), context_(std::make_unique<QObject>()) {
    // Empty functions passed in Options fall back to the standard ones, so the later calls to
    // isTrayAvailable() and locale() never reach an empty std::function.
    if (!options_.isTrayAvailable) options_.isTrayAvailable = Options::standard().isTrayAvailable;
    if (!options_.locale) options_.locale = systemLocale;
    // Every opening shows the state of that moment.
    QObject::connect(menu_, &QMenu::aboutToShow, context_.get(), [this] { rebuildMenu(); });
}

StatusItemController::~StatusItemController() = default;

void StatusItemController::installStatusItem() {
    // A second call returns here, so no second icon, connection or timer is made.
    if (statusItem_) return;

    statusItem_ = std::make_unique<QSystemTrayIcon>(StatusIcons::statusItemIcon());
    statusItem_->setObjectName(QStringLiteral("wraithly.statusItem"));
    statusItem_->setToolTip(QStringLiteral("Wraithly"));
    statusItem_->setContextMenu(menu_);
    QObject::connect(statusItem_.get(), &QSystemTrayIcon::activated, context_.get(),
                     [this](QSystemTrayIcon::ActivationReason reason) {
                         if (reason == QSystemTrayIcon::Trigger) openMenuAtPointer();
                     });
    statusItem_->show();
    // The menu gets its rows now as well, before any aboutToShow has fired.
    rebuildMenu();

    // A check starts only when none is pending and no notice has been made yet, so the user is
    // told at most once.
    if (!graceTimer_ && !missingTrayNotice_) {
        graceTimer_ = std::make_unique<QTimer>();
        graceTimer_->setSingleShot(true);
        QObject::connect(graceTimer_.get(), &QTimer::timeout, context_.get(), [this] { checkTrayAfterGracePeriod(); });
        graceTimer_->start(options_.trayGracePeriod);
    }
}

void StatusItemController::removeStatusItem() {
    if (!statusItem_) return;
    statusItem_->hide();
    statusItem_.reset();
    // Dropping the timer cancels a pending tray check, so no notice appears after the icon has
    // been removed.
    graceTimer_.reset();
}

void StatusItemController::rebuildMenu() {
    const StatusMenuSnapshot snapshot(store_->state(), options_.locale());
    // The previous rows are actions parented to the menu, so clear() deletes them together with
    // their triggered connections.
    menu_->clear();
    for (const auto& element : snapshot.elements) {
        if (auto item = std::get_if<StatusMenuSnapshot::Item>(&element)) {
            menu_->addAction(makeMenuItem(*item));
        } else if (auto header = std::get_if<StatusMenuSnapshot::SectionHeader>(&element)) {
            addSectionHeader(header->title);
        } else {
            menu_->addSeparator();
        }
    }
}

void StatusItemController::addSectionHeader(const std::string& title) {
    // A menu that Qt exports over D-Bus (com.canonical.dbusmenu), for a
    // StatusNotifierItem host to draw, loses a section's title: only its
    // separator goes out. There the header is a disabled row of its own; a
    // menu that Qt draws itself keeps the styled section.
    if (!menu_->platformMenu()) {
        menu_->addSection(QString::fromStdString(title));
        return;
    }
    // Bold where Qt draws the menu (a left click opens it at the pointer).
    QAction* row = menu_->addAction(menuText(title));
    // The header is disabled and has no triggered connection, so choosing it does nothing.
    row->setEnabled(false);
    QFont font = row->font();
    font.setBold(true);
    row->setFont(font);
}

QAction* StatusItemController::makeMenuItem(const StatusMenuSnapshot::Item& item) {
    auto* action = new QAction(menuText(item.title), menu_);
    action->setObjectName(QString::fromStdString(item.accessibilityIdentifier));
    // Rows without a command come out disabled; the points line and the waiting line are shown
    // this way.
    action->setEnabled(item.isEnabled());
    // Only the selected row is checkable, so the unselected frequency rows show no check indicator
    // at all.
    action->setCheckable(item.isSelected);
    action->setChecked(item.isSelected);
    if (item.command) {
        QObject::connect(action, &QAction::triggered, context_.get(),
                         [this, command = *item.command] { send(command); });
    }
    if (item.systemImage) {
        const QIcon image = StatusIcons::systemSymbolImage(*item.systemImage);
        // An image name with no matching asset leaves the row without an icon.
        if (!image.isNull()) {
            action->setIcon(image);
            action->setIconVisibleInMenu(true);
        }
    }
    return action;
}

void StatusItemController::send(const StatusMenuCommand& command) { store_->send(command.action()); }

void StatusItemController::openMenuAtPointer() {
    // A click while the menu is already open does not reopen it at a new place.
    if (menu_->isVisible()) return;
    menu_->popup(QCursor::pos());
}

void StatusItemController::checkTrayAfterGracePeriod() {
    graceTimer_.reset();
    // A tray that exists by the end of the period means no notice; the check is not repeated.
    if (missingTrayNotice_ || options_.isTrayAvailable()) return;
    // The notice lives as long as the controller, and its presence stops later installs from
    // starting another check.
    missingTrayNotice_ = std::make_unique<QMessageBox>();
    QMessageBox& notice = *missingTrayNotice_;
    notice.setObjectName(QStringLiteral("wraithly.noTray"));
    notice.setWindowTitle(QStringLiteral("Wraithly"));
    notice.setIcon(QMessageBox::Information);
    notice.setText(QStringLiteral("No system tray was found, so the Wraithly menu cannot be shown."));
    notice.setInformativeText(
        QStringLiteral("The haunting goes on. If a tray appears later, the icon shows up "
                       "there by itself."));
    QPushButton* quit = notice.addButton(QStringLiteral("Quit Wraithly"), QMessageBox::DestructiveRole);
    QPushButton* keep = notice.addButton(QStringLiteral("Keep Running"), QMessageBox::AcceptRole);
    notice.setDefaultButton(keep);
    // Escape and the window manager's close button choose Keep Running: the
    // notice closes and the program goes on.
    notice.setEscapeButton(keep);
    QObject::connect(quit, &QPushButton::clicked, context_.get(),
                     [this] { send(StatusMenuCommand::QuitButtonTapped{}); });
    // Non-modal and shown without exec(), so the event loop and the game keep running behind it.
    notice.setModal(false);
    notice.show();
}

}  // namespace wraithly
