/*
 * Checks ditherThreshold, which gives each pixel a threshold from 0 to 15 in a 4 × 4 pattern. The
 * pattern repeats for negative coordinates as well. A level of n sixteenths keeps the pixels whose
 * threshold is below n, and those kept pixels are spread evenly over the tile's four 2 × 2
 * quarters.
 */
#include <gtest/gtest.h>

#include <array>

#include "Picture/OrderedDither.hpp"

namespace wraithly {
namespace {

// Tile origins on both sides of zero: the pattern repeats every four pixels.
constexpr std::array<std::array<int, 2>, 4> tileOrigins{{{0, 0}, {4, 8}, {-4, -4}, {-8, 12}}};

TEST(OrderedDither, EveryTileHoldsEachThresholdOnceInTheSamePlace) {
    // Each origin is a multiple of four, so every one of these tiles must match the tile at (0, 0)
    // position for position.
    for (const auto& [left, top] : tileOrigins) {
        std::array<int, 16> seen{};
        for (int y = 0; y < 4; ++y) {
            for (int x = 0; x < 4; ++x) {
                const int threshold = ditherThreshold(left + x, top + y);
                ASSERT_GE(threshold, 0);
                ASSERT_LT(threshold, 16);
                ++seen[static_cast<std::size_t>(threshold)];
                EXPECT_EQ(threshold, ditherThreshold(x, y)) << left + x << "," << top + y;
            }
        }
        // Sixteen cells with each threshold seen exactly once means no threshold repeats and none
        // is missing.
        for (int count : seen) EXPECT_EQ(count, 1) << left << "," << top;
    }
}

TEST(OrderedDither, ALevelOfNSixteenthsKeepsNPixelsOfATileSpreadOverItsQuarters) {
    for (int level = 0; level <= 16; ++level) {
        int kept = 0;
        for (int quarterY = 0; quarterY < 4; quarterY += 2) {
            for (int quarterX = 0; quarterX < 4; quarterX += 2) {
                int inQuarter = 0;
                for (int y = quarterY; y < quarterY + 2; ++y) {
                    // The comparison adds 1 for each pixel that is kept.
                    for (int x = quarterX; x < quarterX + 2; ++x) inQuarter += ditherThreshold(x, y) < level;
                }
                // Each quarter keeps a quarter of them, rounded one way or the other.
                EXPECT_GE(inQuarter, level / 4) << level;
                // For example, at level 5 each quarter keeps 1 or 2 pixels (5 / 4 = 1, 8 / 4 = 2),
                // while the total is exactly 5.
                EXPECT_LE(inQuarter, (level + 3) / 4) << level;
                kept += inQuarter;
            }
        }
        EXPECT_EQ(kept, level);
    }
}

}  // namespace
}  // namespace wraithly
