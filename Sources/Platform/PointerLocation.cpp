#include "Platform/PointerLocation.hpp"

#include <time.h>

#include <algorithm>

#include "Platform/X11Connection.hpp"

namespace wraithly {

std::optional<DevicePoint> readPointerRootLocation(X11Connection& connection) {
    if (!connection.isOpen()) return std::nullopt;
    xcb_connection_t* c = connection.connection();
    XcbReply<xcb_query_pointer_reply_t> reply =
        connection.reply(xcb_query_pointer_reply, xcb_query_pointer(c, connection.root()));
    if (!reply || !reply->same_screen) return std::nullopt;
    return DevicePoint{static_cast<double>(reply->root_x), static_cast<double>(reply->root_y)};
}

std::optional<Point> readPointerLocation(X11Connection& connection, const DisplayLayout& layout) {
    const std::optional<DevicePoint> root = readPointerRootLocation(connection);
    if (!root) return std::nullopt;
    return layout.globalFromRoot(*root);
}

Rect displayFrameContaining(Point point, const std::vector<Rect>& frames) {
    for (const Rect& frame : frames) {
        if (frame.contains(point)) return frame;
    }
    if (frames.empty()) return Rect::zero();
    if (frames.size() == 1) return frames.front();

    const auto squaredDistance = [point](const Rect& frame) {
        const double x = std::min(frame.maxX(), std::max(frame.minX(), point.x));
        const double y = std::min(frame.maxY(), std::max(frame.minY(), point.y));
        const double dx = point.x - x;
        const double dy = point.y - y;
        return dx * dx + dy * dy;
    };
    std::size_t best = 0;
    double bestDistance = squaredDistance(frames.front());
    for (std::size_t i = 1; i < frames.size(); ++i) {
        const double distance = squaredDistance(frames[i]);
        if (distance < bestDistance) {
            best = i;
            bestDistance = distance;
        }
    }
    return frames[best];
}

double systemUptime() {
    timespec now{};
    clock_gettime(CLOCK_MONOTONIC, &now);
    return static_cast<double>(now.tv_sec) + static_cast<double>(now.tv_nsec) * 1e-9;
}

}  // namespace wraithly
