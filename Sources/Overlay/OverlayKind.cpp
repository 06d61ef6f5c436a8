/*
 * Chooses the panel kind: none without XFIXES regions or a usable RENDER; translucent when
 * compositing; otherwise shaped if SHAPE exists.
 */
#include "Overlay/OverlayKind.hpp"

namespace wraithly {

OverlayKind overlayKind(const X11Extensions& extensions, bool renderUsable, bool compositing) {
    if (!extensions.xfixesRegions || !extensions.render || !renderUsable) return OverlayKind::none;
    if (compositing) return OverlayKind::translucent;
    return extensions.shape ? OverlayKind::shaped : OverlayKind::none;
}

}  // namespace wraithly
