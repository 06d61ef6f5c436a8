/*
 * Reads window properties through an X11Connection: the request asks for a property, and the reply
 * reader keeps only 32-bit items of the wanted type, treating a vanished window as expected.
 */
#include "Platform/X11Properties.hpp"

#include <cstring>

#include "Platform/X11Connection.hpp"

namespace wraithly {

xcb_get_property_cookie_t requestProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                          xcb_atom_t type, std::uint32_t maxItems) {
    // Sends delete 0 and offset 0; maxItems counts 32-bit units of the value.
    return xcb_get_property(connection, 0, window, property, type, 0, maxItems);
}

std::optional<std::vector<std::uint32_t>> property32Reply(X11Connection& connection, xcb_get_property_cookie_t cookie,
                                                          xcb_atom_t type) {
    XcbReply<xcb_get_property_reply_t> reply =
        connection.reply(xcb_get_property_reply, cookie, ExpectedX11Errors::vanishedWindow);
    // A type of XCB_ATOM_NONE means the property is missing; other formats hold 8- or 16-bit
    // items.
    if (!reply || reply->type == XCB_ATOM_NONE || reply->format != 32) return std::nullopt;
    if (type != XCB_ATOM_ANY && reply->type != type) return std::nullopt;
    const int length = xcb_get_property_value_length(reply.get());
    if (length < 0) return std::nullopt;
    // The byte length is divided by four, so 12 bytes give 3 items and a trailing partial item is
    // dropped.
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
