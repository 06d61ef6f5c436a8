/*
 * Reads the RandR monitors into NativeDisplay records and converts root-window device pixels into
 * global points. readDisplayLayout asks for the active monitors and skips empty ones. It then
 * fetches all their name atoms in one batch and falls back to the whole root window when nothing
 * is left. Finally it puts the primary first with primaryFirst. DisplayLayout flips y about the
 * primary's bottom edge and divides by the scale.
 */
#include "Platform/DisplayLayout.hpp"

#include <xcb/randr.h>

#include <cmath>
#include <utility>

#include "Platform/X11Connection.hpp"

namespace wraithly {

namespace {

// Rejects NaN, the infinities, zero and negative values.
bool isUsableScale(double scale) { return std::isfinite(scale) && scale > 0; }

// The names of the atoms, asked for in one round trip; empty where unknown.
std::vector<std::string> atomNames(xcb_connection_t* connection, const std::vector<xcb_atom_t>& atoms) {
    // Every request is sent before any reply is awaited, so the names cost one round trip instead
    // of one per atom.
    std::vector<xcb_get_atom_name_cookie_t> cookies;
    cookies.reserve(atoms.size());
    for (xcb_atom_t atom : atoms) cookies.push_back(xcb_get_atom_name(connection, atom));
    std::vector<std::string> names;
    names.reserve(atoms.size());
    for (xcb_get_atom_name_cookie_t cookie : cookies) {
        // No error pointer is passed: a failed lookup just gives an empty name. names stays
        // aligned index for index with atoms.
        XcbReply<xcb_get_atom_name_reply_t> reply(xcb_get_atom_name_reply(connection, cookie, nullptr));
        names.push_back(reply ? std::string(xcb_get_atom_name_name(reply.get()),
                                            static_cast<std::size_t>(xcb_get_atom_name_name_length(reply.get())))
                              : std::string());
    }
    return names;
}

}  // namespace

DeviceRect DeviceRect::standardized() const {
    DeviceRect result = *this;
    if (result.width < 0) {
        // Example: x 10 with width −4 becomes x 6 with width 4.
        result.x += result.width;
        result.width = -result.width;
    }
    if (result.height < 0) {
        result.y += result.height;
        result.height = -result.height;
    }
    return result;
}

DisplayLayout::DisplayLayout(std::vector<NativeDisplay> displays, double scale)
    : displays_(std::move(displays)), scale_(isUsableScale(scale) ? scale : 1) {}

DeviceRect DisplayLayout::primaryGeometry() const {
    // Front is the primary, because displays are stored in primaryFirst order.
    return displays_.empty() ? DeviceRect{} : displays_.front().geometry;
}

Point DisplayLayout::globalFromRoot(DevicePoint root) const {
    const DeviceRect p = primaryGeometry();
    // Example: primary (0, 0, 1920, 1080) at σ 2, root point (100, 80) → (50, 500).
    return {(root.x - p.x) / scale_, (p.y + p.height - root.y) / scale_};
}

Rect DisplayLayout::globalFromRoot(const DeviceRect& root) const {
    const DeviceRect r = root.standardized();
    const DeviceRect p = primaryGeometry();
    // y is taken from the rectangle's bottom edge (r.y + r.height), because that edge becomes its
    // lowest y in the upward global space. Example: primary (0, 0, 1920, 1080), σ 1, rect (0, 0,
    // 100, 50) → (0, 1030, 100, 50).
    return {(r.x - p.x) / scale_, (p.y + p.height - r.y - r.height) / scale_, r.width / scale_, r.height / scale_};
}

Rect DisplayLayout::frame(const NativeDisplay& display) const { return globalFromRoot(display.geometry); }

std::vector<Rect> DisplayLayout::frames() const {
    std::vector<Rect> result;
    result.reserve(displays_.size());
    for (const NativeDisplay& display : displays_) result.push_back(frame(display));
    return result;
}

double commonDeviceScale(const std::vector<double>& ratios) {
    // An unusable primary ratio gives 1 even when all the ratios agree.
    if (ratios.empty() || !isUsableScale(ratios.front())) return 1;
    for (double ratio : ratios) {
        // The comparison is exact: ratios of 2 and 2.0000001 disagree, which gives 1.
        if (ratio != ratios.front()) return 1;
    }
    return ratios.front();
}

std::vector<NativeDisplay> primaryFirst(std::vector<NativeDisplay> displays, std::size_t primaryIndex) {
    // Index 0 is already first, and an out-of-range index is ignored, so the list comes back
    // unchanged in both cases.
    if (primaryIndex > 0 && primaryIndex < displays.size()) {
        NativeDisplay primary = std::move(displays[primaryIndex]);
        // Removing and then reinserting keeps the others in order. Example: [A, B, C] with index 2
        // → [C, A, B].
        displays.erase(displays.begin() + static_cast<std::ptrdiff_t>(primaryIndex));
        displays.insert(displays.begin(), std::move(primary));
    }
    return displays;
}

DisplayLayout readDisplayLayout(X11Connection& connection, double scale) {
    // A closed connection gives an empty display list, so primaryGeometry is the zero rectangle.
    if (!connection.isOpen()) return DisplayLayout({}, scale);
    xcb_connection_t* c = connection.connection();
    const xcb_screen_t* screen = connection.screen();

    std::vector<NativeDisplay> displays;
    std::size_t primaryIndex = 0;
    if (connection.extensions().randr) {
        XcbReply<xcb_randr_get_monitors_reply_t> reply =
            connection.reply(xcb_randr_get_monitors_reply, xcb_randr_get_monitors(c, connection.root(), 1));
        if (reply) {
            std::vector<xcb_atom_t> names;
            for (auto it = xcb_randr_get_monitors_monitors_iterator(reply.get()); it.rem > 0;
                 xcb_randr_monitor_info_next(&it)) {
                const xcb_randr_monitor_info_t* monitor = it.data;
                // Zero-sized monitors are skipped before anything is recorded, so names stays
                // parallel to displays.
                if (monitor->width == 0 || monitor->height == 0) continue;
                NativeDisplay display;
                const int outputCount = xcb_randr_monitor_info_outputs_length(monitor);
                // Uses the first output's ID when there is one; otherwise the name atom serves as
                // the ID.
                display.id = outputCount > 0 ? xcb_randr_monitor_info_outputs(monitor)[0] : monitor->name;
                display.geometry = {static_cast<double>(monitor->x), static_cast<double>(monitor->y),
                                    static_cast<double>(monitor->width), static_cast<double>(monitor->height)};
                // The index is counted among the kept displays, so it matches the positions
                // primaryFirst receives.
                if (monitor->primary && primaryIndex == 0) primaryIndex = displays.size();
                names.push_back(monitor->name);
                displays.push_back(std::move(display));
            }
            // All names are resolved after the loop in a single batch.
            const std::vector<std::string> nameTexts = atomNames(c, names);
            for (std::size_t i = 0; i < displays.size(); ++i) displays[i].name = nameTexts[i];
        }
    }
    if (displays.empty()) {
        // The fallback has ID 0, an empty name, and covers the screen's full pixel size from the
        // root origin; primaryIndex stays 0.
        displays.push_back(
            {0,
             {},
             {0, 0, static_cast<double>(screen->width_in_pixels), static_cast<double>(screen->height_in_pixels)}});
    }
    return DisplayLayout(primaryFirst(std::move(displays), primaryIndex), scale);
}

}  // namespace wraithly
