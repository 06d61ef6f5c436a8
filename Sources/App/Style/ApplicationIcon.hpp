#pragma once

#include <QIcon>
#include <QImage>

namespace wraithly {

// The application's icon at its largest size; a null image when the resources
// lack it, which the panels draw as nothing.
QImage applicationIcon();

// The application's icon at every generated size, for the windows' title bars
// and the window manager's switchers (_NET_WM_ICON); empty when the resources
// lack it.
QIcon applicationWindowIcon();

}  // namespace wraithly
