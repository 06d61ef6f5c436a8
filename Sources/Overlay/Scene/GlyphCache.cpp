#include "Overlay/Scene/GlyphCache.hpp"

#include <QPainter>
#include <QString>

#include <cmath>
#include <cstdint>

#include "Overlay/Scene/GlyphPlacement.hpp"
#include "Picture/EmojiCanvas.hpp"
#include "Picture/PaintedBounds.hpp"
#include "Picture/PremultipliedPixels.hpp"

namespace wraithly {

GlyphCache::GlyphCache(double scale)
    : scale_(std::isfinite(scale) && scale > 0 ? scale : 1), box_(glyphBoxPixels(scale_)) {}

const Glyph& GlyphCache::glyph(const std::string& emoji, double saturation) {
    const bool grey = !(saturation >= 0.5);
    const auto key = std::make_pair(emoji, grey);
    if (const auto found = indices_.find(key); found != indices_.end()) return glyphs_[found->second];

    // The colour glyph first, so that the grey one is made from it.
    QImage image;
    PixelRect content;
    if (grey) {
        const Glyph& colour = glyph(emoji, 1);
        image = greyCopy(colour.image);
        content = colour.content;
    } else {
        image = render(emoji, content);
    }
    const std::size_t index = glyphs_.size();
    glyphs_.push_back(Glyph{index, std::move(image), content});
    indices_.emplace(key, index);
    return glyphs_.back();
}

QImage GlyphCache::render(const std::string& emoji, PixelRect& content) const {
    // Drawn on a larger scratch image, then the drawn pixels are centred in
    // the box: emoji must not be measured with font metrics, which report
    // nonsense for them.
    const int scratchSide = box_ * 2;
    const QImage scratch = emojiCanvas(QString::fromStdString(emoji),
                                       static_cast<int>(std::lround(glyphPixelSizePoints * scale_)), scratchSide);

    const std::optional<PixelRect> painted = paintedBounds(scratch);

    QImage image(box_, box_, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    content = PixelRect{};
    if (painted) {
        // A glyph larger than the box keeps its middle.
        const int width = std::min(painted->width, box_);
        const int height = std::min(painted->height, box_);
        const int left = painted->x + (painted->width - width) / 2;
        const int top = painted->y + (painted->height - height) / 2;
        content = PixelRect{(box_ - width) / 2, (box_ - height) / 2, width, height};
        QPainter painter(&image);
        painter.setCompositionMode(QPainter::CompositionMode_Source);
        painter.drawImage(QPoint((box_ - width) / 2, (box_ - height) / 2), scratch, QRect(left, top, width, height));
    }
    return image;
}

QImage greyCopy(const QImage& source) {
    return mapPremultipliedPixels(source, [](std::uint32_t p) {
        const std::uint32_t a = p >> 24;
        const double r = (p >> 16) & 0xff;
        const double g = (p >> 8) & 0xff;
        const double b = p & 0xff;
        // Premultiplied channels stay premultiplied: luma is linear in them.
        const auto luma = static_cast<std::uint32_t>(std::lround(0.299 * r + 0.587 * g + 0.114 * b));
        const std::uint32_t v = std::min(luma, a);
        return (a << 24) | (v << 16) | (v << 8) | v;
    });
}

}  // namespace wraithly
