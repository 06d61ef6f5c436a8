/*
 * PaintedRows records, for each row of a 32-bit image, the span from its first to just past its
 * last nonzero pixel. appendPaintedBands takes such records placed on a panel and appends
 * rectangles covering their painted pixels, built band by band. PlacedRows only points at a
 * PaintedRows, so that object must stay alive while the bands are built.
 */
#include "Picture/PaintedRows.hpp"

#include <algorithm>
#include <cstdint>
#include <limits>

namespace wraithly {

PaintedRows::PaintedRows(const QImage& image) {
    // A null image, or one that is not 32 bits deep, keeps no rows: height() is 0 and
    // appendPaintedBands skips it.
    if (image.isNull() || image.depth() != 32) return;
    const int width = image.width();
    rows_.resize(static_cast<std::size_t>(image.height()));
    for (int y = 0; y < image.height(); ++y) {
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(image.constScanLine(y));
        // Any channel counts: a colour added at zero alpha still shows.
        int begin = 0;
        while (begin < width && pixels[begin] == 0) ++begin;
        // A row without paint ends with begin and end both equal to width, an empty span.
        int end = width;
        while (end > begin && pixels[end - 1] == 0) --end;
        rows_[static_cast<std::size_t>(y)] = Span{begin, end};
    }
}

void appendPaintedBands(const std::vector<PlacedRows>& images, int panelWidth, int panelHeight,
                        std::vector<PixelRect>& out, int bandHeight) {
    // First pass: the rows covered by any image, clamped to the panel.
    if (panelWidth <= 0 || panelHeight <= 0 || bandHeight <= 0) return;
    int top = std::numeric_limits<int>::max();
    int bottom = std::numeric_limits<int>::min();
    for (const PlacedRows& image : images) {
        if (!image.rows || image.rows->height() == 0) continue;
        top = std::min(top, image.y);
        bottom = std::max(bottom, image.y + image.rows->height());
    }
    top = std::max(top, 0);
    bottom = std::min(bottom, panelHeight);
    if (top >= bottom) return;

    // Each painted run of a row, one row high.
    std::vector<PixelRect> runs;
    // Bands start on multiples of bandHeight: with bandHeight 8 and top 13, the first band is rows
    // 8 to 15, and only rows 13 to 15 of it are read.
    for (int band = top - top % bandHeight; band < bottom; band += bandHeight) {
        const int bandEnd = std::min(band + bandHeight, bottom);
        runs.clear();
        for (const PlacedRows& image : images) {
            if (!image.rows) continue;
            // Rows are read only where the band, the panel's painted extent and the image overlap.
            const int first = std::max({band, top, image.y});
            const int last = std::min(bandEnd, image.y + image.rows->height());
            for (int y = first; y < last; ++y) {
                const PaintedRows::Span& span = image.rows->row(y - image.y);
                // Each span is shifted to panel columns and clipped to the panel's width.
                const int begin = std::max(image.x + span.begin, 0);
                const int end = std::min(image.x + span.end, panelWidth);
                if (begin < end) runs.push_back(PixelRect{begin, y, end - begin, 1});
            }
        }
        // Sorting by x lets one sweep merge the runs: a run starting within bandHeight of the
        // joined right edge is united into it. With bandHeight 8, columns 10–20 and 25–40 join
        // into 10–40, its height spanning only the rows whose runs it took.
        std::sort(runs.begin(), runs.end(), [](const PixelRect& a, const PixelRect& b) { return a.x < b.x; });
        for (std::size_t i = 0; i < runs.size();) {
            PixelRect joined = runs[i];
            for (++i; i < runs.size() && runs[i].x <= joined.x + joined.width + bandHeight; ++i) {
                joined = joined.united(runs[i]);
            }
            out.push_back(joined);
        }
    }
}

}  // namespace wraithly
