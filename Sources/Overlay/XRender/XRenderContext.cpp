/*
 * Checks at construction that the server has what the overlay draws with. It looks for a 32-bit
 * TrueColor visual, the standard ARGB32 picture format, and the formats of that visual and of the
 * root visual, then makes a colormap for the visual. usable_ is set only when all of these are
 * found. Images reach server pixmaps through shared memory when possible, or through put-image
 * requests in row bands. Glyph pictures are cached by glyph index, opacity masks by 8-bit level,
 * and the last transform by picture. The destructor frees the glyph and mask pictures.
 */
#include "Overlay/XRender/XRenderContext.hpp"

#include <algorithm>
#include <bit>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string_view>
#include <vector>

#include "Platform/X11Connection.hpp"
#include "Runtime/PlatformFailures.hpp"

namespace wraithly {

// Converts to RENDER's 16.16 fixed point by scaling by 65536 and rounding: 1.5 gives 98304, and
// -0.25 gives -16384. NaN fails the self-comparison and gives 0. Infinities and out-of-range
// values clamp to the int32 limits.
xcb_render_fixed_t fixedFromDouble(double value) {
    const double scaled = value * 65536.0;
    if (!(scaled == scaled)) return 0;
    const double limited = std::clamp(scaled, static_cast<double>(std::numeric_limits<std::int32_t>::min()),
                                      static_cast<double>(std::numeric_limits<std::int32_t>::max()));
    return static_cast<xcb_render_fixed_t>(std::lround(limited));
}

namespace {

// The standard 32-bit format: alpha in the top byte, then red, green, blue.
bool isArgb32(const xcb_render_pictforminfo_t& info) {
    return info.type == XCB_RENDER_PICT_TYPE_DIRECT && info.depth == 32 && info.direct.alpha_shift == 24 &&
           info.direct.alpha_mask == 0xff && info.direct.red_shift == 16 && info.direct.red_mask == 0xff &&
           info.direct.green_shift == 8 && info.direct.green_mask == 0xff && info.direct.blue_shift == 0 &&
           info.direct.blue_mask == 0xff;
}

// Returns the first TrueColor visual of depth 32 in the screen's order, or 0 when there is none.
xcb_visualid_t findArgbVisual(const xcb_screen_t* screen) {
    for (auto depths = xcb_screen_allowed_depths_iterator(screen); depths.rem; xcb_depth_next(&depths)) {
        if (depths.data->depth != 32) continue;
        for (auto visuals = xcb_depth_visuals_iterator(depths.data); visuals.rem; xcb_visualtype_next(&visuals)) {
            if (visuals.data->_class == XCB_VISUAL_CLASS_TRUE_COLOR) return visuals.data->visual_id;
        }
    }
    return 0;
}

}  // namespace

// Every early return below leaves usable_ false and the missing ids zero.
XRenderContext::XRenderContext(X11Connection& connection) : connection_(connection), sharedMemory_(connection) {
    xcb_connection_t* c = connection_.connection();
    // Without RENDER the connection has said so when it opened.
    if (!connection_.isOpen() || !connection_.extensions().render) return;

    argbVisual_ = findArgbVisual(connection_.screen());
    if (!argbVisual_) {
        reportPlatformFailure("the X server's screen has no 32-bit TrueColor visual",
                              "the overlay cannot draw, so it is not shown");
        return;
    }
    XcbReply<xcb_render_query_pict_formats_reply_t> formats =
        connection_.reply(xcb_render_query_pict_formats_reply, xcb_render_query_pict_formats(c));
    if (!formats) return;
    // When the server lists several matching formats, the last one wins.
    for (auto it = xcb_render_query_pict_formats_formats_iterator(formats.get()); it.rem;
         xcb_render_pictforminfo_next(&it)) {
        if (isArgb32(*it.data)) argb32Format_ = it.data->id;
    }
    // Maps visuals to picture formats across every screen and depth. A window's picture must use
    // its own visual's format: the 32-bit visual's for translucent windows and the root visual's
    // for the others.
    const xcb_visualid_t rootVisual = connection_.screen()->root_visual;
    for (auto screens = xcb_render_query_pict_formats_screens_iterator(formats.get()); screens.rem;
         xcb_render_pictscreen_next(&screens)) {
        for (auto depths = xcb_render_pictscreen_depths_iterator(screens.data); depths.rem;
             xcb_render_pictdepth_next(&depths)) {
            for (auto visuals = xcb_render_pictdepth_visuals_iterator(depths.data); visuals.rem;
                 xcb_render_pictvisual_next(&visuals)) {
                if (visuals.data->visual == argbVisual_) argbWindowFormat_ = visuals.data->format;
                if (visuals.data->visual == rootVisual) rootFormat_ = visuals.data->format;
            }
        }
    }
    if (!argb32Format_ || !argbWindowFormat_ || !rootFormat_) {
        reportPlatformFailure("the X server's RENDER extension lacks the picture formats the overlay draws with",
                              "the overlay cannot draw, so it is not shown");
        return;
    }

    // A window whose visual differs from its parent's needs a colormap of that visual.
    // createOverlayWindow passes this one for 32-bit windows.
    argbColormap_ = xcb_generate_id(c);
    xcb_create_colormap(c, XCB_COLORMAP_ALLOC_NONE, argbColormap_, connection_.root(), argbVisual_);
    usable_ = true;
}

// Zero entries are glyph or level slots that were never filled. The flush sends the frees before
// the connection may close.
XRenderContext::~XRenderContext() {
    if (!connection_.isOpen()) return;
    xcb_connection_t* c = connection_.connection();
    for (xcb_render_picture_t picture : glyphs_) {
        if (picture) xcb_render_free_picture(c, picture);
    }
    for (xcb_render_picture_t picture : masks_) {
        if (picture) xcb_render_free_picture(c, picture);
    }
    if (argbColormap_) xcb_free_colormap(c, argbColormap_);
    xcb_flush(c);
}

// Sends the image through the socket, converting it to premultiplied ARGB first when needed.
void putImage(xcb_connection_t* c, xcb_drawable_t drawable, xcb_gcontext_t gc, const QImage& source) {
    const QImage image = source.format() == QImage::Format_ARGB32_Premultiplied
                             ? source
                             : source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    const int width = image.width();
    const int height = image.height();
    const int bytesPerLine = static_cast<int>(image.bytesPerLine());
    // The image holds 32-bit pixels in the host's order; swap them when the
    // server wants the other one.
    const bool hostIsLittle = std::endian::native == std::endian::little;
    const bool serverIsLittle = xcb_get_setup(c)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    std::vector<std::uint8_t> swapped;
    const std::uint8_t* bytes = image.constBits();
    // Reverses each 4-byte pixel, so the bytes B G R A become A R G B.
    if (hostIsLittle != serverIsLittle) {
        swapped.assign(bytes, bytes + image.sizeInBytes());
        for (std::size_t i = 0; i + 3 < swapped.size(); i += 4) {
            std::swap(swapped[i], swapped[i + 3]);
            std::swap(swapped[i + 1], swapped[i + 2]);
        }
        bytes = swapped.data();
    }
    // One request per band of rows, well below the request size limit.
    const int rowsPerRequest = std::max(1, 60000 / bytesPerLine);
    for (int y = 0; y < height; y += rowsPerRequest) {
        const int rows = std::min(rowsPerRequest, height - y);
        // Each band is placed at its own row y, from the matching offset in the pixel data.
        xcb_put_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, drawable, gc, static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(rows), 0, static_cast<std::int16_t>(y), 0, 32,
                      static_cast<std::uint32_t>(rows * bytesPerLine),
                      bytes + static_cast<std::size_t>(y) * static_cast<std::size_t>(bytesPerLine));
    }
}

