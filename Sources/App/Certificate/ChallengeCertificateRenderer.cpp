/*
 * Produces the certificate as PNG bytes in memory. It builds the content texts from the result,
 * paints the view onto a square opaque image of ChallengeCertificateView::side pixels, and encodes
 * that image with QImageWriter into a QByteArray. A failure at any step becomes a RenderingError
 * instead of bytes.
 */
#include "App/Certificate/ChallengeCertificateRenderer.hpp"

#include "Assets/WraithlyAssets.hpp"

#include <QBuffer>
#include <QColorSpace>
#include <QImageWriter>
#include <QPainter>

#include "App/Certificate/ChallengeCertificateContent.hpp"
#include "App/Certificate/ChallengeCertificateView.hpp"

namespace wraithly::ChallengeCertificateRenderer {

QString description(RenderingError error) {
    switch (error) {
    case RenderingError::imageCreationFailed: return QStringLiteral("The certificate image could not be created.");
    case RenderingError::pngEncodingFailed: return QStringLiteral("The certificate image could not be encoded as PNG.");
    }
    return {};
}

// The asset is loaded again on every call.
QImage circuitryTexture() { return assetImage(QStringLiteral("CircuitryTexture")); }

// This overload loads the texture; the next one lets the caller supply it.
PNGResult pngData(const ChallengeResult& result, const QLocale& locale, const QTimeZone& timeZone) {
    return pngData(result, locale, timeZone, circuitryTexture());
}

PNGResult pngData(const ChallengeResult& result, const QLocale& locale, const QTimeZone& timeZone,
                  const QImage& texture) {
    const ChallengeCertificateView view(ChallengeCertificateContent(result, locale, timeZone), texture);
    // An opaque sRGB bitmap: whatever the drawing leaves translucent is
    // flattened onto it.
    QImage image(ChallengeCertificateView::side, ChallengeCertificateView::side, QImage::Format_RGB32);
    // A null image means the pixel buffer could not be allocated.
    if (image.isNull()) return RenderingError::imageCreationFailed;
    image.setColorSpace(QColorSpace::SRgb);
    // A ratio of 1 makes painter coordinates equal to pixels.
    image.setDevicePixelRatio(1);
    image.fill(Qt::black);
    QPainter painter;
    if (!painter.begin(&image)) return RenderingError::imageCreationFailed;
    view.paint(painter);
    // end is called before encoding so that all drawing has reached the image.
    painter.end();
    return encodePNG(image);
}

PNGResult encodePNG(const QImage& image) {
    QByteArray bytes;
    // The buffer writes straight into bytes.
    QBuffer buffer(&bytes);
    if (!buffer.open(QIODevice::WriteOnly)) return RenderingError::pngEncodingFailed;
    QImageWriter writer(&buffer, "png");
    // A null image, a failed write and empty output all count as encoding failures.
    if (image.isNull() || !writer.write(image) || bytes.isEmpty()) return RenderingError::pngEncodingFailed;
    return bytes;
}

}  // namespace wraithly::ChallengeCertificateRenderer
