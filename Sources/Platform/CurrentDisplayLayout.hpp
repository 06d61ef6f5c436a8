#pragma once

#include "Platform/DisplayLayout.hpp"

namespace wraithly {

class X11Connection;

// Device pixels per point of the screens Qt shows: the primary screen's
// device pixel ratio when every screen has the same, else 1 (also without a
// QGuiApplication). Main thread only.
double screenDeviceScale();

// The displays as the X server lists them now, with screenDeviceScale(): the
// layout the live clients convert pointer positions, display frames and
// window bounds with. Main thread only.
DisplayLayout currentDisplayLayout(X11Connection& connection);

// Drops the cached layout: the next currentDisplayLayout() reads the displays
// again. Screen changes (ScreenChanges.hpp) call it before their subscribers.
// Main thread only.
void forgetCurrentDisplayLayout();

}  // namespace wraithly
