/*
 * Shows a premultiplied image in an X window of its own, shaped to that image, because without a
 * compositor a window cannot blend with what lies below. The constructor creates and stacks the
 * window, makes a render picture on it, sets the image, maps the window and paints again. setImage
 * resizes the window only when the image's size changed. It then replaces the bounding shape,
 * dithered or banded, and uploads the matching opaque colours as a server picture. paint copies
 * that picture with SRC, so the shape alone decides which pixels show. moveTo only moves the
 * window.
 */
#include "Overlay/Shaped/ShapedImageWindow.hpp"

#include <xcb/shape.h>

#include <algorithm>
#include <cstdint>
#include <utility>

#include "Overlay/Shaped/PixelRuns.hpp"
#include "Overlay/Shaped/ShapedSprite.hpp"
#include "Overlay/XRender/OverlayWindow.hpp"
#include "Overlay/XRender/XRenderContext.hpp"
#include "Picture/OrderedDither.hpp"
#include "Picture/PremultipliedPixels.hpp"
#include "Platform/X11Connection.hpp"

namespace wraithly {

// The image is converted so each pixel reads as one 32-bit word with alpha in its top byte.
std::vector<xcb_rectangle_t> ditheredShape(const QImage& source) {
    const QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    return rowRunRectangles(image.width(), image.height(), [&image](int x, int y) {
        // A pixel stays when its threshold lies below its alpha in sixteenths.
        const auto* row = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        // Alpha is rounded to sixteenths: 255 gives (4080+127)/255 = 16, and 128 gives 2175/255 =
        // 8.
        return static_cast<int>(((row[x] >> 24) * 16 + 127) / 255) > ditherThreshold(x, y);
    });
}

QImage opaqueColours(const QImage& source) {
    // Fully transparent pixels become 0. Every other pixel gets its colour made opaque.
    return mapPremultipliedPixels(source, [](std::uint32_t p) { return (p >> 24) == 0 ? 0u : opaqueColour(p); });
}

// Width and height are at least 1, since an X window cannot be zero-sized. A null image therefore
// gives a 1×1 window.
ShapedImageWindow::ShapedImageWindow(XRenderContext& context, int x, int y, const QImage& image, xcb_window_t sibling,
                                     std::uint32_t stackMode, Shape shape)
    : context_(context),
      shape_(shape),
      source_(context),
      x_(x),
      y_(y),
      width_(std::max(1, image.width())),
      height_(std::max(1, image.height())) {
    xcb_connection_t* c = context_.connection().connection();
    window_ = createOverlayWindow(context_, x, y, width_, height_, false, XCB_NONE);
    if (sibling != XCB_NONE) {
        // The sibling may be another client's window, gone already.
        const X11ExpectedErrors vanished(context_.connection(), ExpectedX11Errors::vanishedWindow);
        const std::uint32_t values[] = {sibling, stackMode};
        xcb_configure_window(c, window_, XCB_CONFIG_WINDOW_SIBLING | XCB_CONFIG_WINDOW_STACK_MODE, values);
    } else {
        const std::uint32_t values[] = {stackMode};
        xcb_configure_window(c, window_, XCB_CONFIG_WINDOW_STACK_MODE, values);
    }
    // The target picture is drawn on the window itself, in the root window's format.
    target_ = xcb_generate_id(c);
    xcb_render_create_picture(c, target_, window_, context_.rootFormat(), 0, nullptr);
    setImage(image);
    // The window is mapped only after its shape and source are set. The paint that follows covers
    // anything lost before mapping.
    xcb_map_window(c, window_);
    // Drawn again once mapped: what went into the window before it was mapped
    // may be lost, and the server need not send an exposure for it.
    paint();
}

ShapedImageWindow::~ShapedImageWindow() {
    // Nothing is sent once the connection is closed. The render picture is freed before the window
    // it draws on is destroyed.
    if (!context_.connection().isOpen()) return;
    xcb_connection_t* c = context_.connection().connection();
    xcb_render_free_picture(c, target_);
    xcb_destroy_window(c, window_);
}

void ShapedImageWindow::moveTo(int x, int y) {
    // An unchanged position sends no configure request.
    if (x == x_ && y == y_) return;
    x_ = x;
    y_ = y;
    const std::uint32_t values[] = {static_cast<std::uint32_t>(x), static_cast<std::uint32_t>(y)};
    xcb_configure_window(context_.connection().connection(), window_, XCB_CONFIG_WINDOW_X | XCB_CONFIG_WINDOW_Y,
                         values);
}

void ShapedImageWindow::setImage(const QImage& image) {
    xcb_connection_t* c = context_.connection().connection();
    // The stored size is clamped like the constructor's, so an empty image keeps a 1×1 window.
    if (image.width() != width_ || image.height() != height_) {
        width_ = std::max(1, image.width());
        height_ = std::max(1, image.height());
        const std::uint32_t values[] = {static_cast<std::uint32_t>(width_), static_cast<std::uint32_t>(height_)};
        xcb_configure_window(c, window_, XCB_CONFIG_WINDOW_WIDTH | XCB_CONFIG_WINDOW_HEIGHT, values);
    }
    const bool banded = shape_ == Shape::banded;
    const std::vector<xcb_rectangle_t> shape = banded ? bandedShape(image) : ditheredShape(image);
    // SET replaces the previous bounding shape entirely. The rectangles are sent with y-x banded
    // ordering: rowRunRectangles emits its bands top to bottom and each band left to right.
    xcb_shape_rectangles(c, XCB_SHAPE_SO_SET, XCB_SHAPE_SK_BOUNDING, XCB_CLIP_ORDERING_YX_BANDED, window_, 0, 0,
                         static_cast<std::uint32_t>(shape.size()), shape.data());
    // A banded shape reaches at most a band's rows and a closed gap past the covered pixels.
    source_.set(image.isNull() ? QImage()
                : banded       ? spreadColours(image, spriteShapeBandRows + spriteShapeGapPixels)
                               : opaqueColours(image));
    paint();
}

void ShapedImageWindow::paint() {
    // With no server picture, as for a null image, the window is left as it is.
    if (!source_.picture()) return;
    // SRC overwrites every pixel of the window's width × height. Pixels outside the shape do not
    // show anyway.
    xcb_render_composite(context_.connection().connection(), XCB_RENDER_PICT_OP_SRC, source_.picture(), XCB_NONE,
                         target_, 0, 0, 0, 0, 0, 0, static_cast<std::uint16_t>(width_),
                         static_cast<std::uint16_t>(height_));
}

}  // namespace wraithly
