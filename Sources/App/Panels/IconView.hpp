#pragma once

#include <QImage>
#include <QWidget>

namespace wraithly {

// An image in a fixed square frame, scaled to fit with its aspect ratio kept
// and centred. A null image draws nothing.
class IconView : public QWidget {
public:
    IconView(QImage image, int side, QWidget* parent = nullptr);

    const QImage& image() const { return image_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QImage image_;
};

}  // namespace wraithly
