#pragma once

// What a user of the virtual desktop sees and does, for the end-to-end tests:
// pictures of the root window compared with a picture taken before, the
// pointer parked and kept active, other desktop programs started and stopped
// by their process ids, and the CPU time the program spends.

#include <xcb/xcb.h>

#include <chrono>
#include <cmath>
#include <cstdio>
#include <fstream>
#include <functional>
#include <optional>
#include <sstream>

#include <QImage>
#include <QRect>

#include <gtest/gtest.h>

#include "Program/ProgramTestSupport.hpp"
#include "Support/X11Session.hpp"

namespace wraithly::end_to_end {

using namespace program_testing;

struct ScreenPoint {
    int x = 0;
    int y = 0;
};

// The whole root window as the X server shows it (with a compositor, its
// composited picture).
inline QImage rootScreenshot() {
    xcb_connection_t* connection = xcb_connect(nullptr, nullptr);
    const xcb_screen_t* screen = xcb_setup_roots_iterator(xcb_get_setup(connection)).data;
    const int width = screen->width_in_pixels;
    const int height = screen->height_in_pixels;
    QImage image(width, height, QImage::Format_RGB32);
    // In bands, so that no reply is larger than the server allows.
    const int band = 128;
    for (int top = 0; top < height; top += band) {
        const int rows = std::min(band, height - top);
        auto* reply = xcb_get_image_reply(
            connection,
            xcb_get_image(connection, XCB_IMAGE_FORMAT_Z_PIXMAP, screen->root, 0, static_cast<int16_t>(top),
                          static_cast<uint16_t>(width), static_cast<uint16_t>(rows), ~0u),
            nullptr);
        if (!reply) continue;
        const uint8_t* data = xcb_get_image_data(reply);
        const int stride = xcb_get_image_data_length(reply) / rows;
        for (int row = 0; row < rows; ++row) {
            std::memcpy(image.scanLine(top + row), data + row * stride, static_cast<std::size_t>(width) * 4);
        }
        free(reply);
    }
    xcb_disconnect(connection);
    for (int y = 0; y < height; ++y) {
        auto* line = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < width; ++x) line[x] |= 0xff000000u;
    }
    return image;
}

inline int colourDistance(QRgb a, QRgb b) {
    return std::abs(qRed(a) - qRed(b)) + std::abs(qGreen(a) - qGreen(b)) + std::abs(qBlue(a) - qBlue(b));
}

// The pixels of `shot` that differ from `before`, within `area` and at a
// distance from `centre` between `nearest` and `farthest` (inclusive).
struct Changes {
    int count = 0;
    QRect bounds;
    long sumX = 0, sumY = 0;
    ScreenPoint centroid() const {
        return count ? ScreenPoint{static_cast<int>(sumX / count), static_cast<int>(sumY / count)} : ScreenPoint{};
    }
};

inline Changes changesAround(const QImage& shot, const QImage& before, ScreenPoint centre, double nearest,
                             double farthest, int threshold = 24) {
    Changes changes;
    const int reach = static_cast<int>(std::ceil(farthest));
    const QRect area = QRect(centre.x - reach, centre.y - reach, 2 * reach + 1, 2 * reach + 1) & shot.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* now = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        const auto* then = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            const double d = std::hypot(x - centre.x, y - centre.y);
            if (d < nearest || d > farthest) continue;
            if (colourDistance(now[x], then[x]) <= threshold) continue;
            ++changes.count;
            changes.bounds |= QRect(x, y, 1, 1);
            changes.sumX += x;
            changes.sumY += y;
        }
    }
    return changes;
}

// The pixels that differ within a rectangle, leaving out a disc around a point.
inline Changes changesInside(const QImage& shot, const QImage& before, QRect area, ScreenPoint skipped = {-10000, 0},
                             double skippedRadius = 0, int threshold = 24) {
    Changes changes;
    area &= shot.rect();
    for (int y = area.top(); y <= area.bottom(); ++y) {
        const auto* now = reinterpret_cast<const QRgb*>(shot.constScanLine(y));
        const auto* then = reinterpret_cast<const QRgb*>(before.constScanLine(y));
        for (int x = area.left(); x <= area.right(); ++x) {
            if (colourDistance(now[x], then[x]) <= threshold) continue;
            if (std::hypot(x - skipped.x, y - skipped.y) <= skippedRadius) continue;
            ++changes.count;
            changes.bounds |= QRect(x, y, 1, 1);
            changes.sumX += x;
            changes.sumY += y;
        }
    }
    return changes;
}

