/*
 * Maps the tray and menu image names to the program's packaged asset icons. An unknown name gets a
 * null icon, so the caller can tell that there is no picture.
 */
#include "App/Tray/StatusIcons.hpp"

#include "Assets/WraithlyAssets.hpp"

namespace wraithly {

QIcon StatusIcons::statusItemIcon() { return assetIcon(QStringLiteral("StatusItemIcon")); }

QIcon StatusIcons::systemSymbolImage(const std::string& name) {
    if (name == "shield.fill") return assetIcon(QStringLiteral("MenuShield"));
    if (name == "circle.lefthalf.filled") return assetIcon(QStringLiteral("MenuFade"));
    if (name == "snowflake") return assetIcon(QStringLiteral("MenuFreeze"));
    return QIcon();
}

}  // namespace wraithly
