/*
 * Assembles the program's Dependencies record from live clients. Each client is given the Qt
 * scheduler and, where it drives the shell, the controllers' objects or the shared X connection.
 * The two clocks are made once and shared. The continuous clock also serves as clock and feeds the
 * cursor client, and both clocks feed the haunting clock, so every entry that sleeps or pauses
 * reads the same clock objects.
 */
#include "App/Shell/ProgramDependencies.hpp"

#include <memory>

#include "App/Shell/LiveApplicationClient.hpp"
#include "App/Shell/LiveOverlayClient.hpp"
#include "App/Shell/ShellControllers.hpp"
#include "Clients/Live/LiveCursorClient.hpp"
#include "Clients/Live/LiveRandomClient.hpp"
#include "Clients/Live/LiveSystemTimeClient.hpp"
#include "Clients/Live/LiveUpdateClient.hpp"
#include "Clients/Live/LiveWindowClient.hpp"
#include "Clients/Live/QtScheduler.hpp"
#include "Clients/Live/SystemCalendar.hpp"
#include "Platform/X11Connection.hpp"

namespace wraithly {

Dependencies programDependencies(QtScheduler& scheduler, X11Connection& connection, ShellControllers& controllers,
                                 const TelemetryConfiguration& telemetry) {
    // Built before the record because several entries below take the same clock. The designated
    // initialisers must keep the record's member order, which C++ requires.
    const AnyClock continuousClock = makeContinuousClock(scheduler);
    const AnyClock suspendingClock = makeSuspendingClock(scheduler);

    // Every entry named: the warnings leave no entry out unnoticed.
    return Dependencies{
        .applicationClient = liveApplicationClient(scheduler, controllers.aboutPanel(), controllers.howToPlayPanel()),
        .beaconryClient = liveBeaconryClient(scheduler, telemetry),
        .calendar = std::make_shared<const SystemCalendar>(),
        .certificateClient = liveCertificateClient(scheduler, controllers.certificate()),
        .clock = continuousClock,
        .cursorClient = liveCursorClient(scheduler, continuousClock, std::make_shared<LiveCursor>(connection)),
        .continuousClock = continuousClock,
        .suspendingClock = suspendingClock,
        .hauntingClock = HauntingClockClient::make(continuousClock, suspendingClock),
        .now = systemDate,
        .overlayClient = liveOverlayClient(scheduler, controllers.overlay()),
        .randomClient = liveRandomClient(),
        .systemTimeClient = liveSystemTimeClient(),
        .updateClient = liveUpdateClient(scheduler, controllers.updater()),
        .uuid = [] { return UUID::random(); },
        .windowClient = liveWindowClient(scheduler, connection),
    };
}

}  // namespace wraithly
