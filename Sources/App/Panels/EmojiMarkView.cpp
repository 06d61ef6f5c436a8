#include "App/Panels/EmojiMarkView.hpp"

#include <cmath>

#include <QPainter>

#include "Overlay/Scene/EmojiPicture.hpp"

namespace wraithly {
namespace {

// The smallest rectangle holding every pixel that is not fully transparent.
QRect coveredRect(const QImage& image) {
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* line = reinterpret_cast<const QRgb*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if (qAlpha(line[x]) == 0) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    if (right < 0) return {};
    return QRect(QPoint(left, top), QPoint(right, bottom));
}

}  // namespace

QImage renderEmoji(const QString& text, int pixelSize, qreal devicePixelRatio) {
    const int scaled = std::max(1, static_cast<int>(std::lround(pixelSize * devicePixelRatio)));
    // Room for the glyph however far it reaches past its pixel size.
    const QImage canvas = emojiCanvas(text, scaled, scaled * 3);
    const QRect covered = coveredRect(canvas);
    if (covered.isEmpty()) return {};
    QImage glyph = canvas.copy(covered);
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
