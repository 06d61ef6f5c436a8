/*
 * Keeps one program-rendered image on the X server as a 32-bit pixmap with a GC and an ARGB32
 * picture over it. set reuses all three while the size stays the same and recreates them when it
 * changes. release frees them and resets the handles.
 */
#include "Overlay/XRender/ServerPicture.hpp"

#include <cstdint>

#include "Overlay/XRender/XRenderContext.hpp"
#include "Platform/X11Connection.hpp"

namespace wraithly {

ServerPicture::ServerPicture(XRenderContext& context) : context_(context) {}

ServerPicture::~ServerPicture() { release(); }

void ServerPicture::release() {
    // Frees only while the connection is open, but resets the handles in either case, so picture()
    // reads XCB_NONE afterwards.
    if (picture_ && context_.connection().isOpen()) {
        xcb_connection_t* c = context_.connection().connection();
        xcb_render_free_picture(c, picture_);
        xcb_free_gc(c, gc_);
        xcb_free_pixmap(c, pixmap_);
    }
    picture_ = XCB_NONE;
    gc_ = XCB_NONE;
    pixmap_ = XCB_NONE;
    width_ = height_ = 0;
}

void ServerPicture::set(const QImage& image) {
    if (image.isNull() || !context_.connection().isOpen()) {
        release();
        return;
    }
    xcb_connection_t* c = context_.connection().connection();
    // For example, two 200×100 images in a row reuse the same pixmap. A 300×100 image after them
    // frees it and makes a new one.
    if (image.width() != width_ || image.height() != height_) {
        release();
        width_ = image.width();
        height_ = image.height();
        pixmap_ = xcb_generate_id(c);
        xcb_create_pixmap(c, 32, pixmap_, context_.connection().root(), static_cast<std::uint16_t>(width_),
                          static_cast<std::uint16_t>(height_));
        gc_ = xcb_generate_id(c);
        xcb_create_gc(c, gc_, pixmap_, 0, nullptr);
        picture_ = xcb_generate_id(c);
        xcb_render_create_picture(c, picture_, pixmap_, context_.argb32Format(), 0, nullptr);
    }
    // Goes through shared memory when the context can, and through the socket otherwise.
    context_.putImage(pixmap_, gc_, image);
}

}  // namespace wraithly
