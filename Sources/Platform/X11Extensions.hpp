#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <vector>

#include "Platform/X11ErrorNames.hpp"

namespace wraithly {

// Which X extensions the server offers in a version the live clients and the
// overlay can use.
struct X11Extensions {
    bool xfixes = false;         // cursor-change and selection notifications, cursor images (XFIXES 1)
    bool xfixesRegions = false;  // regions, and so the overlay's empty input region (XFIXES 2)
    std::uint8_t xfixesFirstEvent = 0;
    bool xinput2 = false;  // raw key presses (XInput 2.2)
    std::uint8_t xinputOpcode = 0;
    bool resource = false;      // client process ids (X-Resource 1.2)
    bool randr = false;         // monitors (RandR 1.5)
    bool render = false;        // the overlay's drawing (RENDER 0.10)
    bool shape = false;         // the overlay's shaped windows without a compositor (SHAPE 1.1)
    bool sharedMemory = false;  // images through shared memory (MIT-SHM 1.2)
    // The opcodes and error codes of the extensions above that the server
    // has, for naming the requests and errors it reports.
    std::vector<X11ExtensionNumbers> numbers;
};

// Asks for every extension's version in one round trip. An extension counts
// only when the server answers with a version that has what we use.
X11Extensions queryX11Extensions(xcb_connection_t* connection);

// Reports through reportPlatformFailure each extension the server lacks (or
// offers too old), with what goes without it.
void reportMissingX11Extensions(const X11Extensions& extensions);

}  // namespace wraithly
