/*
 * Builds the pieces a creature's shaped window is made of: X shape rectangles from a glyph, either
 * in bands of rows (bandedShape, through spriteShape) or pixel by pixel (detailedMask, then
 * detailedShape), the rule that picks one of the two from a sprite's step, and colours to paint
 * under a shape that reaches past the glyph. Every shape is in box coordinates and becomes y-x
 * banded rectangles through rowRunRectangles.
 */
#include "Overlay/Shaped/ShapedSprite.hpp"

#include <QPainter>
#include <QTransform>

#include <algorithm>
#include <cmath>

#include "Overlay/Shaped/PixelRuns.hpp"
#include "Picture/OrderedDither.hpp"
#include "Picture/PremultipliedPixels.hpp"

namespace wraithly {

std::vector<xcb_rectangle_t> bandedShape(const QImage& source, int opacitySteps, const std::optional<PixelRect>& hole) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    // Partial opacity keeps whole rows of each band, as many of its four as
    // the opacity has quarters (at least one), in this order: every band
    // keeps the same screen rows, so faded sprites add no bands of their own.
    static_assert(spriteShapeBandRows == 4);
    // Each row of a band gets a rank, and rows are kept in rank order: row 0 first, then row 2,
    // row 1, row 3, so two kept rows lie apart.
    static constexpr int rowRank[4] = {0, 2, 1, 3};
    // Quarters rounded to the nearest: 16 steps give 18 / 4 = 4 rows, 6 give 8 / 4 = 2 (rows 0 and
    // 2), 5 give 1, and even 0 keeps one row.
    const int keptRows = std::clamp((opacitySteps + 2) / 4, 1, 4);

    std::vector<char> band(static_cast<std::size_t>(width));
    bool rowKept = false;
    // The band is worked out when column 0 of its first row is asked for, so this needs the
    // predicate asked row by row from the top and from column 0 in each row; rowKept holds for the
    // rest of its row.
    return rowRunRectangles(width, height, [&](int x, int y) {
        if (x == 0) {
            rowKept = rowRank[y % spriteShapeBandRows] < keptRows;
            if (y % spriteShapeBandRows == 0) {
                // The columns covered in any row of this band, small gaps closed.
                std::fill(band.begin(), band.end(), 0);
                for (int r = y; r < std::min(height, y + spriteShapeBandRows); ++r) {
                    const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(r));
                    // The conversion above guarantees 32-bit pixels with alpha in the top byte; a
                    // column counts when any row of the band has at least half alpha there.
                    for (int c = 0; c < width; ++c) band[static_cast<std::size_t>(c)] |= (row[c] >> 24) >= 128;
                }
                int lastCovered = -1;
                for (int c = 0; c < width; ++c) {
                    if (!band[static_cast<std::size_t>(c)]) continue;
                    // With a gap limit of 2: covered columns 3 and 6 leave a gap of 2, so 4 and 5
                    // are filled; 3 and 7 leave 3 and stay apart.
                    if (lastCovered >= 0 && c - lastCovered - 1 <= spriteShapeGapPixels) {
                        std::fill(band.begin() + lastCovered + 1, band.begin() + c, 1);
                    }
                    lastCovered = c;
                }
            }
        }
        if (!rowKept || !band[static_cast<std::size_t>(x)]) return false;
        // The hole is cut out after the bands are merged, so it opens even where gap closing had
        // joined columns.
        return !(hole && x >= hole->x && x < hole->x + hole->width && y >= hole->y && y < hole->y + hole->height);
    });
}

std::vector<xcb_rectangle_t> spriteShape(const QImage& opaque, const SpriteFrame& frame) {
    const int side = frame.look.side;
    QImage mask(side, side, QImage::Format_ARGB32_Premultiplied);
    mask.fill(Qt::transparent);
    {
        QPainter painter(&mask);
        const GlyphTransform& t = frame.transform;
        painter.setTransform(QTransform(t.m11, t.m12, t.m21, t.m22, t.dx, t.dy));
        painter.drawImage(QPointF(0, 0), opaque);
    }
    return bandedShape(mask, frame.look.opacitySteps, frame.look.hole);
}

