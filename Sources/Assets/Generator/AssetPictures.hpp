#pragma once

#include <QImage>

namespace wraithly::assets {

// The pictures the application ships, drawn by us with QPainter. Each
// function draws one picture at one size in pixels, into a premultiplied
// ARGB image; the same arguments always give the same pixels.

// A tileable printed-circuit-board texture of side × side pixels.
QImage drawCircuitryTexture(int side);
// The tray icon: a small ghost, drawn for each size on whole pixels so that it
// stays crisp from 16 to 48 pixels.
QImage drawStatusItemIcon(int size);
// The application icon: the ghost over a night-purple rounded square.
QImage drawApplicationIcon(int size);

enum class MenuPicture { shield, fade, freeze };
// The small images of the power-up rows: a shield, a half-filled circle and a
// snowflake.
QImage drawMenuPicture(MenuPicture picture, int size);

}  // namespace wraithly::assets
