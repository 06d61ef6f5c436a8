#pragma once

#include "Platform/X11Connection.hpp"

namespace wraithly {

// The kind of panels the overlay can show on an X server.
enum class OverlayKind {
    // None: the overlay would show black or swallow clicks.
    none,
    // Translucent windows drawn through RENDER; they need a compositing manager.
    translucent,
    // Small shaped windows, one per creature (SHAPE); without a compositor.
    shaped,
};

// What the overlay shows, given the server's extensions, whether its RENDER
// context is usable (an ARGB visual and the picture formats) and whether a
// compositing manager runs. Every kind needs RENDER to draw and an empty
// input region (XFIXES 2) so that clicks pass through; without a compositor
// the windows must be shaped.
OverlayKind overlayKind(const X11Extensions& extensions, bool renderUsable, bool compositing);

}  // namespace wraithly
