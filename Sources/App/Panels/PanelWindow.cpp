#include "App/Panels/PanelWindow.hpp"

#include <QGuiApplication>
#include <QPointer>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

#include "App/Style/Palette.hpp"
#include "Platform/WindowDesktop.hpp"

namespace wraithly {
namespace {

// The height a widget needs at a width: its height-for-width when its
// layout wraps text, its size hint otherwise.
int heightAtWidth(QWidget* widget, int width) {
    const int height = widget->hasHeightForWidth() ? widget->heightForWidth(width) : -1;
    return height > 0 ? height : widget->sizeHint().height();
}

// Moves a panel that is on screen to the user's desktop; only Qt's X11
// platform shows it as an X window the window manager moves.
void movePanelToCurrentDesktop(X11Connection& connection, const QWidget& panel) {
    if (QGuiApplication::platformName() != QStringLiteral("xcb") || !panel.isWindow() || !panel.internalWinId()) {
        return;
    }
    moveToCurrentDesktop(connection, static_cast<xcb_window_t>(panel.internalWinId()));
}

}  // namespace

std::unique_ptr<QDialog> makePanelWindow(QWidget* view, const QString& title, const QString& identifier, int width) {
    auto panel = std::make_unique<QDialog>(
        nullptr, Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowCloseButtonHint);
    panel->setObjectName(identifier);
    panel->setWindowTitle(title);
    panel->setPalette(darkPalette());
    panel->setAutoFillBackground(true);
    panel->setAttribute(Qt::WA_DeleteOnClose, false);
    panel->setSizeGripEnabled(false);

    auto* layout = new QVBoxLayout(panel.get());
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(view);
    layout->activate();

    panel->setFixedSize(width, heightAtWidth(panel.get(), width));

    // Placed once here; an explicit position also keeps a later show from
    // centring the panel again, so it comes back where the user left it.
    if (QScreen* screen = QGuiApplication::primaryScreen()) {
        QRect frame(QPoint(0, 0), panel->size());
        frame.moveCenter(screen->availableGeometry().center());
        panel->move(frame.topLeft());
    }
    return panel;
}

void bringPanelForward(X11Connection& connection, QWidget* panel) {
    // A panel still open on another desktop comes to the user's, where it
    // was; a minimised one comes back.
    if (panel->isVisible()) movePanelToCurrentDesktop(connection, *panel);
    if (panel->windowState() & Qt::WindowMinimized) {
        panel->setWindowState(panel->windowState() & ~Qt::WindowMinimized);
    }
    panel->show();
    panel->raise();
    QPointer<QWidget> weak(panel);
    QTimer::singleShot(0, panel, [weak] {
        if (!weak) return;
        weak->activateWindow();
        weak->raise();
    });
}

}  // namespace wraithly
