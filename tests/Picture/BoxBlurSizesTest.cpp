#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>

#include "Picture/BoxBlurSizes.hpp"

namespace wraithly {
namespace {

TEST(BoxBlurSizes, NoBlurForASigmaOfAtMostAThirdOrNotANumber) {
    for (double sigma : {0.0, 0.3, -4.0, std::numeric_limits<double>::quiet_NaN()}) {
        const BoxSizes none = boxSizesForGauss(sigma);
        EXPECT_EQ(none.reach(), 0) << sigma;
        for (int radius : none.radius) EXPECT_EQ(radius, 0) << sigma;
    }
}

TEST(BoxBlurSizes, ThreePassesHaveTheGaussiansVarianceWithinOneWidthStep) {
    for (double sigma : {0.5, 0.75, 1.0, 1.1, 1.75, 2.0, 2.25, 3.0, 4.0, 8.0, 16.0, 32.5}) {
        const BoxSizes sizes = boxSizesForGauss(sigma);
        const int smallest = *std::min_element(std::begin(sizes.radius), std::end(sizes.radius));
        double variance = 0;
        int reach = 0;
        for (int i = 0; i < 3; ++i) {
            const int radius = sizes.radius[i];
            // The smaller widths first, and only two widths one step apart.
            if (i > 0) {
                EXPECT_GE(radius, sizes.radius[i - 1]) << sigma;
            }
            EXPECT_LE(radius - smallest, 1) << sigma;
            const int width = 2 * radius + 1;
            variance += (width * width - 1) / 12.0;
            reach += radius;
        }
        EXPECT_EQ(sizes.reach(), reach) << sigma;
        // Swapping one box for the next width moves the variance by (w + 1) / 3;
        // the nearest count of each is at most half that away.
        const int lower = 2 * smallest + 1;
        EXPECT_LE(std::abs(variance - sigma * sigma), (lower + 1) / 6.0 + 1e-9) << sigma;
    }
}

}  // namespace
}  // namespace wraithly
