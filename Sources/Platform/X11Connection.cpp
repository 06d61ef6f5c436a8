#include "Platform/X11Connection.hpp"

#include <xcb/randr.h>
#include <xcb/render.h>
#include <xcb/res.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <algorithm>
#include <array>
#include <cstdio>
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
    AtomName{"WM_STATE", &X11Atoms::wmState},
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

bool atLeast(unsigned major, unsigned minor, unsigned wantedMajor, unsigned wantedMinor) {
    return major > wantedMajor || (major == wantedMajor && minor >= wantedMinor);
}

// Asks for every extension's version in one round trip. An extension counts
// only when the server answers with a version that has what we use.
X11Extensions queryExtensions(xcb_connection_t* connection) {
    xcb_extension_t* const all[] = {&xcb_xfixes_id, &xcb_input_id, &xcb_res_id, &xcb_randr_id,
                                    &xcb_render_id, &xcb_shape_id, &xcb_shm_id};
    for (xcb_extension_t* extension : all) xcb_prefetch_extension_data(connection, extension);
    const xcb_query_extension_reply_t* xfixes = xcb_get_extension_data(connection, &xcb_xfixes_id);
    const xcb_query_extension_reply_t* xinput = xcb_get_extension_data(connection, &xcb_input_id);
    const xcb_query_extension_reply_t* res = xcb_get_extension_data(connection, &xcb_res_id);
    const xcb_query_extension_reply_t* randr = xcb_get_extension_data(connection, &xcb_randr_id);
    const xcb_query_extension_reply_t* render = xcb_get_extension_data(connection, &xcb_render_id);
    const xcb_query_extension_reply_t* shape = xcb_get_extension_data(connection, &xcb_shape_id);
    const xcb_query_extension_reply_t* shm = xcb_get_extension_data(connection, &xcb_shm_id);

    const auto present = [](const xcb_query_extension_reply_t* reply) { return reply && reply->present; };
    const bool hasXfixes = present(xfixes);
    const bool hasXinput = present(xinput);
    const bool hasRes = present(res);
    const bool hasRandr = present(randr);
    const bool hasRender = present(render);
    const bool hasShape = present(shape);
    const bool hasShm = present(shm);

    xcb_xfixes_query_version_cookie_t xfixesCookie{};
    xcb_input_xi_query_version_cookie_t xinputCookie{};
    xcb_res_query_version_cookie_t resCookie{};
    xcb_randr_query_version_cookie_t randrCookie{};
    xcb_render_query_version_cookie_t renderCookie{};
    xcb_shape_query_version_cookie_t shapeCookie{};
    xcb_shm_query_version_cookie_t shmCookie{};
    if (hasXfixes) xfixesCookie = xcb_xfixes_query_version(connection, 5, 0);
    if (hasXinput) xinputCookie = xcb_input_xi_query_version(connection, 2, 2);
    if (hasRes) resCookie = xcb_res_query_version(connection, 1, 2);
    if (hasRandr) randrCookie = xcb_randr_query_version(connection, 1, 5);
    if (hasRender) renderCookie = xcb_render_query_version(connection, 0, 11);
    if (hasShape) shapeCookie = xcb_shape_query_version(connection);
    if (hasShm) shmCookie = xcb_shm_query_version(connection);

    X11Extensions extensions;
    if (hasXfixes) {
        XcbReply<xcb_xfixes_query_version_reply_t> reply(
            xcb_xfixes_query_version_reply(connection, xfixesCookie, nullptr));
        extensions.xfixes = reply && reply->major_version >= 1;
        // Regions, and with them input shapes set through XFIXES, came with version 2.
        extensions.xfixesRegions = reply && reply->major_version >= 2;
        extensions.xfixesFirstEvent = xfixes->first_event;
    }
    if (hasXinput) {
        XcbReply<xcb_input_xi_query_version_reply_t> reply(
            xcb_input_xi_query_version_reply(connection, xinputCookie, nullptr));
        extensions.xinput2 = reply && atLeast(reply->major_version, reply->minor_version, 2, 2);
        extensions.xinputOpcode = xinput->major_opcode;
    }
    if (hasRes) {
        XcbReply<xcb_res_query_version_reply_t> reply(xcb_res_query_version_reply(connection, resCookie, nullptr));
        extensions.resource = reply && atLeast(reply->server_major, reply->server_minor, 1, 2);
    }
    if (hasRandr) {
        XcbReply<xcb_randr_query_version_reply_t> reply(
            xcb_randr_query_version_reply(connection, randrCookie, nullptr));
        extensions.randr = reply && atLeast(reply->major_version, reply->minor_version, 1, 5);
    }
    if (hasRender) {
        XcbReply<xcb_render_query_version_reply_t> reply(
            xcb_render_query_version_reply(connection, renderCookie, nullptr));
        // Solid fills came with 0.10, filters and transforms with 0.6.
        extensions.render = reply && atLeast(reply->major_version, reply->minor_version, 0, 10);
    }
    if (hasShape) {
        XcbReply<xcb_shape_query_version_reply_t> reply(
            xcb_shape_query_version_reply(connection, shapeCookie, nullptr));
        extensions.shape = reply && atLeast(reply->major_version, reply->minor_version, 1, 1);
    }
    if (hasShm) {
        XcbReply<xcb_shm_query_version_reply_t> reply(xcb_shm_query_version_reply(connection, shmCookie, nullptr));
        // Segments passed as file descriptors came with version 1.2.
        extensions.sharedMemory = reply && atLeast(reply->major_version, reply->minor_version, 1, 2);
    }

    const std::pair<std::string_view, const xcb_query_extension_reply_t*> named[] = {
        {"XFIXES", xfixes}, {"XInputExtension", xinput}, {"X-Resource", res},
        {"RANDR", randr},   {"RENDER", render},          {"SHAPE", shape},
        {"MIT-SHM", shm},
    };
    for (const auto& [name, reply] : named) {
        if (present(reply)) extensions.numbers.push_back({name, reply->major_opcode, reply->first_error});
    }
    return extensions;
}

