/*
 * Draws one image scaled to fit a fixed square and centred in it.
 */
#include "App/Panels/IconView.hpp"

#include <QPainter>

namespace wraithly {

IconView::IconView(QImage image, int side, QWidget* parent) : QWidget(parent), image_(std::move(image)) {
    setFixedSize(side, side);
}

void IconView::paintEvent(QPaintEvent*) {
    if (image_.isNull()) return;
    // A 512×256 image in a 112 frame becomes 112×56, centred with 28 points above and below.
    QSizeF fitted = QSizeF(image_.size()).scaled(QSizeF(size()), Qt::KeepAspectRatio);
    QRectF target(QPointF(0, 0), fitted);
    target.moveCenter(QRectF(rect()).center());
    QPainter painter(this);
    painter.setRenderHint(QPainter::SmoothPixmapTransform);
    painter.drawImage(target, image_);
}

}  // namespace wraithly
