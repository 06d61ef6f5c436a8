#pragma once

// The raster room: coverage masks, blurs, scaling and float layers that
// become premultiplied ARGB images. It knows points, colours and pixel boxes,
// nothing of what is drawn with them; its only Qt contact is AuraLayer::writeTo.
//   RasterGeometry, AngularGradient, BoxBlurSizes — values; CoverageMask — polygons,
//   blurs, scaling; AuraLayer — colour planes; RasterKernels — row loops (SSE2 or portable).

namespace wraithly {

// A point in the plane, y growing downwards.
struct RasterPoint {
    double x = 0, y = 0;
    friend bool operator==(const RasterPoint&, const RasterPoint&) = default;
};

// An sRGB colour, not premultiplied, components 0…1.
struct RasterColor {
    double red = 0, green = 0, blue = 0, alpha = 1;
    RasterColor withOpacity(double opacity) const { return {red, green, blue, alpha * opacity}; }
    friend bool operator==(const RasterColor&, const RasterColor&) = default;
};

// A rectangle of pixels, half-open: x0 ≤ x < x1, y0 ≤ y < y1.
struct PixelBox {
    int x0 = 0, y0 = 0, x1 = 0, y1 = 0;
    bool empty() const { return x1 <= x0 || y1 <= y0; }
    friend bool operator==(const PixelBox&, const PixelBox&) = default;
};

}  // namespace wraithly
