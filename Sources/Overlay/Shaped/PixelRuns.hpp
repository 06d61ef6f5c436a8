#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <utility>
#include <vector>

namespace wraithly {

// The rectangles of a shape, row by row: the runs of pixels for which
// `covered(x, y)` holds, with a run of rows that share the same runs merged
// into one band of rectangles. Rows are visited top to bottom, and each row
// left to right, so `covered` may keep state of its own per row.
template <class Covered>
std::vector<xcb_rectangle_t> rowRunRectangles(int width, int height, Covered&& covered) {
    std::vector<xcb_rectangle_t> rects;
    std::vector<std::pair<int, int>> runs, previous;
    std::size_t bandStart = 0;
    for (int y = 0; y < height; ++y) {
        runs.clear();
        int start = -1;
        for (int x = 0; x <= width; ++x) {
            const bool in = x < width && covered(x, y);
            if (in && start < 0) start = x;
            if (!in && start >= 0) {
                runs.emplace_back(start, x);
                start = -1;
            }
        }
        if (!runs.empty() && runs == previous) {
            // The same runs as the row above: make that band one row taller.
            for (std::size_t i = bandStart; i < rects.size(); ++i) ++rects[i].height;
            continue;
        }
        bandStart = rects.size();
        for (const auto& [x0, x1] : runs) {
            rects.push_back(xcb_rectangle_t{static_cast<std::int16_t>(x0), static_cast<std::int16_t>(y),
                                            static_cast<std::uint16_t>(x1 - x0), 1});
        }
        previous = runs;
    }
    return rects;
}

}  // namespace wraithly
