#include <gtest/gtest.h>

#include <QColorSpace>
#include <QImage>
#include <QtEndian>

#include <cstdlib>
#include <functional>
#include <map>
#include <string>

#include "App/Certificate/ChallengeCertificateRenderer.hpp"
#include "App/Style/Palette.hpp"
#include "CertificateTestSupport.hpp"

using namespace wraithly;
using namespace wraithly::test_support;
namespace renderer = wraithly::ChallengeCertificateRenderer;

namespace {

const QLocale english(QLocale::English, QLocale::UnitedStates);

// One certificate rendered once for the whole suite, without a texture.
class CertificatePNG : public ::testing::Test {
protected:
    static void SetUpTestSuite() {
        ensureApplication();
        const auto rendered = renderer::pngData(resultCompletedAt(halloween2026, 3661.7, 293, 37), english,
                                                QTimeZone("America/New_York"), QImage());
        ASSERT_TRUE(std::holds_alternative<QByteArray>(rendered));
        png = new QByteArray(std::get<QByteArray>(rendered));
        image = new QImage(QImage::fromData(*png, "PNG"));
    }
    static void TearDownTestSuite() {
        delete png;
        delete image;
    }

    // The PNG's chunks by type, with their data.
    static std::multimap<std::string, QByteArray> chunks() {
        std::multimap<std::string, QByteArray> found;
        qsizetype offset = 8;
        while (offset + 12 <= png->size()) {
            const auto length = qFromBigEndian<quint32>(png->constData() + offset);
            const std::string type(png->constData() + offset + 4, 4);
            found.emplace(type, png->mid(offset + 8, length));
            offset += 12 + static_cast<qsizetype>(length);
        }
        return found;
    }

    static QColor at(int x, int y) { return image->pixelColor(x, y); }

    // How many pixels of the band lie within `tolerance` of the colour in
    // every channel.
    static int countNear(QRect band, QColor colour, int tolerance) {
        int count = 0;
        for (int y = band.top(); y <= band.bottom(); ++y) {
            for (int x = band.left(); x <= band.right(); ++x) {
                const QColor c = at(x, y);
                if (std::abs(c.red() - colour.red()) <= tolerance &&
                    std::abs(c.green() - colour.green()) <= tolerance &&
                    std::abs(c.blue() - colour.blue()) <= tolerance) {
                    ++count;
                }
            }
        }
        return count;
    }

