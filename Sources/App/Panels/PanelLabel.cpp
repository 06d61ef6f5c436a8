/*
 * Makes the panels' wrapping plain-text labels and sets a colour's opacity.
 */
#include "App/Panels/PanelLabel.hpp"

namespace wraithly {

QLabel* makePanelLabel(const QString& text, TextStyle style, const QColor& color, bool bold, QWidget* parent) {
    auto* label = new QLabel(text, parent);
    // Plain text, so any markup in the given text is shown as typed.
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setFont(textStyleFont(style, bold));
    QPalette palette = label->palette();
    palette.setColor(QPalette::WindowText, color);
    label->setPalette(palette);
    return label;
}

QColor withOpacity(QColor color, double opacity) {
    // Replaces the alpha rather than scaling it: a colour with alpha 0.5 given opacity 0.8 ends
    // with alpha 0.8.
    color.setAlphaF(static_cast<float>(opacity));
    return color;
}

}  // namespace wraithly
