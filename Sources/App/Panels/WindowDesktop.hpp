#pragma once

class QWidget;

namespace wraithly {

// Asks the window manager to move a top-level window that is on screen to the
// desktop (workspace) the user is on, keeping its place there. Does nothing
// when the window is already there, is on every desktop, has not been
// managed yet, or the platform is not X11 with an EWMH window manager. Waits
// until the X server has passed the request on, so that what Qt asks next
// (mapping, raising, activating) reaches the window manager after it. Main
// thread only.
void moveToCurrentDesktop(const QWidget& window);

}  // namespace wraithly
