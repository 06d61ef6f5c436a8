/*
 * Paints the certificate card with QPainter in five layers, in this order: a diagonal gradient,
 * the green-tinted texture at low opacity, a darkening shade, two rounded borders, and the text
 * column. paintText first measures its eight stacked items to centre the column vertically, then
 * draws them from the top down. It uses next, which returns each item's top and moves down by that
 * item's height plus the spacing. The ghost and the score get glows, drawn by drawShadow from
 * offscreen layers.
 */
#include "App/Certificate/ChallengeCertificateView.hpp"

#include <QCoreApplication>
#include <QFontMetricsF>
#include <QLinearGradient>
#include <QPainterPath>

#include <algorithm>
#include <array>
#include <cmath>
#include <vector>

#include "App/Certificate/CertificateGlow.hpp"
#include "App/Style/Palette.hpp"
#include "Picture/EmojiCanvas.hpp"
#include "Picture/PaintedBounds.hpp"

namespace wraithly {

namespace {

constexpr double side = ChallengeCertificateView::side;
constexpr double centreX = side / 2;
// The text column: 118 points of padding on every edge.
constexpr double columnWidth = side - 2 * 118;
constexpr double columnSpacing = 28;
constexpr int ghostSize = 132;
// The ghost's line: a 132-point line of text with the usual 1.2 line height.
constexpr double ghostLineHeight = ghostSize * 1.2;

// Returns a copy of the colour with its alpha replaced.
QColor withOpacity(QColor color, double opacity) {
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

enum class Weight { regular, bold };

// DejaVu Sans stands in for the rounded system design: it is installed
// everywhere and its digits are tabular, so numbers keep their width per
// digit. Semibold, bold and black use its bold face; medium and default its
// book face.
QFont certificateFont(int pixelSize, Weight weight, double tracking = 0) {
    QFont font(QStringLiteral("DejaVu Sans"));
    font.setPixelSize(pixelSize);
    font.setBold(weight == Weight::bold);
    // Absolute spacing adds the tracking, in pixels, after each character.
    if (tracking != 0) font.setLetterSpacing(QFont::AbsoluteSpacing, tracking);
    font.setKerning(true);
    return font;
}

QString localized(const char* key) { return QCoreApplication::translate("ChallengeCertificateView", key); }

// Each text wraps at the given width, with every line centred.
constexpr int textFlags = Qt::AlignHCenter | Qt::AlignTop | Qt::TextWordWrap;

// One text of the column: wraps inside the column's width, lines centred.
struct TextItem {
    QString text;
    QFont font;
    QColor color;

    // The rectangle is 1e6 high so the measured height is never cut off; only the width causes
    // wrapping.
    QSizeF size(double width = columnWidth) const {
        return QFontMetricsF(font).boundingRect(QRectF(0, 0, width, 1e6), textFlags, text).size();
    }
    // The text is drawn in a rectangle of the measured height, centred horizontally on centre.
    void draw(QPainter& painter, double centre, double top, double width = columnWidth) const {
        painter.setFont(font);
        painter.setPen(color);
        painter.drawText(QRectF(centre - width / 2, top, width, size(width).height()), textFlags, text);
    }
};

// The ghost drawn once in colour into its own transparent square layer.
QImage ghostLayer(int margin) {
    return emojiCanvas(QStringLiteral("\U0001F47B"), ghostSize, 2 * ghostSize + 2 * margin);
}

// Draws a text with a shadow around it: the text goes into a layer whose
// coverage makes the shadow, then the layer itself on top.
void drawTextWithShadow(QPainter& painter, const TextItem& item, double top, const QColor& shadow, double radius) {
    const QSizeF size = item.size();
    const int margin = shadowMargin(radius);
    QImage layer(static_cast<int>(std::ceil(columnWidth)) + 2 * margin,
                 static_cast<int>(std::ceil(size.height())) + 2 * margin, QImage::Format_ARGB32_Premultiplied);
    layer.fill(Qt::transparent);
    {
        QPainter layerPainter(&layer);
        layerPainter.setRenderHint(QPainter::TextAntialiasing);
        item.draw(layerPainter, layer.width() / 2.0, margin);
    }
    const QPointF origin(std::round(centreX - layer.width() / 2.0), std::round(top - margin));
    drawShadow(painter, layer, origin, shadow, radius);
    painter.drawImage(origin, layer);
}

}  // namespace

// A lookup table is built once per channel and then applied per pixel. Each grey level is scaled
// by the green's channel, stretched by 1.35 around 0.5 and clamped. For a channel of 1.0, level 0
// gives -0.175, which clamps to 0; level 255 gives 1.175, which clamps to 255; level 128 stays
// 128.
QImage certificateTextureTint(const QImage& texture) {
    QImage tinted = texture.convertToFormat(QImage::Format_ARGB32);
    // Per grey level, the multiplied and contrasted value of each channel.
    const QColor green = Palette::green();
    const double multiply[3] = {green.redF(), green.greenF(), green.blueF()};
    std::array<std::array<int, 256>, 3> table{};
    for (int level = 0; level < 256; ++level) {
        for (std::size_t c = 0; c < 3; ++c) {
            const double contrasted = (level / 255.0 * multiply[c] - 0.5) * 1.35 + 0.5;
            table[c][static_cast<std::size_t>(level)] =
                static_cast<int>(std::lround(std::clamp(contrasted, 0.0, 1.0) * 255.0));
        }
    }
    for (int y = 0; y < tinted.height(); ++y) {
        auto* row = reinterpret_cast<QRgb*>(tinted.scanLine(y));
        for (int x = 0; x < tinted.width(); ++x) {
            const QRgb pixel = row[x];
            // Saturation 0: the Rec. 709 luminance (weights in 1/65536).
            const auto grey = static_cast<std::size_t>(
                (13933 * qRed(pixel) + 46871 * qGreen(pixel) + 4732 * qBlue(pixel) + 32768) >> 16);
            // ARGB32 is not premultiplied, so the original alpha is kept as it is.
            row[x] = qRgba(table[0][grey], table[1][grey], table[2][grey], qAlpha(pixel));
        }
    }
    return tinted;
}

ChallengeCertificateView::ChallengeCertificateView(ChallengeCertificateContent content, QImage texture)
    : content_(std::move(content)), texture_(std::move(texture)) {}

void ChallengeCertificateView::paint(QPainter& painter) const {
    // save and restore keep the render hints from leaking to the caller's painter.
    painter.save();
    painter.setRenderHints(QPainter::Antialiasing | QPainter::TextAntialiasing | QPainter::SmoothPixmapTransform);
    paintBackground(painter);
    paintTexture(painter);
    paintShade(painter);
    paintBorders(painter);
    paintText(painter);
    painter.restore();
}

void ChallengeCertificateView::paintBackground(QPainter& painter) const {
    // The gradient runs diagonally, from night at the top-left through purple to night at the
    // bottom-right.
    QLinearGradient gradient(0, 0, side, side);
    gradient.setColorAt(0, Palette::night());
    gradient.setColorAt(0.5, Palette::purple());
    gradient.setColorAt(1, Palette::night());
    painter.fillRect(QRectF(0, 0, side, side), gradient);
}

void ChallengeCertificateView::paintTexture(QPainter& painter) const {
    if (texture_.isNull()) return;
    const QImage tinted = certificateTextureTint(texture_);
    // Fill the card keeping the texture's proportions; the overflow is cut off.
    const double scale = std::max(side / tinted.width(), side / tinted.height());
    const QSizeF drawn(tinted.width() * scale, tinted.height() * scale);
    painter.save();
    painter.setClipRect(QRectF(0, 0, side, side));
    painter.setOpacity(0.055);
    painter.drawImage(QRectF(QPointF((side - drawn.width()) / 2, (side - drawn.height()) / 2), drawn), tinted);
    painter.restore();
}

void ChallengeCertificateView::paintShade(QPainter& painter) const {
    // The shade runs from transparent at the top to 42% black at the bottom.
    QLinearGradient gradient(0, 0, 0, side);
    gradient.setColorAt(0, QColor(0, 0, 0, 0));
    gradient.setColorAt(1, withOpacity(Qt::black, 0.42));
    painter.fillRect(QRectF(0, 0, side, side), gradient);
}

void ChallengeCertificateView::paintBorders(QPainter& painter) const {
    painter.save();
    painter.setBrush(Qt::NoBrush);

    // The outer square is inset 48 on each side. Its 18-point pen straddles the edge, with a
    // corner radius of 58.
    const QRectF outer((side - 1104) / 2, (side - 1104) / 2, 1104, 1104);
    QLinearGradient outerGradient(outer.topLeft(), outer.bottomRight());
    outerGradient.setColorAt(0, Palette::green());
    outerGradient.setColorAt(0.5, Palette::ghostWhite());
    outerGradient.setColorAt(1, Palette::green());
    QPen outerPen(QBrush(outerGradient), 18, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    outerPen.setMiterLimit(10);
    painter.setPen(outerPen);
    painter.drawRoundedRect(outer, 58, 58);

    // The inner square is inset 76, drawn with a 3-point pen and a corner radius of 42.
    const QRectF inner((side - 1048) / 2, (side - 1048) / 2, 1048, 1048);
    QPen innerPen(withOpacity(Palette::orange(), 0.72), 3, Qt::SolidLine, Qt::FlatCap, Qt::MiterJoin);
    innerPen.setMiterLimit(10);
    painter.setPen(innerPen);
    painter.drawRoundedRect(inner, 42, 42);
    painter.restore();
}

void ChallengeCertificateView::paintText(QPainter& painter) const {
    const QColor orangeLabel = withOpacity(Palette::orange(), 0.9);
    const TextItem title{content_.title.toUpper(), certificateFont(48, Weight::bold, 4), Palette::green()};
    const TextItem score{content_.score, certificateFont(190, Weight::bold), Palette::ghostWhite()};
    const TextItem points{localized("POINTS"), certificateFont(32, Weight::bold, 12),
                          withOpacity(Palette::ghostWhite(), 0.72)};
    const TextItem elapsedLabel{QStringLiteral("ELAPSED"), certificateFont(22, Weight::bold, 4), orangeLabel};
    const TextItem elapsedValue{content_.duration, certificateFont(42, Weight::bold), Palette::ghostWhite()};
    const TextItem peakLabel{QStringLiteral("PEAK EMOJI"), certificateFont(22, Weight::bold, 4), orangeLabel};
    const TextItem peakValue{content_.peakEmojiCount, certificateFont(42, Weight::bold), Palette::ghostWhite()};
    const TextItem completedLabel{localized("COMPLETED"), certificateFont(22, Weight::bold, 5), orangeLabel};
    const TextItem completedValue{content_.completedAt, certificateFont(29, Weight::regular),
                                  withOpacity(Palette::ghostWhite(), 0.9)};
    const TextItem motto{localized("THE CURSE WAS YOURS TO BREAK"), certificateFont(20, Weight::regular, 4),
                         withOpacity(Palette::green(), 0.58)};

    // The statistics: two columns at least 280 wide, 76 apart, each a label
    // over its value 12 apart.
    auto columnWidthOf = [](const TextItem& label, const TextItem& value) {
        return std::max({280.0, label.size(1e6).width(), value.size(1e6).width()});
    };
    const double elapsedWidth = columnWidthOf(elapsedLabel, elapsedValue);
    const double peakWidth = columnWidthOf(peakLabel, peakValue);
    auto columnHeight = [](const TextItem& label, const TextItem& value, double width) {
        return label.size(width).height() + 12 + value.size(width).height();
    };
    // Both columns share the height of the taller one.
    const double statHeight =
        std::max(columnHeight(elapsedLabel, elapsedValue, elapsedWidth), columnHeight(peakLabel, peakValue, peakWidth));
    const double completedHeight = completedLabel.size().height() + 10 + completedValue.size().height();

    // Heights of the eight items, top to bottom, with the 18-point top
    // padding of the last two.
    const std::vector<double> heights{
        ghostLineHeight, title.size().height(), score.size().height(),      points.size().height(), 2,
        statHeight,      18 + completedHeight,  18 + motto.size().height(),
    };
    // Seven gaps of 28 points add 196 to the heights.
    double total = columnSpacing * static_cast<double>(heights.size() - 1);
    for (double h : heights) total += h;
    // The column is centred on the card.
    double top = (side - total) / 2;
    // Each call moves top down, so next must be called once per index, in order 0 to 7.
    auto next = [&](std::size_t index) {
        const double itemTop = top;
        top += heights[index] + columnSpacing;
        return itemTop;
    };

    // 1: the ghost with its orange glow.
    {
        const double itemTop = next(0);
        // The ghost is centred on its painted part rather than on the whole layer. When nothing is
        // painted, it falls back to the layer's centre.
        const QImage layer = ghostLayer(shadowMargin(32));
        const QRect covered = paintedQRect(layer);
        const QPointF coveredCentre =
            covered.isNull() ? QPointF(layer.width() / 2.0, layer.height() / 2.0) : QRectF(covered).center();
        const QPointF origin(std::round(centreX - coveredCentre.x()),
                             std::round(itemTop + ghostLineHeight / 2 - coveredCentre.y()));
        drawShadow(painter, layer, origin, withOpacity(Palette::orange(), 0.8), 32);
        painter.drawImage(origin, layer);
    }
    title.draw(painter, centreX, next(1));
    drawTextWithShadow(painter, score, next(2), withOpacity(Palette::green(), 0.48), 20);
    points.draw(painter, centreX, next(3));
    // Item 4 is the 2-point divider, 680 points wide and centred.
    painter.fillRect(QRectF(centreX - 340, next(4), 680, 2), withOpacity(Palette::orange(), 0.8));

    {
        const double rowTop = next(5);
        const double rowWidth = elapsedWidth + 76 + peakWidth;
        const double left = centreX - rowWidth / 2;
        auto drawColumn = [&](const TextItem& label, const TextItem& value, double x, double width) {
            const double height = columnHeight(label, value, width);
            // The shorter column is centred vertically within the row's height.
            const double columnTop = rowTop + (statHeight - height) / 2;
            label.draw(painter, x + width / 2, columnTop, width);
            value.draw(painter, x + width / 2, columnTop + label.size(width).height() + 12, width);
        };
        drawColumn(elapsedLabel, elapsedValue, left, elapsedWidth);
        drawColumn(peakLabel, peakValue, left + elapsedWidth + 76, peakWidth);
    }
    {
        // The 18 points added here are the top padding already counted in heights.
        const double blockTop = next(6) + 18;
        completedLabel.draw(painter, centreX, blockTop);
        completedValue.draw(painter, centreX, blockTop + completedLabel.size().height() + 10);
    }
    // The motto also gets the 18-point padding counted in heights.
    motto.draw(painter, centreX, next(7) + 18);
}

}  // namespace wraithly
