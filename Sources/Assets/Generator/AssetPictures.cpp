/*
 * Paints the program's pictures with QPainter into transparent premultiplied ARGB images: a
 * tileable circuit-board texture, the tray ghost, the application icon and three menu pictures.
 * Each draw function takes a pixel size and returns a fresh image. The tray and application icons
 * share one ghost outline and one eye placement. The texture's layout comes from a generator with
 * a fixed seed, so equal sizes give identical pictures.
 */
#include "AssetPictures.hpp"

#include <QPainter>
#include <QPainterPath>
#include <QRadialGradient>

#include <cmath>
#include <cstdint>
#include <numbers>

namespace wraithly::assets {

namespace {

const QColor night(22, 8, 34);
const QColor purple(48, 18, 72);
const QColor green(112, 255, 24);
const QColor ghostWhite(247, 247, 242);

// Starting transparent matters, because every picture except the texture leaves its corners
// unpainted.
QImage blank(int width, int height) {
    QImage image(width, height, QImage::Format_ARGB32_Premultiplied);
    image.fill(Qt::transparent);
    return image;
}

// A small deterministic random source (the same texture on every build).
class Draws {
public:
    explicit Draws(uint64_t seed) : state_(seed) {}
    uint32_t next() {
        // This is one 64-bit linear congruential step. The upper bits are returned because the
        // lowest bits of such a generator repeat with short periods.
        state_ = state_ * 6364136223846793005ull + 1442695040888963407ull;
        return static_cast<uint32_t>(state_ >> 33);
    }
    // Gives a value from 0 to n - 1, so n must be at least 1.
    int below(int n) { return static_cast<int>(next() % static_cast<uint32_t>(n)); }

private:
    uint64_t state_;
};

// The ghost's outline in a box: a round head, straight sides and a hem of
// three scallops.
QPainterPath ghostPath(const QRectF& box) {
    const double w = box.width(), h = box.height();
    const double x = box.x(), y = box.y();
    QPainterPath path;
    // The path starts at the left end of the head's middle line. The arc sweeps from 180 to 0
    // degrees over the top of a w-by-w circle, so the head's radius is half the width.
    path.moveTo(x, y + w / 2);
    path.arcTo(QRectF(x, y, w, w), 180, -180);
    // Next comes the right side down to the bottom. The scallops then run right to left to the
    // bottom-left corner, and closeSubpath goes back up the left side.
    path.lineTo(x + w, y + h);
    const double scallop = w / 3;
    for (int i = 0; i < 3; ++i) {
        const double right = x + w - i * scallop;
        // Each scallop spans a third of the width, and its control point sits 0.9 of a scallop
        // above the bottom edge. Example: w = 30 gives scallops 10 wide with control points 9
        // above the bottom.
        path.quadTo(right - scallop / 2, y + h - scallop * 0.9, right - scallop, y + h);
    }
    path.closeSubpath();
    return path;
}

void drawGhost(QPainter& p, const QRectF& box, const QColor& body, const QColor& outline, double outlineWidth) {
    const QPainterPath path = ghostPath(box);
    p.setPen(outlineWidth > 0 ? QPen(outline, outlineWidth, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin) : Qt::NoPen);
    p.setBrush(body);
    p.drawPath(path);
    // Two eyes, whole-pixel rectangles at small sizes, ovals at large ones.
    const double eyeWidth = std::max(1.0, std::round(box.width() * 0.16));
    const double eyeHeight = std::max(2.0, std::round(box.width() * 0.24));
    // Positions are rounded as well as sizes, so at small sizes the eye rectangles start on whole
    // pixels.
    const double eyeTop = std::round(box.y() + box.width() * 0.36);
    const double leftEye = std::round(box.x() + box.width() * 0.27);
    const double rightEye = std::round(box.x() + box.width() * 0.73 - eyeWidth);
    p.setPen(Qt::NoPen);
    // The eyes take the outline colour, so the tray ghost's eyes match its dark edge and the
    // application icon's eyes match the night background.
    p.setBrush(outline);
    // Example: the 16-pixel tray icon has a 13-wide box starting at 1.5, which gives 2-by-3 eye
    // rectangles at (5, 6) and (9, 6).
    if (box.width() < 20) {
        p.drawRect(QRectF(leftEye, eyeTop, eyeWidth, eyeHeight));
        p.drawRect(QRectF(rightEye, eyeTop, eyeWidth, eyeHeight));
    } else {
        p.drawEllipse(QRectF(leftEye, eyeTop, eyeWidth, eyeHeight));
        p.drawEllipse(QRectF(rightEye, eyeTop, eyeWidth, eyeHeight));
    }
}

}  // namespace

QImage drawCircuitryTexture(int side) {
    QImage image = blank(side, side);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Board: dark green with a faint weave.
    p.fillRect(image.rect(), QColor(10, 46, 30));
    // Every fourth row gets a one-pixel line of a slightly lighter green.
    for (int y = 0; y < side; y += 4) p.fillRect(0, y, side, 1, QColor(14, 56, 36));

    Draws draws(0x5eed);
    // The grid pitch is a 32nd of the side but never under 8: a 512-pixel texture gives 16, and a
    // 128-pixel one gives 8.
    const int grid = std::max(8, side / 32);
    const QColor copper(196, 160, 72);
    const QColor trace(52, 170, 96);
    // Traces: runs along the grid that turn by 45 degrees, drawn three times
    // shifted by the side so that the texture tiles.
    auto drawTiled = [&](auto&& draw) {
        // Nine copies are drawn, at every combination of -1, 0 and 1 sides across and down, so a
        // shape leaving through any edge or corner reenters at the opposite one.
        for (int dx = -1; dx <= 1; ++dx) {
            for (int dy = -1; dy <= 1; ++dy) {
                // save and restore keep each copy's translation from adding onto the next.
                p.save();
                p.translate(dx * side, dy * side);
                draw();
                p.restore();
            }
        }
    };
    // The draw order is fixed, so every call uses the same draws in the same order and the texture
    // depends only on the side.
    for (int n = 0; n < 46; ++n) {
        // Traces start at the centres of grid cells, and there are side / grid cells along each
        // axis.
        const QPointF start((draws.below(side / grid) + 0.5) * grid, (draws.below(side / grid) + 0.5) * grid);
        const int direction = draws.below(4);
        const double lengthA = grid * (2 + draws.below(6));
        const double lengthB = grid * (1 + draws.below(5));
        // The second leg turns 45 degrees one way or the other from the first.
        const int bend = draws.below(2) == 0 ? 1 : -1;
        // Every fifth trace, starting with the first, is about twice as wide as the others.
        const double width = n % 5 == 0 ? grid * 0.45 : grid * 0.22;
        // Directions 0 to 3 are right, down, left and up, because Qt's y axis points down.
        const double angle = direction * std::numbers::pi / 2;
        const QPointF a(std::cos(angle), std::sin(angle));
        const double angleB = angle + bend * std::numbers::pi / 4;
        const QPointF b(std::cos(angleB), std::sin(angleB));
        const QPointF middle = start + a * lengthA;
        // Example: with grid 16, lengthA 48, lengthB 32 and bend 1, a trace heading right runs 48
        // right, then about 22.6 right and 22.6 down.
        const QPointF end = middle + b * lengthB;
        drawTiled([&] {
            QPainterPath path(start);
            path.lineTo(middle);
            path.lineTo(end);
            p.setBrush(Qt::NoBrush);
            p.setPen(QPen(trace, width, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
            p.drawPath(path);
            p.setPen(Qt::NoPen);
            p.setBrush(copper);
            // Copper pads go at both ends. The end pad then gets a smaller board-coloured disc
            // drawn over its centre.
            p.drawEllipse(start, grid * 0.42, grid * 0.42);
            p.drawEllipse(end, grid * 0.42, grid * 0.42);
            p.setBrush(QColor(10, 46, 30));
            p.drawEllipse(end, grid * 0.16, grid * 0.16);
        });
    }
    // Chips: dark packages with rows of pins.
    for (int n = 0; n < 4; ++n) {
        // Chips are 3 to 5 cells wide and 2 to 4 tall, and their corner snaps to a grid line
        // rather than a cell centre.
        const double w = grid * (3 + draws.below(3));
        const double h = grid * (2 + draws.below(3));
        const QPointF corner(draws.below(side / grid) * grid, draws.below(side / grid) * grid);
        drawTiled([&] {
            p.setPen(Qt::NoPen);
            p.setBrush(copper);
            // Pins are drawn first, as copper bars that reach 0.4 of a cell above and below the
            // body. The body is painted over them, so only their ends stay visible.
            for (double x = corner.x() + grid * 0.5; x < corner.x() + w; x += grid * 0.8) {
                p.drawRect(QRectF(x - grid * 0.15, corner.y() - grid * 0.4, grid * 0.3, h + grid * 0.8));
            }
            p.setBrush(QColor(20, 22, 24));
            p.drawRoundedRect(QRectF(corner, QSizeF(w, h)), grid * 0.2, grid * 0.2);
            p.setBrush(QColor(60, 64, 70));
            p.drawEllipse(corner + QPointF(grid * 0.5, grid * 0.5), grid * 0.15, grid * 0.15);
        });
    }
    return image;
}

QImage drawStatusItemIcon(int size) {
    QImage image = blank(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // Whole-pixel box, a pixel of margin each side; the outline keeps the
    // ghost readable on light and dark panels alike.
    const double margin = std::max(1.0, std::round(size / 16.0));
    const double outline = std::max(1.0, std::round(size / 16.0));
    const QRectF box(margin + outline / 2, margin + outline / 2, size - 2 * margin - outline,
                     size - 2 * margin - outline);
    drawGhost(p, box, ghostWhite, QColor(24, 12, 36), outline);
    return image;
}

QImage drawApplicationIcon(int size) {
    QImage image = blank(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    // The tile leaves 4% of the size clear on each side. It is painted twice: once in solid night,
    // then with the radial glow on top.
    const QRectF tile(size * 0.04, size * 0.04, size * 0.92, size * 0.92);
    p.setPen(Qt::NoPen);
    p.setBrush(night);
    p.drawRoundedRect(tile, size * 0.2, size * 0.2);
    QRadialGradient glow(tile.center(), size * 0.42);
    // The glow fades from translucent green at the centre, through purple, to fully transparent at
    // a radius of 0.42 of the size. The tile's corners lie beyond that radius and stay plain
    // night.
    glow.setColorAt(0, QColor(green.red(), green.green(), green.blue(), 110));
    glow.setColorAt(0.6, QColor(purple.red(), purple.green(), purple.blue(), 160));
    glow.setColorAt(1, QColor(purple.red(), purple.green(), purple.blue(), 0));
    p.setBrush(glow);
    p.drawRoundedRect(tile, size * 0.2, size * 0.2);
    const double w = size * 0.5;
    // The ghost is half the size wide and 0.6 of it tall, centred across and starting a fifth of
    // the way down. From size 40 up its box is at least 20 wide, so the eyes are drawn as ovals.
    drawGhost(p, QRectF(size / 2.0 - w / 2, size * 0.2, w, size * 0.6), ghostWhite, night, std::max(1.0, size / 40.0));
    return image;
}

QImage drawMenuPicture(MenuPicture picture, int size) {
    QImage image = blank(size, size);
    QPainter p(&image);
    p.setRenderHint(QPainter::Antialiasing);
    const double s = size;
    // The stroke is a tenth of the size, rounded and at least 1: sizes 16 and 24 both give 2.
    const double line = std::max(1.0, std::round(s / 10.0));
    switch (picture) {
    case MenuPicture::shield: {
        QPainterPath path;
        // Shield: a point at the top centre, straight edges out to the shoulders, then two cubic
        // curves that meet at a point near the bottom.
        path.moveTo(s * 0.5, s * 0.08);
        path.lineTo(s * 0.86, s * 0.22);
        path.cubicTo(s * 0.86, s * 0.58, s * 0.7, s * 0.8, s * 0.5, s * 0.93);
        path.cubicTo(s * 0.3, s * 0.8, s * 0.14, s * 0.58, s * 0.14, s * 0.22);
        path.closeSubpath();
        p.setPen(QPen(QColor(40, 150, 60), line, Qt::SolidLine, Qt::RoundCap, Qt::RoundJoin));
        p.setBrush(QColor(112, 220, 80));
        p.drawPath(path);
        break;
    }
    case MenuPicture::fade: {
        // The disc is inset by half the line width, so the ring's stroke stays inside the 12%
        // margin.
        const QRectF disc(s * 0.12 + line / 2, s * 0.12 + line / 2, s * 0.76 - line, s * 0.76 - line);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(140, 110, 170));
        // Angles are in sixteenths of a degree. The pie runs 180 degrees counter-clockwise from
        // the top and fills the left half, so together with the ring it makes a half-filled
        // circle.
        p.drawPie(disc, 90 * 16, 180 * 16);
        p.setBrush(Qt::NoBrush);
        p.setPen(QPen(QColor(140, 110, 170), line));
        p.drawEllipse(disc);
        break;
    }
    case MenuPicture::freeze: {
        p.setPen(QPen(QColor(80, 170, 230), line, Qt::SolidLine, Qt::RoundCap));
        const QPointF c(s / 2, s / 2);
        const double arm = s * 0.42;
        for (int i = 0; i < 3; ++i) {
            // Three full lines through the centre, at 90, 150 and 210 degrees, make six arms 60
            // degrees apart.
            const double angle = std::numbers::pi / 2 + i * std::numbers::pi / 3;
            const QPointF d(std::cos(angle), std::sin(angle));
            p.drawLine(c - d * arm, c + d * arm);
            // Below 14 pixels the branches are left out, which leaves a plain six-armed star.
            if (size >= 14) {
                // Small branches near both ends of each arm.
                for (int end : {-1, 1}) {
                    // The branches start 62% of the way out along each half of the line.
                    const QPointF tip = c + d * (arm * 0.62 * end);
                    for (int side : {-1, 1}) {
                        // On the negative half the arm points the opposite way, so pi is added.
                        // The branches then spread outward at 45 degrees either side of that
                        // half's direction.
                        const double branch = angle + side * std::numbers::pi / 4 + (end < 0 ? std::numbers::pi : 0);
                        p.drawLine(tip, tip + QPointF(std::cos(branch), std::sin(branch)) * (arm * 0.35));
                    }
                }
            }
        }
        break;
    }
    }
    return image;
}

}  // namespace wraithly::assets