std::vector<std::uint8_t> detailedMask(const QImage& glyph, const SpriteFrame& frame) {
    const int side = std::max(0, frame.look.side);
    std::vector<std::uint8_t> mask(static_cast<std::size_t>(side) * static_cast<std::size_t>(side), 0);
    const QImage image = glyph.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const GlyphTransform& t = frame.transform;
    const double det = t.m11 * t.m22 - t.m21 * t.m12;
    // A null glyph or a transform with a zero or non-finite determinant gives an all-zero mask: no
    // pixel of the box shows.
    if (image.isNull() || !std::isfinite(det) || det == 0) return mask;
    // Box pixels to glyph pixels: the inverse of the transform, sampled at
    // pixel centres and rounded down as the server's nearest filter does.
    const double i11 = t.m22 / det, i12 = -t.m21 / det, i21 = -t.m12 / det, i22 = t.m11 / det;
    constexpr double fixedEpsilon = 1.0 / 65536;
    for (int y = 0; y < side; ++y) {
        for (int x = 0; x < side; ++x) {
            const double bx = x + 0.5 - t.dx, by = y + 0.5 - t.dy;
            // One 16.16 fixed-point step is subtracted so that a centre landing exactly on a glyph
            // pixel edge falls to the pixel before it; with the identity, box pixel 3 samples at
            // 3.5 and reads glyph pixel 3.
            const double gx = std::floor(i11 * bx + i12 * by - fixedEpsilon);
            const double gy = std::floor(i21 * bx + i22 * by - fixedEpsilon);
            if (gx < 0 || gy < 0 || gx >= image.width() || gy >= image.height()) continue;
            const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(static_cast<int>(gy)));
            mask[static_cast<std::size_t>(y * side + x)] =
                static_cast<int>(row[static_cast<int>(gx)] >> 24) >= spriteShapeAlphaThreshold;
        }
    }

    const int opacity = frame.look.opacitySteps;
    if (opacity < 16) {
        // The test reads a copy of the full mask, so pixels the dither drops do not make their
        // neighbours outline.
        const std::vector<std::uint8_t> whole = mask;
        const auto in = [&](int x, int y) {
            return x >= 0 && y >= 0 && x < side && y < side && whole[static_cast<std::size_t>(y * side + x)];
        };
        for (int y = 0; y < side; ++y) {
            for (int x = 0; x < side; ++x) {
                if (!in(x, y)) continue;
                // Pixels on the border of the box are outline too, since in() is false outside it.
                const bool edge = !in(x - 1, y) || !in(x + 1, y) || !in(x, y - 1) || !in(x, y + 1);
                mask[static_cast<std::size_t>(y * side + x)] = edge || opacity > ditherThreshold(x, y);
            }
        }
    }
    if (const std::optional<PixelRect>& hole = frame.look.hole) {
        // The hole is clamped to the box, so one reaching past it clears only what lies inside.
        for (int y = std::max(0, hole->y); y < std::min(side, hole->y + hole->height); ++y) {
            for (int x = std::max(0, hole->x); x < std::min(side, hole->x + hole->width); ++x) {
                mask[static_cast<std::size_t>(y * side + x)] = 0;
            }
        }
    }
    return mask;
}

std::vector<xcb_rectangle_t> detailedShape(const QImage& glyph, const SpriteFrame& frame) {
    const std::vector<std::uint8_t> mask = detailedMask(glyph, frame);
    const int side = frame.look.side;
    return rowRunRectangles(side, side,
                            [&](int x, int y) { return mask[static_cast<std::size_t>(y * side + x)] != 0; });
}

bool staysDetailed(int stepX, int stepY, bool wasDetailed) {
    // The larger step decides: a step of (1, 3) is 3, between the two limits, so the sprite keeps
    // its kind; (0, 5) turns it banded.
    const int step = std::max(std::abs(stepX), std::abs(stepY));
    if (step <= detailedStepPixels) return true;
    if (step > bandedStepPixels) return false;
    return wasDetailed;
}

QImage spreadColours(const QImage& glyph, int rings) {
    const QImage source = glyph.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = source.width();
    const int height = source.height();
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    std::vector<std::pair<int, int>> empty;
    for (int y = 0; y < height; ++y) {
        const auto* from = reinterpret_cast<const std::uint32_t*>(source.constScanLine(y));
        auto* to = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::uint32_t p = from[x];
            const std::uint32_t a = p >> 24;
            if (a < 128) {
                empty.emplace_back(x, y);
                continue;
            }
            to[x] = opaqueColour(p);
        }
    }
    // With nothing coloured no ring could fill a pixel, and with the default count the loop below
    // would run that many empty rounds.
    if (empty.size() == static_cast<std::size_t>(width) * static_cast<std::size_t>(height)) return image;
    // Ring by ring: the pixels of one ring read only the rings before it.
    std::vector<std::pair<std::pair<int, int>, std::uint32_t>> ring;
    for (int done = 0; !empty.empty() && done < rings; ++done) {
        ring.clear();
        std::vector<std::pair<int, int>> still;
        for (const auto& [x, y] : empty) {
            std::uint32_t r = 0, g = 0, b = 0, n = 0;
            for (int dy = -1; dy <= 1; ++dy) {
                for (int dx = -1; dx <= 1; ++dx) {
                    const int nx = x + dx, ny = y + dy;
                    if (nx < 0 || ny < 0 || nx >= width || ny >= height) continue;
                    const std::uint32_t q = reinterpret_cast<const std::uint32_t*>(image.constScanLine(ny))[nx];
                    if (!(q >> 24)) continue;
                    r += (q >> 16) & 0xff;
                    g += (q >> 8) & 0xff;
                    b += q & 0xff;
                    ++n;
                }
            }
            // A pixel with no coloured neighbour yet waits for a later ring.
            if (n == 0) {
                still.emplace_back(x, y);
                continue;
            }
            // The rounded average of the neighbours' channels, fully opaque: red neighbours of 255
            // and 100 give (355 + 1) / 2 = 178.
            ring.push_back({{x, y}, 0xff000000u | ((r + n / 2) / n) << 16 | ((g + n / 2) / n) << 8 | (b + n / 2) / n});
        }
        for (const auto& [at, colour] : ring) {
            reinterpret_cast<std::uint32_t*>(image.scanLine(at.second))[at.first] = colour;
        }
        // As some pixel is coloured and the grid is connected, each ring fills at least one more
        // pixel, so the loop ends once all have a colour or the rings run out.
        empty = std::move(still);
    }
    return image;
}

}  // namespace wraithly
