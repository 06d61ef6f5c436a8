#pragma once

// The picture room (Qt Gui, no X11), shared by the overlay and the program: PixelRect (whole pixels:
// rectangles, their union, regions cut by a hole), CoveredPixels (a fractional rectangle on whole
// pixels), PaintedRows and PaintedBounds (where an image holds paint), EmojiCanvas (colour emoji in a
// square), PremultipliedPixels (pixel maps, opaque colours), OrderedDither, BoxBlurSizes (a Gaussian
// as three boxes).

#include <compare>
#include <optional>
#include <vector>

namespace wraithly {

// A rectangle of whole device pixels: origin at its top-left, y downwards;
// it holds the columns x ≤ column < maxX() and the rows y ≤ row < maxY().
// A rectangle without width or height is empty: it holds no pixel. Width and
// height are positive for every rectangle the overlay keeps.
struct PixelRect {
    int x = 0;
    int y = 0;
    int width = 0;
    int height = 0;

    // The rectangle from the edges (minX, minY) to (maxX, maxY), the maximum
    // edges one past its last column and row.
    static PixelRect fromEdges(int minX, int minY, int maxX, int maxY) {
        return {minX, minY, maxX - minX, maxY - minY};
    }
    // One past the last column and the last row.
    int maxX() const { return x + width; }
    int maxY() const { return y + height; }

    bool isEmpty() const { return width <= 0 || height <= 0; }
    long long area() const { return isEmpty() ? 0 : static_cast<long long>(width) * height; }
    std::optional<PixelRect> intersection(const PixelRect& other) const;
    // Whether the two share a pixel.
    bool intersects(const PixelRect& other) const {
        return x < other.x + other.width && other.x < x + width && y < other.y + other.height && other.y < y + height &&
               !isEmpty() && !other.isEmpty();
    }
    // The smallest rectangle holding both. An empty rectangle adds nothing:
    // the union with one is the other (the other as it is when both are empty).
    PixelRect united(const PixelRect& other) const;
    // Whether every pixel of the other lies in this one.
    bool contains(const PixelRect& other) const {
        return other.x >= x && other.y >= y && other.x + other.width <= x + width &&
               other.y + other.height <= y + height;
    }

    auto operator<=>(const PixelRect&) const = default;
};

// The parts of the rectangle outside the hole: at most four rectangles.
std::vector<PixelRect> subtract(const PixelRect& rect, const PixelRect& hole);

}  // namespace wraithly
