// Drives the real overlay for a CPU measurement (bench/overlay-cpu): 64
// creatures on the game's own orbit rings around a pointer that wanders over
// the primary display, 60 frames a second, for the given number of seconds.
// It leaves out the rest of the game: no store, no physics (the creatures sit
// exactly on their rings), no pointer query. Prints the
// frames rendered per second, the windows' updates per second (the panels'
// paints), the drawing mode, and the X server's round-trip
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
#include <csignal>
#include <cmath>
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

double roundTripMilliseconds(X11Connection& connection) {
    QElapsedTimer timer;
    timer.start();
    xcb_connection_t* c = connection.connection();
    XcbReply<xcb_get_input_focus_reply_t> reply(xcb_get_input_focus_reply(c, xcb_get_input_focus(c), nullptr));
    return static_cast<double>(timer.nsecsElapsed()) / 1e6;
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
            const double rt = roundTripMilliseconds(connection);
            worstRoundTrip = std::max(worstRoundTrip, rt);
            roundTripSum += rt;
            ++roundTrips;
        }
        scheduleNext();
    };
    scheduleNext();
    app.exec();
    const int paints = overlay.paintCount();
    overlay.stop();
    const double elapsed = static_cast<double>(clock.nsecsElapsed()) / 1e9;
    std::printf("mode=%s frames_per_second=%.1f updates_per_second=%.1f round_trip_ms_mean=%.2f "
                "round_trip_ms_worst=%.2f\n",
                overlay.isShaped() ? "shaped" : "translucent", frames / elapsed, paints / elapsed,
                roundTrips > 0 ? roundTripSum / roundTrips : 0.0, worstRoundTrip);
    return 0;
}
