/*
 * Works out whether the cursor on screen right now is fully transparent. The constructor selects
 * XFixes display-cursor notifications on the root window and registers handle with the
 * connection's event dispatch. handle marks the state stale unless the new cursor's serial is
 * already cached. isPointerVisible drains events first, reads the cursor image only while stale,
 * and caches the answer by serial.
 */
#include "Platform/CursorImageMonitor.hpp"

#include <xcb/xfixes.h>

#include <algorithm>

namespace wraithly {

namespace {
// Once 32 serials are remembered, the oldest entry (at the front) is dropped before a new one is
// added.
constexpr std::size_t cacheCapacity = 32;
}  // namespace

bool cursorImageIsBlank(std::span<const std::uint32_t> pixels) {
    // Alpha is the top byte of each ARGB pixel. all_of is true for an empty span, so an image with
    // no pixels counts as blank.
    return std::all_of(pixels.begin(), pixels.end(), [](std::uint32_t pixel) { return (pixel >> 24) == 0; });
}

CursorImageMonitor::CursorImageMonitor(X11Connection& connection) : connection_(connection) {
    // When this is false, nothing is selected, handler_ stays 0 (the destructor checks for that),
    // and isPointerVisible always answers true.
    available_ = connection_.isOpen() && connection_.extensions().xfixes;
    if (!available_) return;
    xcb_xfixes_select_cursor_input(connection_.connection(), connection_.root(),
                                   XCB_XFIXES_CURSOR_NOTIFY_MASK_DISPLAY_CURSOR);
    connection_.flush();
    handler_ = connection_.addEventHandler([this](const xcb_generic_event_t& event) { handle(event); });
}

CursorImageMonitor::~CursorImageMonitor() {
    // The selection stays: other monitors on the same connection rely on it.
    if (handler_ != 0) connection_.removeEventHandler(handler_);
}

void CursorImageMonitor::handle(const xcb_generic_event_t& event) {
    // Masking out 0x80 clears the sent-event flag, so copies sent by another client match too.
    const std::uint8_t type = event.response_type & 0x7f;
    // XFixes event codes are offsets from the extension's first event number, which the server
    // assigns.
    if (type != connection_.extensions().xfixesFirstEvent + XCB_XFIXES_CURSOR_NOTIFY) return;
    const auto& notify = reinterpret_cast<const xcb_xfixes_cursor_notify_event_t&>(event);
    // A cached serial gives the answer without a round trip. An unknown serial leaves stale_ set,
    // so the next isPointerVisible reads the image.
    if (const std::optional<bool> blank = cachedBlank(notify.cursor_serial)) {
        currentBlank_ = *blank;
        stale_ = false;
    } else {
        stale_ = true;
    }
    // Runs on a cache hit as well, even when the blank state is unchanged.
    if (changeHandler_) changeHandler_();
}

std::optional<bool> CursorImageMonitor::cachedBlank(std::uint32_t serial) const {
    for (const auto& [cachedSerial, blank] : cache_) {
        if (cachedSerial == serial) return blank;
    }
    return std::nullopt;
}

void CursorImageMonitor::remember(std::uint32_t serial, bool blank) {
    // Erasing any old entry first keeps one entry per serial and moves this one to the newest end.
    std::erase_if(cache_, [serial](const auto& entry) { return entry.first == serial; });
    if (cache_.size() >= cacheCapacity) cache_.erase(cache_.begin());
    cache_.emplace_back(serial, blank);
}

bool CursorImageMonitor::isPointerVisible() {
    if (!available_ || !connection_.isOpen()) return true;
    // Draining lets handle run for queued notifications, so stale_ and currentBlank_ describe the
    // latest cursor before they are used.
    connection_.processPendingEvents();
    if (stale_) {
        xcb_connection_t* c = connection_.connection();
        // The cursor image names no window: no error is expected.
        XcbReply<xcb_xfixes_get_cursor_image_reply_t> reply =
            connection_.reply(xcb_xfixes_get_cursor_image_reply, xcb_xfixes_get_cursor_image(c));
        // A failed read answers visible and leaves stale_ set, so the next call tries again.
        if (!reply) return true;
        const int length = xcb_xfixes_get_cursor_image_cursor_image_length(reply.get());
        const bool blank = cursorImageIsBlank(
            {xcb_xfixes_get_cursor_image_cursor_image(reply.get()), static_cast<std::size_t>(std::max(length, 0))});
        // Keyed by the serial in the reply, the cursor actually read, which may be newer than the
        // last notification handled.
        remember(reply->cursor_serial, blank);
        currentBlank_ = blank;
        stale_ = false;
    }
    return !currentBlank_;
}

}  // namespace wraithly
