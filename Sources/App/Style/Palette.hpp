#pragma once

// The style room: Palette (colours and the dark widget palette), TextStyle, PanelBackground,
// ApplicationIcon, Localized (the shell's texts).

#include <QColor>
#include <QPalette>

namespace wraithly {

// The five colours the panels and the certificate share, in sRGB at full opacity.
struct Palette {
    static QColor night() { return QColor(22, 8, 34); }
    static QColor purple() { return QColor(48, 18, 72); }
    static QColor green() { return QColor(112, 255, 24); }
    static QColor orange() { return QColor(255, 133, 0); }
    static QColor ghostWhite() { return QColor(247, 247, 242); }
};

// The dark colour scheme of the panels and the certificate window, whatever
// the desktop's theme, for the controls that keep their default colours: the
// window in the night colour, light text, buttons a lighter purple.
QPalette darkPalette();

}  // namespace wraithly
