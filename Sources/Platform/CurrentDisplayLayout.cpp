#include "Platform/CurrentDisplayLayout.hpp"

#include <QCoreApplication>
#include <QGuiApplication>
#include <QScreen>

#include <optional>
#include <vector>

#include "Runtime/Scheduler.hpp"

#include "Platform/ScreenChanges.hpp"
#include "Platform/X11Connection.hpp"

namespace wraithly {

double screenDeviceScale() {
    if (!qobject_cast<QGuiApplication*>(QCoreApplication::instance())) return 1;
    const QScreen* primary = QGuiApplication::primaryScreen();
    std::vector<double> ratios;
    if (primary) ratios.push_back(primary->devicePixelRatio());
    for (const QScreen* screen : QGuiApplication::screens()) {
        if (screen != primary) ratios.push_back(screen->devicePixelRatio());
    }
    return commonDeviceScale(ratios);
}

namespace {

// Reading the monitors costs two round trips to the X server, and the pointer
// is sampled every frame; the layout is read again after a short while, or at
// once when Qt reports a change of screens.
constexpr Duration layoutLifetime = std::chrono::milliseconds(500);

struct LayoutCache {
    X11Connection* connection = nullptr;
    std::optional<DisplayLayout> layout;
    Duration readAt{0};
};

LayoutCache& layoutCache() {
    static LayoutCache cache;
    return cache;
}

}  // namespace

DisplayLayout currentDisplayLayout(X11Connection& connection) {
    LayoutCache& cache = layoutCache();
    listenForScreenChanges();
    const Duration now = readClock(CLOCK_MONOTONIC);
    if (!cache.layout || cache.connection != &connection || now - cache.readAt >= layoutLifetime) {
        cache.layout = readDisplayLayout(connection, screenDeviceScale());
        cache.connection = &connection;
        cache.readAt = now;
    }
    return *cache.layout;
}

void forgetCurrentDisplayLayout() { layoutCache().layout.reset(); }

}  // namespace wraithly
