#include "Platform/X11Connection.hpp"

#include <xcb/randr.h>
#include <xcb/res.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <array>
#include <cstdlib>
#include <cstring>
#include <string>
#include <string_view>
#include <utility>

#include "Runtime/PlatformFailures.hpp"

namespace wraithly {

namespace {

struct AtomName {
    std::string_view name;
    xcb_atom_t X11Atoms::*member;
};

constexpr std::array atomNames{
    AtomName{"_NET_SUPPORTING_WM_CHECK", &X11Atoms::netSupportingWmCheck},
    AtomName{"_NET_CLIENT_LIST_STACKING", &X11Atoms::netClientListStacking},
    AtomName{"_NET_CURRENT_DESKTOP", &X11Atoms::netCurrentDesktop},
    AtomName{"_NET_WM_DESKTOP", &X11Atoms::netWmDesktop},
    AtomName{"_NET_WM_STATE", &X11Atoms::netWmState},
    AtomName{"_NET_WM_STATE_HIDDEN", &X11Atoms::netWmStateHidden},
    AtomName{"_NET_WM_STATE_ABOVE", &X11Atoms::netWmStateAbove},
    AtomName{"_NET_WM_STATE_FULLSCREEN", &X11Atoms::netWmStateFullscreen},
    AtomName{"_NET_WM_WINDOW_TYPE", &X11Atoms::netWmWindowType},
    AtomName{"_NET_WM_WINDOW_TYPE_DESKTOP", &X11Atoms::netWmWindowTypeDesktop},
    AtomName{"_NET_WM_WINDOW_TYPE_DOCK", &X11Atoms::netWmWindowTypeDock},
    AtomName{"_NET_WM_WINDOW_TYPE_TOOLBAR", &X11Atoms::netWmWindowTypeToolbar},
    AtomName{"_NET_WM_WINDOW_TYPE_MENU", &X11Atoms::netWmWindowTypeMenu},
    AtomName{"_NET_WM_WINDOW_TYPE_UTILITY", &X11Atoms::netWmWindowTypeUtility},
    AtomName{"_NET_WM_WINDOW_TYPE_SPLASH", &X11Atoms::netWmWindowTypeSplash},
    AtomName{"_NET_WM_WINDOW_TYPE_DIALOG", &X11Atoms::netWmWindowTypeDialog},
    AtomName{"_NET_WM_WINDOW_TYPE_NORMAL", &X11Atoms::netWmWindowTypeNormal},
    AtomName{"_NET_WM_WINDOW_TYPE_DROPDOWN_MENU", &X11Atoms::netWmWindowTypeDropdownMenu},
    AtomName{"_NET_WM_WINDOW_TYPE_POPUP_MENU", &X11Atoms::netWmWindowTypePopupMenu},
    AtomName{"_NET_WM_WINDOW_TYPE_TOOLTIP", &X11Atoms::netWmWindowTypeTooltip},
    AtomName{"_NET_WM_WINDOW_TYPE_NOTIFICATION", &X11Atoms::netWmWindowTypeNotification},
    AtomName{"_NET_WM_WINDOW_TYPE_COMBO", &X11Atoms::netWmWindowTypeCombo},
    AtomName{"_NET_WM_WINDOW_TYPE_DND", &X11Atoms::netWmWindowTypeDnd},
    AtomName{"_NET_WM_PID", &X11Atoms::netWmPid},
    AtomName{"_NET_WM_WINDOW_OPACITY", &X11Atoms::netWmWindowOpacity},
    AtomName{"_NET_FRAME_EXTENTS", &X11Atoms::netFrameExtents},
};

X11Atoms internAtoms(xcb_connection_t* connection) {
    std::array<xcb_intern_atom_cookie_t, atomNames.size()> cookies{};
    for (std::size_t i = 0; i < atomNames.size(); ++i) {
        cookies[i] = xcb_intern_atom(connection, 0, static_cast<std::uint16_t>(atomNames[i].name.size()),
                                     atomNames[i].name.data());
    }
    X11Atoms atoms;
    for (std::size_t i = 0; i < atomNames.size(); ++i) {
        XcbReply<xcb_intern_atom_reply_t> reply(xcb_intern_atom_reply(connection, cookies[i], nullptr));
        if (reply) atoms.*(atomNames[i].member) = reply->atom;
    }
    return atoms;
}

// Asks for every extension's version in one round trip. An extension counts
// only when the server answers with a version that has what we use.
X11Extensions queryExtensions(xcb_connection_t* connection) {
    xcb_prefetch_extension_data(connection, &xcb_xfixes_id);
    xcb_prefetch_extension_data(connection, &xcb_input_id);
    xcb_prefetch_extension_data(connection, &xcb_res_id);
    xcb_prefetch_extension_data(connection, &xcb_randr_id);
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(connection, &xcb_input_id);
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(connection, &xcb_res_id);
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);

