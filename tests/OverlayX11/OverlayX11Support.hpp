#pragma once

// Helpers for the overlay's tests inside scripts/x11-session: the controller
// on the session's display, screenshots of the root window, and the
// overlay's windows as the X server tells another client of them: which they
// are, their facts and stacking, the windows the overlay makes, the drawing
// done in them (and where a creature's drawing lies), and the shared-memory
// segments it holds.

#include <gtest/gtest.h>
#include <xcb/res.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <xcb/xcbext.h>
#include <QDir>
#include <QGuiApplication>
#include <QImage>
#include <QString>
#include <QTemporaryDir>
#include <QTimer>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>
#include <optional>
#include <ostream>
#include <string>
#include <vector>

#include "Clients/OverlaySnapshot.hpp"
#include "Overlay/OverlayController.hpp"
#include "Overlay/Scene/GlyphCache.hpp"
#include "Platform/CurrentDisplayLayout.hpp"
#include "Platform/DisplayLayout.hpp"
#include "Picture/PaintedBounds.hpp"
#include "Platform/X11Connection.hpp"
#include "Support/ChildProcess.hpp"
#include "Support/EventLoop.hpp"
#include "Support/X11Session.hpp"

// Readable failure messages for rectangles of pixels.
inline void PrintTo(const QRect& r, std::ostream* out) {
    *out << "(" << r.x() << ", " << r.y() << ", " << r.width() << " x " << r.height() << ")";
}

namespace wraithly::overlay_test {

using namespace std::chrono_literals;
using test_support::capture;
using test_support::ChildProcess;
using test_support::movePointer;
using test_support::run;
using test_support::runEventLoop;
using test_support::waitForVisibleWindow;
using test_support::waitUntil;

// Runs the tests in a QGuiApplication on the session's display.
inline int runTests(int argc, char** argv) {
    QTemporaryDir runtime;  // made with mode 0700, as a runtime folder must be
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

// Runs the event loop until a timer started now for `interval` has fired:
// by then every Qt timer due no later has fired too (Qt runs due timers in
// the order of their deadlines), however busy the machine is.
inline void runTimersDueWithin(std::chrono::milliseconds interval) {
    bool fired = false;
    QTimer::singleShot(interval, Qt::PreciseTimer, [&fired] { fired = true; });
    waitUntil([&fired] { return fired; }, std::max<std::chrono::milliseconds>(interval, test_support::defaultDeadline));
}

// A screenshot of the root window as the user sees it (composited).
inline QImage screenshot(const QString& keepAs = {}) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("root.png"));
    run({"import", "-window", "root", path.toStdString()});
    QImage image(path);
    const QString keep = qEnvironmentVariable("WRAITHLY_TEST_PNG_DIR");
    if (!keep.isEmpty() && !keepAs.isEmpty()) {
        QDir().mkpath(keep);
        image.save(keep + QLatin1Char('/') + keepAs + QStringLiteral(".png"));
    }
    return image.convertToFormat(QImage::Format_RGB32);
}

// The first screenshot whose picture passes `shows`, or the last one taken
// when none has within the timeout. The server draws the overlay's requests,
// and a compositor copies them to the screen, in their own time: on a busy
// machine that can take far longer than any fixed pause.
template <typename Shows>
QImage screenshotShowing(Shows shows, const QString& keepAs = {}, std::chrono::milliseconds timeout = 20s) {
    return test_support::readUntil([&] { return screenshot(keepAs); }, shows, timeout);
}

// How many pixels within the square around a point pass the test.
template <typename Passes>
int pixelsAround(const QImage& image, int cx, int cy, int radius, Passes passes) {
    int count = 0;
    for (int y = std::max(0, cy - radius); y < std::min(image.height(), cy + radius); ++y) {
        for (int x = std::max(0, cx - radius); x < std::min(image.width(), cx + radius); ++x) count += passes(image.pixel(x, y));
    }
    return count;
}

// Pixels of strong colour (not grey) within the square around a point.
inline int colourfulPixels(const QImage& image, int cx, int cy, int radius) {
    return pixelsAround(image, cx, cy, radius, [](QRgb p) {
        return std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)}) > 80;
    });
}

// Pixels where green clearly leads (the shield aura's colours) within the
// square around a point.
inline int greenPixels(const QImage& image, int cx, int cy, int radius) {
    return pixelsAround(image, cx, cy, radius,
                        [](QRgb p) { return qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p) + 40; });
}