void XRenderContext::putImage(xcb_drawable_t drawable, xcb_gcontext_t gc, const QImage& image) {
    // Shared memory declines images that are not premultiplied ARGB, and declines everything when
    // it is not usable. The socket path converts the format itself.
    if (!sharedMemory_.put(drawable, gc, image)) wraithly::putImage(connection_.connection(), drawable, gc, image);
}

// Returns a new picture that the caller frees. The pixmap is freed at once because the picture
// keeps its storage on the server.
xcb_render_picture_t XRenderContext::upload(const QImage& image, std::string_view filter) {
    xcb_connection_t* c = connection_.connection();
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, 32, pixmap, connection_.root(), static_cast<std::uint16_t>(image.width()),
                      static_cast<std::uint16_t>(image.height()));
    const xcb_gcontext_t gc = xcb_generate_id(c);
    xcb_create_gc(c, gc, pixmap, 0, nullptr);
    // Uploaded once each: the ordinary way, with no wait for the server.
    wraithly::putImage(c, pixmap, gc, image);
    // Requests run in order, so the put above has used the GC before it goes.
    xcb_free_gc(c, gc);

    const xcb_render_picture_t picture = xcb_generate_id(c);
    xcb_render_create_picture(c, picture, pixmap, argb32Format_, 0, nullptr);
    xcb_free_pixmap(c, pixmap);
    // The filter governs sampling when the picture is drawn through a transform.
    xcb_render_set_picture_filter(c, picture, static_cast<std::uint16_t>(filter.size()), filter.data(), 0, nullptr);
    return picture;
}

