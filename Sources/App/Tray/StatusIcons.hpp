#pragma once

#include <string>

#include <QIcon>

namespace wraithly {

// The images of the tray item and its menu, from the program's own pictures.
struct StatusIcons {
    // The tray icon: a small ghost, at 16, 22, 24, 32 and 48 pixels.
    static QIcon statusItemIcon();
    // The image a menu row names: "shield.fill", "circle.lefthalf.filled" or
    // "snowflake"; a null icon for any other name.
    static QIcon systemSymbolImage(const std::string& name);
};

}  // namespace wraithly
