#pragma once

#include <QImage>

#include <xcb/render.h>
#include <xcb/xcb.h>

#include <vector>

#include "Overlay/XRender/ServerPicture.hpp"

namespace wraithly {

class XRenderContext;

// The shape of a premultiplied image for a window shown without a
// compositor: the pixels whose alpha, in sixteenths, beats a 4 × 4 ordered
// dither (fully opaque pixels always, half-transparent ones every other
// pixel, faint ones rarely); as y-x banded rectangles.
std::vector<xcb_rectangle_t> ditheredShape(const QImage& image);

// The image's colours made opaque (alpha divided out) where it has any
// alpha, transparent elsewhere.
QImage opaqueColours(const QImage& image);

// A small override-redirect window showing a premultiplied image on a
// desktop without a compositor, where a window cannot blend with what lies
// below: a shield aura or a screen crack. Moving it only moves the window; a
// new image reshapes and repaints it. Main thread only.
class ShapedImageWindow {
public:
    enum class Shape {
        // Shaped to the image's alpha by ditheredShape, painted with its
        // colours made opaque: soft parts show as a sparse dither. For
        // windows that stay in place.
        dithered,
        // Shaped to the image's parts of at least half alpha by bandedShape
        // (a few rectangles per band of rows), painted with spreadColours:
        // for a window that moves, which the X server then clips and
        // uncovers cheaply.
        banded,
    };

    // The window's top-left corner goes to (x, y) in root coordinates; it is
    // stacked next to `sibling` by `stackMode` (an xcb stack mode; with no
    // sibling, ABOVE puts it on top and BELOW at the bottom).
    ShapedImageWindow(XRenderContext& context, int x, int y, const QImage& image, xcb_window_t sibling,
                      std::uint32_t stackMode, Shape shape = Shape::dithered);
    ~ShapedImageWindow();
    ShapedImageWindow(const ShapedImageWindow&) = delete;
    ShapedImageWindow& operator=(const ShapedImageWindow&) = delete;

    xcb_window_t window() const { return window_; }
    // The render picture of the window, which the image is painted into.
    xcb_render_picture_t picture() const { return target_; }
    void moveTo(int x, int y);
    void setImage(const QImage& image);
    // Paints the image again (after an exposure).
    void paint();

private:
    XRenderContext& context_;
    Shape shape_;
    xcb_window_t window_ = XCB_NONE;
    xcb_render_picture_t target_ = XCB_NONE;
    ServerPicture source_;
    int x_ = 0;
    int y_ = 0;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace wraithly