// A creature's glyph reaches at most 27 px from its centre, and centres keep
// at least 40.5 px from the pointer: pixels 14 px or more away may show
// creatures, nearer ones never.
constexpr double clearRadius = 13;
constexpr double ringInner = 14;
constexpr double ringOuter = 160;
// Enough changed pixels to be a creature rather than a stray pixel.
constexpr int creaturePixels = 60;

// Waits until the program's tray icon has docked, then half a second more for
// the program to settle; whether the icon docked in time.
inline bool dockedAndSettled(ProgramWindows& windows, std::chrono::milliseconds deadline = 15s) {
    if (!waitUntil([&] { return windows.dockedIcon().has_value(); }, deadline)) return false;
    runEventLoop(500ms);
    return true;
}

inline void parkPointer(ScreenPoint point) {
    run({"xdotool", "mousemove", std::to_string(point.x), std::to_string(point.y)});
}

// Parks the pointer, starts the program and waits until its tray icon has
// docked and the program has settled; whether the icon docked in time.
inline bool startWithPointerAt(ProgramRun& program, ProgramWindows& windows, ScreenPoint pointer) {
    parkPointer(pointer);
    program.start();
    return dockedAndSettled(windows);
}

// Waits while keeping the user active with a Shift press every few seconds
// (key presses, never pointer moves, which could shake the swarm). Returns as
// soon as the condition holds, or false when the time is up.
// It looks at the condition every `lookEvery`.
inline bool waitWhileActive(const std::function<bool()>& condition, std::chrono::milliseconds deadline,
                            std::chrono::milliseconds lookEvery = 400ms) {
    std::optional<std::chrono::steady_clock::time_point> lastKey;
    bool looked = false;
    return waitUntil(
        [&] {
            if (looked) runEventLoop(lookEvery);
            looked = true;
            if (!lastKey || std::chrono::steady_clock::now() - *lastKey > 8s) {
                run({"xdotool", "key", "shift"});
                lastKey = std::chrono::steady_clock::now();
            }
            return condition();
        },
        deadline);
}

// Waits (up to 50 s: the first spawn at the quickest frequency comes 22.5 to
// 37.5 s after launch) until a creature shows in the ring around the pointer.
inline bool waitForCreatureAround(ScreenPoint pointer, const QImage& before, std::chrono::milliseconds deadline = 50s) {
    return waitWhileActive(
        [&] { return changesAround(rootScreenshot(), before, pointer, ringInner, ringOuter).count >= creaturePixels; },
        deadline);
}

// utime + stime of a process, in seconds.
inline double cpuSeconds(pid_t pid) {
    std::ifstream file("/proc/" + std::to_string(pid) + "/stat");
    std::string text((std::istreambuf_iterator<char>(file)), std::istreambuf_iterator<char>());
    const auto end = text.rfind(')');
    if (end == std::string::npos) return 0;
    std::istringstream fields(text.substr(end + 2));
    std::string field;
    double ticks = 0;
    for (int index = 0; fields >> field; ++index) {
        if (index == 11 || index == 12) ticks += std::stod(field);
    }
    return ticks / static_cast<double>(sysconf(_SC_CLK_TCK));
}

// Another desktop program started by a test (its output in the test's log),
// ended by its process id.
class DesktopProgram : public ChildProcess {
public:
    explicit DesktopProgram(const std::vector<std::string>& command)
        : ChildProcess(command, {.output = test_support::inherited, .errors = test_support::inherited}) {}
};

// A window's geometry as xwininfo reports it ("Absolute upper-left", which
// is right under a reparenting window manager, unlike xdotool's).
struct WindowGeometry {
    int x = 0, y = 0, width = 0, height = 0;
    bool operator==(const WindowGeometry&) const = default;
};

inline std::optional<WindowGeometry> windowGeometry(const std::string& windowId) {
    const std::string info = capture({"xwininfo", "-id", windowId});
    WindowGeometry geometry;
    int found = 0;
    std::istringstream lines(info);
    for (std::string line; std::getline(lines, line);) {
        found += std::sscanf(line.c_str(), " Absolute upper-left X: %d", &geometry.x) == 1;
        found += std::sscanf(line.c_str(), " Absolute upper-left Y: %d", &geometry.y) == 1;
        found += std::sscanf(line.c_str(), " Width: %d", &geometry.width) == 1;
        found += std::sscanf(line.c_str(), " Height: %d", &geometry.height) == 1;
    }
    if (found != 4) return std::nullopt;
    return geometry;
}

