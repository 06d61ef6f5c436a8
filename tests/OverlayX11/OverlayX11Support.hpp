#pragma once

// Helpers for the overlay's tests inside scripts/x11-session: programs run
// with QProcess (stopped by their own process), waiting while the Qt event
// loop runs, screenshots of the root window, and the overlay's windows as the
// X server sees them.

#include <gtest/gtest.h>
#include <xcb/shape.h>
#include <xcb/xcb.h>
#include <QCoreApplication>
#include <QDir>
#include <QEventLoop>
#include <QGuiApplication>
#include <QImage>
#include <QProcess>
#include <QProcessEnvironment>
#include <QRegularExpression>
#include <QStringList>
#include <QTemporaryDir>

#include <algorithm>
#include <chrono>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <optional>
#include <string>
#include <thread>
#include <vector>

#include "Support/EventLoopStep.hpp"
#include "Clients/OverlaySnapshot.hpp"
#include "Platform/X11Connection.hpp"

namespace wraithly::overlay_test {

using namespace std::chrono_literals;

// Runs the tests in a QGuiApplication on the session's display.
inline int runTests(int argc, char** argv) {
    QTemporaryDir runtime;  // made with mode 0700, as a runtime folder must be
    if (qEnvironmentVariableIsEmpty("XDG_RUNTIME_DIR")) qputenv("XDG_RUNTIME_DIR", runtime.path().toUtf8());
    QGuiApplication app(argc, argv);
    ::testing::InitGoogleTest(&argc, argv);
    return RUN_ALL_TESTS();
}

template <typename Condition>
bool waitUntil(Condition condition, std::chrono::milliseconds timeout = 15s) {
    const auto deadline = std::chrono::steady_clock::now() + timeout;
    for (;;) {
        if (condition()) return true;
        if (std::chrono::steady_clock::now() >= deadline) return false;
        test_support::runEventLoopStep(5ms);
    }
}

inline void runEventLoop(std::chrono::milliseconds duration) {
    waitUntil([] { return false; }, duration);
}

// A program running for the length of a test; terminated when it goes.
class Program {
public:
    Program(const QString& program, const QStringList& arguments,
            const QProcessEnvironment& environment = QProcessEnvironment::systemEnvironment()) {
        process_.setProgram(program);
        process_.setArguments(arguments);
        process_.setProcessEnvironment(environment);
        process_.setProcessChannelMode(QProcess::MergedChannels);
        process_.start();
        process_.waitForStarted(5000);
    }
    ~Program() { stop(); }
    Program(const Program&) = delete;
    Program& operator=(const Program&) = delete;

    QProcess& process() { return process_; }
    qint64 pid() const { return process_.processId(); }

    void stop() {
        if (process_.state() == QProcess::NotRunning) return;
        process_.terminate();
        if (!process_.waitForFinished(3000)) {
            process_.kill();
            process_.waitForFinished(3000);
        }
    }

    // Waits for the program to end by itself; its exit code, or -1.
    int waitForExit(std::chrono::milliseconds timeout = 15s) {
        if (!waitUntil([this] { return process_.state() == QProcess::NotRunning; }, timeout)) return -1;
        return process_.exitStatus() == QProcess::NormalExit ? process_.exitCode() : -1;
    }

private:
    QProcess process_;
};

// Runs a program to its end; its standard output (and errors).
inline QString capture(const QString& program, const QStringList& arguments) {
    QProcess process;
    process.setProcessChannelMode(QProcess::MergedChannels);
    process.start(program, arguments);
    process.waitForFinished(20000);
    return QString::fromLocal8Bit(process.readAll());
}

// A screenshot of the root window as the user sees it (composited).
inline QImage screenshot(const QString& keepAs = {}) {
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("root.png"));
    capture(QStringLiteral("import"), {QStringLiteral("-window"), QStringLiteral("root"), path});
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
    QImage shot;
    waitUntil(
        [&] {
            shot = screenshot(keepAs);
            return shows(shot);
        },
        timeout);
    return shot;
}

// Pixels of strong colour (not grey) within the square around a point.
inline int colourfulPixels(const QImage& image, int cx, int cy, int radius) {
    int count = 0;
    for (int y = std::max(0, cy - radius); y < std::min(image.height(), cy + radius); ++y) {
        for (int x = std::max(0, cx - radius); x < std::min(image.width(), cx + radius); ++x) {
            const QRgb p = image.pixel(x, y);
            const int spread = std::max({qRed(p), qGreen(p), qBlue(p)}) - std::min({qRed(p), qGreen(p), qBlue(p)});
            count += spread > 80;
        }
    }
    return count;
}

// Pixels where green clearly leads (the shield aura's colours) within the
// square around a point.
inline int greenPixels(const QImage& image, int cx, int cy, int radius) {
    int count = 0;
    for (int y = std::max(0, cy - radius); y < std::min(image.height(), cy + radius); ++y) {
        for (int x = std::max(0, cx - radius); x < std::min(image.width(), cx + radius); ++x) {
            const QRgb p = image.pixel(x, y);
            count += qGreen(p) > qRed(p) + 40 && qGreen(p) > qBlue(p) + 40;
        }
    }
    return count;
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
    xcb_connection_t* c = x11.connection();
    xcb_destroy_window(c, window);
    XcbReply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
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

// Pixels of at least half alpha within an area of a 32-bit window's own
// contents, which a compositor keeps apart from the screen.
inline int drawnPixelsInWindow(X11Connection& x11, xcb_window_t window, const QRect& area) {
    syncOverlayConnection();
    xcb_connection_t* c = x11.connection();
    XcbReply<xcb_get_image_reply_t> image(
        xcb_get_image_reply(c,
                            xcb_get_image(c, XCB_IMAGE_FORMAT_Z_PIXMAP, window, static_cast<std::int16_t>(area.x()),
                                          static_cast<std::int16_t>(area.y()), static_cast<std::uint16_t>(area.width()),
                                          static_cast<std::uint16_t>(area.height()), ~0u),
                            nullptr));
    if (!image || image->depth != 32) return -1;
    const int length = xcb_get_image_data_length(image.get()) / 4;
    const auto* pixels = reinterpret_cast<const std::uint32_t*>(xcb_get_image_data(image.get()));
    int count = 0;
    for (int i = 0; i < length; ++i) count += (pixels[i] >> 24) >= 128;
    return count;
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

// The first window whose class matches, by xdotool.
inline std::optional<xcb_window_t> findWindow(const QString& className, std::chrono::milliseconds timeout = 10s) {
    std::optional<xcb_window_t> found;
    waitUntil(
        [&] {
            const QString out = capture(
                QStringLiteral("xdotool"),
                {QStringLiteral("search"), QStringLiteral("--onlyvisible"), QStringLiteral("--class"), className});
            const QStringList lines = out.split(QLatin1Char('\n'), Qt::SkipEmptyParts);
            bool ok = false;
            if (!lines.isEmpty()) {
                const unsigned long id = lines.first().trimmed().toULong(&ok);
                if (ok) found = static_cast<xcb_window_t>(id);
            }
            return found.has_value();
        },
        timeout);
    return found;
}

// Moves the pointer (xdotool) to a root point.
inline void movePointer(int x, int y) {
    capture(QStringLiteral("xdotool"), {QStringLiteral("mousemove"), QString::number(x), QString::number(y)});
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

}  // namespace wraithly::overlay_test