    const bool hasXfixes = xfixes && xfixes->present;
    const bool hasXinput = xinput && xinput->present;
    const bool hasRes = res && res->present;
    const bool hasRandr = randr && randr->present;

    xcb_xfixes_query_version_cookie_t xfixesCookie{};
    xcb_input_xi_query_version_cookie_t xinputCookie{};
    xcb_res_query_version_cookie_t resCookie{};
    xcb_randr_query_version_cookie_t randrCookie{};
    if (hasXfixes) xfixesCookie = xcb_xfixes_query_version(connection, 5, 0);
    if (hasXinput) xinputCookie = xcb_input_xi_query_version(connection, 2, 2);
    if (hasRes) resCookie = xcb_res_query_version(connection, 1, 2);
    if (hasRandr) randrCookie = xcb_randr_query_version(connection, 1, 5);

    X11Extensions extensions;
    if (hasXfixes) {
        XcbReply<xcb_xfixes_query_version_reply_t> reply(
            xcb_xfixes_query_version_reply(connection, xfixesCookie, nullptr));
        extensions.xfixes = reply && reply->major_version >= 1;
        extensions.xfixesFirstEvent = xfixes->first_event;
    }
    if (hasXinput) {
        XcbReply<xcb_input_xi_query_version_reply_t> reply(
            xcb_input_xi_query_version_reply(connection, xinputCookie, nullptr));
        extensions.xinput2 =
            reply && (reply->major_version > 2 || (reply->major_version == 2 && reply->minor_version >= 2));
        extensions.xinputOpcode = xinput->major_opcode;
    }
    if (hasRes) {
        XcbReply<xcb_res_query_version_reply_t> reply(xcb_res_query_version_reply(connection, resCookie, nullptr));
        extensions.resource =
            reply && (reply->server_major > 1 || (reply->server_major == 1 && reply->server_minor >= 2));
    }
    if (hasRandr) {
        XcbReply<xcb_randr_query_version_reply_t> reply(
            xcb_randr_query_version_reply(connection, randrCookie, nullptr));
        extensions.randr =
            reply && (reply->major_version > 1 || (reply->major_version == 1 && reply->minor_version >= 5));
    }
    return extensions;
}

// Reports each extension the server lacks (or offers too old), with what
// goes without it.
void reportMissingExtensions(const X11Extensions& extensions) {
    if (!extensions.xfixes) {
        reportPlatformFailure("the X server lacks the XFIXES extension",
                              "the pointer's visibility and cursor image are not read");
    }
    if (!extensions.xinput2) {
        reportPlatformFailure("the X server lacks the XInputExtension 2.2", "key presses are not seen");
    }
    if (!extensions.resource) {
        reportPlatformFailure("the X server lacks the X-Resource 1.2 extension",
                              "window owners are read from _NET_WM_PID only");
    }
    if (!extensions.randr) {
        reportPlatformFailure("the X server lacks the RANDR 1.5 extension", "the whole screen counts as one display");
    }
}

// The display a connection was asked for, for messages.
std::string displayText(const char* displayName) {
    if (displayName) return displayName;
    const char* fromEnvironment = std::getenv("DISPLAY");
    return fromEnvironment ? fromEnvironment : "";
}

std::string connectionErrorText(int error) {
    switch (error) {
    case XCB_CONN_ERROR: return "socket, pipe or stream error";
    case XCB_CONN_CLOSED_EXT_NOTSUPPORTED: return "extension not supported";
    case XCB_CONN_CLOSED_MEM_INSUFFICIENT: return "out of memory";
    case XCB_CONN_CLOSED_REQ_LEN_EXCEED: return "request too long";
    case XCB_CONN_CLOSED_PARSE_ERR: return "display name cannot be parsed (is DISPLAY set?)";
    case XCB_CONN_CLOSED_INVALID_SCREEN: return "no such screen";
    default: return "error " + std::to_string(error);
    }
}

}  // namespace