    static inline QByteArray* png = nullptr;
    static inline QImage* image = nullptr;
};

void expectNear(QColor actual, QColor expected, int tolerance, const char* where) {
    EXPECT_NEAR(actual.red(), expected.red(), tolerance) << where;
    EXPECT_NEAR(actual.green(), expected.green(), tolerance) << where;
    EXPECT_NEAR(actual.blue(), expected.blue(), tolerance) << where;
}

TEST_F(CertificatePNG, IsAn8BitRGBPNGWithoutAlphaInSRGB) {
    ASSERT_TRUE(png->startsWith("\x89PNG\r\n\x1a\n"));
    const auto all = chunks();
    ASSERT_EQ(all.count("IHDR"), 1u);
    const QByteArray header = all.find("IHDR")->second;
    EXPECT_EQ(qFromBigEndian<quint32>(header.constData()), 1200u);
    EXPECT_EQ(qFromBigEndian<quint32>(header.constData() + 4), 1200u);
    EXPECT_EQ(header.at(8), 8) << "bit depth";
    EXPECT_EQ(header.at(9), 2) << "colour type: RGB without alpha";
    EXPECT_TRUE(all.count("iCCP") == 1 || all.count("sRGB") == 1) << "no colour space recorded";
    EXPECT_EQ(all.count("tRNS"), 0u);

    ASSERT_FALSE(image->isNull());
    EXPECT_EQ(image->size(), QSize(1200, 1200));
    EXPECT_FALSE(image->hasAlphaChannel());
    EXPECT_EQ(image->colorSpace(), QColorSpace(QColorSpace::SRgb));
}

TEST_F(CertificatePNG, BackgroundRunsNightToPurpleDiagonallyUnderTheShade) {
    // Top-left corner: night, no shade yet.
    expectNear(at(2, 2), Palette::night(), 3, "top-left");
    // The other two corners lie halfway along the gradient (purple); the
    // bottom one is darkened by the shade's 0.42 black.
    expectNear(at(1197, 2), Palette::purple(), 3, "top-right");
    expectNear(at(2, 1197), QColor(28, 10, 42), 3, "bottom-left");
    // Bottom-right: night again, under the full shade.
    expectNear(at(1197, 1197), QColor(13, 5, 20), 3, "bottom-right");
}

TEST_F(CertificatePNG, BordersStandAtTheirFrames) {
    // The outer stroke is centred on x = 48 (18 wide); halfway down the left
    // edge its gradient lies between green and ghost white.
    expectNear(at(48, 600), QColor(180, 251, 133), 8, "outer border, left");
    expectNear(at(1151, 600), QColor(180, 251, 133), 8, "outer border, right");
    // Corners are rounded: the frame's own corner stays background.
    expectNear(at(50, 50), Palette::night(), 12, "outside the rounded corner");
    // The inner stroke (3 wide) at x = 76: orange at 0.72 over the background.
    expectNear(at(76, 600), QColor(192, 99, 12), 8, "inner border");
    // Between the two borders: background only.
    expectNear(at(64, 600), QColor(29, 11, 44), 6, "between the borders");
}

TEST_F(CertificatePNG, TextsStandInTheirBands) {
    // The ghost: near-white body in the top band.
    EXPECT_GT(countNear(QRect(480, 120, 240, 170), QColor(240, 240, 240), 20), 2000) << "ghost";
    // The title in green.
    EXPECT_GT(countNear(QRect(200, 300, 800, 130), Palette::green(), 10), 4000) << "title";
    // The score in ghost white, large.
    EXPECT_GT(countNear(QRect(300, 440, 600, 220), Palette::ghostWhite(), 6), 20000) << "score";
    // Just above the score's glyphs the green shadow tints the background.
    int glyphTop = 440;
    while (glyphTop < 660 && countNear(QRect(300, glyphTop, 600, 1), Palette::ghostWhite(), 6) == 0) ++glyphTop;
    ASSERT_LT(glyphTop, 660);
    int tinted = 0;
    for (int x = 300; x < 900; ++x) {
        const QColor c = at(x, glyphTop - 6);
        if (c.green() - c.red() > -12) ++tinted;  // the background alone has about -23
    }
    EXPECT_GT(tinted, 100) << "score shadow above row " << glyphTop;
    // The orange labels of the statistics and the completion.
    EXPECT_GT(countNear(QRect(300, 790, 600, 40), Palette::orange(), 40), 300) << "labels";
    // Nothing is drawn over the plain background beside the column.
    EXPECT_EQ(countNear(QRect(90, 300, 100, 700), Palette::ghostWhite(), 30), 0);
}

TEST(CertificateRenderer, MissingTextureLeavesThatLayerEmptyAndATextureTintsTheCard) {
    ensureApplication();
    const ChallengeResult result = resultCompletedAt(halloween2026);
    const auto plain = renderer::pngData(result, english, QTimeZone::utc(), QImage());
    ASSERT_TRUE(std::holds_alternative<QByteArray>(plain));

    QImage white(64, 48, QImage::Format_RGB32);
    white.fill(Qt::white);
    const auto textured = renderer::pngData(result, english, QTimeZone::utc(), white);
    ASSERT_TRUE(std::holds_alternative<QByteArray>(textured));

    const QImage a = QImage::fromData(std::get<QByteArray>(plain), "PNG");
    const QImage b = QImage::fromData(std::get<QByteArray>(textured), "PNG");
    // White, made grey, multiplied by green and contrasted, is (107, 255, 0);
    // at 0.055 over night it lifts the green channel from 8 to about 22.
    expectNear(a.pixelColor(2, 2), Palette::night(), 3, "without texture");
    expectNear(b.pixelColor(2, 2), QColor(27, 22, 32), 3, "with texture");
}

TEST(CertificateRenderer, ResourceTextureIsOptional) {
    ensureApplication();
    // Whether or not the resource is built in, rendering succeeds.
    const auto rendered = renderer::pngData(resultCompletedAt(halloween2026), english, QTimeZone::utc());
    EXPECT_TRUE(std::holds_alternative<QByteArray>(rendered));
}

TEST(CertificateRenderer, EncodingNothingIsAnError) {
    ensureApplication();
    const auto encoded = renderer::encodePNG(QImage());
    ASSERT_TRUE(std::holds_alternative<renderer::RenderingError>(encoded));
    EXPECT_EQ(std::get<renderer::RenderingError>(encoded), renderer::RenderingError::pngEncodingFailed);
    EXPECT_FALSE(renderer::description(renderer::RenderingError::pngEncodingFailed).isEmpty());
    EXPECT_FALSE(renderer::description(renderer::RenderingError::imageCreationFailed).isEmpty());
}

}  // namespace
