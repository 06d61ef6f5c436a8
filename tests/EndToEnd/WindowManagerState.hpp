#pragma once

// What the window manager says about a client window, read from the X server
// with a connection of the test's own: its desktop, whether it is mapped,
// minimised or the active window, and the hints the program gave it (icon,
// Motif decorations and functions, size limits). Main thread of the test only.

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <string>
#include <vector>

#include <QImage>

#include "Platform/X11Connection.hpp"
#include "Platform/X11Properties.hpp"

namespace wraithly::end_to_end {

// The Motif window manager hints (_MOTIF_WM_HINTS), as Motif defines them.
struct MotifHints {
    static constexpr std::uint32_t hasFunctions = 1, hasDecorations = 2;
    static constexpr std::uint32_t functionAll = 1, functionMinimize = 8, functionMaximize = 16;
    static constexpr std::uint32_t decorationAll = 1, decorationMinimize = 32, decorationMaximize = 64;
    std::uint32_t flags = 0, functions = 0, decorations = 0;

    // Neither the function nor the button to minimise or maximise is asked for.
    bool withoutMinimizeOrMaximize() const {
        const bool functionsListed = (flags & hasFunctions) && !(functions & functionAll);
        const bool decorationsListed = (flags & hasDecorations) && !(decorations & decorationAll);
        return functionsListed && decorationsListed && !(functions & (functionMinimize | functionMaximize)) &&
               !(decorations & (decorationMinimize | decorationMaximize));
    }
};

class WindowManagerState {
public:
    WindowManagerState() {
        xcb_connection_t* c = x_.connection();
        for (auto [atom, name] : {std::pair{&activeWindow_, "_NET_ACTIVE_WINDOW"},
                                  {&icon_, "_NET_WM_ICON"},
                                  {&motif_, "_MOTIF_WM_HINTS"},
                                  {&normalHints_, "WM_NORMAL_HINTS"}}) {
            XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(
                c, xcb_intern_atom(c, 0, static_cast<std::uint16_t>(std::string(name).size()), name), nullptr));
            *atom = reply ? reply->atom : xcb_atom_t{XCB_ATOM_NONE};
        }
    }

    // The desktop the user is on.
    std::optional<std::uint32_t> currentDesktop() {
        return firstProperty32(x_, x_.root(), x_.atoms().netCurrentDesktop, XCB_ATOM_CARDINAL);
    }
    // The desktop the window manager put the window on.
    std::optional<std::uint32_t> desktopOf(xcb_window_t window) {
        return firstProperty32(x_, window, x_.atoms().netWmDesktop, XCB_ATOM_CARDINAL);
    }
    xcb_window_t activeWindow() {
        return firstProperty32(x_, x_.root(), activeWindow_, XCB_ATOM_WINDOW).value_or(XCB_WINDOW_NONE);
    }
    bool isViewable(xcb_window_t window) {
        XcbReply<xcb_get_window_attributes_reply_t> attributes(xcb_get_window_attributes_reply(
            x_.connection(), xcb_get_window_attributes(x_.connection(), window), nullptr));
        return attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    }
    // Minimised, as _NET_WM_STATE says.
    bool isHidden(xcb_window_t window) {
        const auto states = property32Reply(
            x_, requestProperty(x_.connection(), window, x_.atoms().netWmState, XCB_ATOM_ATOM), XCB_ATOM_ATOM);
        if (!states) return false;
        for (std::uint32_t state : *states) {
            if (state == x_.atoms().netWmStateHidden) return true;
        }
        return false;
    }

    // The icons of _NET_WM_ICON, each as an ARGB32 image.
    std::vector<QImage> icons(xcb_window_t window) {
        std::vector<QImage> found;
        const auto items = property32Reply(
            x_, requestProperty(x_.connection(), window, icon_, XCB_ATOM_CARDINAL, 4u << 20), XCB_ATOM_CARDINAL);
        if (!items) return found;
        for (std::size_t at = 0; at + 2 <= items->size();) {
            const std::uint32_t width = (*items)[at], height = (*items)[at + 1];
            const std::size_t pixels = std::size_t{width} * height;
            if (width == 0 || height == 0 || at + 2 + pixels > items->size()) break;
            QImage image(static_cast<int>(width), static_cast<int>(height), QImage::Format_ARGB32);
            for (std::uint32_t y = 0; y < height; ++y) {
                auto* line = reinterpret_cast<QRgb*>(image.scanLine(static_cast<int>(y)));
                for (std::uint32_t x = 0; x < width; ++x) line[x] = (*items)[at + 2 + y * width + x];
            }
            found.push_back(image);
            at += 2 + pixels;
        }
        return found;
    }

    std::optional<MotifHints> motifHints(xcb_window_t window) {
        const auto items =
            property32Reply(x_, requestProperty(x_.connection(), window, motif_, XCB_ATOM_ANY, 5), XCB_ATOM_ANY);
        if (!items || items->size() < 3) return std::nullopt;
        return MotifHints{(*items)[0], (*items)[1], (*items)[2]};
    }

    // The minimum and maximum size of WM_NORMAL_HINTS are one size: the
    // window cannot be resized, nor maximised.
    bool hasFixedSize(xcb_window_t window) {
        const auto items =
            property32Reply(x_, requestProperty(x_.connection(), window, normalHints_, XCB_ATOM_ANY, 18), XCB_ATOM_ANY);
        constexpr std::uint32_t minimumSize = 16, maximumSize = 32;
        if (!items || items->size() < 9 || ((*items)[0] & (minimumSize | maximumSize)) != (minimumSize | maximumSize))
            return false;
        return (*items)[5] == (*items)[7] && (*items)[6] == (*items)[8] && (*items)[5] > 0;
    }

private:
    X11Connection x_;
    xcb_atom_t activeWindow_ = XCB_ATOM_NONE, icon_ = XCB_ATOM_NONE, motif_ = XCB_ATOM_NONE,
               normalHints_ = XCB_ATOM_NONE;
};

}  // namespace wraithly::end_to_end
