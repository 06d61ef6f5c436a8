#pragma once

// Uploads images through ServerPicture on the session's X server and reads
// them back: shared by the desktop with MIT-SHM and the one without.

#include <gtest/gtest.h>
#include <xcb/render.h>
#include <xcb/xcb.h>
#include <QImage>

#include <cstdint>
#include <cstring>

#include "Overlay/XRender/ServerPicture.hpp"
#include "Overlay/XRender/XRenderContext.hpp"
#include "OverlayX11/OverlayX11Support.hpp"
#include "Platform/X11Connection.hpp"

namespace wraithly::overlay_test {

// A premultiplied image whose every pixel differs from its neighbours, with
// a `seed` so that two images of the same size differ everywhere.
inline QImage patternImage(int width, int height, std::uint32_t seed) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) {
            const std::uint32_t a = (static_cast<std::uint32_t>(x * 7 + y * 13) + seed) & 0xff;
            const std::uint32_t r = (static_cast<std::uint32_t>(x * 3) + seed) % (a + 1);
            const std::uint32_t g = (static_cast<std::uint32_t>(y * 5) + seed * 3) % (a + 1);
            const std::uint32_t b = (static_cast<std::uint32_t>(x + y) + seed * 7) % (a + 1);
            row[x] = (a << 24) | (r << 16) | (g << 8) | b;
        }
    }
    return image;
}

// The picture's pixels, copied by the server into a pixmap of the same size and read back.
inline QImage readBack(XRenderContext& context, xcb_render_picture_t source, int width, int height) {
    xcb_connection_t* c = context.connection().connection();
    const xcb_pixmap_t pixmap = xcb_generate_id(c);
    xcb_create_pixmap(c, 32, pixmap, context.connection().root(), static_cast<std::uint16_t>(width),
                      static_cast<std::uint16_t>(height));
    const xcb_render_picture_t target = xcb_generate_id(c);
    xcb_render_create_picture(c, target, pixmap, context.argb32Format(), 0, nullptr);
    xcb_render_composite(c, XCB_RENDER_PICT_OP_SRC, source, XCB_NONE, target, 0, 0, 0, 0, 0, 0,
                         static_cast<std::uint16_t>(width), static_cast<std::uint16_t>(height));
    XcbReply<xcb_get_image_reply_t> reply(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, pixmap, 0, 0, static_cast<std::uint16_t>(width),
                                          static_cast<std::uint16_t>(height), ~0u),
                            nullptr));
    xcb_render_free_picture(c, target);
    xcb_free_pixmap(c, pixmap);
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    if (!reply || xcb_get_image_data_length(reply.get()) != width * height * 4) return QImage();
    std::memcpy(image.bits(), xcb_get_image_data(reply.get()), static_cast<std::size_t>(width) * height * 4);
    return image;
}

// Images of one size after another, then a size beyond the shared segment's
// first size, each read back exactly as set.
inline void expectUploadsReadBackExactly(bool sharedMemory) {
    X11Connection connection;
    XRenderContext context(connection);
    ASSERT_TRUE(context.isUsable());
    EXPECT_EQ(sharedMemorySegmentsOf(connection) > 0, sharedMemory);
    ServerPicture picture(context);
    struct Step {
        int width, height;
        std::uint32_t seed;
    };
    for (const Step& step :
         {Step{273, 273, 1}, Step{273, 273, 2}, Step{40, 30, 3}, Step{900, 800, 4}, Step{273, 273, 5}}) {
        const QImage image = patternImage(step.width, step.height, step.seed);
        picture.set(image);
        ASSERT_NE(picture.picture(), XCB_NONE);
        EXPECT_EQ(readBack(context, picture.picture(), step.width, step.height), image)
            << step.width << " x " << step.height << ", pattern " << step.seed;
    }
    EXPECT_EQ(sharedMemorySegmentsOf(connection) > 0, sharedMemory) << "still, after the segment grew";
}

}  // namespace wraithly::overlay_test