// Pixels that are pure black within the square around a point.
inline int blackPixels(const QImage& image, const QRect& area) {
    int count = 0;
    for (int y = area.top(); y < area.top() + area.height(); ++y) {
        for (int x = area.left(); x < area.left() + area.width(); ++x) count += (image.pixel(x, y) & 0xffffff) == 0;
    }
    return count;
}

inline UUID idNumber(int n) {
    UUID::Bytes bytes{};
    bytes[14] = static_cast<std::uint8_t>(n >> 8);
    bytes[15] = static_cast<std::uint8_t>(n);
    return UUID(bytes);
}

// A snapshot of creatures at the given global points (origin at the
// bottom-left of the primary display, y upwards).
inline OverlaySnapshot creaturesAt(const std::vector<Point>& points, const char* emoji = "🎃") {
    OverlaySnapshot snapshot;
    snapshot.cursor = CursorSample{1, {0, 0}, {}, true};
    int n = 0;
    for (const Point& point : points) {
        Pest pest;
        pest.id = idNumber(++n);
        pest.emoji = emoji;
        pest.entrance = PestEntrance::complete();
        pest.position = point;
        snapshot.pests.push_back(pest);
    }
    return snapshot;
}

// A snapshot of the full shield around the pointer (a global point), with
// the given creatures.
inline OverlaySnapshot shieldAt(Point pointer, double time, bool reduceMotion = false,
                                const std::vector<Point>& creatures = {}) {
    OverlaySnapshot snapshot = creaturesAt(creatures);
    snapshot.cursor = CursorSample{time, pointer, {}, true};
    snapshot.shieldRadius = 133;
    snapshot.reduceMotion = reduceMotion;
    return snapshot;
}

// What the X server says about one of the overlay's windows.
struct WindowFacts {
    int x = 0, y = 0, width = 0, height = 0;
    int depth = 0;
    bool overrideRedirect = false;
    bool viewable = false;
    int inputRectangles = -1;
};

// The connection the overlay under test is made on: one for the whole test
// program, as the program has one.
inline X11Connection& overlayConnection() {
    static X11Connection connection;
    return connection;
}

// Waits until the server has carried out every request the overlay sent on
// its connection (requests of two connections are not ordered).
inline void syncOverlayConnection() {
    xcb_connection_t* c = overlayConnection().connection();
    XcbReply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

// Waits until the server has carried out every request sent on `c`, and has
// queued to it every event they gave rise to.
inline void sync(xcb_connection_t* c) {
    XcbReply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
}

inline std::optional<WindowFacts> windowFacts(X11Connection& x11, xcb_window_t window) {
    syncOverlayConnection();
    xcb_connection_t* c = x11.connection();
    XcbReply<xcb_get_geometry_reply_t> geometry(xcb_get_geometry_reply(c, xcb_get_geometry(c, window), nullptr));
    XcbReply<xcb_get_window_attributes_reply_t> attributes(
        xcb_get_window_attributes_reply(c, xcb_get_window_attributes(c, window), nullptr));
    XcbReply<xcb_shape_get_rectangles_reply_t> input(
        xcb_shape_get_rectangles_reply(c, xcb_shape_get_rectangles(c, window, XCB_SHAPE_SK_INPUT), nullptr));
    if (!geometry || !attributes) return std::nullopt;
    WindowFacts facts;
    facts.x = geometry->x;
    facts.y = geometry->y;
    facts.width = geometry->width;
    facts.height = geometry->height;
    facts.depth = geometry->depth;
    facts.overrideRedirect = attributes->override_redirect;
    facts.viewable = attributes->map_state == XCB_MAP_STATE_VIEWABLE;
    if (input) facts.inputRectangles = xcb_shape_get_rectangles_rectangles_length(input.get());
    return facts;
}

// The overlay's windows as the server has them: the root's children made on
// the connection the overlay was given (the session's shared one unless
// told), bottom to top. A window another client destroyed is no longer
// among them.
inline std::vector<xcb_window_t> overlayWindows(X11Connection& x11, X11Connection& overlay = overlayConnection()) {
    return test_support::topLevelWindowsMadeOn(overlay, x11);
}

// The root's children, bottom to top.
inline std::vector<xcb_window_t> stackingOrder(X11Connection& x11) {
    syncOverlayConnection();
    xcb_connection_t* c = x11.connection();
    XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, x11.root()), nullptr));
    if (!tree) return {};
    const xcb_window_t* children = xcb_query_tree_children(tree.get());
    return {children, children + xcb_query_tree_children_length(tree.get())};
}

// Destroys a window from this connection, as another client would (the
// overlay's windows live on overlayConnection()), and waits until the
// server has done it.
inline void destroyFromAnotherClient(X11Connection& x11, xcb_window_t window) {
    xcb_destroy_window(x11.connection(), window);
    sync(x11.connection());
}

