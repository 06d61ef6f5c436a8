/*
 * Draws into a window's picture on the server, one request per call. beginFrame drops any clip and
 * fills the dirty rectangles with transparent black. Each drawImage, replaceWithImage or drawGlyph
 * then sets or clears the target's clip and sends one composite, and endFrame flushes the
 * connection so the buffered requests reach the server. clipped_ follows the clip state so that
 * clearing an unclipped target costs no request. Images are kept per key with the version last
 * uploaded, while glyph pictures and opacity masks come from the shared XRenderContext.
 */
#include "Overlay/XRender/XRenderSurface.hpp"

#include <algorithm>
#include <cmath>
#include <cstdint>

#include "Overlay/XRender/XRenderContext.hpp"
#include "Platform/X11Connection.hpp"

namespace wraithly {

// Empty rectangles are dropped, and the rest are clamped before the narrowing casts: x 40000
// becomes 32767 and a width of 70000 becomes 65535.
void toXRectangles(const std::vector<PixelRect>& rects, std::vector<xcb_rectangle_t>& out) {
    out.clear();
    for (const PixelRect& r : rects) {
        if (r.isEmpty()) continue;
        out.push_back(xcb_rectangle_t{static_cast<std::int16_t>(std::clamp(r.x, -32768, 32767)),
                                      static_cast<std::int16_t>(std::clamp(r.y, -32768, 32767)),
                                      static_cast<std::uint16_t>(std::min(r.width, 65535)),
                                      static_cast<std::uint16_t>(std::min(r.height, 65535))});
    }
}

XRenderSurface::XRenderSurface(XRenderContext& context, xcb_render_picture_t target)
    : context_(context), target_(target) {}

// The rectangles are given with clip origin (0, 0), so they stay in the target's own coordinates;
// rectangles_ is reused as scratch space across calls.
void XRenderSurface::setClip(const std::vector<PixelRect>& rects) {
    clipped_ = true;
    toXRectangles(rects, rectangles_);
    xcb_render_set_picture_clip_rectangles(context_.connection().connection(), target_, 0, 0,
                                           static_cast<std::uint32_t>(rectangles_.size()), rectangles_.data());
}

// Setting the clip mask to None makes the whole picture drawable again.
void XRenderSurface::clearClip() {
    if (!clipped_) return;
    clipped_ = false;
    const std::uint32_t none[] = {XCB_NONE};
    xcb_render_change_picture(context_.connection().connection(), target_, XCB_RENDER_CP_CLIP_MASK, none);
}

// The clip is dropped first so that the fill reaches every dirty rectangle; Src with an all-zero
// colour writes transparent pixels instead of blending, which erases what the last frame left
// there.
void XRenderSurface::beginFrame(const std::vector<PixelRect>& dirty) {
    clearClip();
    toXRectangles(dirty, rectangles_);
    xcb_render_fill_rectangles(context_.connection().connection(), XCB_RENDER_PICT_OP_SRC, target_,
                               xcb_render_color_t{0, 0, 0, 0}, static_cast<std::uint32_t>(rectangles_.size()),
                               rectangles_.data());
}

// operator[] makes an entry with version 0 and no picture for a new key; the upload happens when
// the version differs or the ServerPicture holds no picture yet, so a new key uploads even at
// version 0.
xcb_render_picture_t XRenderSurface::pictureOf(const OverlayImage& image) {
    KeptImage& kept = images_[image.key];
    if (!kept.picture) kept.picture = std::make_unique<ServerPicture>(context_);
    if (kept.version != image.version || !kept.picture->picture()) {
        kept.picture->set(image.image);
        kept.version = image.version;
    }
    return kept.picture->picture();
}

// A null image draws nothing. With several clip rectangles, or none, the clip is set on the target
// and the whole image is composited.
void XRenderSurface::compositeImage(std::uint8_t op, const OverlayImage& image, int x, int y,
                                    const std::vector<PixelRect>& clip) {
    if (image.image.isNull()) return;
    const xcb_render_picture_t picture = pictureOf(image);
    const PixelRect whole{x, y, image.image.width(), image.image.height()};
    // One clip rectangle holding the image's visible part needs no clip:
    // the composite covers only that part.
    PixelRect area = whole;
    if (clip.size() == 1) {
        clearClip();
        // A clip that misses the image gives the empty rectangle, and nothing is sent.
        area = clip.front().intersection(whole).value_or(PixelRect{});
        if (area.isEmpty()) return;
    } else {
        setClip(clip);
    }
    // The source offset maps the destination area back into the image: an image at (100, 50) with
    // the single clip (120, 60, 30, 30) is read from (20, 10) and written to (120, 60), 30 × 30.
    // With no mask, the image's own alpha is used as it is.
    xcb_render_composite(context_.connection().connection(), op, picture, XCB_NONE, target_,
                         static_cast<std::int16_t>(area.x - x), static_cast<std::int16_t>(area.y - y), 0, 0,
                         static_cast<std::int16_t>(area.x), static_cast<std::int16_t>(area.y),
                         static_cast<std::uint16_t>(area.width), static_cast<std::uint16_t>(area.height));
}

void XRenderSurface::drawImage(const OverlayImage& image, int x, int y, const std::vector<PixelRect>& clip) {
    compositeImage(XCB_RENDER_PICT_OP_OVER, image, x, y, clip);
}

// With Src the composited area takes the image's pixels, alpha included, instead of blending over
// what is there.
void XRenderSurface::replaceWithImage(const OverlayImage& image, int x, int y, const std::vector<PixelRect>& clip) {
    // The source is transparent beyond the image, and the clip lies within it.
    compositeImage(XCB_RENDER_PICT_OP_SRC, image, x, y, clip);
}

// Erasing the entry destroys its ServerPicture through the unique_ptr.
void XRenderSurface::forgetImage(std::uint64_t key) { images_.erase(key); }

// The composite covers placement.bounds; the source origin equals the destination origin, so the
// transform set on the glyph picture decides where the glyph lands.
void XRenderSurface::drawGlyph(const Glyph& glyph, const GlyphPlacement& placement,
                               const std::vector<PixelRect>& clip) {
    xcb_connection_t* c = context_.connection().connection();
    const xcb_render_picture_t source = context_.glyphPicture(glyph);
    const PixelRect& b = placement.bounds;
    // The composite covers only the bounds: a clip equal to them is no clip.
    if (clip.size() == 1 && clip.front() == b) {
        clearClip();
    } else {
        setClip(clip);
    }
    const auto x = static_cast<std::int16_t>(b.x);
    const auto y = static_cast<std::int16_t>(b.y);
    const GlyphTransform& t = placement.transform;
    auto sourceX = x;
    auto sourceY = y;
    // For a pure translation the transform is reset to identity and the rounded shift is folded
    // into the source origin: bounds at (50, 40) with dx 30.4 and dy 20.6 read the glyph from (20,
    // 19).
    if (t.m11 == 1 && t.m22 == 1 && t.m12 == 0 && t.m21 == 0) {
        // Neither scaled nor turned (most creatures): placed on whole pixels
        // with no transform, the server copies the glyph instead of filtering it.
        const long dx = std::lround(t.dx);
        const long dy = std::lround(t.dy);
        context_.setGlyphTransform(source, GlyphTransform{});
        sourceX = static_cast<std::int16_t>(b.x - dx);
        sourceY = static_cast<std::int16_t>(b.y - dy);
    } else {
        context_.setGlyphTransform(source, t);
    }
    // opacityMask gives XCB_NONE at full opacity, so no mask is applied; otherwise its solid alpha
    // scales the glyph's.
    xcb_render_composite(c, XCB_RENDER_PICT_OP_OVER, source, context_.opacityMask(placement.opacity), target_, sourceX,
                         sourceY, 0, 0, x, y, static_cast<std::uint16_t>(b.width),
                         static_cast<std::uint16_t>(b.height));
}

void XRenderSurface::endFrame() { context_.connection().flush(); }

}  // namespace wraithly
