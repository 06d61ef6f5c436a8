/*
 * Runs each SSE2 raster loop and its portable counterpart on identical copies of the same seeded
 * input, and requires the two results to agree buffer for buffer. Inputs come from values(), whose
 * mt19937 engine makes every row reproducible from its seed, and from Planes, which bundles four
 * such rows as the red, green, blue and alpha planes a PlaneRow points into. Each check walks the
 * span list and compares whole output buffers, prefilled with a marker value, so writes outside a
 * span show up as well as wrong ones inside it. Builds without WRAITHLY_RASTER_SSE2 compile only a
 * skipped placeholder test.
 */
#include <gtest/gtest.h>

#include <array>
#include <cstdint>
#include <functional>
#include <random>
#include <vector>

#include "Overlay/Raster/RasterKernels.hpp"

using namespace wraithly;
using namespace wraithly::rasterKernels;

namespace {

// The SSE2 loops against the portable ones they stand in for, over rows whose
// ends fall on every alignment and whose values include the out-of-range and
// uncovered ones the layers meet (negative sums, coverage above 1, zeros).
#if WRAITHLY_RASTER_SSE2

constexpr int rowLength = 48;

// A half-open run [x0, x1) of pixels along a row; {0, 48} is the whole row and x0 == x1 is empty.
struct Span {
    int x0, x1;
};
// Covers the whole row, starts and ends at several offsets, a single pixel (5…6), a three-pixel
// run shorter than the four floats an SSE2 register holds, and the empty run 20…20.
constexpr Span spans[] = {{0, 48}, {1, 47}, {2, 45}, {3, 44}, {5, 6}, {7, 10}, {0, 3}, {13, 30}, {20, 20}};

// Each entry is 0 with probability `zeros`, otherwise uniform in [low, high). The default length
// of 50 leaves two spare entries past the 48-pixel row. Equal seeds give equal rows, which lets a
// test build two identical inputs.
std::vector<float> values(unsigned seed, float low, float high, double zeros = 0.3, int length = rowLength + 2) {
    std::mt19937 random(seed);
    std::uniform_real_distribution<float> value(low, high);
    std::bernoulli_distribution zero(zeros);
    std::vector<float> row(static_cast<std::size_t>(length));
    for (float& v : row) v = zero(random) ? 0.0f : value(random);
    return row;
}

// Four channel planes from consecutive seeds with 10% zeros; two Planes built from the same seed
// start out equal, so one can go through the SSE2 loop and the other through the portable one.
struct Planes {
    std::vector<float> r, g, b, a;
    explicit Planes(unsigned seed)
        : r(values(seed, 0, 1, 0.1)),
          g(values(seed + 1, 0, 1, 0.1)),
          b(values(seed + 2, 0, 1, 0.1)),
          a(values(seed + 3, 0, 1, 0.1)) {}
    // Points into the four vectors, so it stays valid only while this Planes lives and its vectors
    // are not resized.
    PlaneRow row() { return {r.data(), g.data(), b.data(), a.data()}; }
};

// Checks all 48 pixels, not just the span, so a stray write outside the span fails as well;
// EXPECT_FLOAT_EQ tolerates a difference of up to four units in the last place.
void expectSamePlanes(const Planes& sse, const Planes& portable, Span span) {
    for (int x = 0; x < rowLength; ++x) {
        EXPECT_FLOAT_EQ(sse.r[x], portable.r[x]) << "r at " << x << " of " << span.x0 << "…" << span.x1;
        EXPECT_FLOAT_EQ(sse.g[x], portable.g[x]) << "g at " << x << " of " << span.x0 << "…" << span.x1;
        EXPECT_FLOAT_EQ(sse.b[x], portable.b[x]) << "b at " << x << " of " << span.x0 << "…" << span.x1;
        EXPECT_FLOAT_EQ(sse.a[x], portable.a[x]) << "a at " << x << " of " << span.x0 << "…" << span.x1;
    }
}

TEST(RasterKernels, ResolvedRowsAreTheRunningSumsClampedWithoutCrumbs) {
    for (const Span span : spans) {
        // Fresh cells for each span, drawn from [-0.6, 0.6), so the running sums can go negative
        // as well as above 1.
        auto cells = values(1, -0.6f, 0.6f);
        // Crumbs: a pair that almost cancels.
        cells[9] = 0.5f;
        // Together with cell 9, this adds only about 1e-7 to the running sum.
        cells[10] = -0.5f + 1e-7f;
        // Each loop gets its own copy of the cells because the cell rows are compared afterwards
        // as well.
        auto portableCells = cells;
        // Both outputs start at 7, so pixels outside the span must be left the same by both loops.
        std::vector<float> sseOut(rowLength, 7), portableOut(rowLength, 7);
        sse2::resolveRow(cells.data(), sseOut.data(), span.x0, span.x1);
        portable::resolveRow(portableCells.data(), portableOut.data(), span.x0, span.x1);
        for (int x = 0; x < rowLength; ++x) {
            // Outputs may differ by up to 1e-5, but what the two loops leave in their cell rows
            // must match exactly.
            EXPECT_NEAR(sseOut[x], portableOut[x], 1e-5) << x << " of " << span.x0 << "…" << span.x1;
            EXPECT_EQ(cells[x], portableCells[x]) << "cleared " << x;
        }
    }
}

TEST(RasterKernels, BlendingLoopsMatchThePortableOnes) {
    // Each channel is linear in the fraction f, so neighbouring gradient entries differ in colour.
    const AngularGradient gradient([](double f) { return RasterColor{0.3 * f, 0.9 - 0.5 * f, 0.2, 0.4 + 0.6 * f}; });
    std::vector<uint16_t> angles(rowLength);
    // Steps of 97, wrapped at the table size, send neighbouring pixels to entries far apart, so a
    // pixel given another pixel's angle gets a clearly different colour.
    for (int x = 0; x < rowLength; ++x) angles[x] = static_cast<uint16_t>((x * 97) % AngularGradient::size);
    // Coverage up to 1.2 with 40% zeros; the second mask tops out at 0.8.
    const auto mask = values(11, 0, 1.2f, 0.4);
    const auto second = values(12, 0, 0.8f, 0.4);
    const PlaneColor colour{0.1f, 0.5f, 0.2f, 0.7f}, other{0.9f, 0.3f, 0.6f, 1};
    const float* m = mask.data();
    const float* n = second.data();
    // Puts each loop's SSE2 and portable call behind one signature, so the plane setup and
    // comparison below are shared; the lambdas capture the test's locals by reference.
    struct Loop {
        const char* name;
        std::function<void(PlaneRow, Span)> sse, portable;
    };
    const Loop loops[] = {
        {"over", [&](PlaneRow p, Span s) { sse2::overRow(m, p, s.x0, s.x1, colour); },
         [&](PlaneRow p, Span s) { portable::overRow(m, p, s.x0, s.x1, colour); }},
        {"over gradient",
         [&](PlaneRow p, Span s) { sse2::overGradientRow(m, angles.data(), p, s.x0, s.x1, gradient, 300, 0.8f); },
         [&](PlaneRow p, Span s) { portable::overGradientRow(m, angles.data(), p, s.x0, s.x1, gradient, 300, 0.8f); }},
        {"plus mix", [&](PlaneRow p, Span s) { sse2::plusMixRow(m, n, p, s.x0, s.x1, colour, other); },
         [&](PlaneRow p, Span s) { portable::plusMixRow(m, n, p, s.x0, s.x1, colour, other); }},
        {"over layer",
         [&](PlaneRow p, Span s) {
             // overLayerRow works on one plane at a time, so both sides run it over all four
             // planes in the same order.
             for (float* plane : {p.r, p.g, p.b, p.a}) sse2::overLayerRow(m, plane, n, s.x0, s.x1);
         },
         [&](PlaneRow p, Span s) {
             for (float* plane : {p.r, p.g, p.b, p.a}) portable::overLayerRow(m, plane, n, s.x0, s.x1);
         }},
    };
    for (const Loop& loop : loops) {
        SCOPED_TRACE(loop.name);
        for (const Span span : spans) {
            // Both are built from seed 21 for every loop and span, so each comparison starts from
            // equal, unmodified planes.
            Planes sse(21), reference(21);
            loop.sse(sse.row(), span);
            loop.portable(reference.row(), span);
            expectSamePlanes(sse, reference, span);
        }
    }
}

TEST(RasterKernels, ScalingAndCopyingLoopsMatchThePortableOnes) {
    for (const Span span : spans) {
        // Rows scaled up from half pixels read one entry either side.
        const auto upper = values(31, 0, 1), lower = values(32, 0, 1);
        std::vector<float> sseMixed(rowLength, 0), portableMixed(rowLength, 0);
        // Spans in half-resolution pixels, x0 / 2 to x1 / 2: for example, 3…44 becomes 1…22.
        sse2::mixRows(upper.data(), lower.data(), sseMixed.data(), span.x0 / 2, span.x1 / 2);
        portable::mixRows(upper.data(), lower.data(), portableMixed.data(), span.x0 / 2, span.x1 / 2);
        EXPECT_EQ(sseMixed, portableMixed) << span.x0 << "…" << span.x1;

        const auto half = values(33, 0, 1);
        // Full-resolution rows are twice the row length and prefilled with 5; the spans below are
        // shifted by 2, reaching up to 50.
        std::vector<float> sseFull(2 * rowLength, 5), portableFull(2 * rowLength, 5);
        const int x0 = span.x0 + 2, x1 = span.x1 + 2;
        // Passing half.data() + 1 keeps a read one entry before the first inside the vector.
        sse2::upscaleRow(half.data() + 1, sseFull.data(), x0, x1);
        portable::upscaleRow(half.data() + 1, portableFull.data(), x0, x1);
        EXPECT_EQ(sseFull, portableFull) << x0 << "…" << x1;
    }
    // Rows halved from full rows of either parity, with and without the row below.
    for (const Span span : spans) {
        // Full rows: twice as long as the halves.
        const auto upper = values(34, 0, 1, 0.3, 2 * rowLength), lower = values(35, 0, 1, 0.3, 2 * rowLength);
        // An even full width and one a column short, so the last half pixel has two full columns
        // beneath it or one; for span 0…3 the widths are 6 and 5.
        for (const int fullWidth : {2 * span.x1, 2 * span.x1 - 1}) {
            for (const float* below : {lower.data(), static_cast<const float*>(nullptr)}) {
                std::vector<float> sse(rowLength, 3), reference(rowLength, 3);
                sse2::halveRows(upper.data(), below, sse.data(), span.x0, span.x1, fullWidth);
                portable::halveRows(upper.data(), below, reference.data(), span.x0, span.x1, fullWidth);
                EXPECT_EQ(sse, reference)
                    << span.x0 << "…" << span.x1 << " of " << fullWidth << (below ? "" : " alone");
            }
        }
    }
    // Blocks of every raggedness, transposed through a wider stride.
    for (const auto [w, h] : {std::array{16, 16}, {5, 3}, {17, 9}, {4, 21}, {1, 1}, {33, 34}}) {
        // h rows at a stride of 40, wider than any w here (at most 33). Each entry holds its own
        // index, so any misplaced element shows.
        std::vector<float> from(static_cast<std::size_t>(h) * 40);
        for (std::size_t i = 0; i < from.size(); ++i) from[i] = static_cast<float>(i);
        // w rows at a stride of 50, above every h (at most 34); the -1 fill in the gap after each
        // row's h entries must survive in both.
        std::vector<float> sse(static_cast<std::size_t>(w) * 50, -1), reference(sse.size(), -1);
        sse2::transpose(from.data(), 40, sse.data(), 50, w, h);
        portable::transpose(from.data(), 40, reference.data(), 50, w, h);
        EXPECT_EQ(sse, reference) << w << "×" << h;
        // Checks the portable result directly: the last element of the last source row lands in
        // row w − 1, column h − 1. For 5×3, from[84] must appear as reference[202].
        EXPECT_EQ(reference[static_cast<std::size_t>(w - 1) * 50 + (h - 1)],
                  from[static_cast<std::size_t>(h - 1) * 40 + w - 1]);
    }
}

TEST(RasterKernels, WrittenPixelsMatchThePortableOnes) {
    for (const Span span : spans) {
        Planes planes(41);
        // Out-of-range values and colours above their alpha are clamped.
        planes.r[3] = -0.2f;
        planes.g[4] = 1.7f;
        planes.a[5] = 0.1f;
        planes.b[5] = 0.9f;
        // Groups whose alpha rounds to nothing, one with colour left in it.
        for (int x = 16; x < 24; ++x) planes.a[x] = x == 17 ? 0.0019f : 0;
        // Red left in a pixel with zero alpha; both loops must treat the leftover colour alike.
        planes.r[18] = 0.4f;
        const ConstPlaneRow row{planes.r.data(), planes.g.data(), planes.b.data(), planes.a.data()};
        // The same prefill in both, so pixels outside the span are compared too.
        std::vector<uint32_t> sse(rowLength, 0xdeadbeef), reference(rowLength, 0xdeadbeef);
        sse2::writeRow(row, sse.data(), span.x0, span.x1);
        portable::writeRow(row, reference.data(), span.x0, span.x1);
        EXPECT_EQ(sse, reference) << span.x0 << "…" << span.x1;
    }
}

#else

// Keeps the suite present in builds without the SSE2 loops, where it is reported as skipped.
TEST(RasterKernels, PortableBuild) { GTEST_SKIP() << "built without the SSE2 loops"; }

#endif

}  // namespace
