#pragma once

#include <QImage>

#include <cstdint>
#include <utility>
#include <vector>

namespace wraithly::test_support {

// A transparent premultiplied image with the given pixels set.
inline QImage imageWith(int width, int height, const std::vector<std::pair<int, int>>& pixels,
                        std::uint32_t value = 0xff00ff00u) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    for (auto [x, y] : pixels) reinterpret_cast<std::uint32_t*>(image.scanLine(y))[x] = value;
    return image;
}

}  // namespace wraithly::test_support
