#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <optional>
#include <vector>

namespace wraithly {

class X11Connection;

// Property helpers. A missing window, a missing property or one of another
// type or format give no value. The window may be another client's: an error
// saying it vanished is expected.
xcb_get_property_cookie_t requestProperty(xcb_connection_t* connection, xcb_window_t window, xcb_atom_t property,
                                          xcb_atom_t type, std::uint32_t maxItems = 1024);
// The 32-bit items of a property of the given type (XCB_ATOM_ANY: any type).
std::optional<std::vector<std::uint32_t>> property32Reply(X11Connection& connection, xcb_get_property_cookie_t cookie,
                                                          xcb_atom_t type);
// The first 32-bit item of a property of the given type.
std::optional<std::uint32_t> firstProperty32(X11Connection& connection, xcb_window_t window, xcb_atom_t property,
                                             xcb_atom_t type);

}  // namespace wraithly
