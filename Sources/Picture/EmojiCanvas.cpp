/*
 * Renders one emoji centred in a transparent square with QPainter, using a font picked by family
 * name and a pixel size.
 */
#include "Picture/EmojiCanvas.hpp"

#include <QFont>
#include <QPainter>

namespace wraithly {

namespace {

QFont emojiFont(int pixelSize) {
    QFont font(QStringLiteral("Noto Color Emoji"));
    font.setPixelSize(pixelSize);
    return font;
}

}  // namespace

QImage emojiCanvas(const QString& emoji, int pixelSize, int side) {
    QImage canvas(side, side, QImage::Format_ARGB32_Premultiplied);
    canvas.fill(Qt::transparent);
    {
        // The painter lives in its own block so that painting has ended before the canvas is
        // returned.
        QPainter painter(&canvas);
        painter.setFont(emojiFont(pixelSize));
        // The pen only colours glyphs the font holds in monochrome; colour glyphs keep their own
        // colours.
        painter.setPen(Qt::white);
        painter.drawText(QRect(0, 0, side, side), Qt::AlignCenter, emoji);
    }
    return canvas;
}

}  // namespace wraithly
