/*
 * Checks each palette colour against its expected 8-bit red, green and blue values as an opaque
 * RGB colour, then spot-checks orange's floating-point channels and how ghost white's channels
 * relate.
 */
#include <gtest/gtest.h>

#include "App/Style/Palette.hpp"

using namespace wraithly;

namespace {

TEST(Palette, FiveColoursWithTheirEightBitValues) {
    const struct {
        QColor colour;
        int red, green, blue;
    } cases[] = {
        {Palette::night(), 22, 8, 34},    {Palette::purple(), 48, 18, 72},        {Palette::green(), 112, 255, 24},
        {Palette::orange(), 255, 133, 0}, {Palette::ghostWhite(), 247, 247, 242},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(c.colour.spec(), QColor::Rgb);
        EXPECT_EQ(c.colour.red(), c.red);
        EXPECT_EQ(c.colour.green(), c.green);
        EXPECT_EQ(c.colour.blue(), c.blue);
        EXPECT_EQ(c.colour.alpha(), 255);
    }
    // Floating-point channels are the 8-bit values divided by 255: orange's red of 255 gives
    // exactly 1.0, and its green of 133 gives about 0.5216.
    EXPECT_DOUBLE_EQ(Palette::orange().redF(), 1.0);
    EXPECT_NEAR(Palette::orange().greenF(), 133 / 255.0, 1e-6);
    EXPECT_EQ(Palette::orange().blueF(), 0);
    EXPECT_EQ(Palette::orange(), Palette::orange());
    EXPECT_EQ(Palette::ghostWhite().red(), Palette::ghostWhite().green());
    EXPECT_LT(Palette::ghostWhite().blue(), Palette::ghostWhite().green());
}

}  // namespace
