#pragma once

#include <QImage>

namespace wraithly {

// Where the application's icon lives among the program's resources.
inline constexpr const char* applicationIconPath = ":/Wraithly/AppIcon.png";

// The application's icon; a null image when the resources lack it, which the
// panels draw as nothing.
QImage applicationIcon();

}  // namespace wraithly
