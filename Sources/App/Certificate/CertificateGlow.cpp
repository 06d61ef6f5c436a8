/*
 * Draws soft shadows for the certificate picture. blurAlpha approximates a Gaussian on an Alpha8
 * image: for each box radius from boxSizesForGauss, it runs one horizontal box pass over every row
 * and one vertical pass over every column. drawShadow blurs a layer's coverage this way, tints it,
 * and paints it at the painter's opacity times the colour's alpha.
 */
#include "App/Certificate/CertificateGlow.hpp"

#include <algorithm>
#include <cmath>
#include <vector>

#include "Picture/BoxBlurSizes.hpp"

namespace wraithly {

namespace {

// One box pass over `count` values spaced `stride` apart, through `scratch`.
void boxPass(uchar* line, int count, int stride, int radius, std::vector<int>& scratch) {
    if (radius <= 0) return;
    // The line is copied first because the pass overwrites it while the sliding window still needs
    // the old values.
    scratch.assign(static_cast<std::size_t>(count), 0);
    for (int i = 0; i < count; ++i) scratch[static_cast<std::size_t>(i)] = line[i * stride];
    const int width = 2 * radius + 1;
    int sum = 0;
    // The window starts centred on index 0 with its left half beyond the edge, which adds nothing,
    // so pixels past the edges count as zero.
    for (int i = 0; i <= std::min(radius, count - 1); ++i) sum += scratch[static_cast<std::size_t>(i)];
    for (int i = 0; i < count; ++i) {
        // Divides by the full width with rounding, even at the edges. Example: radius 1 and values
        // 0,255,0 give (255+1)/3 = 85 at index 0.
        line[i * stride] = static_cast<uchar>((sum + width / 2) / width);
        const int entering = i + radius + 1;
        const int leaving = i - radius;
        if (entering < count) sum += scratch[static_cast<std::size_t>(entering)];
        if (leaving >= 0) sum -= scratch[static_cast<std::size_t>(leaving)];
    }
}

}  // namespace

void blurAlpha(QImage& alpha, double sigma) {
    if (alpha.isNull() || !(sigma > 0)) return;
    const BoxSizes sizes = boxSizesForGauss(sigma);
    const int width = alpha.width();
    const int height = alpha.height();
    // Rows may be padded, so columns step by bytesPerLine rather than by width.
    const int stride = static_cast<int>(alpha.bytesPerLine());
    uchar* bits = alpha.bits();
    std::vector<int> scratch;
    for (int radius : sizes.radius) {
        for (int y = 0; y < height; ++y) boxPass(bits + y * stride, width, 1, radius, scratch);
        for (int x = 0; x < width; ++x) boxPass(bits + x, height, stride, radius, scratch);
    }
}

// Example: radius 10 gives ceil(15) + 2 = 17 pixels.
int shadowMargin(double radius) { return static_cast<int>(std::ceil(1.5 * radius)) + 2; }

void drawShadow(QPainter& painter, const QImage& layer, QPointF topLeft, const QColor& color, double radius) {
    if (layer.isNull()) return;
    QImage coverage = layer.convertToFormat(QImage::Format_Alpha8);
    blurAlpha(coverage, radius / 2.0);
    // The tint takes the blurred coverage as its alpha.
    QImage shadow(coverage.size(), QImage::Format_ARGB32_Premultiplied);
    shadow.fill(Qt::transparent);
    QPainter tint(&shadow);
    tint.drawImage(0, 0, coverage);
    tint.setCompositionMode(QPainter::CompositionMode_SourceIn);
    // The fill is opaque; the colour's alpha is applied below through the painter's opacity
    // instead.
    tint.fillRect(shadow.rect(), QColor(color.red(), color.green(), color.blue()));
    tint.end();
    painter.save();
    painter.setOpacity(painter.opacity() * color.alphaF());
    painter.drawImage(topLeft, shadow);
    painter.restore();
}

}  // namespace wraithly