// Reports each extension the server lacks (or offers too old), with what
// goes without it.
void reportMissingExtensions(const X11Extensions& extensions) {
    if (!extensions.xfixes) {
        reportPlatformFailure("the X server lacks the XFIXES extension",
                              "the pointer's visibility and cursor image are not read, and the overlay, which could "
                              "not let clicks through, is not shown");
    } else if (!extensions.xfixesRegions) {
        reportPlatformFailure("the X server offers XFIXES 1 only, without input regions",
                              "the overlay could not let clicks through, so it is not shown");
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
    if (!extensions.render) {
        reportPlatformFailure("the X server lacks the RENDER 0.10 extension",
                              "the overlay cannot draw, so it is not shown");
    }
    if (!extensions.shape) {
        reportPlatformFailure("the X server lacks the SHAPE 1.1 extension",
                              "the overlay shows only while a compositing manager runs");
    }
    if (!extensions.sharedMemory) {
        reportPlatformFailure("the X server lacks the MIT-SHM 1.2 extension",
                              "the overlay's images travel through the connection instead");
    }
}

// Whether the error is one of the kind the request was expected to meet.
bool isExpectedError(std::uint8_t errorCode, ExpectedX11Errors expected,
                     const std::vector<X11ExtensionNumbers>& extensions) {
    switch (expected) {
    case ExpectedX11Errors::none: return false;
    case ExpectedX11Errors::vanishedWindow:
        return errorCode == XCB_WINDOW || errorCode == XCB_DRAWABLE || errorCode == XCB_MATCH;
    case ExpectedX11Errors::destroyedResource: {
        if (errorCode == XCB_WINDOW || errorCode == XCB_DRAWABLE) return true;
        const auto render = std::find_if(extensions.begin(), extensions.end(),
                                         [](const X11ExtensionNumbers& numbers) { return numbers.name == "RENDER"; });
        return render != extensions.end() && render->firstError != 0 &&
               errorCode == render->firstError + XCB_RENDER_PICTURE;
    }
    }
    return false;
}

// Sequence numbers wrap at 2^32: compare them by their distance.
bool isAfter(unsigned int sequence, unsigned int reference) {
    return static_cast<std::int32_t>(sequence - reference) > 0;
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

void X11Connection::processPendingEvents(Received received) {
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
    const auto next = [this, received] {
        return received == Received::queued ? xcb_poll_for_queued_event(connection_) : xcb_poll_for_event(connection_);
    };
    while (XcbReply<xcb_generic_event_t> event{next()}) {
        if (event->response_type == 0) {
            const auto& error = *reinterpret_cast<const xcb_generic_error_t*>(event.get());
            handleError(error);
            forgetExpectedUpTo(error.full_sequence);
        } else {
            // The server sent the event after handling every request up to its
            // sequence number: their errors, if any, came before it.
            forgetExpectedUpTo(event->full_sequence);
            dispatch(*event);
        }
    }
    dispatching_ = false;
}

void X11Connection::handleError(const xcb_generic_error_t& error, ExpectedX11Errors expected) {
    if (isExpected(error, expected) || isExpectedBySequence(error)) return;
    const std::string request = x11RequestName(error.major_code, error.minor_code, extensions_.numbers);
    const std::string name = x11ErrorName(error.error_code, extensions_.numbers);
    char detail[96];
    std::snprintf(detail, sizeof detail, "resource 0x%08x, request number %u", error.resource_id, error.full_sequence);
    reportPlatformFailure("X request " + request + " failed with " + name, detail);
}

bool X11Connection::isExpected(const xcb_generic_error_t& error, ExpectedX11Errors expected) const {
    return isExpectedError(error.error_code, expected, extensions_.numbers);
}

bool X11Connection::isExpectedBySequence(const xcb_generic_error_t& error) const {
    return std::any_of(expectedRanges_.begin(), expectedRanges_.end(), [this, &error](const ExpectedRange& range) {
        const auto& named = range.resources;
        return isAfter(error.full_sequence, range.first) &&
               (!range.closed || isAfter(range.last, error.full_sequence)) && isExpected(error, range.errors) &&
               (named.empty() || std::find(named.begin(), named.end(), error.resource_id) != named.end());
    });
}

void X11Connection::forgetExpectedUpTo(unsigned int sequence) {
    std::erase_if(expectedRanges_,
                  [sequence](const ExpectedRange& range) { return range.closed && !isAfter(range.last, sequence); });
}

X11ExpectedErrors::X11ExpectedErrors(X11Connection& connection, ExpectedX11Errors errors) : connection_(connection) {
    if (!connection_.isOpen()) return;
    // A request that does nothing numbers the start of the range.
    open(errors, xcb_no_operation(connection_.connection()).sequence, {});
}

X11ExpectedErrors::X11ExpectedErrors(X11Connection& connection, ExpectedX11Errors errors,
                                     std::vector<std::uint32_t> resources, unsigned int since)
    : connection_(connection) {
    if (!connection_.isOpen()) return;
    open(errors, since, std::move(resources));
}

void X11ExpectedErrors::open(ExpectedX11Errors errors, unsigned int first, std::vector<std::uint32_t> resources) {
    id_ = connection_.nextExpectedID_++;
    // Ranges go as events show the server past them; a connection that sees
    // no events for a long while keeps only the latest ones.
    auto& ranges = connection_.expectedRanges_;
    constexpr std::size_t mostRanges = 1024;
    if (ranges.size() >= mostRanges) {
        const auto oldest = std::find_if(ranges.begin(), ranges.end(), [](const auto& range) { return range.closed; });
        if (oldest != ranges.end()) ranges.erase(oldest);
    }
    ranges.push_back({id_, first, 0, false, errors, std::move(resources)});
}

X11ExpectedErrors::~X11ExpectedErrors() {
    if (id_ == 0) return;
    auto& ranges = connection_.expectedRanges_;
    const auto range =
        std::find_if(ranges.begin(), ranges.end(), [this](const auto& entry) { return entry.id == id_; });
    if (range == ranges.end()) return;
    if (!connection_.isOpen()) {
        ranges.erase(range);
        return;
    }
    range->last = xcb_no_operation(connection_.connection()).sequence;
    range->closed = true;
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

std::optional<std::vector<std::uint32_t>> property32Reply(X11Connection& connection, xcb_get_property_cookie_t cookie,
                                                          xcb_atom_t type) {
    XcbReply<xcb_get_property_reply_t> reply =
        connection.reply(xcb_get_property_reply, cookie, ExpectedX11Errors::vanishedWindow);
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

std::optional<std::uint32_t> firstProperty32(X11Connection& connection, xcb_window_t window, xcb_atom_t property,
                                             xcb_atom_t type) {
    if (!connection.isOpen()) return std::nullopt;
    const auto items =
        property32Reply(connection, requestProperty(connection.connection(), window, property, type, 1), type);
    if (!items || items->empty()) return std::nullopt;
    return items->front();
}

}  // namespace wraithly
