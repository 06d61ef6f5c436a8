/*
 * Helpers shared by the overlay tests: numbered identifiers, plain projected pests, and saving
 * rendered images to look at.
 */
#pragma once

#include <QColor>
#include <QDir>
#include <QImage>
#include <QString>

#include <cstdint>
#include <optional>
#include <string>

#include "Overlay/Projection/DisplayOverlay.hpp"
#include "Picture/PaintedBounds.hpp"
#include "Picture/PixelRect.hpp"

namespace wraithly::test_support {

// Only the last byte is set, so each number gives a distinct identifier.
inline UUID idNumber(std::uint8_t n) {
    UUID::Bytes bytes{};
    bytes[15] = n;
    return UUID(bytes);
}

// Full saturation, opacity and scale, no rotation and no occlusion frame, so a test varies only
// the position, the number and the emoji.
inline ProjectedPest projectedAt(Point position, std::uint8_t number = 1, std::string emoji = "🎃") {
    return ProjectedPest{
        .emoji = std::move(emoji),
        .id = idNumber(number),
        .saturation = 1,
        .occlusionFrame = std::nullopt,
        .opacity = 1,
        .position = position,
        .rotation = 0,
        .scale = 1,
    };
}

using wraithly::paintedBounds;

// Saves the image under $WRAITHLY_TEST_PNG_DIR (when set), for looking at.
inline void keepForLooking(const QImage& image, const QString& name) {
    const QString dir = qEnvironmentVariable("WRAITHLY_TEST_PNG_DIR");
    // When the variable is unset or empty, nothing is written.
    if (dir.isEmpty()) return;
    QDir().mkpath(dir);
    image.save(dir + QLatin1Char('/') + name + QStringLiteral(".png"));
}

}  // namespace wraithly::test_support
