/*
 * Keeps the request-number ranges in which certain X errors are expected, so the connection stays
 * quiet about them. A scope opens a range at a no-op request's number, or at a given number, and
 * closes it at a second no-op when it ends. covers tests an arriving error against every range by
 * sequence, kind and, when resources are listed, resource id; forgetUpTo removes closed ranges the
 * server has passed. On a broken connection the scope drops its range at once.
 */
#include "Platform/X11ExpectedErrors.hpp"

#include <xcb/render.h>

#include <algorithm>
#include <utility>

#include "Platform/X11Connection.hpp"

namespace wraithly {

namespace {

// Sequence numbers wrap at 2^32: compare them by their distance.
bool isAfter(unsigned int sequence, unsigned int reference) {
    // For example, sequence 5 against reference 0xFFFFFFFE differs by 7 modulo 2^32, so 5 counts
    // as after it despite the wrap.
    return static_cast<std::int32_t>(sequence - reference) > 0;
}

}  // namespace

bool isExpectedX11Error(std::uint8_t errorCode, ExpectedX11Errors expected,
                        std::span<const X11ExtensionNumbers> extensions) {
    switch (expected) {
    case ExpectedX11Errors::none: return false;
    case ExpectedX11Errors::vanishedWindow:
        return errorCode == XCB_WINDOW || errorCode == XCB_DRAWABLE || errorCode == XCB_MATCH;
    case ExpectedX11Errors::destroyedResource: {
        if (errorCode == XCB_WINDOW || errorCode == XCB_DRAWABLE) return true;
        const auto render = std::find_if(extensions.begin(), extensions.end(),
                                         [](const X11ExtensionNumbers& numbers) { return numbers.name == "RENDER"; });
        // A firstError of 0 means RENDER has no errors here; otherwise BadPicture is its first
        // error plus the offset XCB_RENDER_PICTURE.
        return render != extensions.end() && render->firstError != 0 &&
               errorCode == render->firstError + XCB_RENDER_PICTURE;
    }
    }
    return false;
}

X11ExpectedErrorRanges::RangeID X11ExpectedErrorRanges::open(ExpectedX11Errors errors, unsigned int first,
                                                             std::vector<std::uint32_t> resources) {
    // Ranges go as events show the server past them; a connection that sees
    // no events for a long while keeps only the latest ones.
    constexpr std::size_t mostRanges = 1024;
    // Only a closed range is removed when the cap is reached; if every range is still open, the
    // vector grows past 1024.
    if (ranges_.size() >= mostRanges) {
        const auto oldest =
            std::find_if(ranges_.begin(), ranges_.end(), [](const Range& range) { return range.closed; });
        if (oldest != ranges_.end()) ranges_.erase(oldest);
    }
    const RangeID id = nextID_++;
    // last stays 0 and is ignored until close sets closed.
    ranges_.push_back({id, first, 0, false, errors, std::move(resources)});
    return id;
}

void X11ExpectedErrorRanges::close(RangeID id, unsigned int last) {
    const auto range =
        std::find_if(ranges_.begin(), ranges_.end(), [id](const Range& entry) { return entry.id == id; });
    if (range == ranges_.end()) return;
    range->last = last;
    range->closed = true;
}

void X11ExpectedErrorRanges::drop(RangeID id) {
    std::erase_if(ranges_, [id](const Range& range) { return range.id == id; });
}

bool X11ExpectedErrorRanges::covers(const xcb_generic_error_t& error,
                                    std::span<const X11ExtensionNumbers> extensions) const {
    return std::any_of(ranges_.begin(), ranges_.end(), [&](const Range& range) {
        const auto& named = range.resources;
        // Both bounds are strict, so the no-op requests that numbered the range's start and end
        // are outside it.
        return isAfter(error.full_sequence, range.first) &&
               (!range.closed || isAfter(range.last, error.full_sequence)) &&
               isExpectedX11Error(error.error_code, range.errors, extensions) &&
               (named.empty() || std::find(named.begin(), named.end(), error.resource_id) != named.end());
    });
}

void X11ExpectedErrorRanges::forgetUpTo(unsigned int sequence) {
    // A range is removed once its last lies at or before sequence; open ranges stay whatever the
    // number.
    std::erase_if(ranges_, [sequence](const Range& range) { return range.closed && !isAfter(range.last, sequence); });
}

X11ExpectedErrors::X11ExpectedErrors(X11Connection& connection, ExpectedX11Errors errors) : connection_(connection) {
    if (!connection_.isOpen()) return;
    // A request that does nothing numbers the start of the range.
    id_ = connection_.expectedErrors_.open(errors, xcb_no_operation(connection_.connection()).sequence, {});
}

X11ExpectedErrors::X11ExpectedErrors(X11Connection& connection, ExpectedX11Errors errors,
                                     std::vector<std::uint32_t> resources, unsigned int since)
    : connection_(connection) {
    if (!connection_.isOpen()) return;
    id_ = connection_.expectedErrors_.open(errors, since, std::move(resources));
}

X11ExpectedErrors::~X11ExpectedErrors() {
    // An id of 0 means the constructor found the connection closed and opened nothing, since ids
    // start at 1.
    if (id_ == 0) return;
    if (!connection_.isOpen()) {
        connection_.expectedErrors_.drop(id_);
        return;
    }
    // This no-op is sent after every request of the scope, so its number bounds them from above.
    connection_.expectedErrors_.close(id_, xcb_no_operation(connection_.connection()).sequence);
}

}  // namespace wraithly
