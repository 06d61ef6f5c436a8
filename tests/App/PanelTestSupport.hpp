#pragma once

#include <algorithm>
#include <cstdlib>

#include <QApplication>
#include <QDir>
#include <QImage>
#include <QWidget>

#include "App/Style/Palette.hpp"

namespace wraithly::test_support {

// The application object the panels need, made once, off screen unless the
// environment names another platform.
inline void ensureApplication() {
    if (QApplication::instance()) return;
    if (!qEnvironmentVariableIsSet("QT_QPA_PLATFORM")) qputenv("QT_QPA_PLATFORM", "offscreen");
    static int argc = 1;
    static char name[] = "tests_App";
    static char* argv[] = {name, nullptr};
    static auto* application = new QApplication(argc, argv);
    (void)application;
}

// What a shown widget looks like, one pixel per point.
inline QImage render(QWidget* widget) {
    QApplication::processEvents();
    return widget->grab().toImage().convertToFormat(QImage::Format_ARGB32);
}

// Keeps a render for looking at when WRAITHLY_SAVE_RENDERS names a folder.
inline void keepRender(const QImage& image, const QString& name) {
    const QString folder = qEnvironmentVariable("WRAITHLY_SAVE_RENDERS");
    if (folder.isEmpty()) return;
    QDir().mkpath(folder);
    image.save(folder + QLatin1Char('/') + name + QStringLiteral(".png"));
}

// The largest difference of one colour channel.
inline int colourDistance(QColor a, QColor b) {
    return std::max({std::abs(a.red() - b.red()), std::abs(a.green() - b.green()), std::abs(a.blue() - b.blue())});
}

// How close the closest pixel of a region comes to a colour.
inline int closestDistance(const QImage& image, const QRect& region, QColor colour) {
    int best = 256;
    const QRect inside = region.intersected(image.rect());
    for (int y = inside.top(); y <= inside.bottom(); ++y) {
        for (int x = inside.left(); x <= inside.right(); ++x) {
            best = std::min(best, colourDistance(image.pixelColor(x, y), colour));
        }
    }
    return best;
}

// A colour at an opacity laid over an opaque one.
inline QColor over(QColor colour, double opacity, QColor below) {
    auto mix = [&](int a, int b) { return static_cast<int>(std::lround(a * opacity + b * (1 - opacity))); };
    return QColor(mix(colour.red(), below.red()), mix(colour.green(), below.green()), mix(colour.blue(), below.blue()));
}

// A child's rectangle in the coordinates of one of its ancestors.
inline QRect rectIn(const QWidget* child, const QWidget* ancestor) {
    return QRect(child->mapTo(ancestor, QPoint(0, 0)), child->size());
}

// The colour the panels' gradient should have at a pixel of a panel of the
// given size: night, purple, night along the line from the top-left corner
// to the bottom-right one.
inline QColor panelGradientAt(QSize size, QPoint pixel) {
    const double w = size.width(), h = size.height();
    const double t = std::clamp(((pixel.x() + 0.5) * w + (pixel.y() + 0.5) * h) / (w * w + h * h), 0.0, 1.0);
    const double towardPurple = t <= 0.5 ? t * 2 : (1 - t) * 2;
    return over(Palette::purple(), towardPurple, Palette::night());
}

}  // namespace wraithly::test_support