// One picture per glyph index, uploaded on first use and kept until the context goes. Slots up to
// the index are added as XCB_NONE.
xcb_render_picture_t XRenderContext::glyphPicture(const Glyph& glyph) {
    if (glyphs_.size() <= glyph.index) glyphs_.resize(glyph.index + 1, XCB_NONE);
    if (!glyphs_[glyph.index]) glyphs_[glyph.index] = upload(glyph.image, "bilinear");
    return glyphs_[glyph.index];
}

// Opacity 0.5 gives level lround(127.5) = 128 and alpha 128 × 257 = 32896, since 257 stretches
// 8-bit 255 to 16-bit 65535. Levels of 255 return no mask, and the caller then draws at full
// opacity. Each level's solid fill is made once and reused.
xcb_render_picture_t XRenderContext::opacityMask(double opacity) {
    const long level = std::lround(std::clamp(opacity, 0.0, 1.0) * 255);
    if (level >= 255) return XCB_NONE;
    xcb_render_picture_t& mask = masks_[static_cast<std::size_t>(level)];
    if (!mask) {
        xcb_connection_t* c = connection_.connection();
        mask = xcb_generate_id(c);
        const auto alpha = static_cast<std::uint16_t>(level * 257);
        xcb_render_create_solid_fill(c, mask, xcb_render_color_t{0, 0, 0, alpha});
    }
    return mask;
}

// Glyph pictures are shared between draws, so their server-side transform persists. The cache
// skips the request when this picture already has the same transform and offsets.
void XRenderContext::setGlyphTransform(xcb_render_picture_t picture, const GlyphTransform& t, double offsetX,
                                       double offsetY) {
    // The picture maps destination pixels to glyph pixels: the inverse of t,
    // after moving the destination by the offset.
    const double det = t.m11 * t.m22 - t.m21 * t.m12;
    // QTransform maps x' = m11·x + m21·y + dx and y' = m12·x + m22·y + dy, so these are that 2×2
    // matrix's inverse entries.
    const double i11 = t.m22 / det;
    const double i12 = -t.m21 / det;
    const double i21 = -t.m12 / det;
    const double i22 = t.m11 / det;
    const double dx = t.dx - offsetX;
    const double dy = t.dy - offsetY;
    if (const auto last = transforms_.find(picture);
        last != transforms_.end() && last->second == t && lastOffsets_[picture] == std::make_pair(offsetX, offsetY)) {
        return;
    }
    transforms_[picture] = t;
    lastOffsets_[picture] = {offsetX, offsetY};
    // Rows of the 3×3 matrix from destination to glyph pixels. With m11 = m22 = 2, dx = 10 and
    // offset 0: i11 = 0.5 and the translation is -5, so destination x 10 reads glyph x 0 and
    // destination x 30 reads glyph x 10.
    const xcb_render_transform_t transform{
        fixedFromDouble(i11),
        fixedFromDouble(i12),
        fixedFromDouble(-(i11 * dx + i12 * dy)),
        fixedFromDouble(i21),
        fixedFromDouble(i22),
        fixedFromDouble(-(i21 * dx + i22 * dy)),
        0,
        0,
        fixedFromDouble(1),
    };
    xcb_render_set_picture_transform(connection_.connection(), picture, transform);
}

}  // namespace wraithly
