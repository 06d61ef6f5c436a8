#pragma once

#include <xcb/render.h>
#include <xcb/xcb.h>

#include <array>
#include <map>
#include <string_view>
#include <utility>
#include <vector>

#include "Overlay/Scene/GlyphCache.hpp"
#include "Overlay/Scene/GlyphPlacement.hpp"
#include "Overlay/XRender/SharedMemoryUpload.hpp"

namespace wraithly {

class X11Connection;

// What the overlay's windows share on one X connection: the 32-bit ARGB
// visual and its colormap, the picture formats, every glyph uploaded once as
// a server-side picture, and the solid masks that fade a glyph. Main thread
// only; frees its server objects when destroyed.
class XRenderContext {
public:
    explicit XRenderContext(X11Connection& connection);
    ~XRenderContext();
    XRenderContext(const XRenderContext&) = delete;
    XRenderContext& operator=(const XRenderContext&) = delete;

    // The server offers XRender and a 32-bit TrueColor visual.
    bool isUsable() const { return usable_; }
    X11Connection& connection() const { return connection_; }

    xcb_visualid_t argbVisual() const { return argbVisual_; }
    xcb_colormap_t argbColormap() const { return argbColormap_; }
    // The picture format of windows with the ARGB visual, and of the root's visual.
    xcb_render_pictformat_t argbWindowFormat() const { return argbWindowFormat_; }
    xcb_render_pictformat_t rootFormat() const { return rootFormat_; }
    // The standard 32-bit format of pictures made from uploaded images.
    xcb_render_pictformat_t argb32Format() const { return argb32Format_; }

    // The glyph as a picture with premultiplied alpha, uploaded on first use;
    // smooth filtering for scaled and turned drawing.
    xcb_render_picture_t glyphPicture(const Glyph& glyph);
    // A solid mask of the opacity, in 255 steps; XCB_NONE for full opacity.
    xcb_render_picture_t opacityMask(double opacity);

    // Writes a premultiplied ARGB image into a 32-bit drawable at (0, 0):
    // through shared memory where the server offers it, else through the
    // connection.
    void putImage(xcb_drawable_t drawable, xcb_gcontext_t gc, const QImage& image);

    // Makes the picture sample through the inverse of the transform, shifted
    // by (offsetX, offsetY) device pixels: composited with the source origin
    // equal to the destination origin, the glyph lands where the transform
    // puts it.
    void setGlyphTransform(xcb_render_picture_t picture, const GlyphTransform& transform, double offsetX = 0,
                           double offsetY = 0);

private:
    xcb_render_picture_t upload(const QImage& image, std::string_view filter);

    X11Connection& connection_;
    bool usable_ = false;
    xcb_visualid_t argbVisual_ = 0;
    xcb_colormap_t argbColormap_ = XCB_NONE;
    xcb_render_pictformat_t argbWindowFormat_ = 0;
    xcb_render_pictformat_t argb32Format_ = 0;
    xcb_render_pictformat_t rootFormat_ = 0;
    std::vector<xcb_render_picture_t> glyphs_;
    std::array<xcb_render_picture_t, 256> masks_{};
    // The transform each glyph picture holds now, so that an unchanged one is not sent again.
    std::map<xcb_render_picture_t, GlyphTransform> transforms_;
    std::map<xcb_render_picture_t, std::pair<double, double>> lastOffsets_;
    SharedMemoryUpload sharedMemory_;
};

// The fixed-point value (16.16) of a number, saturated to the 32-bit range.
xcb_render_fixed_t fixedFromDouble(double value);

// Writes a premultiplied ARGB image into a 32-bit drawable at (0, 0), in
// bands of rows below the request size limit, in the server's byte order.
void putImage(xcb_connection_t* connection, xcb_drawable_t drawable, xcb_gcontext_t gc, const QImage& image);

}  // namespace wraithly
