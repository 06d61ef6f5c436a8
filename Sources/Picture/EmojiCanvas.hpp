#pragma once

#include <QImage>
#include <QString>

namespace wraithly {

// Colour emoji as the overlay's creatures, the panels' marks and the
// certificate's ghost are drawn: in the font family "Noto Color Emoji" named
// explicitly (Qt 6.4 ignores U+FE0F when it picks a font, and other fonts hold
// monochrome forms of some emoji), at a size in pixels (a point size draws
// them larger than asked). Emoji are never measured with font metrics, which
// report nonsense for them: a caller finds what was drawn from the pixels.

// A transparent premultiplied ARGB square `side` pixels wide with the emoji
// drawn in it, centred; a glyph the font holds only in monochrome is white.
// Needs a QGuiApplication (the offscreen platform is enough). Main thread
// only.
QImage emojiCanvas(const QString& emoji, int pixelSize, int side);

}  // namespace wraithly