// Whether `windows` (the overlay's, after one of them was destroyed) are
// `expected` many again, none of them `lost`, each mapped.
inline bool mappedAgainWithout(X11Connection& x11, const std::vector<xcb_window_t>& windows, xcb_window_t lost,
                               std::size_t expected) {
    if (windows.size() != expected || std::find(windows.begin(), windows.end(), lost) != windows.end()) return false;
    return std::all_of(windows.begin(), windows.end(), [&](xcb_window_t window) {
        const auto facts = windowFacts(x11, window);
        return facts && facts->viewable;
    });
}

// Prints how long something took, for the test's log (never asserted).
inline void printTimeSince(const char* what, std::chrono::steady_clock::time_point since) {
    const auto took = std::chrono::duration_cast<std::chrono::milliseconds>(std::chrono::steady_clock::now() - since);
    std::printf("[ measured ] %s: %lld ms\n", what, static_cast<long long>(took.count()));
}

// An area of a 32-bit window's own contents, which a compositor keeps apart
// from the screen, once the overlay's requests are carried out; none when
// the window cannot be read or is not 32-bit.
inline std::optional<QImage> windowContents(X11Connection& x11, xcb_window_t window, const QRect& area) {
    syncOverlayConnection();
    xcb_connection_t* c = x11.connection();
    XcbReply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(area.x()),
                                          static_cast<std::int16_t>(area.y()), static_cast<std::uint16_t>(area.width()),
                                          static_cast<std::uint16_t>(area.height()), ~0u),
                            nullptr));
    if (!image || image->depth != 32 || xcb_get_image_data_length(image.get()) < area.width() * area.height() * 4)
        return std::nullopt;
    // 32-bit pixels without padding, alpha in the top byte: the layout of Format_ARGB32_Premultiplied.
    return QImage(xcb_get_image_data(image.get()), area.width(), area.height(), area.width() * 4,
                  QImage::Format_ARGB32_Premultiplied)
        .copy();
}

// Pixels of at least half alpha within an area of a 32-bit window's own
// contents; -1 when it cannot be read.
inline int drawnPixelsInWindow(X11Connection& x11, xcb_window_t window, const QRect& area) {
    const std::optional<QImage> image = windowContents(x11, window, area);
    if (!image) return -1;
    int count = 0;
    for (int y = 0; y < image->height(); ++y) {
        for (int x = 0; x < image->width(); ++x) count += qAlpha(image->pixel(x, y)) >= 128;
    }
    return count;
}

// The smallest rectangle of an image holding every pixel of at least half
// alpha; null when there is none.
inline QRect drawnBounds(const QImage& image) { return paintedQRect(image, 127); }

// Where a 32-bit window of the overlay (a panel) shows drawing, in its own
// pixels: the smallest rectangle holding every pixel of at least half
// alpha; null when it shows none, or cannot be read.
inline QRect drawnBoundsInWindow(X11Connection& x11, xcb_window_t window) {
    const auto facts = windowFacts(x11, window);
    if (!facts) return {};
    const std::optional<QImage> image = windowContents(x11, window, QRect(0, 0, facts->width, facts->height));
    return image ? drawnBounds(*image) : QRect();
}

// Where a creature drawn whole (unturned, at full size and opacity) with
// its glyph's centre at a point of a panel of `size` shows on that panel:
// the smallest rectangle holding the glyph's pixels of at least half alpha
// that fall on the panel, its box centred there; null when none does.
inline QRect creatureBoundsAt(X11Connection& x11, QPoint centre, QSize size, const char* emoji = "🎃") {
    GlyphCache glyphs{currentDisplayLayout(x11).scale()};
    const QImage& glyph = glyphs.glyph(emoji, 1).image;
    const QPoint corner = centre - QPoint(glyph.width() / 2, glyph.height() / 2);
    // The part of the box on the panel, in the glyph's own pixels.
    const QRect shown = QRect(QPoint(0, 0), size).translated(-corner).intersected(glyph.rect());
    if (shown.isEmpty()) return {};
    return drawnBounds(glyph.copy(shown)).translated(shown.topLeft() + corner);
}

