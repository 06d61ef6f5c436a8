#include "Platform/WindowList.hpp"

#include <xcb/res.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <unordered_map>

#include "Platform/TopLevelWindows.hpp"
#include "Platform/X11Connection.hpp"
#include "Platform/X11Properties.hpp"
#include "Runtime/PlatformFailures.hpp"

namespace wraithly {

namespace {

constexpr double fullyOpaque = 4294967295.0;  // 0xFFFFFFFF
constexpr std::uint32_t allDesktops = 0xFFFFFFFF;
constexpr double smallestVisibleAlpha = 0.05;

// Says once per process that a stacking list was cut short.
void reportOverlongStackingList(std::size_t length) {
    reportPlatformFailure("the window manager's stacking list is too long",
                          std::to_string(length) + " windows listed; only the frontmost " +
                              std::to_string(maxListedWindows) + " are looked at");
}

// Every request about one window, sent before any reply is awaited, so the
// whole list costs one round trip.
struct WindowRequests {
    xcb_window_t id = XCB_NONE;
    xcb_get_window_attributes_cookie_t attributes{};
    xcb_get_geometry_cookie_t geometry{};
    xcb_translate_coordinates_cookie_t position{};
    xcb_get_property_cookie_t desktop{};
    xcb_get_property_cookie_t state{};
    xcb_get_property_cookie_t type{};
    xcb_get_property_cookie_t pid{};
    xcb_get_property_cookie_t opacity{};
    xcb_get_property_cookie_t extents{};
    xcb_res_query_client_ids_cookie_t client{};
};

bool contains(const std::optional<std::vector<std::uint32_t>>& atoms, xcb_atom_t atom) {
    return atoms && atom != XCB_ATOM_NONE && std::find(atoms->begin(), atoms->end(), atom) != atoms->end();
}

// Normal and dialog windows, and windows that name no type (EWMH: normal or,
// when transient, dialog), are on the ordinary level. The first type we know
// decides; unknown ones (vendor types listed first) are passed over.
bool hasOrdinaryType(const X11Atoms& atoms, const std::optional<std::vector<std::uint32_t>>& types) {
    if (!types) return true;
    const xcb_atom_t ordinary[] = {atoms.netWmWindowTypeNormal, atoms.netWmWindowTypeDialog};
    const xcb_atom_t other[] = {
        atoms.netWmWindowTypeDesktop,      atoms.netWmWindowTypeDock,      atoms.netWmWindowTypeToolbar,
        atoms.netWmWindowTypeMenu,         atoms.netWmWindowTypeUtility,   atoms.netWmWindowTypeSplash,
        atoms.netWmWindowTypeDropdownMenu, atoms.netWmWindowTypePopupMenu, atoms.netWmWindowTypeTooltip,
        atoms.netWmWindowTypeNotification, atoms.netWmWindowTypeCombo,     atoms.netWmWindowTypeDnd,
    };
    for (std::uint32_t type : *types) {
        if (type == XCB_ATOM_NONE) continue;
        if (std::find(std::begin(ordinary), std::end(ordinary), type) != std::end(ordinary)) return true;
        if (std::find(std::begin(other), std::end(other), type) != std::end(other)) return false;
    }
    return true;
}

std::optional<pid_t> clientProcessID(X11Connection& connection, xcb_res_query_client_ids_cookie_t cookie) {
    XcbReply<xcb_res_query_client_ids_reply_t> reply =
        connection.reply(xcb_res_query_client_ids_reply, cookie, ExpectedX11Errors::vanishedWindow);
    if (!reply) return std::nullopt;
    for (auto it = xcb_res_query_client_ids_ids_iterator(reply.get()); it.rem > 0; xcb_res_client_id_value_next(&it)) {
        if ((it.data->spec.mask & XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID) == 0) continue;
        if (xcb_res_client_id_value_value_length(it.data) < 1) continue;
        return static_cast<pid_t>(xcb_res_client_id_value_value(it.data)[0]);
    }
    return std::nullopt;
}

// The window manager is EWMH-compliant and alive: the root names a check
// window that names itself.
bool hasEwmhWindowManager(X11Connection& connection) {
    const xcb_atom_t check = connection.atoms().netSupportingWmCheck;
    const auto window = firstProperty32(connection, connection.root(), check, XCB_ATOM_WINDOW);
    if (!window || *window == XCB_NONE) return false;
    // A window manager that went leaves its check window named: it may be gone.
    const auto self = firstProperty32(connection, *window, check, XCB_ATOM_WINDOW);
    return self && *self == *window;
}

// Sorts managed clients front first by where their top-level frames stand in
// the server's stacking order. Some window managers (fluxbox, icewm) leave
// their stacking list stale or a step behind when a window is raised; the
// frames' order is always current. Clients whose frame is not found keep
// their place relative to each other, behind the others.
void sortByFrameStacking(X11Connection& connection, std::vector<xcb_window_t>& clients) {
    xcb_connection_t* c = connection.connection();
    const std::vector<xcb_window_t> frames = topLevelWindows(connection);
    std::unordered_map<xcb_window_t, long> height;
    for (std::size_t i = 0; i < frames.size(); ++i) height[frames[i]] = static_cast<long>(i);

    // Walk up from every client, one level for all of them per round trip.
    std::vector<long> rank(clients.size(), -1);
    std::vector<xcb_window_t> current = clients;
    for (int level = 0; level <= deepestFrameNesting; ++level) {
        std::vector<std::pair<std::size_t, xcb_query_tree_cookie_t>> asked;
        for (std::size_t i = 0; i < clients.size(); ++i) {
            if (rank[i] >= 0 || current[i] == XCB_NONE) continue;
            if (const auto found = height.find(current[i]); found != height.end()) {
                rank[i] = found->second;
            } else if (level < deepestFrameNesting) {
                asked.emplace_back(i, xcb_query_tree(c, current[i]));
            }
        }
        if (asked.empty()) break;
        for (const auto& [i, cookie] : asked) {
            XcbReply<xcb_query_tree_reply_t> tree =
                connection.reply(xcb_query_tree_reply, cookie, ExpectedX11Errors::vanishedWindow);
            current[i] = tree && tree->parent != connection.root() ? tree->parent : XCB_NONE;
        }
    }

    std::vector<std::size_t> order(clients.size());
    for (std::size_t i = 0; i < order.size(); ++i) order[i] = i;
    std::stable_sort(order.begin(), order.end(), [&](std::size_t a, std::size_t b) { return rank[a] > rank[b]; });
    std::vector<xcb_window_t> sorted;
    sorted.reserve(clients.size());
    for (std::size_t i : order) sorted.push_back(clients[i]);
    clients = std::move(sorted);
}

// Top-level windows, frontmost first; the flag tells whether they came from
// the window manager's stacking list.
std::pair<std::vector<xcb_window_t>, bool> candidateWindows(X11Connection& connection) {
    xcb_connection_t* c = connection.connection();
    if (hasEwmhWindowManager(connection)) {
        auto stacking = property32Reply(
            connection,
            requestProperty(c, connection.root(), connection.atoms().netClientListStacking, XCB_ATOM_WINDOW, 65536),
            XCB_ATOM_WINDOW);
        if (stacking) {
            // The list runs bottom to top: past the bound, the bottom ones are dropped.
            std::vector<xcb_window_t> clients(stacking->rbegin(), stacking->rend());
            if (clients.size() > maxListedWindows) {
                reportOverlongStackingList(clients.size());
                clients.resize(maxListedWindows);
            }
            sortByFrameStacking(connection, clients);
            return {clients, true};
        }
    }
    std::vector<xcb_window_t> windows = topLevelWindows(connection);
    std::reverse(windows.begin(), windows.end());  // the tree lists bottom to top
    return {windows, false};
}

}  // namespace

std::vector<WindowInfo> readWindowList(X11Connection& connection) {
    if (!connection.isOpen()) return {};
    xcb_connection_t* c = connection.connection();
    const X11Atoms& atoms = connection.atoms();
    const auto [candidates, managed] = candidateWindows(connection);
    const auto currentDesktop =
        managed ? firstProperty32(connection, connection.root(), atoms.netCurrentDesktop, XCB_ATOM_CARDINAL)
                : std::nullopt;
    const bool withResource = connection.extensions().resource;

    std::vector<WindowRequests> requests;
    requests.reserve(candidates.size());
    for (xcb_window_t window : candidates) {
        WindowRequests r;
        r.id = window;
        r.attributes = xcb_get_window_attributes(c, window);
        r.geometry = xcb_get_geometry(c, window);
        r.position = xcb_translate_coordinates(c, window, connection.root(), 0, 0);
        r.desktop = requestProperty(c, window, atoms.netWmDesktop, XCB_ATOM_CARDINAL, 1);
        r.state = requestProperty(c, window, atoms.netWmState, XCB_ATOM_ATOM);
        r.type = requestProperty(c, window, atoms.netWmWindowType, XCB_ATOM_ATOM);
        r.pid = requestProperty(c, window, atoms.netWmPid, XCB_ATOM_CARDINAL, 1);
        r.opacity = requestProperty(c, window, atoms.netWmWindowOpacity, XCB_ATOM_CARDINAL, 1);
        r.extents = requestProperty(c, window, atoms.netFrameExtents, XCB_ATOM_CARDINAL, 4);
        if (withResource) {
            const xcb_res_client_id_spec_t spec{window, XCB_RES_CLIENT_ID_MASK_LOCAL_CLIENT_PID};
            r.client = xcb_res_query_client_ids(c, 1, &spec);
        }
        requests.push_back(r);
    }

    std::vector<WindowInfo> windows;
    for (const WindowRequests& r : requests) {
        // Every reply is taken, so none is left waiting in the connection.
        // Another client's window may be destroyed while it is read.
        XcbReply<xcb_get_window_attributes_reply_t> attributes =
            connection.reply(xcb_get_window_attributes_reply, r.attributes, ExpectedX11Errors::vanishedWindow);
        XcbReply<xcb_get_geometry_reply_t> geometry =
            connection.reply(xcb_get_geometry_reply, r.geometry, ExpectedX11Errors::vanishedWindow);
        XcbReply<xcb_translate_coordinates_reply_t> position =
            connection.reply(xcb_translate_coordinates_reply, r.position, ExpectedX11Errors::vanishedWindow);
        const auto desktop = property32Reply(connection, r.desktop, XCB_ATOM_CARDINAL);
        const auto state = property32Reply(connection, r.state, XCB_ATOM_ATOM);
        const auto types = property32Reply(connection, r.type, XCB_ATOM_ATOM);
        const auto pid = property32Reply(connection, r.pid, XCB_ATOM_CARDINAL);
        const auto opacity = property32Reply(connection, r.opacity, XCB_ATOM_CARDINAL);
        const auto extents = property32Reply(connection, r.extents, XCB_ATOM_CARDINAL);
        const std::optional<pid_t> clientPID = withResource ? clientProcessID(connection, r.client) : std::nullopt;

        if (!attributes || attributes->map_state != XCB_MAP_STATE_VIEWABLE) continue;
        if (!managed && attributes->override_redirect) continue;
        if (currentDesktop && desktop && !desktop->empty() && desktop->front() != allDesktops &&
            desktop->front() != *currentDesktop)
            continue;
        if (contains(state, atoms.netWmStateHidden)) continue;

        WindowInfo info;
        info.id = r.id;
        // A full-screen window is on the ordinary level even when it is also
        // kept above (fluxbox marks full-screen windows so).
        const bool ordinaryLevel = hasOrdinaryType(atoms, types) && (!contains(state, atoms.netWmStateAbove) ||
                                                                     contains(state, atoms.netWmStateFullscreen));
        info.layer = ordinaryLevel ? WindowInfo::normalLayer : WindowInfo::raisedLayer;
        if (clientPID) {
            info.ownerPID = clientPID;
        } else if (pid && !pid->empty()) {
            info.ownerPID = static_cast<pid_t>(pid->front());
        }
        if (opacity && !opacity->empty()) info.alpha = opacity->front() / fullyOpaque;
        if (geometry && position) {
            // The client's outer edge (its own border included), grown by the
            // decoration the window manager draws around it.
            const double border = geometry->border_width;
            double left = 0, right = 0, top = 0, bottom = 0;
            if (extents && extents->size() == 4) {
                left = (*extents)[0];
                right = (*extents)[1];
                top = (*extents)[2];
                bottom = (*extents)[3];
            }
            info.bounds =
                DeviceRect{position->dst_x - border - left, position->dst_y - border - top,
                           geometry->width + 2 * border + left + right, geometry->height + 2 * border + top + bottom};
        }
        windows.push_back(info);
    }
    return windows;
}

std::optional<Rect> windowFrame(const WindowInfo& window, pid_t ownProcessID, const DisplayLayout& layout) {
    if (!window.layer || *window.layer != WindowInfo::normalLayer) return std::nullopt;
    if (window.ownerPID && *window.ownerPID == ownProcessID) return std::nullopt;
    // Written so that NaN fails the test.
    if (window.alpha && !(*window.alpha > smallestVisibleAlpha)) return std::nullopt;
    if (!window.bounds) return std::nullopt;
    return layout.globalFromRoot(*window.bounds);
}

std::vector<Rect> otherWindowFrames(const std::vector<WindowInfo>& windows, pid_t ownProcessID,
                                    const DisplayLayout& layout) {
    std::vector<Rect> frames;
    for (const WindowInfo& window : windows) {
        if (const auto frame = windowFrame(window, ownProcessID, layout)) frames.push_back(*frame);
    }
    return frames;
}

SpawnEnvironment spawnEnvironment(const std::vector<WindowInfo>& windows, pid_t ownProcessID,
                                  const DisplayLayout& layout, const Rect& displayFrame) {
    if (layout.displays().empty()) {
        // Flip at the display's top: a stand-in primary of that height.
        const DisplayLayout standIn({NativeDisplay{0, {}, DeviceRect{0, 0, 0, displayFrame.maxY()}}});
        return SpawnEnvironment::make(otherWindowFrames(windows, ownProcessID, standIn), displayFrame);
    }
    return SpawnEnvironment::make(otherWindowFrames(windows, ownProcessID, layout), displayFrame);
}

}  // namespace wraithly
