#pragma once

#include <cstdint>
#include <functional>
#include <optional>

#include "Platform/X11Connection.hpp"

namespace wraithly {

// The uptime (seconds, CLOCK_MONOTONIC) at which an event stamped with the X
// server's time happened. The server's millisecond clock is the same
// monotonic clock when it runs on this machine: an event that looks at most
// five seconds old by it is dated back by its age; otherwise (a server
// elsewhere, a stamp from the future) the event counts as happening now.
double keyPressUptime(double nowUptime, std::uint32_t serverTimeMilliseconds);

// Seconds since the last key press: XInput 2 raw key presses of every master
// device, selected on the root window, so every key typed anywhere on the
// display counts (also keys sent through the XTEST device). Before the first
// press, and without XInput 2, the answer is +∞.
//
// On request it also reports raw pointer motion, so that a reader can sleep
// until the user does something. Motion is selected only while asked for: a
// moving pointer sends a raw event for every step, hundreds a second.
class KeyPressMonitor {
public:
    using Clock = std::function<double()>;

    // The clock gives the current uptime in seconds; the default is systemUptime.
    explicit KeyPressMonitor(X11Connection& connection, Clock clock = {});
    ~KeyPressMonitor();
    KeyPressMonitor(const KeyPressMonitor&) = delete;
    KeyPressMonitor& operator=(const KeyPressMonitor&) = delete;

    // Drains the connection's events, then answers the seconds since the last
    // key press seen (+∞ before the first).
    double secondsSinceLastKeyPress();

    // Called for each raw key press and each raw pointer motion among the
    // drained events, on the connection's thread; none by default.
    void setInputHandler(std::function<void()> handler) { inputHandler_ = std::move(handler); }

    // Selects raw pointer motion of every master device besides the key
    // presses, or stops selecting it. Without XInput 2 it does nothing. The
    // server keeps one selection per connection: another monitor made on the
    // same connection afterwards selects key presses only.
    void selectPointerMotion(bool selected);

private:
    void handle(const xcb_generic_event_t& event);
    void select();

    X11Connection& connection_;
    Clock clock_;
    X11Connection::HandlerID handler_ = 0;
    bool available_ = false;
    bool motionSelected_ = false;
    std::optional<double> lastPress_;
    std::function<void()> inputHandler_;
};

}  // namespace wraithly