// Whether the overlay draws through translucent panels: one 32-bit window
// exactly over each display (RandR monitor), as the server has them.
inline bool drawsTranslucentPanels(X11Connection& x11, X11Connection& overlay = overlayConnection()) {
    const std::vector<xcb_window_t> windows = overlayWindows(x11, overlay);
    const std::vector<NativeDisplay> displays = readDisplayLayout(x11).displays();
    if (windows.empty() || windows.size() != displays.size()) return false;
    std::vector<std::optional<WindowFacts>> facts;
    for (xcb_window_t window : windows) facts.push_back(windowFacts(x11, window));
    return std::all_of(displays.begin(), displays.end(), [&](const NativeDisplay& display) {
        const DeviceRect& d = display.geometry;
        return std::count_if(facts.begin(), facts.end(), [&](const std::optional<WindowFacts>& f) {
                   return f && f->depth == 32 && f->x == d.x && f->y == d.y && f->width == d.width &&
                          f->height == d.height;
               }) == 1;
    });
}

// Whether the overlay draws through shaped windows: some, and none of them
// 32-bit (a creature's, the aura's or a crack's own).
inline bool drawsShapedWindows(X11Connection& x11, X11Connection& overlay = overlayConnection()) {
    const std::vector<xcb_window_t> windows = overlayWindows(x11, overlay);
    return !windows.empty() && std::all_of(windows.begin(), windows.end(), [&](xcb_window_t window) {
        const auto facts = windowFacts(x11, window);
        return facts && facts->depth != 32;
    });
}

// The root child that holds the window (its frame when managed).
inline xcb_window_t topLevelOf(X11Connection& x11, xcb_window_t window) {
    xcb_connection_t* c = x11.connection();
    for (;;) {
        XcbReply<xcb_query_tree_reply_t> tree(xcb_query_tree_reply(c, xcb_query_tree(c, window), nullptr));
        if (!tree || tree->parent == x11.root() || tree->parent == XCB_NONE) return window;
        window = tree->parent;
    }
}

// A stand-in for a screen locker, mapped on `connection`: an override-redirect
// window over the whole 1920 × 1080 screen, holding no client.
inline xcb_window_t mapStandInScreenLocker(X11Connection& connection) {
    xcb_connection_t* c = connection.connection();
    const xcb_window_t locker = xcb_generate_id(c);
    const std::uint32_t values[] = {1};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, locker, connection.root(), 0, 0, 1920, 1080, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_OVERRIDE_REDIRECT, values);
    xcb_map_window(c, locker);
    connection.flush();
    return locker;
}

// The top-level windows the overlay makes on the shared connection from now
// on, in order, as the server tells a client of the test's own (CreateNotify
// on the root). Each build of a panel makes all of its windows anew.
class WindowsMadeByTheOverlay {
public:
    WindowsMadeByTheOverlay() : c_(xcb_connect(nullptr, nullptr)) {
        const xcb_setup_t* overlay = xcb_get_setup(overlayConnection().connection());
        idBase_ = overlay->resource_id_base;
        idMask_ = overlay->resource_id_mask;
        const std::uint32_t mask[] = {XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
        xcb_change_window_attributes(c_, root(), XCB_CW_EVENT_MASK, mask);
        sync(c_);
    }
    ~WindowsMadeByTheOverlay() { xcb_disconnect(c_); }
    WindowsMadeByTheOverlay(const WindowsMadeByTheOverlay&) = delete;
    WindowsMadeByTheOverlay& operator=(const WindowsMadeByTheOverlay&) = delete;

    std::vector<xcb_window_t> windows() {
        syncOverlayConnection();
        sync(c_);
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
            if ((event->response_type & 0x7f) == XCB_CREATE_NOTIFY) {
                const auto* created = reinterpret_cast<const xcb_create_notify_event_t*>(event);
                if (created->parent == root() && (created->window & ~idMask_) == idBase_) made_.push_back(created->window);
            }
            std::free(event);
        }
        return made_;
    }

private:
    xcb_window_t root() const { return xcb_setup_roots_iterator(xcb_get_setup(c_)).data->root; }

    xcb_connection_t* c_;
    std::uint32_t idBase_ = 0;
    std::uint32_t idMask_ = 0;
    std::vector<xcb_window_t> made_;
};

