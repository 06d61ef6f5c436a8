#include "Overlay/XRender/SharedMemoryUpload.hpp"

#include <sys/mman.h>
#include <unistd.h>
#include <xcb/shm.h>

#include <bit>
#include <cstdlib>
#include <cstring>

#include "Platform/X11Connection.hpp"
#include "Runtime/PlatformFailures.hpp"

namespace wraithly {

SharedMemoryUpload::SharedMemoryUpload(X11Connection& connection) : connection_(connection) {
    if (!connection_.isOpen()) return;
    // Without MIT-SHM 1.2 the connection has said so when it opened.
    if (!connection_.extensions().sharedMemory) return;
    xcb_connection_t* c = connection_.connection();
    const bool hostIsLittle = std::endian::native == std::endian::little;
    const bool serverIsLittle = xcb_get_setup(c)->image_byte_order == XCB_IMAGE_ORDER_LSB_FIRST;
    usable_ = hostIsLittle == serverIsLittle;
    // Made now, with the one round trip that checks it: room for the shield
    // aura at twice the scale and more (pages the images never reach are
    // never allocated).
    if (usable_) usable_ = reserve(initialBytes);
}

SharedMemoryUpload::~SharedMemoryUpload() { release(); }

void SharedMemoryUpload::waitForServer() {
    if (!awaiting_) return;
    awaiting_ = false;
    if (!connection_.isOpen()) return;
    XcbReply<xcb_get_input_focus_reply_t> reply = connection_.reply(xcb_get_input_focus_reply, fence_);
}

void SharedMemoryUpload::release() {
    waitForServer();
    if (segment_ && connection_.isOpen()) xcb_shm_detach(connection_.connection(), segment_);
    if (memory_) munmap(memory_, size_);
    segment_ = 0;
    memory_ = nullptr;
    size_ = 0;
}

bool SharedMemoryUpload::reserve(std::size_t bytes) {
    if (bytes <= size_) return true;
    release();
    // Whole pages, with room to spare so that a slightly larger image fits.
    const auto page = static_cast<std::size_t>(sysconf(_SC_PAGESIZE));
    const std::size_t size = (bytes + bytes / 4 + page - 1) / page * page;
    const int fd = memfd_create("wraithly-overlay-image", MFD_CLOEXEC);
    if (fd < 0) return false;
    if (ftruncate(fd, static_cast<off_t>(size)) != 0) {
        close(fd);
        return false;
    }
    void* memory = mmap(nullptr, size, PROT_READ | PROT_WRITE, MAP_SHARED, fd, 0);
    if (memory == MAP_FAILED) {
        close(fd);
        return false;
    }
    xcb_connection_t* c = connection_.connection();
    const std::uint32_t segment = xcb_generate_id(c);
    // The connection takes the descriptor and closes it once sent.
    xcb_void_cookie_t attached = xcb_shm_attach_fd_checked(c, segment, fd, 1);
    if (xcb_generic_error_t* error = xcb_request_check(c, attached)) {
        // The server cannot take the segment (for example a server on another
        // machine): the images go through the connection.
        reportPlatformFailure("the X server refused the shared memory segment",
                              x11ErrorName(error->error_code, connection_.extensions().numbers) +
                                  "; the overlay's images travel through the connection instead");
        std::free(error);
        munmap(memory, size);
        usable_ = false;
        return false;
    }
    segment_ = segment;
    memory_ = memory;
    size_ = size;
    return true;
}

bool SharedMemoryUpload::put(xcb_drawable_t drawable, xcb_gcontext_t gc, const QImage& image) {
    if (!usable_ || !connection_.isOpen() || image.isNull() || image.format() != QImage::Format_ARGB32_Premultiplied) {
        return false;
    }
    const auto width = static_cast<std::size_t>(image.width());
    const auto height = static_cast<std::size_t>(image.height());
    const std::size_t rowBytes = width * 4;
    if (!reserve(rowBytes * height)) return false;
    // The server may still be reading the last image from the segment.
    waitForServer();
    auto* out = static_cast<std::uint8_t*>(memory_);
    if (static_cast<std::size_t>(image.bytesPerLine()) == rowBytes) {
        std::memcpy(out, image.constBits(), rowBytes * height);
    } else {
        for (std::size_t y = 0; y < height; ++y) {
            std::memcpy(out + y * rowBytes, image.constScanLine(static_cast<int>(y)), rowBytes);
        }
    }
    xcb_connection_t* c = connection_.connection();
    const auto w = static_cast<std::uint16_t>(width);
    const auto h = static_cast<std::uint16_t>(height);
    xcb_shm_put_image(c, drawable, gc, w, h, 0, 0, w, h, 0, 0, 32, XCB_IMAGE_FORMAT_Z_PIXMAP, 0, segment_, 0);
    fence_ = xcb_get_input_focus(c);
    awaiting_ = true;
    return true;
}

}  // namespace wraithly
