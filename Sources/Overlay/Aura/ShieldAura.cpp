/*
 * Computes the aura's geometry and timing as functions of the time value alone. auraTime decides
 * whether the picture is animated, and auraMotion and auraScale give the turn, the breathing and
 * the size. ringOutline traces each styled ring through a cosine and sine table built once,
 * gradientColorAt samples the angular gradients, and gasParticles places the gas blobs. The table
 * is the only state kept, so equal times give equal pictures.
 */
#include "Overlay/Aura/ShieldAura.hpp"

#include <algorithm>
#include <cmath>
#include <numbers>

namespace wraithly::shieldAura {

AuraTime auraTime(double t, bool animated) {
    // NaN and infinite times give the still aura before they can reach fmod and sin.
    if (!animated || !std::isfinite(t)) return {};
    return {t, true};
}

AuraMotion auraMotion(AuraTime time) {
    if (!time.animated) return {};
    const double t = time.t;
    // Rotation runs at 22°/s and counter-rotation at −14°/s, both kept within ±360 by fmod; the
    // pulse breathes between 0.975 and 1.025 with a 2 s period.
    return {std::fmod(22 * t, 360.0), std::fmod(-14 * t, 360.0), 1 + 0.025 * std::sin(std::numbers::pi * t)};
}

// Example: radius 100 at pulse 1 gives about 0.752 points per layout point.
double auraScale(double radius, double pulse) { return radius * pulse / layoutHalfSide; }

namespace {

// Cosine and sine of θ_i = i × 2π / 180 for one turn, so that the outline's
// sines become sums of table values.
struct TurnTable {
    std::array<double, ringSegments> cos, sin;
    TurnTable() {
        for (int i = 0; i < ringSegments; ++i) {
            const double theta = i * 2 * std::numbers::pi / ringSegments;
            cos[i] = std::cos(theta);
            sin[i] = std::sin(theta);
        }
        // Exact at the quarter turns, where the library leaves a tiny remainder.
        for (int i = 0; i < ringSegments; i += ringSegments / 4) {
            cos[i] = std::round(cos[i]);
            sin[i] = std::round(sin[i]);
        }
    }
};

const TurnTable& turnTable() {
    // Built on first use; a function-local static is initialized only once, even with concurrent
    // callers.
    static const TurnTable table;
    return table;
}

}  // namespace

std::array<Point, ringSegments + 1> ringOutline(const SpectralRing& ring, Point centre, double rotationDegrees) {
    std::array<Point, ringSegments + 1> points;
    const double turn = rotationDegrees * std::numbers::pi / 180;
    const double cosTurn = std::cos(turn);
    const double sinTurn = std::sin(turn);
    // Phases reduced to one turn first: at wall-clock times the sines would
    // otherwise take the library's slow path for huge arguments.
    const double twoPi = 2 * std::numbers::pi;
    // fmod keeps the sign, so the result lies strictly within ±2π.
    auto oneTurn = [twoPi](double angle) { return std::fabs(angle) < twoPi ? angle : std::fmod(angle, twoPi); };
    const double phase = oneTurn(ring.phase);
    const double backPhase = oneTurn(0.72 * ring.phase);
    const double cosPhase = std::cos(phase), sinPhase = std::sin(phase);
    const double cosBack = std::cos(backPhase), sinBack = std::sin(backPhase);
    // sin(n θ_i + φ) = sin(n θ_i) cos φ + cos(n θ_i) sin φ, and n θ_i is a
    // whole number of table steps: (n × i) mod 180 of them.
    const TurnTable& table = turnTable();
    // Any lobe count, negative ones included, is brought into 0…179 so that table indices stay in
    // range; for example, −6 becomes 174.
    const int lobes = ((ring.lobes % ringSegments) + ringSegments) % ringSegments;
    // The second wave has three more lobes, and its phase is subtracted: 0.42 × amplitude × sin(m
    // θ − backPhase), with backPhase running at 0.72 times the first phase.
    const int secondLobes = (lobes + 3) % ringSegments;
    for (int i = 0; i <= ringSegments; ++i) {
        // Point 180 reuses step 0, so the outline closes exactly on p_0.
        const int k = i % ringSegments;
        // lobes × k stays below 180 × 180, so the product fits easily in an int.
        const int first = lobes * k % ringSegments;
        const int second = secondLobes * k % ringSegments;
        const double r = ring.radius + ring.amplitude * (table.sin[first] * cosPhase + table.cos[first] * sinPhase) +
                         0.42 * ring.amplitude * (table.sin[second] * cosBack - table.cos[second] * sinBack);
        const double x = r * table.cos[k];
        const double y = r * table.sin[k];
        // Unrotated outlines skip the rotation and keep the table's exact values.
        if (rotationDegrees == 0) {
            points[i] = {centre.x + x, centre.y + y};
        } else {
            points[i] = {centre.x + x * cosTurn - y * sinTurn, centre.y + x * sinTurn + y * cosTurn};
        }
    }
    return points;
}

namespace {
constexpr Color srgb(double r, double g, double b, double opacity = 1) { return {r, g, b, opacity}; }
constexpr Color none{0, 0, 0, 0};
}  // namespace

// Fields follow RingStyle order. A negative phaseRate runs a ring's waves backwards, and only the
// last two rings have a shadow.
const std::array<RingStyle, 6> ringStyles{{
    {8, 6, 0.8, 0, RingPaint::solid, green.withOpacity(0.34), 21, 8, 1, none, 0, RingTurn::rotation},
    {7, 5, 0.92, 1, RingPaint::solid, srgb(0.05, 0.90, 0.30, 0.3), 15, 4.5, 1, none, 0, RingTurn::rotation},
    {6, 8, -1.05, -1, RingPaint::solid, srgb(0.12, 1.00, 0.58, 0.22), 11, 3.5, 1, none, 0, RingTurn::counterRotation},
    {6, 7, 1.15, 0, RingPaint::spectralGradient, none, 9, 2.2, 0.72, none, 0, RingTurn::rotation},
    {4, 9, 1.65, 0, RingPaint::spectralGradient, none, 1.8, 0, 0.72, green.withOpacity(0.95), 5, RingTurn::rotation},
    {3, 11, -1.25, -3, RingPaint::highlightGradient, none, 0.8, 0, 0.68, yellow.withOpacity(0.8), 3,
     RingTurn::counterRotation},
}};

SpectralRing ringAt(const RingStyle& style, double t) {
    // The phase is not reduced here; ringOutline brings it into one turn.
    return {style.amplitude, style.lobes, style.phaseRate * t, baseRadius + style.radiusOffset};
}

const std::array<Color, 6> spectralGradientStops{{
    srgb(0.08, 0.85, 0.30),
    srgb(0.70, 1.00, 0.20),
    srgb(0.08, 1.00, 0.62),
    srgb(0.18, 0.92, 0.18),
    srgb(0.90, 1.00, 0.32),
    srgb(0.08, 0.85, 0.30),
}};

const std::array<Color, 6> highlightGradientStops{{
    clear,
    yellow.withOpacity(0.95),
    mint,
    clear,
    green,
    clear,
}};

Color gradientColorAt(const std::array<Color, 6>& stops, double fraction) {
    // Stops at 0, 1/5, …, 1; colours are mixed premultiplied, so a clear stop
    // fades its neighbour out without darkening it.
    const double f = std::clamp(fraction, 0.0, 1.0) * 5;
    // Fraction 1 gives f = 5, so i is held at 4 and u = 1 lands on the last stop. Example: 0.5
    // gives f = 2.5, half way between stops 2 and 3.
    const int i = std::min(static_cast<int>(f), 4);
    const double u = f - i;
    const Color& a = stops[i];
    const Color& b = stops[i + 1];
    auto mix = [u](double x, double y) { return x * (1 - u) + y * u; };
    return {mix(a.red * a.alpha, b.red * b.alpha), mix(a.green * a.alpha, b.green * b.alpha),
            mix(a.blue * a.alpha, b.blue * b.alpha), mix(a.alpha, b.alpha)};
}

std::vector<ShieldGasParticle> gasParticles(AuraTime time) {
    // Negative times are treated as 0, like the still aura.
    const double tt = time.animated && time.t > 0 ? time.t : 0;
    std::vector<ShieldGasParticle> particles;
    particles.reserve(gasParticleCount);
    for (int i = 0; i < gasParticleCount; ++i) {
        const int k5 = i % 5, k4 = i % 4, k6 = i % 6;
        // frac runs through 0…1 and wraps, so each blob drifts outward across the band, fading as
        // (1 − frac)^1.35, and then starts again at the base radius. The golden-ratio step spreads
        // the blobs' starting points.
        const double x = goldenRatioStep * i + (0.18 + 0.022 * k5) * tt;
        const double frac = x - std::floor(x);
        ShieldGasParticle p;
        // Angles are spread by the golden angle and drift with time, plus a wobble of up to 0.08
        // rad over each trip across the band.
        p.angleRadians = goldenAngle * i + (0.22 + 0.015 * k4) * tt + 0.08 * std::sin((frac + frac) * std::numbers::pi);
        // Diameters are 12, 14, …, 22 layout points.
        p.diameter = 12 + 2 * k6;
        p.radialDistance = gasBandWidth * frac + baseRadius;
        // Example: i = 0 at t = 0 has frac 0, so it sits on the base radius with opacity 0.38.
        p.opacity = (0.38 + 0.03 * k4) * std::pow(1 - frac, 1.35);
        particles.push_back(p);
    }
    return particles;
}

// Example: a blob of opacity 0.3 gives 0.72; from 0.375 upward the cap of 0.9 holds.
double speckOpacity(double blobOpacity) { return std::min(0.9, 2.4 * blobOpacity); }

}  // namespace wraithly::shieldAura
