/*
 * Checks PaintedRows, which records for each image row a span from its first to one past its last
 * pixel with any non-zero channel. It also checks appendPaintedBands, which turns several
 * placements of those rows on a panel into rectangles clipped to the panel. The helper covers
 * confirms that every painted pixel of each placement lies in some band, and overlapFree confirms
 * that no two bands share a pixel. The bands' total area must also stay well below that of the
 * full squares.
 */
#include <gtest/gtest.h>
#include <QImage>
#include <QPainter>

#include <cstdint>
#include <vector>

#include "Picture/PaintedRows.hpp"
#include "PictureTestSupport.hpp"

namespace wraithly {
namespace {

using test_support::imageWith;

// Whether every painted pixel of the image, placed at (x, y), lies in one of the rectangles.
bool covers(const std::vector<PixelRect>& rects, const QImage& image, int x, int y, int panelWidth, int panelHeight) {
    for (int row = 0; row < image.height(); ++row) {
        const auto* pixels = reinterpret_cast<const std::uint32_t*>(image.constScanLine(row));
        for (int column = 0; column < image.width(); ++column) {
            const int px = x + column, py = y + row;
            // Pixels outside the panel are skipped because bands are clipped to it.
            if (pixels[column] == 0 || px < 0 || py < 0 || px >= panelWidth || py >= panelHeight) continue;
            bool inside = false;
            // A pixel counts as inside when some rectangle contains its 1 × 1 box.
            for (const PixelRect& r : rects) inside = inside || r.contains(PixelRect{px, py, 1, 1});
            if (!inside) return false;
        }
    }
    return true;
}

bool overlapFree(const std::vector<PixelRect>& rects) {
    for (std::size_t i = 0; i < rects.size(); ++i) {
        for (std::size_t j = i + 1; j < rects.size(); ++j) {
            // Every pair is compared once, so the check grows with the square of the band count.
            if (rects[i].intersects(rects[j])) return false;
        }
    }
    return true;
}

TEST(PaintedRows, EachRowRunsFromItsFirstToItsLastPaintedPixel) {
    // Any channel counts: colour added at zero alpha still shows.
    QImage image = imageWith(10, 4, {{2, 1}, {7, 1}, {9, 3}});
    // Blue 16 at zero alpha, still counted here because any channel counts.
    reinterpret_cast<std::uint32_t*>(image.scanLine(2))[4] = 0x00000010u;
    const PaintedRows rows(image);
    ASSERT_EQ(rows.height(), 4);
    // Row 1 has pixels at 2 and 7, giving [2, 8); row 3 has a pixel at 9, giving [9, 10); for the
    // empty row 0 only begin == end is checked.
    const PaintedRows::Span expected[] = {{0, 0}, {2, 8}, {4, 5}, {9, 10}};
    for (int y = 0; y < 4; ++y) {
        EXPECT_EQ(rows.row(y).begin == rows.row(y).end, expected[y].begin == expected[y].end) << y;
        if (expected[y].begin != expected[y].end) {
            EXPECT_EQ(rows.row(y).begin, expected[y].begin) << y;
            EXPECT_EQ(rows.row(y).end, expected[y].end) << y;
        }
    }
    // A null image has no rows.
    EXPECT_EQ(PaintedRows(QImage()).height(), 0);
}

TEST(PaintedRows, BandsHoldEveryPaintedPixelOfRingsMovedAndClippedWithoutOverlapping) {
    // A ring like the aura's: most of its square is empty.
    QImage ring(120, 120, QImage::Format_ARGB32_Premultiplied);
    ring.fill(Qt::transparent);
    {
        QPainter painter(&ring);
        painter.setRenderHint(QPainter::Antialiasing);
        painter.setPen(QPen(Qt::green, 14));
        // The 14-pixel anti-aliased pen draws a thin ring, leaving the image's corners and middle
        // transparent.
        painter.drawEllipse(QRectF(20, 20, 80, 80));
    }
    const PaintedRows rows(ring);
    struct Case {
        const char* name;
        std::vector<std::pair<int, int>> places;
    };
    const Case cases[] = {
        {"one place", {{300, 200}}},
        {"moved a little", {{300, 200}, {305, 197}}},
        {"jumped far", {{300, 200}, {20, 600}}},
        {"off the panel's corners", {{-70, -50}, {590, 430}}},
        {"entirely outside", {{700, 500}}},
    };
    for (const Case& c : cases) {
        std::vector<PlacedRows> placed;
        // Each placement holds the address of rows, so rows must outlive placed.
        for (auto [x, y] : c.places) placed.push_back(PlacedRows{&rows, x, y});
        std::vector<PixelRect> bands;
        // The panel is 640 × 480; bands are appended to the vector.
        appendPaintedBands(placed, 640, 480, bands);
        for (auto [x, y] : c.places) EXPECT_TRUE(covers(bands, ring, x, y, 640, 480)) << c.name;
        EXPECT_TRUE(overlapFree(bands)) << c.name;
        long long area = 0;
        for (const PixelRect& band : bands) {
            area += band.area();
            // Clipping keeps every band inside the panel, even for the placements off its corners
            // or wholly outside it.
            EXPECT_TRUE((PixelRect{0, 0, 640, 480}.contains(band))) << c.name;
        }
        // Far less than the squares: the empty corners and middle are left out.
        EXPECT_LT(area, static_cast<long long>(c.places.size()) * 120 * 120 * 3 / 4) << c.name;
    }
}

}  // namespace
}  // namespace wraithly
