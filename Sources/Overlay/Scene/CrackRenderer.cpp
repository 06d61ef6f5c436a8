#include "Overlay/Scene/CrackRenderer.hpp"

#include <QPainter>

#include <algorithm>
#include <cmath>

#include "Assets/WraithlyAssets.hpp"

namespace wraithly {

namespace crack {

double openingRadius(double openingProgress) {
    if (!(openingProgress > 0)) return 0;
    return std::min(openingProgress, 1.0) * fullRadius;
}

OpeningRect openingRect(double openingProgress) {
    const double r = openingRadius(openingProgress);
    return {fullRadius - r, fullRadius - r, 2 * r, 2 * r};
}

}  // namespace crack

namespace {

// The texture's colour adjustments, applied once: saturation 0.72 (a mix
// towards the pixel's luminance) and contrast 1.08 (about middle grey).
QImage adjusted(const QImage& source) {
    if (source.isNull()) return {};
    QImage image = source.convertToFormat(QImage::Format_ARGB32);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) {
            const QRgb c = row[x];
            const double r = qRed(c) / 255.0, g = qGreen(c) / 255.0, b = qBlue(c) / 255.0;
            const double luminance = 0.2126 * r + 0.7152 * g + 0.0722 * b;
            auto channel = [luminance](double v) {
                const double saturated = luminance + 0.72 * (v - luminance);
                const double contrasted = (saturated - 0.5) * 1.08 + 0.5;
                return static_cast<int>(std::lround(std::clamp(contrasted, 0.0, 1.0) * 255));
            };
            row[x] = qRgba(channel(r), channel(g), channel(b), qAlpha(c));
        }
    }
    return image.convertToFormat(QImage::Format_ARGB32_Premultiplied);
}

}  // namespace

CrackRenderer::CrackRenderer() : CrackRenderer(assetImage(QStringLiteral("CircuitryTexture"))) {}

CrackRenderer::CrackRenderer(const QImage& texture)
    : texture_(adjusted(texture)), mirroredTexture_(texture_.isNull() ? QImage() : texture_.mirrored(true, false)) {}

int CrackRenderer::imageSide(double devicePixelRatio) {
    if (!std::isfinite(devicePixelRatio) || !(devicePixelRatio > 0)) return 0;
    return static_cast<int>(std::ceil(crack::viewSide * devicePixelRatio - 1e-9));
}

QImage CrackRenderer::render(double openingProgress, uint64_t seed, double devicePixelRatio) const {
    const double r = crack::openingRadius(openingProgress);
    const int side = imageSide(devicePixelRatio);
    if (r == 0 || side == 0) return {};
    QImage image(side, side, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::SmoothPixmapTransform);
    // Points from here on, the 41.6-point square centred in the image.
    p.translate(side / 2.0, side / 2.0);
    p.scale(devicePixelRatio, devicePixelRatio);
    p.translate(-crack::fullRadius, -crack::fullRadius);

    // The texture always fills the whole square; the hole uncovers part of it.
    const QImage& texture = crack::mirrored(seed) ? mirroredTexture_ : texture_;
    if (!texture.isNull()) p.drawImage(QRectF(0, 0, crack::viewSide, crack::viewSide), texture);

    // The rims, each stroked inside the hole's edge.
    const QPointF centre(crack::fullRadius, crack::fullRadius);
    auto rim = [&](QColor colour, double width) {
        QPen pen(colour, width, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
        pen.setMiterLimit(10);
        p.setPen(pen);
        p.setBrush(Qt::NoBrush);
        const double inset = std::max(r - width / 2, 0.0);
        p.drawEllipse(centre, inset, inset);
    };
    rim(QColor::fromRgbF(0, 0, 0, 0.92f), 1);
    rim(QColor::fromRgbF(1, 1, 1, 0.2f), 0.5);

    p.end();

    // Only the disc of radius r shows: the whole image is kept in a mask
    // holding that disc (a shape alone would leave the pixels outside it).
    QImage disc(side, side, QImage::Format_ARGB32_Premultiplied);
    disc.fill(Qt::transparent);
    QPainter d(&disc);
    d.setRenderHint(QPainter::Antialiasing);
    d.translate(side / 2.0, side / 2.0);
    d.scale(devicePixelRatio, devicePixelRatio);
    d.setPen(Qt::NoPen);
    d.setBrush(Qt::black);
    d.drawEllipse(QPointF(0, 0), r, r);
    d.end();
    QPainter masker(&image);
    masker.setCompositionMode(QPainter::CompositionMode_DestinationIn);
    masker.drawImage(0, 0, disc);
    masker.end();
    return image;
}

}  // namespace wraithly
