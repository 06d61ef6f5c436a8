#pragma once

#include <QWidget>

namespace wraithly {

// The panels' background: a linear gradient from the top-left corner to the
// bottom-right one through night, purple and night, evenly spaced. A press of
// the left button on the background (or on a label that leaves the press to
// it) starts moving the window.
class PanelBackground : public QWidget {
public:
    explicit PanelBackground(QWidget* parent = nullptr);

protected:
    void paintEvent(QPaintEvent* event) override;
    void mousePressEvent(QMouseEvent* event) override;
};

}  // namespace wraithly
