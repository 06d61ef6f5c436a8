#pragma once

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

namespace wraithly {

// An extension as the X server numbers it on one connection: the major opcode
// of its requests and the code of its first error (0 when it has none).
struct X11ExtensionNumbers {
    // The extension's name as the server knows it: "RENDER", "MIT-SHM".
    std::string_view name;
    std::uint8_t majorOpcode = 0;
    std::uint8_t firstError = 0;
};

// The name of a request: "ConfigureWindow" for core requests, "RENDER
// CreatePicture" for requests of the extensions given (those the program
// uses have their requests named); otherwise the numbers, as in "request 140.3".
std::string x11RequestName(std::uint8_t majorOpcode, std::uint16_t minorOpcode,
                           std::span<const X11ExtensionNumbers> extensions);

// The name of an error code: "BadWindow", "BadPicture (RENDER)"; otherwise
// "error 200".
std::string x11ErrorName(std::uint8_t errorCode, std::span<const X11ExtensionNumbers> extensions);

}  // namespace wraithly
