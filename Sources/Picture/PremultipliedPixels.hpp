#pragma once

#include <QImage>

#include <algorithm>
#include <cstdint>

namespace wraithly {

// A premultiplied copy of `source` with `change` applied to every pixel
// (0xAARRGGBB, premultiplied), in place.
template <class Change>
QImage mapPremultipliedPixels(const QImage& source, Change&& change) {
    QImage image = source.convertToFormat(QImage::Format_ARGB32_Premultiplied);
    for (int y = 0; y < image.height(); ++y) {
        auto* row = reinterpret_cast<std::uint32_t*>(image.scanLine(y));
        for (int x = 0; x < image.width(); ++x) row[x] = change(row[x]);
    }
    return image;
}

// The colour of a premultiplied pixel (0xAARRGGBB) whose alpha is not zero,
// fully opaque: each channel divided by the alpha, rounded, at most 255.
inline std::uint32_t opaqueColour(std::uint32_t premultiplied) {
    const std::uint32_t a = premultiplied >> 24;
    auto channel = [a](std::uint32_t v) { return std::min<std::uint32_t>(255, (v * 255 + a / 2) / a); };
    return 0xff000000u | (channel((premultiplied >> 16) & 0xff) << 16) | (channel((premultiplied >> 8) & 0xff) << 8) |
           channel(premultiplied & 0xff);
}

}  // namespace wraithly