X11Connection::X11Connection(const char* displayName) {
    int screenNumber = 0;
    xcb_connection_t* connection = xcb_connect(displayName, &screenNumber);
    if (const int error = xcb_connection_has_error(connection)) {
        xcb_disconnect(connection);
        reportPlatformFailure("cannot connect to the X server at \"" + displayText(displayName) + "\"",
                              connectionErrorText(error));
        return;
    }
    const xcb_setup_t* setup = xcb_get_setup(connection);
    xcb_screen_iterator_t it = xcb_setup_roots_iterator(setup);
    for (int i = 0; i < screenNumber && it.rem > 0; ++i) xcb_screen_next(&it);
    if (it.rem == 0 || !it.data) {
        xcb_disconnect(connection);
        reportPlatformFailure("the X server at \"" + displayText(displayName) + "\" has no screen " +
                              std::to_string(screenNumber));
        return;
    }
    connection_ = connection;
    screen_ = it.data;
    atoms_ = internAtoms(connection_);
    extensions_ = queryExtensions(connection_);
    reportMissingExtensions(extensions_);
}

X11Connection::~X11Connection() {
    if (connection_) xcb_disconnect(connection_);
}

X11Connection& X11Connection::shared() {
    static X11Connection connection;
    return connection;
}

bool X11Connection::isOpen() const { return connection_ && xcb_connection_has_error(connection_) == 0; }

xcb_window_t X11Connection::root() const { return screen_ ? screen_->root : XCB_NONE; }

int X11Connection::fileDescriptor() const { return isOpen() ? xcb_get_file_descriptor(connection_) : -1; }

X11Connection::HandlerID X11Connection::addEventHandler(EventHandler handler) {
    const HandlerID id = nextHandlerID_++;
    handlers_.emplace_back(id, std::move(handler));
    return id;
}

void X11Connection::removeEventHandler(HandlerID id) {
    std::erase_if(handlers_, [id](const auto& entry) { return entry.first == id; });
}

void X11Connection::flush() {
    if (isOpen()) xcb_flush(connection_);
}

void X11Connection::processPendingEvents() {
    // A handler that asks for a reply may drain more events; they are
    // dispatched by the outer loop, never recursively.
    if (!isOpen()) {
        if (connection_) {
            reportPlatformFailure("the connection to the X server broke",
                                  connectionErrorText(xcb_connection_has_error(connection_)));
        }
        return;
    }
    if (dispatching_) return;
    dispatching_ = true;
    xcb_flush(connection_);
    while (XcbReply<xcb_generic_event_t> event{xcb_poll_for_event(connection_)}) {
        if (event->response_type != 0) dispatch(*event);
    }
    dispatching_ = false;
}

void X11Connection::dispatch(const xcb_generic_event_t& event) {
    // Handlers may remove themselves (or others) while being called: look
    // every one up again by id.
    std::vector<HandlerID> ids;
    ids.reserve(handlers_.size());
    for (const auto& entry : handlers_) ids.push_back(entry.first);
    for (HandlerID id : ids) {
        const auto it =
            std::find_if(handlers_.begin(), handlers_.end(), [id](const auto& entry) { return entry.first == id; });
        if (it == handlers_.end()) continue;
        EventHandler handler = it->second;
        handler(event);
    }
}

xcb_get_property_cookie_t requestProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                          xcb_atom_t type, std::uint32_t maxItems) {
    return xcb_get_property(connection, 0, window, property, type, 0, maxItems);
}

std::optional<std::vector<std::uint32_t>> property32Reply(xcb_connection_t* connection,
                                                          xcb_get_property_cookie_t cookie, xcb_atom_t type) {
    XcbReply<xcb_get_property_reply_t> reply(xcb_get_property_reply(connection, cookie, nullptr));
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 32) return std::nullopt;
    if (type != XCB_ATOM_ANY && reply->type != type) return std::nullopt;
    const int length = xcb_get_property_value_length(reply.get());
    if (length < 0) return std::nullopt;
    std::vector<std::uint32_t> items(static_cast<std::size_t>(length) / sizeof(std::uint32_t));
    if (!items.empty()) {
        std::memcpy(items.data(), xcb_get_property_value(reply.get()), items.size() * sizeof(std::uint32_t));
    }
    return items;
}

std::optional<std::uint32_t> firstProperty32(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                             xcb_atom_t type) {
    const auto items = property32Reply(connection, requestProperty(connection, window, property, type, 1), type);
    if (!items || items->empty()) return std::nullopt;
    return items->front();
}

}  // namespace wraithly
