#pragma once

// The raster room: coverage masks, blurs, scaling and float layers that
// become premultiplied ARGB images. It knows points, colours and pixel
// rectangles, nothing of what is drawn with them; its only Qt contact is
// AuraLayer::writeTo. Pixel rectangles and box sizes come from the picture room.
//   RasterGeometry, AngularGradient — values; CoverageMask — polygons,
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

}  // namespace wraithly
