#pragma once

// The aura room: ShieldAura (geometry and timing), ShieldAuraGas and
// ShieldAuraRings (the layers), ShieldAuraRenderer (the picture); drawn with Raster/.

#include <array>
#include <vector>

#include "Overlay/Raster/RasterGeometry.hpp"

namespace wraithly {

// The pure geometry and timing of the shield aura: everything the aura's
// picture follows from, computed from the time value alone. The aura is laid
// out in a square of 266 points and scaled so that its half side becomes the
// shield radius (times the pulse). y grows downwards, so growing angles turn
// clockwise on screen.
namespace shieldAura {

inline constexpr double layoutSide = 266;
inline constexpr double layoutHalfSide = 133;
// Base radius of the rings and of the gas band: the double just above 0.56 × 133.
inline constexpr double baseRadius = 74.48000000000002;

// An sRGB colour, not premultiplied, components 0…1.
using Color = RasterColor;

// The platform's named colours, fixed once as sRGB values.
inline constexpr Color green{52 / 255.0, 199 / 255.0, 89 / 255.0, 1};
inline constexpr Color yellow{1, 204 / 255.0, 0, 1};
inline constexpr Color mint{0, 199 / 255.0, 190 / 255.0, 1};
inline constexpr Color clear{0, 0, 0, 0};

// The time value actually drawn: the still aura (t = 0, not animated) when the
// aura is not animated or the time is not a finite number.
struct AuraTime {
    double t = 0;
    bool animated = false;
    friend bool operator==(const AuraTime&, const AuraTime&) = default;
};
AuraTime auraTime(double t, bool animated);

// Rotation and counter-rotation in degrees, and the breathing factor.
struct AuraMotion {
    double rotationDegrees = 0;
    double counterRotationDegrees = 0;
    double pulse = 1;
};
AuraMotion auraMotion(AuraTime time);

// Factor from the 266-point layout square to points: radius × pulse / 133.
double auraScale(double radius, double pulse);

// A point of the layout or of the picture, y growing downwards.
using Point = RasterPoint;

// One wavy ring: its closed outline is 180 straight segments about `centre`.
struct SpectralRing {
    double amplitude = 0;
    int lobes = 0;
    double phase = 0;
    double radius = 0;
};
inline constexpr int ringSegments = 180;
// The 181 points p_0 … p_180 of the ring's outline (p_180 falls on p_0), each
// turned by `rotationDegrees` about the centre.
std::array<Point, ringSegments + 1> ringOutline(const SpectralRing& ring, Point centre, double rotationDegrees = 0);

// How each of the six rings is painted.
enum class RingPaint { solid, spectralGradient, highlightGradient };
enum class RingTurn { rotation, counterRotation };
struct RingStyle {
    double amplitude;
    int lobes;
    double phaseRate;     // the phase is phaseRate × t
    double radiusOffset;  // from the base radius
    RingPaint paint;
    Color color;  // solid rings: the colour with its opacity
    double lineWidth;
    double blurRadius;  // 0: none
    double opacity;     // applied after the blur
    Color shadowColor;  // alpha 0: no shadow
    double shadowRadius;
    RingTurn turn;
};
extern const std::array<RingStyle, 6> ringStyles;

// The ring of one style at time t.
SpectralRing ringAt(const RingStyle& style, double t);

// The angular gradients: six evenly spaced stops over the full turn,
// starting at angle 0 and running clockwise on screen.
extern const std::array<Color, 6> spectralGradientStops;
extern const std::array<Color, 6> highlightGradientStops;
// The gradient's colour, premultiplied, at a fraction 0…1 of the turn.
Color gradientColorAt(const std::array<Color, 6>& stops, double fraction);

// The gas: 72 blobs in a band just outside the base ring.
inline constexpr int gasParticleCount = 72;
inline constexpr double gasBandWidth = 15.599999999999994;
inline constexpr double goldenRatioStep = 0.6180339887498949;
inline constexpr double goldenAngle = 2.399963229728653;

struct ShieldGasParticle {
    double angleRadians = 0;
    double diameter = 0;
    double opacity = 0;
    double radialDistance = 0;
    friend bool operator==(const ShieldGasParticle&, const ShieldGasParticle&) = default;
};
std::vector<ShieldGasParticle> gasParticles(AuraTime time);

// Colours of the gas: the blob's radial gradient and the specks.
inline constexpr Color gasInnerColor{0.72, 1.00, 0.28, 1};
inline constexpr Color gasMiddleColor{0.05, 0.95, 0.36, 1};
inline constexpr Color gasSpeckColor{0.72, 1.00, 0.18, 1};
inline constexpr double gasBlurRadius = 5.5;
inline constexpr double speckDiameter = 1.5;
// Opacity of the speck on a blob of the given opacity.
double speckOpacity(double blobOpacity);

// One rule from a blur radius to the Gaussian it stands for: sigma = radius / 2.
inline constexpr double blurSigma(double radius) { return radius / 2; }

}  // namespace shieldAura
}  // namespace wraithly
