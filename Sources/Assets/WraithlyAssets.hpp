#pragma once

#include <QIcon>
#include <QImage>
#include <QString>

namespace wraithly {

// Makes the pictures compiled into the program (Qt resources under
// ":/Wraithly/") readable. Call once before the first look-up; later calls do
// nothing. The look-ups below call it themselves.
void initWraithlyAssets();

// The picture of that name ("CircuitryTexture", or one size of a sized
// picture such as "StatusItemIcon-16"); a null image when the program has no
// such picture. A missing picture never stops the program.
QImage assetImage(const QString& name);

// Every size of a sized picture ("StatusItemIcon", "AppIcon", "MenuShield",
// "MenuFade", "MenuFreeze") as one icon; an empty icon when there is none.
QIcon assetIcon(const QString& name);

}  // namespace wraithly
