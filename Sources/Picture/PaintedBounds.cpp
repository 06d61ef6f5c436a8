/*
 * Finds the bounding box of the pixels whose alpha exceeds a threshold by visiting every pixel
 * once, and gives it as a PixelRect or a QRect.
 */
#include "Picture/PaintedBounds.hpp"

#include <algorithm>
#include <cstdint>

namespace wraithly {

std::optional<PixelRect> paintedBounds(const QImage& picture, int alphaAbove) {
    if (picture.isNull()) return std::nullopt;
    // Alpha in the top byte of each pixel.
    const bool argb =
        picture.format() == QImage::Format_ARGB32 || picture.format() == QImage::Format_ARGB32_Premultiplied;
    // Other formats are converted so that each pixel can be read as one 32-bit word; ARGB images
    // are used as they are.
    const QImage image = argb ? picture : picture.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    // A negative threshold counts as 0, so any pixel with nonzero alpha is counted.
    const auto threshold = static_cast<std::uint32_t>(std::max(alphaAbove, 0));
    int left = image.width(), top = image.height(), right = -1, bottom = -1;
    for (int y = 0; y < image.height(); ++y) {
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            if ((row[x] >> 24) <= threshold) continue;
            left = std::min(left, x);
            right = std::max(right, x);
            top = std::min(top, y);
            bottom = std::max(bottom, y);
        }
    }
    // right stays -1 when no pixel passed, as for a fully transparent image.
    if (right < 0) return std::nullopt;
    // The edges found are inclusive, hence the + 1: a single pixel at (3, 4) gives (3, 4, 1, 1).
    return PixelRect{left, top, right - left + 1, bottom - top + 1};
}

QRect paintedQRect(const QImage& image, int alphaAbove) {
    const std::optional<PixelRect> painted = paintedBounds(image, alphaAbove);
    return painted ? QRect(painted->x, painted->y, painted->width, painted->height) : QRect();
}

}  // namespace wraithly
