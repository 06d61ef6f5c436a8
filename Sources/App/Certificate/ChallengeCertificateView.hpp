#pragma once

#include <QImage>
#include <QPainter>

#include "App/Certificate/ChallengeCertificateContent.hpp"

namespace wraithly {

// The picture of the challenge certificate: a 1200 × 1200 card in the
// game's palette with a ghost, the title, the score, the elapsed time, the
// peak number of creatures and the completion date. Sizes are pixels of the
// certificate image, one per point of the card.
class ChallengeCertificateView {
public:
    static constexpr int side = 1200;

    // `texture` is the circuitry picture laid faintly over the background;
    // a null image leaves that layer empty.
    ChallengeCertificateView(ChallengeCertificateContent content, QImage texture);

    // Draws the whole card into the painter's 1200 × 1200 area.
    void paint(QPainter& painter) const;

private:
    void paintBackground(QPainter& painter) const;
    void paintTexture(QPainter& painter) const;
    void paintShade(QPainter& painter) const;
    void paintBorders(QPainter& painter) const;
    void paintText(QPainter& painter) const;

    ChallengeCertificateContent content_;
    QImage texture_;
};

// The texture as the card shows it: grey, multiplied by the palette's green,
// contrast raised by 1.35 (its alpha kept).
QImage certificateTextureTint(const QImage& texture);

}  // namespace wraithly
