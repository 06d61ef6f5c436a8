#pragma once

#include <QImage>

namespace wraithly {

// The application's icon at its largest size; a null image when the resources
// lack it, which the panels draw as nothing.
QImage applicationIcon();

}  // namespace wraithly
