#pragma once

#include <QFont>

namespace wraithly {

// The text styles of the panels, sized relative to the application font:
// body is the application font itself, headline the same in bold, and the
// others scaled from it.
enum class TextStyle { largeTitle, title, title2, title3, headline, body, callout };

// The font of a style, from the application's font; bold on request.
QFont textStyleFont(TextStyle style, bool bold = false);

// The size of a style's font in pixels (for the colour emoji font, which is
// set by pixel size).
int textStylePixelSize(TextStyle style);

}  // namespace wraithly
