#pragma once

#include <QColor>
#include <QLabel>
#include <QString>

#include "App/Style/TextStyle.hpp"

namespace wraithly {

// A plain-text label of the panels in a text style and colour; long text
// wraps onto further lines and is never cut short.
QLabel* makePanelLabel(const QString& text, TextStyle style, const QColor& color, bool bold = false,
                       QWidget* parent = nullptr);

// A palette colour at an opacity.
QColor withOpacity(QColor color, double opacity);

}  // namespace wraithly
