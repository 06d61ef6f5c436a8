#pragma once

#include <QImage>

#include <cstddef>
#include <deque>
#include <map>
#include <string>
#include <utility>

#include "Picture/PixelRect.hpp"

namespace wraithly {

// One emoji drawn once: a square premultiplied ARGB image of the glyph box
// with the glyph centred in it, in colour or grey. `index` numbers the glyphs
// of one cache from 0, so a drawing path can keep its own copy of each (a
// server-side picture) in a plain array.
struct Glyph {
    std::size_t index = 0;
    QImage image;
    // The smallest rectangle of the image holding every drawn pixel (empty
    // when the font drew nothing).
    PixelRect content;
};

// The glyph images of the creatures, each made on first use and kept: the
// emoji in the colour emoji font at a pixel size of 32σ, centred in a 38σ
// box, and a grey copy for the fade power-up (luma of each pixel). Needs a
// QGuiApplication (the offscreen platform is enough). Main thread only.
class GlyphCache {
public:
    // σ: device pixels per point.
    explicit GlyphCache(double scale);
    GlyphCache(const GlyphCache&) = delete;
    GlyphCache& operator=(const GlyphCache&) = delete;

    double scale() const { return scale_; }

    // The glyph of the emoji; grey when the saturation is below one half. The
    // reference stays valid as long as the cache.
    const Glyph& glyph(const std::string& emoji, double saturation);
    std::size_t size() const { return glyphs_.size(); }

private:
    QImage render(const std::string& emoji, PixelRect& content) const;

    double scale_;
    int box_;
    std::map<std::pair<std::string, bool>, std::size_t> indices_;
    std::deque<Glyph> glyphs_;
};

// A grey copy of a premultiplied image: each pixel's colour replaced by its
// luma (0.299 R + 0.587 G + 0.114 B), alpha kept.
QImage greyCopy(const QImage& image);

}  // namespace wraithly
