#pragma once

#include <functional>

#include "Clients/Unimplemented.hpp"
#include "Model/CursorSample.hpp"
#include "Runtime/AsyncStream.hpp"
#include "Runtime/Task.hpp"

namespace wraithly {

// The pointer and the user's activity. The two streams are returned at once
// (creating one starts its producer; reading it to the end or dropping it
// stops the producer); both keep only their newest unread element.
struct CursorClient {
    // One element whenever the pointer moved or a key went down lately.
    std::function<AsyncStream<Unit>()> activityChanges;
    // The desktop's reduce-motion setting, read at each call.
    std::function<Task<bool>()> reduceMotionEnabled;
    // One reading of the pointer; never fails.
    std::function<Task<CursorSample>()> sample;
    // Whether the pointer counts as visible: the first reading, then each change.
    std::function<AsyncStream<bool>()> visibilityChanges;

    // The streams are already finished. reduceMotionEnabled and sample report
    // "Unimplemented: 'CursorClient.<endpoint>'" and answer false and a
    // visible sample at time 0, the zero point and the zero rectangle.
    static CursorClient testValue() {
        return CursorClient{
            [] { return AsyncStream<Unit>::finished(); },
            [where = std::source_location::current()] {
                reportUnimplemented("CursorClient.reduceMotionEnabled", where);
                return ready(false);
            },
            [where = std::source_location::current()] {
                reportUnimplemented("CursorClient.sample", where);
                return ready(CursorSample{0, Point::zero(), Rect::zero(), true});
            },
            [] { return AsyncStream<bool>::finished(); },
        };
    }
};

}  // namespace wraithly
