#include "Overlay/OverlayController.hpp"

#include <QCoreApplication>
#include <QObject>
#include <QTimer>

#include <set>

#include "Platform/CompositorWatch.hpp"
#include "Overlay/Scene/GlyphCache.hpp"
#include "Overlay/OverlayKind.hpp"
#include "Platform/OverlayStacking.hpp"
#include "Overlay/Projection/DisplayOverlay.hpp"
#include "Overlay/Shaped/ShapedOverlayPanel.hpp"
#include "Overlay/XRender/TranslucentOverlayPanel.hpp"
#include "Overlay/XRender/XRenderContext.hpp"
#include "Platform/CurrentDisplayLayout.hpp"
#include "Platform/ScreenChanges.hpp"
#include "Platform/X11EventNotifier.hpp"

namespace wraithly {

OverlayController::OverlayController(X11Connection& connection)
    : connection_(connection), context_(std::make_unique<QObject>()) {}

OverlayController::~OverlayController() {
    unwatchScreens();
    removePanels();
    if (handler_) connection_.removeEventHandler(handler_);
    compositor_.reset();
    notifier_.reset();
    glyphs_.reset();
    render_.reset();
}

void OverlayController::start() {
    if (started_) return;
    started_ = true;
    watchScreens();
    rebuildPanels(currentScreenContexts());
}

void OverlayController::render(const OverlaySnapshot& snapshot) {
    latestSnapshot_ = snapshot;
    const std::vector<OverlayScreen> screens = currentScreenContexts();
    if (geometries(screens) != displays_) rebuildPanels(screens);
    applyLatestSnapshot();
}

void OverlayController::stop() {
    if (!started_) return;
    started_ = false;
    unwatchScreens();
    removePanels();
    displays_.clear();
}

void OverlayController::screenParametersDidChange() { rebuildPanels(currentScreenContexts()); }

std::vector<xcb_window_t> OverlayController::panelWindows() const {
    std::vector<xcb_window_t> result;
    for (const DisplayGeometry& display : displays_) {
        const auto found = entries_.find(display.id);
        if (found == entries_.end()) continue;
        for (xcb_window_t window : found->second.panel->windows()) result.push_back(window);
    }
    return result;
}

std::vector<OverlayScreen> OverlayController::currentScreenContexts() {
    if (!connection_.isOpen()) return {};
    return overlayScreens(currentDisplayLayout(connection_));
}

void OverlayController::ensureWatching() {
    if (handler_ || !connection_.isOpen()) return;
    handler_ = connection_.addEventHandler([this](const xcb_generic_event_t& event) { handleEvent(event); });
    if (QCoreApplication::instance()) notifier_ = std::make_unique<X11EventNotifier>(connection_);
    compositor_ = std::make_unique<CompositorWatch>(connection_, [this](bool) {
        // Translucent panels need a compositor; shaped ones do without. Switch now.
        if (!displays_.empty()) rebuildPanels(currentScreenContexts());
    });
    // Restacking of other top-level windows, to stay above managed windows.
    xcb_connection_t* c = connection_.connection();
    XcbReply<xcb_get_window_attributes_reply_t> root =
        connection_.reply(xcb_get_window_attributes_reply, xcb_get_window_attributes(c, connection_.root()));
    const std::uint32_t mask[] = {(root ? root->your_event_mask : 0) | XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY};
    xcb_change_window_attributes(c, connection_.root(), XCB_CW_EVENT_MASK, mask);
}

void OverlayController::removePanels() {
    // Models go after their panels, whose views observe them.
    for (auto& [id, entry] : entries_) entry.panel.reset();
    entries_.clear();
    // Whatever another client destroyed went with its panel, which has let
    // go of it: nothing is left to rebuild, and no request names it again.
    lostDisplays_.clear();
    lostResources_.clear();
    connection_.flush();
}

void OverlayController::rebuildPanels(const std::vector<OverlayScreen>& screens) {
    removePanels();
    displays_ = geometries(screens);
    if (screens.empty() || !connection_.isOpen()) return;

    ensureWatching();
    if (!render_) render_ = std::make_unique<XRenderContext>(connection_);
    // Without what a kind of panel needs, none is made (a window that shows
    // black or swallows clicks is worse than none); the connection said why
    // when it opened.
    const OverlayKind kind =
        overlayKind(connection_.extensions(), render_->isUsable(), compositor_ && compositor_->isCompositing());
    if (kind == OverlayKind::none) return;
    const double scale = currentDisplayLayout(connection_).scale();
    if (!glyphs_ || glyphs_->scale() != scale) glyphs_ = std::make_unique<GlyphCache>(scale);
    shaped_ = kind == OverlayKind::shaped;

    const xcb_window_t above = readRootStacking(connection_, {}).topmostManaged;
    for (const OverlayScreen& screen : screens) {
        Entry entry{std::make_unique<EmojiOverlayModel>(), nullptr};
        entry.panel = makePanel(screen, *entry.model, above);
        entries_.emplace(screen.geometry.id, std::move(entry));
    }
    applyLatestSnapshot();
}

std::unique_ptr<OverlayPanel> OverlayController::makePanel(const OverlayScreen& screen, EmojiOverlayModel& model,
                                                           xcb_window_t above) {
    if (shaped_) return std::make_unique<ShapedOverlayPanel>(*render_, *glyphs_, model, screen.native, above);
    return std::make_unique<TranslucentOverlayPanel>(*render_, *glyphs_, model, screen.native, above);
}

void OverlayController::noticeDestroyed(xcb_window_t window, unsigned int sequence) {
    // The root tells of every top-level window destroyed, ours too; a window
    // that a panel still holds is one that someone else destroyed.
    for (const auto& [id, entry] : entries_) {
        std::vector<std::uint32_t> resources = entry.panel->resourcesOf(window);
        if (resources.empty()) continue;
        // The requests sent since the server destroyed them, and the ones that
        // let them go, meet errors that the loss explains.
        lostResources_.push_back(std::make_unique<X11ExpectedErrors>(connection_, ExpectedX11Errors::destroyedResource,
                                                                     std::move(resources), sequence));
        lostDisplays_.insert(id);
        scheduleRebuildOfLost();
        return;
    }
}

void OverlayController::scheduleRebuildOfLost() {
    if (lostRebuildScheduled_) return;
    lostRebuildScheduled_ = true;
    // Once the events that came with it are handled: windows destroyed
    // together make one rebuild.
    QTimer::singleShot(0, context_.get(), [this] {
        lostRebuildScheduled_ = false;
        rebuildLostPanels();
    });
}

void OverlayController::rebuildLostPanels() {
    if (lostDisplays_.empty()) return;
    const std::vector<OverlayScreen> screens = currentScreenContexts();
    if (geometries(screens) != displays_) {
        rebuildPanels(screens);
        return;
    }
    const std::vector<xcb_window_t> ours = panelWindows();
    const xcb_window_t above = readRootStacking(connection_, {ours.begin(), ours.end()}).topmostManaged;
    for (const OverlayScreen& screen : screens) {
        const auto found = entries_.find(screen.geometry.id);
        if (found == entries_.end() || !lostDisplays_.contains(screen.geometry.id)) continue;
        // The display's model stays, holding the latest snapshot's share,
        // which the new panel shows at once.
        Entry& entry = found->second;
        entry.panel.reset();
        entry.panel = makePanel(screen, *entry.model, above);
    }
    lostDisplays_.clear();
    // The lost panels have let go of what went.
    lostResources_.clear();
    connection_.flush();
}

void OverlayController::applyLatestSnapshot() {
    const std::vector<DisplayOverlay> overlays = DisplayOverlay::project(latestSnapshot_, displays_);
    for (const DisplayOverlay& overlay : overlays) {
        const auto found = entries_.find(overlay.display.id);
        if (found == entries_.end()) continue;
        EmojiOverlayModel& model = *found->second.model;
        model.setCracks(overlay.cracks);
        model.setPests(overlay.pests);
        model.setShieldAura(overlay.shieldAura);
        found->second.panel->update();
    }
    connection_.flush();
}

void OverlayController::handleEvent(const xcb_generic_event_t& event) {
    switch (event.response_type & 0x7f) {
    case XCB_EXPOSE:
        for (auto& [id, entry] : entries_) entry.panel->handleEvent(event);
        break;
    // Any top-level window of others that is mapped, moved in the stack or
    // reparented may be, or become, the frame of a managed window, also an
    // override-redirect one (fluxbox, icewm): look at the stacking again.
    // Whether it is a reason to restack is for restack() to find out; menus
    // and screen lockers never are. Our windows moving are no reason; one of
    // ours appearing is, as it may have been put below the managed windows.
    case XCB_MAP_NOTIFY: scheduleRestack(); break;
    case XCB_CONFIGURE_NOTIFY:
        if (!madeHere(reinterpret_cast<const xcb_configure_notify_event_t&>(event).window)) scheduleRestack();
        break;
    case XCB_REPARENT_NOTIFY:
        if (!madeHere(reinterpret_cast<const xcb_reparent_notify_event_t&>(event).window)) scheduleRestack();
        break;
    case XCB_CIRCULATE_NOTIFY: scheduleRestack(); break;
    case XCB_DESTROY_NOTIFY:
        noticeDestroyed(reinterpret_cast<const xcb_destroy_notify_event_t&>(event).window, event.full_sequence);
        break;
    default: break;
    }
}

bool OverlayController::madeHere(xcb_window_t window) const {
    const xcb_setup_t* setup = xcb_get_setup(connection_.connection());
    return (window & ~setup->resource_id_mask) == setup->resource_id_base;
}

void OverlayController::scheduleRestack() {
    if (restackScheduled_ || entries_.empty()) return;
    restackScheduled_ = true;
    // Stacking changes come in bursts: look once they have all arrived.
    QTimer::singleShot(0, context_.get(), [this] {
        restackScheduled_ = false;
        restack();
    });
}

void OverlayController::restack() {
    const std::vector<xcb_window_t> ours = panelWindows();
    if (ours.empty()) return;
    const RootStacking stacking = readRootStacking(connection_, std::set<xcb_window_t>(ours.begin(), ours.end()));
    if (!stacking.oursBelowIt) return;
    // The window to stack above is another client's and may be gone already.
    const X11ExpectedErrors vanished(connection_, ExpectedX11Errors::vanishedWindow);
    stackAbove(connection_, ours, stacking.topmostManaged);
    connection_.flush();
}

void OverlayController::watchScreens() {
    if (screenChanges_) return;
    // The display layout is forgotten before subscribers hear of a change:
    // the panels are rebuilt for the new displays.
    screenChanges_ = std::make_unique<ScreenChangeSubscription>([this] { screenParametersDidChange(); });
}

void OverlayController::unwatchScreens() { screenChanges_.reset(); }

}  // namespace wraithly
