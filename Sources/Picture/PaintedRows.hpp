#pragma once

#include <QImage>

#include <vector>

#include "Picture/PixelRect.hpp"

namespace wraithly {

// Where a rendered image (the shield aura, a screen crack) holds paint: for
// each row, the columns from its first to its last pixel that is not fully
// zero. A drawing of the image then needs only these pixels cleared and
// drawn, not its whole square: the aura, a wide ring, paints about two fifths
// of it.
class PaintedRows {
public:
    struct Span {
        int begin = 0;
        int end = 0;  // begin == end: nothing painted in the row
    };

    PaintedRows() = default;
    // The rows of a 32-bit image.
    explicit PaintedRows(const QImage& image);

    int height() const { return static_cast<int>(rows_.size()); }
    const Span& row(int y) const { return rows_[static_cast<std::size_t>(y)]; }

private:
    std::vector<Span> rows_;
};

// An image's painted rows with its top-left corner on the panel.
struct PlacedRows {
    const PaintedRows* rows = nullptr;
    int x = 0;
    int y = 0;
};

// Rectangles that hold every painted pixel of the placed images inside the
// panel (0, 0, panelWidth, panelHeight), appended to `out`: the panel's rows
// in bands of `bandHeight`; in each band, the columns painted by any of its
// rows in any image, runs less than a band apart joined into one. The
// rectangles added never overlap each other.
void appendPaintedBands(const std::vector<PlacedRows>& images, int panelWidth, int panelHeight,
                        std::vector<PixelRect>& out, int bandHeight = 8);

}  // namespace wraithly
