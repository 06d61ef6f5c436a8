#pragma once

#include <QImage>

#include <xcb/xcb.h>

#include <cstddef>
#include <cstdint>

namespace wraithly {

class X11Connection;

// Writes images into server-side pixmaps through a memory segment shared with
// the X server (MIT-SHM): the pixels are copied once into the segment and
// once by the server, instead of travelling through the connection's socket.
// One segment, grown to the largest image; before it is written again the
// server has finished with the previous image. Not usable (and then put()
// does nothing) when the server lacks MIT-SHM 1.2, passing the segment fails,
// or the server's byte order is not the host's. Main thread only.
class SharedMemoryUpload {
public:
    static constexpr std::size_t initialBytes = 2 << 20;

    explicit SharedMemoryUpload(X11Connection& connection);
    ~SharedMemoryUpload();
    SharedMemoryUpload(const SharedMemoryUpload&) = delete;
    SharedMemoryUpload& operator=(const SharedMemoryUpload&) = delete;

    // Writes a premultiplied ARGB image into a 32-bit drawable at (0, 0).
    // False when it could not: the caller then sends it the ordinary way.
    bool put(xcb_drawable_t drawable, xcb_gcontext_t gc, const QImage& image);

private:
    bool reserve(std::size_t bytes);
    void release();
    void waitForServer();

    X11Connection& connection_;
    bool usable_ = false;
    std::uint32_t segment_ = 0;
    void* memory_ = nullptr;
    std::size_t size_ = 0;
    // A request sent after the last image: once its reply is in, the server
    // has read the segment.
    bool awaiting_ = false;
    xcb_get_input_focus_cookie_t fence_{};
};

}  // namespace wraithly
