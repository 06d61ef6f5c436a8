#pragma once

// The overlay room: OverlayController (starts, feeds and stops the panels), OverlayPanel (one
// display's drawing), OverlayScreen (the screen list), OverlayKind; rooms Projection, Scene,
// XRender (with a compositor), Shaped (without one), Aura and Raster below.

#include <cstdint>
#include <map>
#include <memory>
#include <set>
#include <vector>

#include <xcb/xcb.h>

#include "Clients/OverlaySnapshot.hpp"
#include "Overlay/Scene/EmojiOverlayModel.hpp"
#include "Overlay/OverlayPanel.hpp"
#include "Overlay/OverlayScreen.hpp"
#include "Platform/X11Connection.hpp"

class QObject;

namespace wraithly {

class CompositorWatch;
class GlyphCache;
class ScreenChangeSubscription;
class X11EventNotifier;
class XRenderContext;

// Owns the overlay's panels: one panel and one model per display of the
// cached display layout (the one the cursor client reads), primary first. On
// every snapshot it projects the swarm onto the displays and hands each
// display's share to its model; the panels draw what changed. Panels are
// rebuilt when the screens change (Qt's screen notifications while started,
// or a differing layout at any render) and when a compositor starts or stops:
// translucent panels with a compositor, shaped windows without. A display's
// panel alone is built again when another client destroys one of its
// windows; the errors of the requests that still name what went are
// expected. Main thread only.
class OverlayController {
public:
    explicit OverlayController(X11Connection& connection);
    ~OverlayController();
    OverlayController(const OverlayController&) = delete;
    OverlayController& operator=(const OverlayController&) = delete;

    // Listens for screen changes and builds the panels; nothing when started already.
    void start();
    // Keeps the snapshot as the latest, rebuilds the panels when the displays
    // differ from the panels', and shows the snapshot.
    void render(const OverlaySnapshot& snapshot);
    // Stops listening and removes every panel; nothing when not started. The
    // latest snapshot stays.
    void stop();
    // Rebuilds every panel for the current displays.
    void screenParametersDidChange();

private:
    struct Entry {
        std::unique_ptr<EmojiOverlayModel> model;
        std::unique_ptr<OverlayPanel> panel;
    };

    // Every window of every panel, display by display in the order of the
    // displays, each panel's bottom to top.
    std::vector<xcb_window_t> panelWindows() const;
    std::vector<OverlayScreen> currentScreenContexts();
    void rebuildPanels(const std::vector<OverlayScreen>& screens);
    // A panel of the current kind for a display, its windows above `above`.
    std::unique_ptr<OverlayPanel> makePanel(const OverlayScreen& screen, EmojiOverlayModel& model, xcb_window_t above);
    void removePanels();
    // Takes note of a window destroyed by another client (or by us: then no
    // panel holds it any more), numbered with the last request of ours the
    // server had carried out before.
    void noticeDestroyed(xcb_window_t window, unsigned int sequence);
    void scheduleRebuildOfLost();
    void rebuildLostPanels();
    void applyLatestSnapshot();
    void ensureWatching();
    void handleEvent(const xcb_generic_event_t& event);
    // Whether a window was made on the controller's connection (ours).
    bool madeHere(xcb_window_t window) const;
    void scheduleRestack();
    void restack();
    void watchScreens();
    void unwatchScreens();

    X11Connection& connection_;
    std::vector<DisplayGeometry> displays_;
    std::map<std::uint32_t, Entry> entries_;
    OverlaySnapshot latestSnapshot_ = OverlaySnapshot::empty();
    bool started_ = false;
    bool shaped_ = false;
    bool restackScheduled_ = false;
    // The displays whose panels lost a window to another client, until they
    // are built again, and the errors that the requests naming what went may
    // meet until then.
    std::set<std::uint32_t> lostDisplays_;
    std::vector<std::unique_ptr<X11ExpectedErrors>> lostResources_;
    bool lostRebuildScheduled_ = false;

    std::unique_ptr<XRenderContext> render_;
    std::unique_ptr<GlyphCache> glyphs_;
    std::unique_ptr<CompositorWatch> compositor_;
    std::unique_ptr<X11EventNotifier> notifier_;
    X11Connection::HandlerID handler_ = 0;
    std::unique_ptr<QObject> context_;
    std::unique_ptr<ScreenChangeSubscription> screenChanges_;
};

}  // namespace wraithly
