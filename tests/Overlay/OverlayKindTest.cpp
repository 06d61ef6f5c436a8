/*
 * Checks that overlayKind chooses translucent panels, shaped panels or none from the server's
 * extensions, whether RENDER is usable and whether a compositor runs. Each case starts from a
 * server with every extension and strips one, so the expected kind follows from that one loss. A
 * compositor gives translucent panels, shaped panels need SHAPE, and losing RENDER or XFIXES
 * regions gives none.
 */
#include <gtest/gtest.h>

#include "Overlay/OverlayKind.hpp"

namespace wraithly {
namespace {

// Sets every flag a case can strip. RENDER's usability is passed to overlayKind separately, so a
// server can report RENDER and still be unusable, as in the case without an ARGB visual.
X11Extensions fullServer() {
    X11Extensions extensions;
    extensions.xfixes = extensions.xfixesRegions = true;
    extensions.render = extensions.shape = extensions.sharedMemory = true;
    return extensions;
}

// Which panels the overlay makes on servers that lack one thing or another.
// SHAPE cannot be left out of Xvfb, so its cases are only checked here.
TEST(OverlayKinds, EachMissingPieceLeadsToThePathThatStillWorks) {
    struct Case {
        const char* name;
        // A plain function pointer, which the captureless lambdas in the table convert to.
        void (*strip)(X11Extensions&);
        bool renderUsable;
        bool compositing;
        OverlayKind expected;
    };
    const Case cases[] = {
        {"everything, with a compositor", [](X11Extensions&) {}, true, true, OverlayKind::translucent},
        {"everything, without a compositor", [](X11Extensions&) {}, true, false, OverlayKind::shaped},
        {"no MIT-SHM", [](X11Extensions& e) { e.sharedMemory = false; }, true, true, OverlayKind::translucent},
        {"no SHAPE, with a compositor", [](X11Extensions& e) { e.shape = false; }, true, true,
         OverlayKind::translucent},
        {"no SHAPE, without a compositor", [](X11Extensions& e) { e.shape = false; }, true, false, OverlayKind::none},
        {"no RENDER", [](X11Extensions& e) { e.render = false; }, false, true, OverlayKind::none},
        {"RENDER without an ARGB visual", [](X11Extensions&) {}, false, true, OverlayKind::none},
        {"XFIXES 1 only", [](X11Extensions& e) { e.xfixesRegions = false; }, true, true, OverlayKind::none},
        {"no XFIXES", [](X11Extensions& e) { e.xfixes = e.xfixesRegions = false; }, true, false, OverlayKind::none},
    };
    for (const Case& c : cases) {
        // A fresh full server for each case keeps one case's stripping out of the next.
        X11Extensions extensions = fullServer();
        c.strip(extensions);
        EXPECT_EQ(overlayKind(extensions, c.renderUsable, c.compositing), c.expected) << c.name;
    }
}

}  // namespace
}  // namespace wraithly
