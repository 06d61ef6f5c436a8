#pragma once

#include <QImage>
#include <QPainter>
#include <QRegion>
#include <QTransform>

#include <cstdint>
#include <map>
#include <optional>
#include <vector>

#include "Overlay/XRender/OverlaySurface.hpp"

namespace wraithly::test_support {

// Draws an overlay into a premultiplied ARGB image with QPainter, from the
// same placements the X surface draws from: for tests and benchmarks without
// a display. It also tells what it was handed: the frames, and the images
// that a surface keeping copies of them would upload (a key, or a version of
// it, not seen before).
class ImageSurface final : public OverlaySurface {
public:
    // A fully transparent image of the given size in device pixels.
    ImageSurface(int width, int height) : image_(width, height, QImage::Format_ARGB32_Premultiplied) {
        image_.fill(Qt::transparent);
    }

    const QImage& image() const { return image_; }
    // The frames drawn so far.
    int frames() const { return frames_; }
    // The images a copying surface would have uploaded so far.
    int uploads() const { return uploads_; }

    void beginFrame(const std::vector<PixelRect>& dirty) override {
        painter_.emplace(&image_);
        painter_->setCompositionMode(QPainter::CompositionMode_Source);
        for (const PixelRect& r : dirty) painter_->fillRect(QRect(r.x, r.y, r.width, r.height), Qt::transparent);
        painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
        painter_->setRenderHint(QPainter::SmoothPixmapTransform);
    }

    void drawImage(const OverlayImage& image, int x, int y, const std::vector<PixelRect>& clip) override {
        if (!painter_) return;
        noteUpload(image);
        painter_->save();
        painter_->resetTransform();
        painter_->setClipRegion(regionOf(clip));
        painter_->drawImage(QPoint(x, y), image.image);
        painter_->restore();
    }

    void replaceWithImage(const OverlayImage& image, int x, int y, const std::vector<PixelRect>& clip) override {
        if (!painter_) return;
        painter_->setCompositionMode(QPainter::CompositionMode_Source);
        for (const PixelRect& r : clip) painter_->fillRect(QRect(r.x, r.y, r.width, r.height), Qt::transparent);
        painter_->setCompositionMode(QPainter::CompositionMode_SourceOver);
        drawImage(image, x, y, clip);
    }

    void drawGlyph(const Glyph& glyph, const GlyphPlacement& placement, const std::vector<PixelRect>& clip) override {
        if (!painter_) return;
        const GlyphTransform& t = placement.transform;
        painter_->save();
        painter_->resetTransform();
        painter_->setClipRegion(regionOf(clip));
        painter_->setTransform(QTransform(t.m11, t.m12, t.m21, t.m22, t.dx, t.dy));
        painter_->setOpacity(placement.opacity);
        painter_->drawImage(QPointF(0, 0), glyph.image);
        painter_->restore();
    }

    void endFrame() override {
        painter_.reset();
        ++frames_;
    }

    void forgetImage(std::uint64_t key) override { versions_.erase(key); }

private:
    static QRegion regionOf(const std::vector<PixelRect>& rects) {
        QRegion region;
        for (const PixelRect& r : rects) region += QRect(r.x, r.y, r.width, r.height);
        return region;
    }

    void noteUpload(const OverlayImage& image) {
        const auto [kept, added] = versions_.emplace(image.key, image.version);
        if (!added && kept->second == image.version) return;
        kept->second = image.version;
        ++uploads_;
    }

    QImage image_;
    std::optional<QPainter> painter_;
    int frames_ = 0;
    int uploads_ = 0;
    std::map<std::uint64_t, std::uint64_t> versions_;
};

}  // namespace wraithly::test_support