// Whether anything was drawn into a window, as the X server's DAMAGE
// extension reports it to a client of the test's own: the window's contents
// changed since the last look. The requests are spelled out here, as the
// build has no header for the extension.
class WindowDrawing {
public:
    explicit WindowDrawing(xcb_window_t window) : c_(xcb_connect(nullptr, nullptr)) {
        // What the overlay drew before is not counted.
        syncOverlayConnection();
        const xcb_query_extension_reply_t* damage = xcb_get_extension_data(c_, &extension_);
        if (!damage || !damage->present) return;
        firstEvent_ = damage->first_event;
        // The extension answers a client only after it said which version it speaks.
        struct {
            std::uint8_t major, minor;
            std::uint16_t length;
            std::uint32_t clientMajor, clientMinor;
        } queryVersion{0, 0, 0, 1, 1};
        std::free(xcb_wait_for_reply(c_, send(&queryVersion, sizeof queryVersion, 0, false), nullptr));
        damage_ = xcb_generate_id(c_);
        struct {
            std::uint8_t major, minor;
            std::uint16_t length;
            std::uint32_t damage, drawable;
            std::uint8_t level, pad[3];
        } create{0, 0, 0, damage_, window, 3 /* DamageReportNonEmpty */, {}};
        send(&create, sizeof create, 1, true);
        sync(c_);
    }
    ~WindowDrawing() { xcb_disconnect(c_); }
    WindowDrawing(const WindowDrawing&) = delete;
    WindowDrawing& operator=(const WindowDrawing&) = delete;

    bool isWatching() const { return damage_ != 0; }

    // Whether the window's contents changed since the last look (or since
    // the watch began); the next look starts from here.
    bool drawnSinceLastLook() {
        syncOverlayConnection();
        sync(c_);
        bool drawn = false;
        while (xcb_generic_event_t* event = xcb_poll_for_event(c_)) {
            drawn = drawn || (event->response_type & 0x7f) == firstEvent_;
            std::free(event);
        }
        if (drawn) {
            // The damage so far is taken away: the next drawing reports again.
            struct {
                std::uint8_t major, minor;
                std::uint16_t length;
                std::uint32_t damage, repair, parts;
            } subtract{0, 0, 0, damage_, XCB_NONE, XCB_NONE};
            send(&subtract, sizeof subtract, 3, true);
            sync(c_);
        }
        return drawn;
    }

private:
    unsigned int send(void* request, std::size_t size, std::uint8_t minor, bool isVoid) {
        iovec parts[4];
        parts[2].iov_base = request;
        parts[2].iov_len = size;
        parts[3].iov_base = nullptr;
        parts[3].iov_len = -size & 3;
        xcb_protocol_request_t description{2, &extension_, minor, isVoid ? std::uint8_t{1} : std::uint8_t{0}};
        return xcb_send_request(c_, isVoid ? 0 : XCB_REQUEST_CHECKED, parts + 2, &description);
    }

    inline static xcb_extension_t extension_{"DAMAGE", 0};
    xcb_connection_t* c_;
    std::uint8_t firstEvent_ = 0;
    std::uint32_t damage_ = 0;
};

// How many shared-memory segments (MIT-SHM) the X server holds for the
// client of `connection`, as X-Resource tells a client of the test's own.
inline int sharedMemorySegmentsOf(X11Connection& connection) {
    xcb_connection_t* c = xcb_connect(nullptr, nullptr);
    int segments = 0;
    XcbReply<xcb_res_query_client_resources_reply_t> resources(xcb_res_query_client_resources_reply(
        c, xcb_res_query_client_resources(c, xcb_get_setup(connection.connection())->resource_id_base), nullptr));
    if (resources) {
        const xcb_res_type_t* types = xcb_res_query_client_resources_types(resources.get());
        for (int i = 0; i < xcb_res_query_client_resources_types_length(resources.get()); ++i) {
            XcbReply<xcb_get_atom_name_reply_t> name(
                xcb_get_atom_name_reply(c, xcb_get_atom_name(c, types[i].resource_type), nullptr));
            if (!name) continue;
            const std::string type(xcb_get_atom_name_name(name.get()),
                                   static_cast<std::size_t>(xcb_get_atom_name_name_length(name.get())));
            if (type == "ShmSeg") segments += static_cast<int>(types[i].count);
        }
    }
    xcb_disconnect(c);
    return segments;
}

// The overlay's controller on the session's display, and a connection of the
// test's own to look at its windows; the controller goes before the next
// test's comes.
class OverlayOnTheDisplay : public ::testing::Test {
protected:
    void SetUp() override {
        ASSERT_TRUE(overlayConnection().isOpen()) << "run inside scripts/x11-session";
        controller = std::make_unique<OverlayController>(overlayConnection());
    }
    void TearDown() override {
        controller.reset();
        runEventLoop(100ms);
    }

    // Game coordinates of a root point of a 1080-pixel-high screen (y upwards from the bottom).
    static Point global(int x, int y) { return {static_cast<double>(x), 1080.0 - y}; }

    X11Connection queries;  // our own connection, to look at the windows
    std::unique_ptr<OverlayController> controller;
};

}  // namespace wraithly::overlay_test
