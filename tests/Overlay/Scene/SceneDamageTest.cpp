/*
 * Checks damage(), which compares the scene shown before with the one to show now and returns
 * rectangles to clear and rectangles to draw, and planPaint(), which turns such damage into the
 * creatures to redraw and the full area to clear. Small builders make pests, pictures, auras,
 * cracks and frames on a 200-pixel square panel, where a missing rectangle means off the panel.
 * Cases whose exact cuts do not matter are compared by the panel pixels their rectangles cover.
 */
#include <gtest/gtest.h>

#include <QImage>

#include <cstdint>
#include <memory>
#include <optional>
#include <string>
#include <vector>

#include "Overlay/Scene/SceneDamage.hpp"
#include "Overlay/OverlayTestSupport.hpp"

namespace wraithly {
namespace {

using test_support::idNumber;

constexpr int side = 200;

// Two glyphs that differ only in their first field, used to change a creature's glyph without
// moving it.
const Glyph pumpkin{0, {}, {}};
const Glyph ghost{1, {}, {}};

// Without a box the pest has no placement; with one, its bounds and single visible part are that
// box.
ScenePest pest(std::uint8_t key, std::optional<PixelRect> box, const Glyph* glyph = &pumpkin) {
    ScenePest item;
    item.key = idNumber(key);
    item.glyph = glyph;
    if (box) item.placement = GlyphPlacement{{}, 1, *box, {*box}};
    return item;
}

// A picture painted all over, of the given version, with its corner at `at`
// (none: off the panel).
SceneImage picture(std::uint64_t version, std::optional<PixelRect> at) {
    SceneImage image;
    // Off the panel, the picture still has a 20-pixel image but no placement.
    const int extent = at ? at->width : 20;
    image.image.version = version;
    image.image.image = QImage(extent, extent, QImage::Format_ARGB32_Premultiplied);
    image.image.image.fill(0xff402010u);
    image.painted = std::make_shared<const PaintedRows>(image.image.image);
    if (at) image.placement = ImagePlacement{at->x, at->y, *at};
    return image;
}

SceneAura aura(std::uint64_t version, std::optional<PixelRect> at) {
    return SceneAura{60, {}, true, picture(version, at)};
}

SceneCrack crack(std::uint8_t key, std::uint64_t version, std::optional<PixelRect> at) {
    return SceneCrack{idNumber(key), 1, 2, {}, picture(version, at)};
}

SceneFrame frame(std::optional<SceneAura> aura, std::vector<SceneCrack> cracks, std::vector<ScenePest> pests) {
    return SceneFrame{side, side, std::move(aura), std::move(cracks), std::move(pests)};
}

// The pixels of the panel the rectangles cover.
std::vector<bool> coverage(const std::vector<PixelRect>& rects) {
    // Clips each rectangle to the panel and marks its pixels, so two lists that cut the same area
    // differently, or overlap, compare equal.
    std::vector<bool> pixels(side * side, false);
    for (const PixelRect& r : rects) {
        for (int y = std::max(r.y, 0); y < std::min(r.y + r.height, side); ++y) {
            for (int x = std::max(r.x, 0); x < std::min(r.x + r.width, side); ++x) pixels[y * side + x] = true;
        }
    }
    return pixels;
}

TEST(SceneDamage, RepaintsWhatMovedCameWentOrChangedItsPicture) {
    const PixelRect box{100, 100, 38, 38};
    const PixelRect nearby{104, 100, 38, 38};
    const PixelRect far{10, 150, 38, 38};
    const PixelRect square{40, 40, 30, 30};
    const PixelRect hole{10, 10, 20, 20};
    const PixelRect otherHole{150, 10, 20, 20};
    // Aura, crack and creature all present, for the unchanged case.
    const SceneFrame everything = frame(aura(1, square), {crack(1, 1, hole)}, {pest(1, box)});
    // A small move merges into one cleared rectangle: box 100…138 and nearby 104…142 give 100…142,
    // 42 wide, and the aura's 6-pixel shift gives 40…76, 36 wide. In every case here, aura and
    // crack pictures appear only in cleared, even when they come or appear. A creature that comes
    // or moves far goes to drawn, while a glyph changed in place is cleared.
    const struct {
        std::string name;
        SceneFrame before;
        SceneFrame now;
        std::vector<PixelRect> cleared;
        std::vector<PixelRect> drawn;
        // The exact rectangles, where it matters how they are cut.
        bool exact = false;
    } cases[] = {
        {"nothing changed", everything, everything, {}, {}, true},
        {"nothing at all", frame({}, {}, {}), frame({}, {}, {}), {}, {}, true},
        // A small move clears one rectangle holding both places.
        {"a creature moved a little",
         frame({}, {}, {pest(1, box)}),
         frame({}, {}, {pest(1, nearby)}),
         {{100, 100, 42, 38}},
         {},
         true},
        {"a creature moved far", frame({}, {}, {pest(1, box)}), frame({}, {}, {pest(1, far)}), {box}, {far}, true},
        {"a creature came",
         frame({}, {}, {pest(1, box)}),
         frame({}, {}, {pest(1, box), pest(2, far)}),
         {},
         {far},
         true},
        {"a creature went",
         frame({}, {}, {pest(1, box), pest(2, far)}),
         frame({}, {}, {pest(1, box)}),
         {far},
         {},
         true},
        {"a creature left the panel",
         frame({}, {}, {pest(1, box)}),
         frame({}, {}, {pest(1, std::nullopt)}),
         {box},
         {},
         true},
        {"a creature came onto the panel",
         frame({}, {}, {pest(1, std::nullopt)}),
         frame({}, {}, {pest(1, box)}),
         {},
         {box},
         true},
        {"a creature changed its glyph in place",
         frame({}, {}, {pest(1, box, &pumpkin)}),
         frame({}, {}, {pest(1, box, &ghost)}),
         {box},
         {},
         true},
        // Overlapping creatures that change their order cover each other differently.
        {"overlapping creatures swapped their order",
         frame({}, {}, {pest(1, box), pest(2, nearby)}),
         frame({}, {}, {pest(2, nearby), pest(1, box)}),
         {box, nearby},
         {}},
        {"a key reused by a creature elsewhere",
         frame({}, {}, {pest(1, box, &pumpkin)}),
         frame({}, {}, {pest(1, far, &ghost)}),
         {box},
         {far},
         true},
        {"a key standing twice, the second moved",
         frame({}, {}, {pest(1, box), pest(1, far)}),
         frame({}, {}, {pest(1, box), pest(1, nearby)}),
         {far},
         {nearby},
         true},
        {"the aura appeared", frame({}, {}, {}), frame(aura(1, square), {}, {}), {square}, {}},
        {"the aura went", frame(aura(1, square), {}, {}), frame({}, {}, {}), {square}, {}},
        {"the aura animated in place", frame(aura(1, square), {}, {}), frame(aura(2, square), {}, {}), {square}, {}},
        {"the aura followed the pointer",
         frame(aura(1, square), {}, {}),
         frame(aura(1, PixelRect{square.x + 6, square.y, 30, 30}), {}, {}),
         {{40, 40, 36, 30}},
         {}},
        {"the aura off the panel",
         frame(aura(1, std::nullopt), {}, {}),
         frame(aura(2, std::nullopt), {}, {}),
         {},
         {},
         true},
        {"a crack appeared",
         frame({}, {crack(1, 1, std::nullopt)}, {}),
         frame({}, {crack(1, 2, hole)}, {}),
         {hole},
         {}},
        {"a crack came", frame({}, {}, {}), frame({}, {crack(1, 1, hole)}, {}), {hole}, {}},
        {"a crack opened further", frame({}, {crack(1, 1, hole)}, {}), frame({}, {crack(1, 2, hole)}, {}), {hole}, {}},
        {"a crack faded out",
         frame({}, {crack(1, 1, hole)}, {}),
         frame({}, {crack(1, 2, std::nullopt)}, {}),
         {hole},
         {}},
        {"a crack went",
         frame({}, {crack(1, 1, hole), crack(2, 1, otherHole)}, {}),
         frame({}, {crack(2, 1, otherHole)}, {}),
         {hole},
         {}},
        {"cracks swapped their order",
         frame({}, {crack(1, 1, hole), crack(2, 1, otherHole)}, {}),
         frame({}, {crack(2, 1, otherHole), crack(1, 1, hole)}, {}),
         {hole, otherHole},
         {}},
        {"cracks kept while a creature moved",
         frame(aura(1, square), {crack(1, 1, hole)}, {pest(1, box)}),
         frame(aura(1, square), {crack(1, 1, hole)}, {pest(1, far)}),
         {box},
         {far},
         true},
    };
    // Exact cases compare the rectangle lists as returned; the others compare only the pixels
    // covered.
    for (const auto& c : cases) {
        const SceneDamage got = damage(c.before, c.now);
        if (c.exact) {
            EXPECT_EQ(got.cleared, c.cleared) << c.name;
            EXPECT_EQ(got.drawn, c.drawn) << c.name;
        } else {
            EXPECT_TRUE(coverage(got.cleared) == coverage(c.cleared)) << c.name;
            EXPECT_TRUE(coverage(got.drawn) == coverage(c.drawn)) << c.name;
        }
    }
}

TEST(SceneDamage, CreaturesTouchingTheDamageAreDrawnAgainWhole) {
    // The first touches the damage, the second only the first; the third
    // lies away from both, the fourth wholly inside the damage.
    const PixelRect damaged{0, 0, 50, 50};
    // first (40…78) overlaps damaged (0…50); second (70…108) overlaps only first; inside lies
    // within 5…25.
    const PixelRect first{40, 40, 38, 38};
    const PixelRect second{70, 70, 38, 38};
    const PixelRect away{150, 10, 38, 38};
    const PixelRect inside{5, 5, 20, 20};
    const SceneFrame shown =
        frame({}, {}, {pest(1, first), pest(2, second), pest(3, away), pest(4, inside), pest(5, std::nullopt)});
    // pestsDrawn follows the frame's pest order; the off-panel fifth is not drawn.
    const ScenePaint plan = planPaint(shown, SceneDamage{{damaged}, {}});
    EXPECT_EQ(plan.pestsDrawn, (std::vector<bool>{true, true, false, true, false}));
    // The damage plus the whole boxes of first and second; inside adds nothing, since it lies
    // within damaged.
    EXPECT_EQ(plan.cleared, (std::vector<PixelRect>{damaged, first, second}));

    // A rectangle only drawn over is not cleared itself; the creatures it
    // touches are, and drawn again.
    const ScenePaint over = planPaint(shown, SceneDamage{{}, {{160, 20, 10, 10}}});
    // The drawn rectangle, 160…170 by 20…30, lies within away (150…188 by 10…48), so only away is
    // cleared and redrawn.
    EXPECT_EQ(over.pestsDrawn, (std::vector<bool>{false, false, true, false, false}));
    EXPECT_EQ(over.cleared, (std::vector<PixelRect>{away}));
    // x 0…30 by y 150…180 meets none of the placed creatures.
    const ScenePaint untouched = planPaint(shown, SceneDamage{{}, {{0, 150, 30, 30}}});
    EXPECT_EQ(untouched.pestsDrawn, (std::vector<bool>(5, false)));
    EXPECT_TRUE(untouched.cleared.empty());
}

}  // namespace
}  // namespace wraithly
