// One challenge certificate: the 1200 × 1200 card drawn and encoded as PNG,
// as the certificate window does on every presentation. Goal: under 150 ms.
#include <benchmark/benchmark.h>

#include <QGuiApplication>
#include <QImage>
#include <QPainter>
#include <QRandomGenerator>

#include <memory>

#include "App/ChallengeCertificateRenderer.hpp"

using namespace wraithly;

namespace {

void ensureApplication() {
    if (QCoreApplication::instance()) return;
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "bench";
    static char* argv[] = {name, nullptr};
    static auto* application = new QGuiApplication(argc, argv);
    (void)application;
}

const ChallengeResult result{
    .completedAt = 1793480709.0,
    .peakEmojiCount = 37,
    .scoreUnits = 78976,
    .startedAt = 1793480709.0 - 3691.7,
    .pausedDuration = 30,
};

// A 512 × 512 stand-in for the circuitry texture: traces with right-angle
// bends and pads, white on black.
QImage circuitTexture() {
    QImage texture(512, 512, QImage::Format_ARGB32);
    texture.fill(Qt::black);
    QPainter painter(&texture);
    painter.setRenderHint(QPainter::Antialiasing);
    painter.setPen(QPen(Qt::white, 3));
    QRandomGenerator random(7);
    for (int i = 0; i < 240; ++i) {
        const int x = random.bounded(512), y = random.bounded(512);
        const int across = random.bounded(120), down = random.bounded(120);
        painter.drawLine(x, y, x + across, y);
        painter.drawLine(x + across, y, x + across, y + down);
        painter.drawEllipse(QPoint(x, y), 5, 5);
    }
    return texture;
}

void renderAndEncode(benchmark::State& state, const QImage& texture) {
    ensureApplication();
    const QLocale locale(QLocale::English, QLocale::UnitedStates);
    const QTimeZone zone("America/New_York");
    for (auto _ : state) {
        auto png = ChallengeCertificateRenderer::pngData(result, locale, zone, texture);
        benchmark::DoNotOptimize(png);
    }
}

void BM_CertificateWithoutTexture(benchmark::State& state) { renderAndEncode(state, QImage()); }
void BM_CertificateWithTexture(benchmark::State& state) {
    ensureApplication();
    renderAndEncode(state, circuitTexture());
}

}  // namespace

BENCHMARK(BM_CertificateWithoutTexture)->Unit(benchmark::kMillisecond);
BENCHMARK(BM_CertificateWithTexture)->Unit(benchmark::kMillisecond);
