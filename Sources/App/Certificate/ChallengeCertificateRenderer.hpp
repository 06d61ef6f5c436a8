#pragma once

#include <QByteArray>
#include <QImage>
#include <QLocale>
#include <QString>
#include <QTimeZone>

#include <variant>

#include "Model/Challenge.hpp"

namespace wraithly::ChallengeCertificateRenderer {

// Why a certificate could not be made.
enum class RenderingError {
    // The 1200 × 1200 image could not be made.
    imageCreationFailed,
    // The PNG encoder produced nothing.
    pngEncodingFailed,
};

// The short text the "Certificate Unavailable" alert shows for the error.
QString description(RenderingError error);

// The PNG bytes of a certificate, or why there are none.
using PNGResult = std::variant<QByteArray, RenderingError>;

// The "CircuitryTexture" picture; a null image when the resource is missing.
QImage circuitryTexture();

// Renders the certificate of a finished challenge as a 1200 × 1200 PNG
// (8-bit RGB, no alpha, sRGB) held in memory. Main thread.
PNGResult pngData(const ChallengeResult& result, const QLocale& locale, const QTimeZone& timeZone);

// The same with the texture given rather than loaded.
PNGResult pngData(const ChallengeResult& result, const QLocale& locale, const QTimeZone& timeZone,
                  const QImage& texture);

// Encodes an image as PNG with the encoder's default settings.
PNGResult encodePNG(const QImage& image);

}  // namespace wraithly::ChallengeCertificateRenderer
