#pragma once

#include <cstdint>
#include <functional>
#include <optional>
#include <span>
#include <utility>
#include <vector>

#include "Platform/X11Connection.hpp"

namespace wraithly {

// Whether a cursor image is fully transparent: every pixel (ARGB, alpha in
// the top byte) has alpha 0. An image without pixels counts as transparent.
bool cursorImageIsBlank(std::span<const std::uint32_t> pixels);

// The platform's own pointer visibility on X11. Applications hide the pointer
// by giving their window a blank cursor; XFixes reports every change of the
// displayed cursor and lets us read its image. The pointer counts as hidden
// while the displayed cursor's image is fully transparent. (A server-wide
// XFixesHideCursor by another client cannot be observed.)
//
// Images are read only when the displayed cursor changes to one not seen
// before; the answer is cached by the cursor's serial.
class CursorImageMonitor {
public:
    explicit CursorImageMonitor(X11Connection& connection);
    ~CursorImageMonitor();
    CursorImageMonitor(const CursorImageMonitor&) = delete;
    CursorImageMonitor& operator=(const CursorImageMonitor&) = delete;

    // Whether the platform shows the pointer now. Drains the connection's
    // events first. True when it cannot be known (no XFixes, closed
    // connection, a failed image read).
    bool isPointerVisible();

    // Called whenever the displayed cursor changes (a notification among the
    // drained events), on the connection's thread; none by default. The
    // change may leave the visibility as it was.
    void setChangeHandler(std::function<void()> handler) { changeHandler_ = std::move(handler); }

private:
    void handle(const xcb_generic_event_t& event);
    std::optional<bool> cachedBlank(std::uint32_t serial) const;
    void remember(std::uint32_t serial, bool blank);

    X11Connection& connection_;
    X11Connection::HandlerID handler_ = 0;
    bool available_ = false;
    bool stale_ = true;
    bool currentBlank_ = false;
    std::vector<std::pair<std::uint32_t, bool>> cache_;  // serial → blank, newest last
    std::function<void()> changeHandler_;
};

}  // namespace wraithly
