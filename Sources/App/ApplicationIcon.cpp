/*
 * Loads the icon image from the path held in applicationIconPath.
 */
#include "App/ApplicationIcon.hpp"

#include <QString>

namespace wraithly {

QImage applicationIcon() { return QImage(QString::fromLatin1(applicationIconPath)); }

}  // namespace wraithly
