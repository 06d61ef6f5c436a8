// Drives the real overlay for a CPU measurement (bench/overlay-cpu): 64
// creatures on the game's own orbit rings around a pointer that wanders over
// the primary display, 60 frames a second, for the given number of seconds.
// It leaves out the rest of the game: no store, no physics (the creatures sit
// exactly on their rings), no pointer query. Prints the
// frames rendered per second, the X requests the overlay sent per second
// (what it asks of the server), the drawing mode, and the X server's round-trip
// time (a saturated server answers late), also when ended early by SIGTERM. With --shield, the shield aura
// surrounds the pointer as well; with --fade, the fade power-up is on; with
// --still, the pointer rests in the display's middle and only the rings turn.
//
//   bench_overlay_driver [seconds] [--shield] [--fade] [--still]
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QTimer>

#include <xcb/xcb.h>

#include <algorithm>
#include <cmath>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <functional>
#include <numbers>
#include <string_view>
#include <vector>

#include "Clients/OverlaySnapshot.hpp"
#include "Model/SwarmLayout.hpp"
#include "Overlay/OverlayController.hpp"
#include "Platform/CurrentDisplayLayout.hpp"
#include "Platform/X11Connection.hpp"
#include "Support/WindowsMadeOn.hpp"

using namespace wraithly;

namespace {

constexpr int creatures = 64;
constexpr const char* emoji[] = {"🎃",          "👻",    "🦇", "🕷️", "💀",      "🧟", "🧛", "🕸️",
                                 "🐈‍⬛", "🦉", "🧙", "🪦",    "⚰️", "🌕",    "🍬",    "🔮"};

volatile std::sig_atomic_t terminationRequested = 0;

extern "C" void requestTermination(int) { terminationRequested = 1; }

UUID idNumber(int n) {
    UUID::Bytes bytes{};
    bytes[15] = static_cast<std::uint8_t>(n + 1);
    return UUID(bytes);
}

OverlaySnapshot swarmAround(Point pointer, double t, bool shield, bool fade) {
    static const std::vector<SwarmLayout::Assignment> slots = SwarmLayout::assignments(creatures);
    OverlaySnapshot snapshot;
    snapshot.cursor = CursorSample{t, pointer, {}, true};
    if (shield) snapshot.shieldRadius = 133;
    if (fade) snapshot.activePowerUps = {PowerUp::fade};
    for (int i = 0; i < creatures; ++i) {
        const SwarmLayout::Assignment& slot = slots[static_cast<std::size_t>(i)];
        const double angle = slot.angle + slot.speed * t;
        Pest pest;
        pest.id = idNumber(i);
        pest.emoji = emoji[i % 16];
        pest.entrance = PestEntrance::complete();
        pest.position = {pointer.x + slot.radius * std::cos(angle), pointer.y + slot.radius * std::sin(angle)};
        snapshot.pests.push_back(pest);
    }
    return snapshot;
}

// One round trip to the server: how long it took, and the number of its
// request on the connection (the requests sent in between are the difference).
struct RoundTrip {
    double milliseconds = 0;
    unsigned int request = 0;
};

RoundTrip roundTrip(X11Connection& connection) {
    QElapsedTimer timer;
    timer.start();
    xcb_connection_t* c = connection.connection();
    const xcb_get_input_focus_cookie_t cookie = xcb_get_input_focus(c);
    XcbReply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, cookie, nullptr));
    return {static_cast<double>(timer.nsecsElapsed()) / 1e6, cookie.sequence};
}

// How the overlay on `connection` draws, as the X server has its windows: a
// translucent panel is a 32-bit window, a shaped creature's window is not.
const char* drawingMode(X11Connection& connection) {
    const std::vector<xcb_window_t> windows = test_support::topLevelWindowsMadeOn(connection, connection);
    if (windows.empty()) return "none";
    xcb_connection_t* c = connection.connection();
    XcbReply<xcb_get_geometry_reply_t> geometry(
        xcb_get_geometry_reply(c, xcb_get_geometry(c, windows.front()), nullptr));
    return geometry && geometry->depth == 32 ? "translucent" : "shaped";
}

}  // namespace

int main(int argc, char** argv) {
    QGuiApplication app(argc, argv);
    const double seconds = argc > 1 ? std::atof(argv[1]) : 20;
    bool shield = false, fade = false, still = false;
    for (int i = 2; i < argc; ++i) {
        still = still || std::string_view(argv[i]) == "--still";
        shield = shield || std::string_view(argv[i]) == "--shield";
        fade = fade || std::string_view(argv[i]) == "--fade";
    }
    std::signal(SIGTERM, requestTermination);
    X11Connection connection;
    if (!connection.isOpen()) {
        std::fprintf(stderr, "no X display\n");
        return 1;
    }
    OverlayController overlay(connection);
    overlay.start();
    const Rect display = currentDisplayLayout(connection).frames().at(0);

    int frames = 0;
    double worstRoundTrip = 0, roundTrips = 0, roundTripSum = 0;
    const unsigned int firstRequest = roundTrip(connection).request;
    QElapsedTimer clock;
    clock.start();
    // Frame n is due at n × 1/60 s; a late frame is not made up for.
    std::function<void()> frame;
    auto scheduleNext = [&] {
        const qint64 due = static_cast<qint64>(std::ceil((frames + 1) * 1000.0 / 60));
        QTimer::singleShot(std::max<qint64>(0, due - clock.elapsed()), Qt::PreciseTimer, frame);
    };
    frame = [&] {
        const double t = static_cast<double>(clock.nsecsElapsed()) / 1e9;
        if (t >= seconds || terminationRequested) {
            QCoreApplication::quit();
            return;
        }
        // The pointer wanders slowly over the display, away from its edges.
        const double wander = still ? 0 : 1;
        const Point pointer{display.midX() + wander * display.width * 0.3 * std::sin(t * 0.31),
                            display.midY() + wander * display.height * 0.25 * std::sin(t * 0.47 + 1)};
        overlay.render(swarmAround(pointer, t, shield, fade));
        ++frames;
        if (frames % 30 == 0) {
            const double rt = roundTrip(connection).milliseconds;
            worstRoundTrip = std::max(worstRoundTrip, rt);
            roundTripSum += rt;
            ++roundTrips;
        }
        scheduleNext();
    };
    scheduleNext();
    app.exec();
    // Every request since the first round trip but the round trips' own.
    const double requests = roundTrip(connection).request - firstRequest - roundTrips - 1;
    const char* const mode = drawingMode(connection);
    overlay.stop();
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    std::printf(
        "mode=%s frames_per_second=%.1f requests_per_second=%.1f round_trip_ms_mean=%.2f "
        "round_trip_ms_worst=%.2f\n",
        mode, frames / elapsed, requests / elapsed, roundTrips > 0 ? roundTripSum / roundTrips : 0.0, worstRoundTrip);
    return 0;
}
