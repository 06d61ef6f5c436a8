// pushOutsideExclusion against a literal, candidate-by-candidate reference over
// many random cases, so that shortcuts in the real one never change a result.
#include <gtest/gtest.h>

#include <array>
#include <cmath>
#include <numbers>
#include <optional>
#include <random>

#include "Model/ExclusionGeometry.hpp"
#include "Support/Printers.hpp"

using namespace wraithly;

namespace {

// Places p by brute force. A point already at least R from c comes back unchanged. Otherwise each
// candidate direction is tried at R + 0.5 from c: p's own offset, then f, then 16 unit directions
// 22.5° apart starting at angle 0. The result is the candidate nearest p that survives clamping to
// the bounds.
Point reference(Point p, Point c, Vector f, const std::optional<Rect>& bounds, double R) {
    if (distance(p, c) >= R) return p;
    std::vector<Vector> candidates{p - c, f};
    for (int i = 0; i < 16; ++i) {
        const double t = i * (2 * std::numbers::pi / 16);
        candidates.push_back({std::cos(t), std::sin(t)});
    }
    const double place = R + 0.5;
    auto radial = [&](Vector v) {
        const double l = v.length();
        return c + Vector{v.dx / l, v.dy / l} * place;
    };
    // The clamped search runs only when isEmpty reports the 16-point inset as non-empty; otherwise
    // the first usable direction is placed without any clamping.
    const std::optional<Rect> inset = bounds ? bounds->insetBy(16) : std::nullopt;
    if (!isEmpty(inset)) {
        std::optional<Point> best;
        double bestDistance = 0;
        for (const Vector& v : candidates) {
            // Skips near-zero directions, such as the offset when p equals c, and NaN lengths too,
            // since a comparison with NaN is false.
            if (!(v.length() > 1e-6)) continue;
            const Point r = radial(v);
            const Point q{std::min(std::max(r.x, inset->minX()), inset->maxX()),
                          std::min(std::max(r.y, inset->minY()), inset->maxY())};
            // A clamped point counts only if clamping left it where it was, or if it still lies at
            // least R from c.
            if (!(q == r || distance(q, c) >= R)) continue;
            const double d = distance(q, p);
            // A later candidate replaces the best only when it is closer by more than 1e-9, so
            // near-ties go to the earlier entry in the list.
            if (!best || d < bestDistance - 1e-9) {
                best = q;
                bestDistance = d;
            }
        }
        if (best) return *best;
    }
    for (const Vector& v : candidates) {
        if (v.length() > 1e-6) return radial(v);
    }
    return p;
}

TEST(PushOutsideExclusion, AgreesWithTheLiteralReferenceOnRandomCases) {
    std::mt19937_64 random(20261214);
    std::uniform_real_distribution<double> unit(0, 1);
    const std::array<double, 3> radii{40, 86.5, 133};
    int pushed = 0;
    for (int i = 0; i < 20000; ++i) {
        const double R = radii[static_cast<std::size_t>(i % 3)];
        const Rect display{0, 0, 200 + 1800 * unit(random), 200 + 1000 * unit(random)};
        // Pointers anywhere on the display, often near its edges and corners.
        const Point c{display.width * (unit(random) < 0.3 ? unit(random) * 0.15 : unit(random)),
                      display.height * (unit(random) < 0.3 ? 1 - unit(random) * 0.15 : unit(random))};
        const double angle = unit(random) * 2 * std::numbers::pi;
        // In 5 % of cases p sits 1e-7 from c, below the 1e-6 cutoff, so f rather than p's offset
        // decides the direction.
        const double reach = unit(random) < 0.05 ? 1e-7 : R * unit(random);
        const Point p = c + Vector{std::cos(angle), std::sin(angle)} * reach;
        const Vector f{std::cos(angle * 3), std::sin(angle * 3)};
        const auto expected = reference(p, c, f, display, R);
        const auto actual = pushOutsideExclusion(p, c, f, display, R);
        ASSERT_EQ(actual, expected) << "case " << i;
        pushed += actual == p ? 0 : 1;
    }
    // Each reach is below R, so nearly every case needs a push; more than half pushed shows the
    // comparison reached the search and not just the early return.
    EXPECT_GT(pushed, 10000);
}

}  // namespace
