/*
 * Both icons are loaded from the bundled assets by name; nothing is drawn here.
 */
#include "App/Style/ApplicationIcon.hpp"

#include "Assets/WraithlyAssets.hpp"

namespace wraithly {

QImage applicationIcon() { return assetImage(QStringLiteral("AppIcon-256")); }

QIcon applicationWindowIcon() { return assetIcon(QStringLiteral("AppIcon")); }

}  // namespace wraithly
