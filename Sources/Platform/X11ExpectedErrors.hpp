#pragma once

#include <xcb/xcb.h>

#include <cstdint>
#include <span>
#include <vector>

#include "Platform/X11ErrorNames.hpp"

namespace wraithly {

class X11Connection;

// The errors a request may meet in the ordinary course of things; those are
// not reported.
enum class ExpectedX11Errors {
    none,
    // The request names another client's window, which may be destroyed
    // before the server gets to it: BadWindow, BadDrawable, BadMatch.
    vanishedWindow,
    // The request names one of our own windows that another client
    // destroyed, or a picture made on it, which the server freed with the
    // window: BadWindow, BadDrawable, BadPicture.
    destroyedResource,
};

// Whether the error code is one of the kind expected; `extensions` numbers
// the extension errors among them.
bool isExpectedX11Error(std::uint8_t errorCode, ExpectedX11Errors expected,
                        std::span<const X11ExtensionNumbers> extensions);

// The requests on one connection marked as ones that may meet expected
// errors: ranges of request numbers, open while the X11ExpectedErrors scope
// that marked them lives, and kept after it until the server is past them.
// The connection keeps one; its scopes open and close the ranges.
class X11ExpectedErrorRanges {
public:
    using RangeID = std::uint64_t;

    // Marks the requests after the one numbered `first` (exclusive) as ones
    // that may meet the expected errors naming one of `resources` (any
    // resource when empty), until the range is closed.
    RangeID open(ExpectedX11Errors errors, unsigned int first, std::vector<std::uint32_t> resources);
    // Ends the range before the request numbered `last`; it is kept until the
    // server is past that request.
    void close(RangeID id, unsigned int last);
    // Forgets the range at once (the connection broke: no answer comes).
    void drop(RangeID id);

    // Whether a range covers the error.
    bool covers(const xcb_generic_error_t& error, std::span<const X11ExtensionNumbers> extensions) const;
    // Forgets the closed ranges whose requests the server has answered:
    // everything up to `sequence`.
    void forgetUpTo(unsigned int sequence);

private:
    struct Range {
        RangeID id = 0;
        unsigned int first = 0;
        unsigned int last = 0;
        bool closed = false;
        ExpectedX11Errors errors = ExpectedX11Errors::none;
        std::vector<std::uint32_t> resources;
    };

    std::vector<Range> ranges_;
    RangeID nextID_ = 1;
};

// Marks the requests sent on the connection while it lives as ones that may
// meet the expected errors, which then stay quiet when they arrive among the
// events. For requests that name other clients' windows, which may vanish at
// any time. Made and dropped on the connection's thread; scopes may nest.
class X11ExpectedErrors {
public:
    X11ExpectedErrors(X11Connection& connection, ExpectedX11Errors errors);
    // Marks the requests sent after the one numbered `since` (exclusive), and
    // until this goes, as ones that may meet the expected errors naming one
    // of `resources`; errors naming other resources are reported as ever. For
    // resources of ours that another client destroyed: the event that tells
    // of it carries the number of the last request the server had carried
    // out before, and every request after that one may still name them, until
    // we have let go of them.
    X11ExpectedErrors(X11Connection& connection, ExpectedX11Errors errors, std::vector<std::uint32_t> resources,
                      unsigned int since);
    ~X11ExpectedErrors();
    X11ExpectedErrors(const X11ExpectedErrors&) = delete;
    X11ExpectedErrors& operator=(const X11ExpectedErrors&) = delete;

private:
    X11Connection& connection_;
    X11ExpectedErrorRanges::RangeID id_ = 0;
};

}  // namespace wraithly
