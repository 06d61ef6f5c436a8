// One overlay frame with 64 creatures orbiting a drifting centre on a
// 1920 × 1080 panel: the projection of the snapshot onto two displays, and
// the repaint of the changed rectangles (offscreen, into an image, through the
// placements the X path draws from).
#include <benchmark/benchmark.h>

#include "SwarmFixtures.hpp"

#include <QGuiApplication>

#include <cmath>
#include <memory>
#include <vector>

#include "Overlay/XRender/EmojiOverlayView.hpp"
#include "Overlay/Projection/DisplayOverlay.hpp"
#include "Support/ImageSurface.hpp"

using namespace wraithly;

namespace {

constexpr int creatures = 64;
constexpr const char* emoji[] = {"🎃",          "👻",    "🦇", "🕷️", "💀",      "🧟", "🧛", "🕸️",
                                 "🐈‍⬛", "🦉", "🧙", "🪦",    "⚰️", "🌕",    "🍬",    "🔮"};

QGuiApplication& application() {
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static std::unique_ptr<QGuiApplication> app = [] {
        if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
        return std::make_unique<QGuiApplication>(argc, argv);
    }();
    return *app;
}

// Four rings around a centre that drifts with time, in global points.
OverlaySnapshot swarmAt(double t) {
    OverlaySnapshot snapshot;
    const Point centre{960 + 300 * std::cos(t * 0.7), 540 + 200 * std::sin(t * 0.9)};
    snapshot.cursor = CursorSample{t, centre, {0, 0, 1920, 1080}, true};
    for (int i = 0; i < creatures; ++i) {
        const int ring = i / 16;
        const double radius = 60 + 45 * ring;
        const double angle = i * (2 * M_PI / 16) + t * (ring % 2 ? -1.1 : 0.8);
        Pest pest;
        pest.id = test_support::idNumber(i);
        pest.emoji = emoji[i % 16];
        pest.entrance = PestEntrance::complete();
        pest.position = {centre.x + radius * std::cos(angle), centre.y + radius * std::sin(angle)};
        snapshot.pests.push_back(pest);
    }
    return snapshot;
}

void BM_DisplayProjection(benchmark::State& state) {
    const std::vector<DisplayGeometry> displays{{1, {0, 0, 1920, 1080}}, {2, {1920, 0, 1920, 1080}}};
    double t = 0;
    for (auto _ : state) {
        OverlaySnapshot snapshot = swarmAt(t);
        t += 1.0 / 60;
        benchmark::DoNotOptimize(DisplayOverlay::project(snapshot, displays));
    }
}
BENCHMARK(BM_DisplayProjection);

void BM_OverlayRepaint(benchmark::State& state) {
    application();
    const std::vector<DisplayGeometry> displays{{1, {0, 0, 1920, 1080}}};
    GlyphCache glyphs(1);
    EmojiOverlayModel model;
    test_support::ImageSurface surface(1920, 1080);
    EmojiOverlayView view(model, glyphs, surface, 1920, 1080);
    // Frames prepared up front, so only the repaint is measured.
    std::vector<std::vector<ProjectedPest>> frames;
    for (int f = 0; f < 120; ++f) frames.push_back(DisplayOverlay::project(swarmAt(f / 60.0), displays)[0].pests);
    model.setPests(frames[0]);
    view.redrawAll();
    std::size_t frame = 1;
    for (auto _ : state) {
        model.setPests(frames[frame]);
        view.redraw();
        frame = (frame + 1) % frames.size();
    }
}
BENCHMARK(BM_OverlayRepaint)->Unit(benchmark::kMicrosecond);

}  // namespace
