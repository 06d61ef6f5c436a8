#include "App/Style/PanelBackground.hpp"

#include <QLinearGradient>
#include <QMouseEvent>
#include <QPainter>
#include <QWindow>

#include "App/Style/Palette.hpp"

namespace wraithly {

PanelBackground::PanelBackground(QWidget* parent) : QWidget(parent) {}

void PanelBackground::paintEvent(QPaintEvent*) {
    QLinearGradient gradient(QPointF(0, 0), QPointF(width(), height()));
    gradient.setColorAt(0.0, Palette::night());
    gradient.setColorAt(0.5, Palette::purple());
    gradient.setColorAt(1.0, Palette::night());
    QPainter painter(this);
    painter.fillRect(rect(), gradient);
}

void PanelBackground::mousePressEvent(QMouseEvent* event) {
    if (event->button() != Qt::LeftButton) {
        QWidget::mousePressEvent(event);
        return;
    }
    // The window manager moves the window from here; without its support
    // (or off screen) the press simply does nothing.
    if (QWindow* handle = window()->windowHandle()) handle->startSystemMove();
    event->accept();
}

}  // namespace wraithly
