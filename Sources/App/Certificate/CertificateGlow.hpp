#pragma once

#include <QColor>
#include <QImage>
#include <QPainter>
#include <QPointF>

namespace wraithly {

// Blurs a one-channel (Alpha8) image in place: three box passes across and
// three down, which together come close to a Gaussian of the given standard
// deviation. Pixels beyond the edges count as transparent.
void blurAlpha(QImage& alpha, double sigma);

// Draws the shadow of a drawing held in a premultiplied ARGB32 layer: the
// layer's coverage blurred, tinted in `color` (whose alpha is the shadow's
// opacity), placed with the layer's top-left at `topLeft`. No offset, as all
// the certificate's shadows have none. The shadow "radius" of the card's
// design is turned into the blur's spread as sigma = radius / 2.
void drawShadow(QPainter& painter, const QImage& layer, QPointF topLeft, const QColor& color, double radius);

// The margin a layer needs around its drawing so that a shadow of that
// radius is not cut off.
int shadowMargin(double radius);

}  // namespace wraithly
