#pragma once

#include <QImage>
#include <QRect>

#include <optional>

#include "Picture/PixelRect.hpp"

namespace wraithly {

// The smallest rectangle holding every pixel of the image whose alpha
// exceeds `alphaAbove`; none when there is no such pixel.
std::optional<PixelRect> paintedBounds(const QImage& image, int alphaAbove = 0);

// The same as a QRect: the null rectangle when nothing is painted.
QRect paintedQRect(const QImage& image, int alphaAbove = 0);

}  // namespace wraithly
