/*
 * Draws every icon in code. drawnIcon renders a paint function at each of five pixel sizes into
 * one QIcon, and each paint function draws in a unit square that is scaled to the size. The tray
 * ghost uses fixed colours. The menu symbols take the palette's window-text colour when they are
 * drawn, and being pixmaps they keep it after a later palette change.
 */
#include "App/StatusIcons.hpp"

#include <array>
#include <cmath>
#include <functional>
#include <numbers>

#include <QGuiApplication>
#include <QPainter>
#include <QPainterPath>
#include <QPalette>
#include <QPixmap>

namespace wraithly {

namespace {

constexpr std::array<int, 5> iconSizes{16, 22, 24, 32, 48};

// Paints one image per icon size; `paint` draws into a 1 × 1 unit square.
QIcon drawnIcon(const std::function<void(QPainter&)>& paint) {
    QIcon icon;
    for (int size : iconSizes) {
        QPixmap pixmap(size, size);
        pixmap.fill(Qt::transparent);
        QPainter painter(&pixmap);
        painter.setRenderHint(QPainter::Antialiasing);
        // After scaling, one unit spans the whole pixmap, so pen widths are fractions too: 0.06 is
        // about 1.3 pixels at 22 and 2.9 at 48.
        painter.scale(size, size);
        paint(painter);
        painter.end();
        icon.addPixmap(pixmap);
    }
    return icon;
}

void paintGhost(QPainter& painter) {
    QPainterPath body;
    body.moveTo(0.16, 0.92);
    body.lineTo(0.16, 0.46);
    // This is the upper half of an ellipse whose centre is at y 0.08 + 0.38 = 0.46. It starts at
    // 180 degrees (the left point, 0.16, 0.46) and sweeps -180, clockwise over the top, to (0.84,
    // 0.46).
    body.arcTo(QRectF(0.16, 0.08, 0.68, 0.76), 180, -180);
    body.lineTo(0.84, 0.92);
    // A wavy hem of three scallops.
    const double width = 0.68 / 3;
    // Each scallop is 0.68 / 3 ≈ 0.227 wide and runs right to left, with its control point at
    // height 0.74 so the curve bows upward. The third ends at 0.84 - 3 × 0.227 = 0.16, where the
    // path began.
    for (int i = 0; i < 3; ++i) {
        const double right = 0.84 - i * width;
        body.quadTo(right - width / 2, 0.74, right - width, 0.92);
    }
    body.closeSubpath();
    painter.setPen(QPen(QColor(22, 8, 34), 0.06));
    painter.setBrush(QColor(247, 247, 242));
    painter.drawPath(body);
    painter.setPen(Qt::NoPen);
    painter.setBrush(QColor(22, 8, 34));
    painter.drawEllipse(QRectF(0.32, 0.34, 0.12, 0.16));
    painter.drawEllipse(QRectF(0.56, 0.34, 0.12, 0.16));
}

QColor symbolColour() { return QGuiApplication::palette().color(QPalette::WindowText); }

void paintShield(QPainter& painter) {
    QPainterPath shield;
    shield.moveTo(0.5, 0.08);
    shield.lineTo(0.86, 0.22);
    shield.cubicTo(0.86, 0.58, 0.72, 0.8, 0.5, 0.94);
    shield.cubicTo(0.28, 0.8, 0.14, 0.58, 0.14, 0.22);
    shield.closeSubpath();
    painter.setPen(Qt::NoPen);
    painter.setBrush(symbolColour());
    painter.drawPath(shield);
}

void paintHalfFilledCircle(QPainter& painter) {
    const QRectF circle(0.14, 0.14, 0.72, 0.72);
    painter.setBrush(symbolColour());
    painter.setPen(Qt::NoPen);
    // Angles are in sixteenths of a degree. The pie starts at 90 degrees (the top) and sweeps 180
    // counterclockwise, which fills the left half.
    painter.drawPie(circle, 90 * 16, 180 * 16);
    painter.setBrush(Qt::NoBrush);
    painter.setPen(QPen(symbolColour(), 0.08));
    painter.drawEllipse(circle);
}

void paintSnowflake(QPainter& painter) {
    painter.setPen(QPen(symbolColour(), 0.07, Qt::SolidLine, Qt::RoundCap));
    const QPointF centre(0.5, 0.5);
    for (int arm = 0; arm < 6; ++arm) {
        // The arms are 60 degrees apart, starting from angle 0, which points right.
        const double angle = arm * std::numbers::pi / 3;
        const QPointF direction(std::cos(angle), std::sin(angle));
        const QPointF tip = centre + 0.4 * direction;
        painter.drawLine(centre, tip);
        // Two short branches on each arm.
        const QPointF fork = centre + 0.26 * direction;
        // Each pair of branches leaves the arm 0.26 from the centre, turned 45 degrees to either
        // side, and is 0.13 long.
        for (double turn : {-std::numbers::pi / 4, std::numbers::pi / 4}) {
            const QPointF branch(std::cos(angle + turn), std::sin(angle + turn));
            painter.drawLine(fork, fork + 0.13 * branch);
        }
    }
}

}  // namespace

QIcon StatusIcons::statusItemIcon() { return drawnIcon(paintGhost); }

QIcon StatusIcons::systemSymbolImage(const std::string& name) {
    if (name == "shield.fill") return drawnIcon(paintShield);
    if (name == "circle.lefthalf.filled") return drawnIcon(paintHalfFilledCircle);
    if (name == "snowflake") return drawnIcon(paintSnowflake);
    // Unknown names get a null QIcon, which callers can test with isNull.
    return QIcon();
}

}  // namespace wraithly
