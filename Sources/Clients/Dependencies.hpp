#pragma once

#include <functional>
#include <memory>

#include "Clients/ApplicationClient.hpp"
#include "Clients/BeaconryClient.hpp"
#include "Clients/CertificateClient.hpp"
#include "Clients/CursorClient.hpp"
#include "Clients/HauntingClockClient.hpp"
#include "Clients/OverlayClient.hpp"
#include "Clients/RandomClient.hpp"
#include "Clients/SystemTimeClient.hpp"
#include "Clients/UpdateClient.hpp"
#include "Clients/WindowClient.hpp"
#include "Model/Calendar.hpp"
#include "Runtime/Clock.hpp"
#include "Runtime/Uuid.hpp"

namespace wraithly {

// The current wall-clock date, fresh on every call.
using DateGenerator = std::function<Date()>;
// A new identifier on every call.
using UUIDGenerator = std::function<UUID()>;

// Everything the game core reaches the outside through: the ten client
// records and the registry's own entries (calendar, clocks, date and UUID
// generators). One value is one dependency context: every entry is built
// once, and every reader (the root feature, the power-ups feature, effect
// bodies, which capture what they read when the reducer builds them) gets
// copies of that same value. Copies of a record share its endpoints, so the
// two pausable clocks of `hauntingClock` are the same for every reader.
//
// Tests build `testValue()` and then assign the fields they want to replace.
// The live value is built once, by programDependencies in
// App/Shell/ProgramDependencies, from the live clients (Clients/Live) and the
// shell's own (App/Shell).
struct Dependencies {
    ApplicationClient applicationClient;
    BeaconryClient beaconryClient;
    // Answers day questions in the user's time zone.
    std::shared_ptr<const Calendar> calendar;
    CertificateClient certificateClient;
    // The registry's plain continuous clock (the same clock as
    // `continuousClock`): the frame loop, the inactivity and the day-boundary
    // timers run on it. It is never paused.
    AnyClock clock;
    CursorClient cursorClient;
    // The registry's continuous clock (counts while the machine sleeps).
    AnyClock continuousClock;
    // The registry's suspending clock (stands still while the machine sleeps).
    AnyClock suspendingClock;
    // Built once from `continuousClock` and `suspendingClock`, each wrapped in
    // a pausable clock; every copy pauses and sleeps on the same two clocks.
    HauntingClockClient hauntingClock;
    DateGenerator now;
    OverlayClient overlayClient;
    RandomClient randomClient;
    SystemTimeClient systemTimeClient;
    UpdateClient updateClient;
    UUIDGenerator uuid;
    WindowClient windowClient;

    // The test values of every entry, on the given clocks:
    // - the ten clients: their testValue();
    // - clock = continuousClock; hauntingClock wraps the two clocks given;
    // - calendar: UTC days (FixedOffsetCalendar(0));
    // - now and uuid report "Unimplemented: 'Dependencies.now'" and
    //   "Unimplemented: 'Dependencies.uuid'" and answer date 0 and the nil
    //   UUID: a test that needs them sets its own (see constantDate and
    //   incrementingUUIDs).
    static Dependencies testValue(AnyClock continuousClock, AnyClock suspendingClock);
    // Both registry clocks are `clock` (each still gets its own pausable wrapper).
    static Dependencies testValue(AnyClock clock) { return testValue(clock, clock); }

    // A date generator that always answers `date`.
    static DateGenerator constantDate(Date date);
    // A UUID generator that counts: 00000000-0000-0000-0000-000000000000, then
    // ...-000000000001 and so on. Copies share the count.
    static UUIDGenerator incrementingUUIDs();
    // The n-th identifier of incrementingUUIDs() (0 first).
    static UUID incrementingUUID(std::uint64_t n);
};

}  // namespace wraithly
