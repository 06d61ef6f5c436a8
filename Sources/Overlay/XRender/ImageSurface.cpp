/*
 * Draws overlay frames into an in-memory premultiplied ARGB image with QPainter instead of an X
 * window. beginFrame opens a painter on the image and clears the dirty rectangles, the draw calls
 * composite images and glyphs through that painter clipped to their rectangles, and endFrame
 * closes it. Draw calls made outside a beginFrame/endFrame pair do nothing.
 */
#include "Overlay/XRender/ImageSurface.hpp"

#include <QRegion>
#include <QTransform>

namespace wraithly {

namespace {

// Unions the rectangles, so overlapping clip rectangles cover their shared area once.
QRegion regionOf(const std::vector<PixelRect>& rects) {
    QRegion region;
    for (const PixelRect& r : rects) region += QRect(r.x, r.y, r.width, r.height);
    return region;
}

}  // namespace

ImageSurface::ImageSurface(int width, int height) : image_(width, height, QImage::Format_ARGB32_Premultiplied) {
    image_.fill(Qt::transparent);
}

void ImageSurface::beginFrame(const std::vector<PixelRect>& dirty) {
    // The painter stays open on the image until endFrame and is shared by every draw call of the
    // frame.
    painter_.emplace(&image_);
    // With SourceOver, filling with transparent would leave the pixels as they were. Source
    // replaces them, so the dirty rectangles really become empty.
    painter_->setCompositionMode(QPainter::CompositionMode_Source);
    for (const PixelRect& r : dirty) painter_->fillRect(QRect(r.x, r.y, r.width, r.height), Qt::transparent);
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    painter_->setRenderHint(QPainter::SmoothPixmapTransform);
}

void ImageSurface::drawImage(const OverlayImage& image, int x, int y, const std::vector<PixelRect>& clip) {
    if (!painter_) return;
    painter_->save();
    // Inside save/restore, so the glyph transform or any other state from an earlier call never
    // shifts this image.
    painter_->resetTransform();
    painter_->setClipRegion(regionOf(clip));
    painter_->drawImage(QPoint(x, y), image.image);
    painter_->restore();
}

void ImageSurface::replaceWithImage(const OverlayImage& image, int x, int y, const std::vector<PixelRect>& clip) {
    if (!painter_) return;
    painter_->setCompositionMode(QPainter::CompositionMode_Source);
    // Clears the clip rectangles first, so transparent parts of the image leave transparency
    // rather than the old pixels.
    for (const PixelRect& r : clip) painter_->fillRect(QRect(r.x, r.y, r.width, r.height), Qt::transparent);
    painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
    drawImage(image, x, y, clip);
}

void ImageSurface::drawGlyph(const Glyph& glyph, const GlyphPlacement& placement, const std::vector<PixelRect>& clip) {
    if (!painter_) return;
    const GlyphTransform& t = placement.transform;
    painter_->save();
    painter_->resetTransform();
    painter_->setClipRegion(regionOf(clip));
    // QTransform takes its arguments in the same order as the GlyphTransform fields, so the
    // glyph's origin lands at (dx, dy).
    painter_->setTransform(QTransform(t.m11, t.m12, t.m21, t.m22, t.dx, t.dy));
    painter_->setOpacity(placement.opacity);
    painter_->drawImage(QPointF(0, 0), glyph.image);
    painter_->restore();
}

// Destroying the painter ends painting, so image() then holds the finished frame.
void ImageSurface::endFrame() { painter_.reset(); }

}  // namespace wraithly
