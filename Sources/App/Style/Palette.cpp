/*
 * Builds the dark palette from one text colour and one control colour, and derives the bevel
 * shades, the placeholder text and the disabled text from them.
 */
#include "App/Style/Palette.hpp"

namespace wraithly {

QPalette darkPalette() {
    QPalette palette;
    const QColor text(236, 236, 236);
    const QColor control(62, 52, 74);
    palette.setColor(QPalette::Window, Palette::night());
    palette.setColor(QPalette::WindowText, text);
    palette.setColor(QPalette::Base, QColor(34, 26, 44));
    palette.setColor(QPalette::AlternateBase, control);
    palette.setColor(QPalette::Text, text);
    palette.setColor(QPalette::Button, control);
    palette.setColor(QPalette::ButtonText, text);
    palette.setColor(QPalette::BrightText, Qt::white);
    // lighter(150) multiplies the colour's brightness by 1.5 and darker(150) divides it by 1.5, so
    // Light and Dark sit evenly above and below the control colour, with Midlight and Mid between
    // them at 1.25.
    palette.setColor(QPalette::Light, control.lighter(150));
    palette.setColor(QPalette::Midlight, control.lighter(125));
    palette.setColor(QPalette::Mid, control.darker(125));
    palette.setColor(QPalette::Dark, control.darker(150));
    palette.setColor(QPalette::Shadow, Qt::black);
    palette.setColor(QPalette::Highlight, QColor(10, 132, 255));
    palette.setColor(QPalette::HighlightedText, Qt::white);
    palette.setColor(QPalette::ToolTipBase, control);
    palette.setColor(QPalette::ToolTipText, text);
    palette.setColor(QPalette::PlaceholderText, text.darker(160));
    // Only these three text roles get separate disabled colours; every other role keeps, in the
    // disabled group, the colour set above for all groups.
    palette.setColor(QPalette::Disabled, QPalette::WindowText, text.darker(180));
    palette.setColor(QPalette::Disabled, QPalette::Text, text.darker(180));
    palette.setColor(QPalette::Disabled, QPalette::ButtonText, text.darker(180));
    return palette;
}

}  // namespace wraithly
