/*
 * Renders emoji to cropped images and shows one, centred, in a fixed-size widget that draws it
 * again when the pixel ratio changes.
 */
#include "App/Panels/EmojiMarkView.hpp"

#include <cmath>

#include <QPainter>

#include "Picture/EmojiCanvas.hpp"
#include "Picture/PaintedBounds.hpp"

namespace wraithly {
QImage renderEmoji(const QString& text, int pixelSize, qreal devicePixelRatio) {
    // The pixel size in device pixels, at least 1: size 22 at ratio 2.0 gives 44.
    const int scaled = std::max(1, static_cast<int>(std::lround(pixelSize * devicePixelRatio)));
    // Room for the glyph however far it reaches past its pixel size.
    const QImage canvas = emojiCanvas(text, scaled, scaled * 3);
    const QRect covered = paintedQRect(canvas);
    if (covered.isEmpty()) return {};
    QImage glyph = canvas.copy(covered);
    // Setting the ratio makes deviceIndependentSize report points: a 44-pixel crop at 2.0 is 22
    // points.
    glyph.setDevicePixelRatio(devicePixelRatio);
    return glyph;
}

EmojiMarkView::EmojiMarkView(QString mark, int pixelSize, int width, QWidget* parent)
    : QWidget(parent), mark_(std::move(mark)), pixelSize_(pixelSize), glyph_(renderEmoji(mark_, pixelSize)) {
    // As tall as the pixel size, or as the glyph when it reaches further.
    setFixedSize(width, std::max(pixelSize, static_cast<int>(std::ceil(glyph_.deviceIndependentSize().height()))));
}

void EmojiMarkView::paintEvent(QPaintEvent*) {
    const qreal ratio = devicePixelRatioF();
    // The glyph is drawn again whenever the widget's ratio differs from it. A glyph that covers no
    // pixels stays null, and nothing is painted.
    if (glyph_.isNull() || glyph_.devicePixelRatio() != ratio) glyph_ = renderEmoji(mark_, pixelSize_, ratio);
    if (glyph_.isNull()) return;
    const QSizeF size = glyph_.deviceIndependentSize();
    QRectF target(QPointF(0, 0), size);
    target.moveCenter(QRectF(rect()).center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target.topLeft(), glyph_);
}

}  // namespace wraithly
