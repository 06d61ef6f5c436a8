/*
 * Reads the pointer's position on the X root window and converts it to global points through the
 * display layout. It also picks the display frame that holds a point, and reads a monotonic clock
 * in seconds.
 */
#include "Platform/PointerLocation.hpp"

#include <time.h>

#include "Model/DisplayFrames.hpp"
#include "Platform/X11Connection.hpp"

namespace wraithly {

std::optional<DevicePoint> readPointerRootLocation(X11Connection& connection) {
    if (!connection.isOpen()) return std::nullopt;
    xcb_connection_t* c = connection.connection();
    XcbReply<xcb_query_pointer_reply_t> reply =
        connection.reply(xcb_query_pointer_reply, xcb_query_pointer(c, connection.root()));
    // same_screen is false while the pointer is on another X screen of the display; a failed query
    // gives no reply.
    if (!reply || !reply->same_screen) return std::nullopt;
    return DevicePoint{static_cast<double>(reply->root_x), static_cast<double>(reply->root_y)};
}

std::optional<Point> readPointerLocation(X11Connection& connection, const DisplayLayout& layout) {
    const std::optional<DevicePoint> root = readPointerRootLocation(connection);
    if (!root) return std::nullopt;
    return layout.globalFromRoot(*root);
}

Rect displayFrameContaining(Point point, const std::vector<Rect>& frames) {
    const std::optional<std::size_t> index =
        displayFrameIndex(point, frames.size(), [&frames](std::size_t i) -> const Rect& { return frames[i]; });
    // displayFrameIndex reads the frames only through the accessor; when it finds no index, the
    // zero rectangle is returned.
    return index ? frames[*index] : Rect::zero();
}

double systemUptime() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace wraithly
