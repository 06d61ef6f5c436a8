#pragma once

#include <cstdint>

#include <QImage>

namespace wraithly {

// The geometry of one screen crack: a square of 41.6 points whose inscribed
// circle is the fully open hole.
namespace crack {

inline constexpr double viewSide = 41.6;
inline constexpr double fullRadius = 20.8;

// The hole's radius: 0 at or below progress 0 (and for a progress that is not
// a number), growing linearly to 20.8 at progress 1, never larger.
double openingRadius(double openingProgress);

// The square of side 2r centred in the 41.6-point square.
struct OpeningRect {
    double x = 0, y = 0, width = 0, height = 0;
    friend bool operator==(const OpeningRect&, const OpeningRect&) = default;
};
OpeningRect openingRect(double openingProgress);

// Whether the texture is shown mirrored left to right: bit 0 of the seed.
inline bool mirrored(uint64_t seed) { return (seed & 1) != 0; }

}  // namespace crack

// Draws one crack into a small premultiplied ARGB image: the circuit texture
// seen through the round hole, with a dark rim and a light rim inside its
// edge. The crack's angle takes no part in the drawing.
class CrackRenderer {
public:
    // Uses the "CircuitryTexture" picture of the program's assets.
    CrackRenderer();
    // Uses the given texture; a null image draws the rims only.
    explicit CrackRenderer(const QImage& texture);

    // Side in pixels of the crack's image: the 41.6-point square at
    // `devicePixelRatio` pixels per point, rounded up.
    static int imageSide(double devicePixelRatio = 1);

    // The crack at this opening; its centre is the image's middle
    // (side / 2, side / 2). A null image when nothing of it is visible.
    QImage render(double openingProgress, uint64_t seed, double devicePixelRatio = 1) const;

private:
    QImage texture_;
    QImage mirroredTexture_;
};

}  // namespace wraithly
