// One challenge certificate: the 1200 × 1200 card drawn and encoded as PNG,
// as the certificate window does on every presentation. Goal: under 150 ms.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>

#include <memory>

#include "App/Certificate/ChallengeCertificateRenderer.hpp"

using namespace wraithly;

namespace {

// Makes one process-wide application, using the offscreen platform unless QT_QPA_PLATFORM is set.
// It does this so drawing works without a display. argc and argv are static because Qt needs them
// to outlive the application.
void ensureApplication() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static auto* application = new QGuiApplication(argc, argv);
    (void)application;
}

// Every iteration draws the same card, which started 3691.7 seconds before it completed.
const ChallengeResult result{
    .completedAt = 1793480709.0,
    .peakEmojiCount = 37,
    .scoreUnits = 78976,
    .startedAt = 1793480709.0 - 3691.7,
    .pausedDuration = 30,
};

void renderAndEncode(benchmark::State& state, const QImage& texture) {
    ensureApplication();
    // A fixed locale and time zone keep the formatted text the same on every machine.
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    const QTimeZone zone("America/New_York");
    for (auto _ : state) {
        auto png = ChallengeCertificateRenderer::pngData(result, locale, zone, texture);
        benchmark::DoNotOptimize(png);
    }
}

void BM_CertificateWithoutTexture(benchmark::State& state) { renderAndEncode(state, QImage()); }
// The texture is made once, outside the timed loop, so only drawing and encoding are measured.
void BM_CertificateWithTexture(benchmark::State& state) {
    ensureApplication();
    renderAndEncode(state, ChallengeCertificateRenderer::circuitryTexture());
}

}  // namespace

BENCHMARK(BM_CertificateWithoutTexture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CertificateWithTexture)->Unit(benchmark::kMillisecond);