// A window's geometry once the window manager has framed and placed it (it
// has set _NET_FRAME_EXTENTS and the window stays put for a moment): a window
// mapped without a position the user chose is moved by the window manager
// some time after the map, later still on a busy machine.
inline std::optional<WindowGeometry> placedWindowGeometry(const std::string& windowId) {
    std::optional<WindowGeometry> previous;
    std::optional<WindowGeometry> placed;
    waitUntil(
        [&] {
            const bool framed =
                capture({"xprop", "-id", windowId, "_NET_FRAME_EXTENTS"}).find('=') != std::string::npos;
            const std::optional<WindowGeometry> now = framed ? windowGeometry(windowId) : std::nullopt;
            if (now && previous && *now == *previous) placed = now;
            previous = now;
            if (!placed) runEventLoop(250ms);
            return placed.has_value();
        },
        30s);
    return placed;
}

// The first visible window whose name (title) or class matches, found with
// xdotool; empty when none showed in time.
inline std::string findWindow(const char* how, const std::string& pattern) {
    const std::optional<xcb_window_t> found = test_support::waitForVisibleWindow(how, pattern);
    return found ? std::to_string(*found) : std::string();
}

inline int countWindows(const char* how, const std::string& pattern) {
    return static_cast<int>(test_support::visibleWindows(how, pattern).size());
}

// The program's overlay windows on the screen (viewable children of the root
// whose class instance is "wraithly-overlay"): full-display windows, and small
// shaped creature windows (without a compositor).
struct OverlayWindows {
    std::vector<WindowGeometry> displays;
    int creatureWindows = 0;
};

inline OverlayWindows overlayWindows() {
    OverlayWindows windows;
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    auto* tree = xcb_query_tree_reply(c, xcb_query_tree(c, root), nullptr);
    const xcb_window_t* children = tree ? xcb_query_tree_children(tree) : nullptr;
    const int count = tree ? xcb_query_tree_children_length(tree) : 0;
    for (int i = 0; i < count; ++i) {
        auto* attributes = xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, children[i]), nullptr);
        const bool viewable = attributes && attributes->map_state == XCB_MAP_STATE_VIEWABLE;
        free(attributes);
        if (!viewable) continue;
        auto* property = xcb_get_property_reply(
            c, xcb_get_property(c, 0, children[i], XCB_ATOM_WM_CLASS, XCB_ATOM_STRING, 0, 64), nullptr);
        const bool ours = property && xcb_get_property_value_length(property) > 0 &&
                          std::string(static_cast<const char*>(xcb_get_property_value(property))) == "wraithly-overlay";
        free(property);
        if (!ours) continue;
        auto* geometry = xcb_get_geometry_reply(c, xcb_get_geometry(c, children[i]), nullptr);
        if (!geometry) continue;
        if (geometry->width >= 400 && geometry->height >= 400) {
            windows.displays.push_back({geometry->x, geometry->y, geometry->width, geometry->height});
        } else {
            ++windows.creatureWindows;
        }
        free(geometry);
    }
    free(tree);
    xcb_disconnect(c);
    return windows;
}

// Opens the tray menu with a right click on the docked icon. A menu that has
// not shown within 3 s is clicked for once more, as a user would.
inline bool openTrayMenu(ProgramWindows& windows) {
    for (int attempt = 0; attempt < 2; ++attempt) {
        const auto icon = windows.dockedIcon();
        if (!icon) {
            ADD_FAILURE() << "no docked tray icon";
            return false;
        }
        clickOn(*icon, 3);
        if (waitUntil([&] { return windows.hasPopupMenu(); }, 3s)) return true;
        std::string seen;
        for (const auto& window : windows.list()) {
            seen += " " + std::to_string(window.id) + (window.overrideRedirect ? "(o)" : "") + ":" +
                    std::to_string(window.width) + "x" + std::to_string(window.height);
        }
        std::printf("no menu after a right click at %d,%d; program windows:%s\n", icon->x, icon->y, seen.c_str());
        run({"xdotool", "key", "Escape"});
        runEventLoop(300ms);
    }
    ADD_FAILURE() << "the tray menu did not open";
    return false;
}

}  // namespace wraithly::end_to_end
