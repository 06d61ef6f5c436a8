/*
 * Builds the running program's dependency set: two clocks on the scheduler, the process's shared X
 * connection, one LiveCursor for the cursor client, and the live clients, with test values left
 * for the clients whose live values the application sets later. The continuous clock serves as
 * clock, as the cursor client's clock and as one half of hauntingClock, so all of them read the
 * same clock.
 */
#include "Clients/Live/LiveDependencies.hpp"

#include <ctime>
#include <memory>

#include "Clients/Live/LiveCursorClient.hpp"
#include "Clients/Live/LiveOverlayClient.hpp"
#include "Clients/Live/LiveRandomClient.hpp"
#include "Clients/Live/LiveSystemTimeClient.hpp"
#include "Clients/Live/LiveUpdateClient.hpp"
#include "Clients/Live/LiveWindowClient.hpp"
#include "Clients/Live/QtScheduler.hpp"
#include "Clients/Live/SystemCalendar.hpp"
#include "Platform/X11Connection.hpp"

namespace wraithly {

Date systemDate() {
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    // Whole seconds plus nanoseconds scaled by 1e-9: tv_sec 10 and tv_nsec 500000000 give 10.5.
    return static_cast<Date>(now.tv_sec) + static_cast<Date>(now.tv_nsec) * 1e-9;
}

Dependencies liveDependencies(QtScheduler& scheduler) {
    AnyClock continuousClock = makeContinuousClock(scheduler);
    AnyClock suspendingClock = makeSuspendingClock(scheduler);
    X11Connection& connection = X11Connection::shared();
    // One cursor for the whole program, held by shared pointer so that every stream of the cursor
    // client shares its typing allowance.
    auto cursor = std::make_shared<LiveCursor>(connection);

    return Dependencies{
        // The application, certificate and telemetry clients reach the
        // application shell's controllers and the build's telemetry values:
        // the program sets their live values (App/WraithlyApplication.cpp).
        .applicationClient = ApplicationClient::testValue(),
        .beaconryClient = BeaconryClient::testValue(),
        .calendar = std::make_shared<const SystemCalendar>(),
        .certificateClient = CertificateClient::testValue(),
        .clock = continuousClock,
        .cursorClient = liveCursorClient(scheduler, continuousClock, cursor),
        .continuousClock = continuousClock,
        .suspendingClock = suspendingClock,
        .hauntingClock = HauntingClockClient::make(continuousClock, suspendingClock),
        .now = systemDate,
        .overlayClient = liveOverlayClient(scheduler),
        .randomClient = liveRandomClient(),
        .systemTimeClient = liveSystemTimeClient(),
        .updateClient = liveUpdateClient(scheduler, std::make_shared<UpdaterController>()),
        .uuid = [] { return UUID::random(); },
        .windowClient = liveWindowClient(scheduler, connection),
    };
}

}  // namespace wraithly
