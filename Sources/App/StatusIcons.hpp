#pragma once

#include <string>

#include <QIcon>

namespace wraithly {

// The images of the tray item and its menu, drawn by the program itself.
struct StatusIcons {
    // The tray icon: a small ghost, at 16, 22, 24, 32 and 48 pixels.
    static QIcon statusItemIcon();
    // The image a menu row names: "shield.fill", "circle.lefthalf.filled" or
    // "snowflake", in the palette's text colour; a null icon for any other name.
    static QIcon systemSymbolImage(const std::string& name);
};

}  // namespace wraithly
