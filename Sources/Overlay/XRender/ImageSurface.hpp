#pragma once

#include <QImage>
#include <QPainter>

#include <optional>

#include "Overlay/XRender/OverlaySurface.hpp"

namespace wraithly {

// Draws an overlay into a premultiplied ARGB image with QPainter, from the
// same placements the X path uses: for tests and benchmarks without a display.
class ImageSurface final : public OverlaySurface {
public:
    // A fully transparent image of the given size in device pixels.
    ImageSurface(int width, int height);

    const QImage& image() const { return image_; }

    void beginFrame(const std::vector<PixelRect>& dirty) override;
    void drawImage(const OverlayImage& image, int x, int y, const std::vector<PixelRect>& clip) override;
    void replaceWithImage(const OverlayImage& image, int x, int y, const std::vector<PixelRect>& clip) override;
    void drawGlyph(const Glyph& glyph, const GlyphPlacement& placement, const std::vector<PixelRect>& clip) override;
    void endFrame() override;
    void forgetImage(std::uint64_t) override {}

private:
    QImage image_;
    std::optional<QPainter> painter_;
};

}  // namespace wraithly
