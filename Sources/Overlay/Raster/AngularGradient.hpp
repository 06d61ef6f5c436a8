#pragma once

#include <array>

#include "Overlay/Raster/RasterGeometry.hpp"

namespace wraithly {

// An angular gradient read at 1024 evenly spaced fractions of the turn,
// premultiplied, for AuraLayer to look colours up by a pixel's angle. Built
// once by its owner and read-only afterwards (safe to share between threads).
class AngularGradient {
public:
    static constexpr int size = 1024;

    // `premultipliedAt(fraction)` gives the premultiplied colour at a fraction
    // 0…1 of the turn; it is read at the middle of each entry.
    template <class ColorAt>
    explicit AngularGradient(ColorAt premultipliedAt) {
        for (int i = 0; i < size; ++i) {
            const RasterColor c = premultipliedAt((i + 0.5) / size);
            r[i] = static_cast<float>(c.red);
            g[i] = static_cast<float>(c.green);
            b[i] = static_cast<float>(c.blue);
            a[i] = static_cast<float>(c.alpha);
        }
    }

    std::array<float, size> r{}, g{}, b{}, a{};
};

}  // namespace wraithly
