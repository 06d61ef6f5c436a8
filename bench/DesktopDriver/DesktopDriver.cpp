// The real application object, driven for bench/desktop-cpu: the program's
// store with its live dependencies, tray item and overlay, launched as the
// program launches. After the launch it fills the swarm through the debug
// spawn action (64 creatures unless told otherwise), and takes the shield when
// asked, then runs for the given seconds. `resting` is the shield case with
// the user gone: two seconds after the launch the game is told that the
// inactivity period has run out, as after two minutes without input, so the
// swarm and the aura stay on screen, still. Prints the number of creatures,
// whether the shield is on and whether the user counts as idle once a second
// (the measuring script reads the last line), and once more at the end.
//
//   bench_desktop_driver idle|swarm|shield|resting seconds [creatures]
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <memory>

#include <QApplication>
#include <QTimer>

#include "App/Shell/ProgramDependencies.hpp"
#include "App/Shell/ShellControllers.hpp"
#include "App/Shell/WraithlyAppDelegate.hpp"
#include "Clients/Live/QSettingsStore.hpp"
#include "Clients/Live/QtScheduler.hpp"
#include "Features/WraithlySettings.hpp"
#include "Platform/X11Connection.hpp"

using namespace wraithly;

int main(int argc, char** argv) {
    const int count = argc == 4 ? std::atoi(argv[3]) : 64;
    if ((argc != 3 && argc != 4) || count < 0 ||
        (std::strcmp(argv[1], "idle") && std::strcmp(argv[1], "swarm") && std::strcmp(argv[1], "shield") &&
         std::strcmp(argv[1], "resting"))) {
        std::fprintf(stderr, "usage: bench_desktop_driver idle|swarm|shield|resting seconds [creatures]\n");
        return 2;
    }
    const std::string mode = argv[1];
    const double seconds = std::atof(argv[2]);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wraithly"));
    QApplication::setQuitOnLastWindowClosed(false);
    WraithlySettings::setStandardStore(std::make_shared<QSettingsStore>());

    X11Connection connection;
    QtScheduler scheduler;
    ShellControllers controllers(connection);
    Dependencies dependencies = programDependencies(scheduler, connection, controllers, {});
    // The measurement reports no launch anywhere.
    dependencies.beaconryClient = BeaconryClient{[] { return ready(); }};
    WraithlyAppDelegate delegate(dependencies, scheduler);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &application,
                     [&delegate] { delegate.applicationWillTerminate(); });

    using Action = WraithlyFeature::Action;
    QTimer::singleShot(0, &application, [&] {
        delegate.applicationDidFinishLaunching();
        if (mode == "idle") return;
        for (int i = 0; i < count; ++i) delegate.store().send(Action::DebugAddItemButtonTapped{});
        if (mode == "shield" || mode == "resting") {
            delegate.store().send(
                Action::PowerUps{PowerUpsFeature::Action::DebugAddPowerUpButtonTapped{PowerUp::shield}});
            delegate.store().send(Action::PowerUps{PowerUpsFeature::Action::PowerUpButtonTapped{PowerUp::shield}});
        }
    });
    if (mode == "resting") {
        QTimer::singleShot(2000, &application,
                           [&delegate] { delegate.store().send(Action::InactivityTimerElapsed{}); });
    }
    const auto report = [&delegate] {
        const auto& state = delegate.store().state();
        std::printf("%d creatures, %s%s\n", state.swarm.activeCount(),
                    state.powerUps.activePowerUps.contains(PowerUp::shield) ? "shield on" : "no shield",
                    state.isInactive ? ", user idle" : "");
        std::fflush(stdout);
    };
    QTimer everySecond;
    QObject::connect(&everySecond, &QTimer::timeout, &application, report);
    everySecond.start(1000);
    QTimer::singleShot(static_cast<int>(seconds * 1000), &application, [&] {
        report();
        QCoreApplication::quit();
    });
    return QApplication::exec();
}
