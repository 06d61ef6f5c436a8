#pragma once

#include <QImage>

#include <xcb/render.h>
#include <xcb/xcb.h>

namespace wraithly {

class XRenderContext;

// An image the program renders itself (the shield aura, a screen crack) kept
// on the X server as a picture, to be composited from there. A new image of
// the same size is written into the same pixmap; another size makes a new
// one. Frees its server objects when destroyed, while the connection is open.
class ServerPicture {
public:
    explicit ServerPicture(XRenderContext& context);
    ~ServerPicture();
    ServerPicture(const ServerPicture&) = delete;
    ServerPicture& operator=(const ServerPicture&) = delete;

    // Uploads a premultiplied ARGB image; a null image frees the picture.
    void set(const QImage& image);
    // XCB_NONE before the first image.
    xcb_render_picture_t picture() const { return picture_; }

private:
    void release();

    XRenderContext& context_;
    xcb_pixmap_t pixmap_ = XCB_NONE;
    xcb_gcontext_t gc_ = XCB_NONE;
    xcb_render_picture_t picture_ = XCB_NONE;
    int width_ = 0;
    int height_ = 0;
};

}  // namespace wraithly
