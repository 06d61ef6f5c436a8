/*
 * Builds each text style's font from the application font by one scale factor per style.
 * textStyleFont scales whichever size the font was set by, points or pixels. textStylePixelSize
 * scales the font's actual pixel size, for fonts that are set in pixels.
 */
#include "App/Style/TextStyle.hpp"

#include <cmath>

#include <QApplication>
#include <QFontInfo>

namespace wraithly {
namespace {

double scale(TextStyle style) {
    switch (style) {
    case TextStyle::largeTitle: return 2.0;
    case TextStyle::title: return 1.7;
    case TextStyle::title2: return 1.3;
    case TextStyle::title3: return 1.15;
    case TextStyle::headline: return 1.0;
    case TextStyle::body: return 1.0;
    case TextStyle::callout: return 0.92;
    }
    // This line is reached only for a value outside the listed cases, and such a style keeps the
    // application's size.
    return 1.0;
}

}  // namespace

QFont textStyleFont(TextStyle style, bool bold) {
    QFont font = QApplication::font();
    const double factor = scale(style);
    if (font.pointSizeF() > 0) {
        font.setPointSizeF(font.pointSizeF() * factor);
    } else if (font.pixelSize() > 0) {
        // Example: a 12-pixel application font as title becomes lround(20.4) = 20 pixels.
        font.setPixelSize(static_cast<int>(std::lround(font.pixelSize() * factor)));
    }
    font.setBold(bold || style == TextStyle::headline);
    return font;
}

int textStylePixelSize(TextStyle style) {
    const double base = QFontInfo(QApplication::font()).pixelSize();
    return static_cast<int>(std::lround(base * scale(style)));
}

}  // namespace wraithly
