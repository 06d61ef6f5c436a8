#pragma once

// The panels room: PanelWindow (the window a panel lives in), the About and How-to-Play panels'
// content, views and controllers, BuildInformation (the information dictionary the About panel shows),
// and their parts (PanelLabel, IconView, EmojiMarkView).

#include <memory>

#include <QDialog>
#include <QString>

namespace wraithly {

class X11Connection;

// Builds a panel around a view: a dialog window with a title and a close
// button only, a dark palette, the given identifier as its object name, the
// view filling it, a fixed width and the height the view needs at that
// width, centred on the primary screen. The panel is not shown yet and is
// kept (not deleted) when closed.
std::unique_ptr<QDialog> makePanelWindow(QWidget* view, const QString& title, const QString& identifier, int width);

// Shows a panel and brings it to the front, then, once the event loop has
// finished the work in hand, activates it when it still exists. A panel
// already open on another desktop is moved to the user's first, keeping its
// place (through `connection`, when Qt shows it on X11); a minimised one is
// restored.
void bringPanelForward(X11Connection& connection, QWidget* panel);

}  // namespace wraithly
