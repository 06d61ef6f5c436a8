#pragma once

#include <QImage>
#include <QString>
#include <QWidget>

namespace wraithly {

// Draws a colour emoji (emojiCanvas) at a pixel size into an image cropped to
// the pixels it covers, at the given device pixel ratio. Emoji are never
// measured with font metrics: their size is the size of this image.
QImage renderEmoji(const QString& text, int pixelSize, qreal devicePixelRatio = 1.0);

// An emoji mark in a frame of fixed width whose height is the glyph's pixel
// size; the glyph is centred in it.
class EmojiMarkView : public QWidget {
public:
    EmojiMarkView(QString mark, int pixelSize, int width, QWidget* parent = nullptr);

    const QString& mark() const { return mark_; }

protected:
    void paintEvent(QPaintEvent* event) override;

private:
    QString mark_;
    int pixelSize_;
    QImage glyph_;
};

}  // namespace wraithly
