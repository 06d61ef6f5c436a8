/*
 * Tracks when the last raw key press happened on the display. select sends one XInput 2 mask on
 * the root window covering key presses, plus raw motion while that is asked for. handle dates each
 * press with keyPressUptime, keeps the latest one, and calls the input handler for presses and
 * motion. secondsSinceLastKeyPress drains events, then subtracts that stamp from the clock.
 */
#include "Platform/KeyPressMonitor.hpp"

#include <xcb/xinput.h>

#include <cmath>
#include <limits>

#include "Platform/PointerLocation.hpp"

namespace wraithly {

namespace {
// Five seconds: the largest age for which a server stamp is still trusted.
constexpr std::uint32_t largestTrustedAgeMilliseconds = 5000;
}  // namespace

double keyPressUptime(double nowUptime, std::uint32_t serverTimeMilliseconds) {
    // A non-finite or negative uptime is returned unchanged.
    if (!std::isfinite(nowUptime) || nowUptime < 0) return nowUptime;
    const auto nowMilliseconds =
        static_cast<std::uint32_t>(static_cast<std::uint64_t>(std::llround(nowUptime * 1000)) & 0xffffffffu);
    // Unsigned difference: wraps around with the server's 32-bit clock.
    const std::uint32_t age = nowMilliseconds - serverTimeMilliseconds;
    // Example: now 10.0 s with stamp 9800 ms gives age 200, so 9.8 s. A stamp of 10200 wraps to a
    // huge age, so the answer is now.
    if (age > largestTrustedAgeMilliseconds) return nowUptime;
    return nowUptime - static_cast<double>(age) / 1000;
}

KeyPressMonitor::KeyPressMonitor(X11Connection& connection, Clock clock)
    : connection_(connection), clock_(clock ? std::move(clock) : Clock(systemUptime)) {
    available_ = connection_.isOpen() && connection_.extensions().xinput2;
    if (!available_) return;
    select();
    handler_ = connection_.addEventHandler([this](const xcb_generic_event_t& event) { handle(event); });
}

void KeyPressMonitor::select() {
    // One mask per window and device for this client: it names every raw
    // event wanted, and replaces the one selected before.
    std::uint32_t bits = XCB_INPUT_XI_EVENT_MASK_RAW_KEY_PRESS;
    if (motionSelected_) bits |= XCB_INPUT_XI_EVENT_MASK_RAW_MOTION;
    struct {
        xcb_input_event_mask_t head;
        std::uint32_t bits;
    } mask{{XCB_INPUT_DEVICE_ALL_MASTER, 1}, bits};
    xcb_input_xi_select_events(connection_.connection(), connection_.root(), 1, &mask.head);
    connection_.flush();
}

void KeyPressMonitor::selectPointerMotion(bool selected) {
    // An unchanged request is not re-sent to the server.
    if (!available_ || !connection_.isOpen() || selected == motionSelected_) return;
    motionSelected_ = selected;
    select();
}

KeyPressMonitor::~KeyPressMonitor() {
    // The selection stays: other monitors on the same connection rely on it.
    if (handler_ != 0) connection_.removeEventHandler(handler_);
}

void KeyPressMonitor::handle(const xcb_generic_event_t& event) {
    // XInput 2 events arrive as GenericEvent. 0x7f clears the sent-event flag.
    if ((event.response_type & 0x7f) != XCB_GE_GENERIC) return;
    const auto& generic = reinterpret_cast<const xcb_ge_generic_event_t&>(event);
    // GenericEvents from other extensions share this code, so the extension's opcode is checked.
    if (generic.extension != connection_.extensions().xinputOpcode) return;
    if (generic.event_type == XCB_INPUT_RAW_KEY_PRESS) {
        const auto& press = reinterpret_cast<const xcb_input_raw_key_press_event_t&>(event);
        const double stamp = keyPressUptime(clock_(), press.time);
        // A press dated earlier than the one kept, such as one handled out of time order, never
        // moves lastPress_ back.
        if (!lastPress_ || stamp > *lastPress_) lastPress_ = stamp;
    } else if (generic.event_type != XCB_INPUT_RAW_MOTION) {
        return;
    }
    // Reached only for raw key presses and raw motion.
    if (inputHandler_) inputHandler_();
}

double KeyPressMonitor::secondsSinceLastKeyPress() {
    if (available_) connection_.processPendingEvents();
    // No press seen yet gives +∞.
    if (!lastPress_) return std::numeric_limits<double>::infinity();
    return clock_() - *lastPress_;
}

}  // namespace wraithly
