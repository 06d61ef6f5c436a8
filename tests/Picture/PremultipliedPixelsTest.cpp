/*
 * Tests the mapping over premultiplied pixels and the conversion of a premultiplied colour back to
 * an opaque one, each against hand-worked ARGB values.
 */
#include <gtest/gtest.h>
#include <QImage>

#include <cstdint>
#include <vector>

#include "Picture/PremultipliedPixels.hpp"

namespace wraithly {
namespace {

TEST(PremultipliedPixels, MapChangesEveryPixelOfAPremultipliedCopy) {
    // Not premultiplied: half-transparent white is 0x80ffffff here and
    // 0x80808080 once premultiplied.
    QImage source(3, 2, QImage::Format_ARGB32);
    source.fill(QColor(255, 255, 255, 128));
    std::vector<std::uint32_t> seen;
    const QImage mapped = mapPremultipliedPixels(source, [&seen](std::uint32_t p) {
        seen.push_back(p);
        // XOR with 0x00ffffff flips the three colour bytes and keeps alpha, so each seen
        // 0x80808080 becomes the 0x807f7f7f checked on every scanline below.
        return p ^ 0x00ffffffu;
    });
    EXPECT_EQ(mapped.format(), QImage::Format_ARGB32_Premultiplied);
    EXPECT_EQ(mapped.size(), source.size());
    EXPECT_EQ(seen, std::vector<std::uint32_t>(6, 0x80808080u));
    for (int y = 0; y < mapped.height(); ++y) {
        for (int x = 0; x < mapped.width(); ++x) {
            EXPECT_EQ(reinterpret_cast<const std::uint32_t*>(mapped.constScanLine(y))[x], 0x807f7f7fu) << x << "," << y;
        }
    }
    EXPECT_EQ(source.pixel(0, 0), 0x80ffffffu) << "the source is left as it was";
}

TEST(PremultipliedPixels, OpaqueColourDividesTheAlphaOut) {
    const struct {
        const char* name;
        std::uint32_t premultiplied;
        std::uint32_t opaque;
    } cases[] = {
        {"opaque stays", 0xff102030u, 0xff102030u},
        {"half alpha doubles", 0x80400020u, 0xff800040u},
        {"rounded to the nearest", 0x03010200u, 0xff55aa00u},
        {"the faintest is full", 0x01010101u, 0xffffffffu},
        {"a channel above its alpha is held at 255", 0x10ff0800u, 0xffff8000u},
    };
    // Each colour byte is scaled by 255 over the alpha and rounded: with alpha 0x80, 0x40 gives
    // 127.5, so 0x80; with alpha 3, 0x01 gives 85 (0x55). In every case here the result's alpha is
    // 0xff.
    for (const auto& c : cases) EXPECT_EQ(opaqueColour(c.premultiplied), c.opaque) << c.name;
}

}  // namespace
}  // namespace wraithly
