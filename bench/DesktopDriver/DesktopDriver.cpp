// The real application object, driven for bench/desktop-cpu: the program's
// store with its live dependencies, tray item and overlay, launched as the
// program launches. After the launch it fills the swarm through the debug
// spawn action (64 creatures), and takes the shield when asked, then runs for
// the given seconds. Prints the number of creatures and whether the shield is
// on once a second (the measuring script reads the last line), and once more
// at the end.
//
//   bench_desktop_driver idle|swarm|shield seconds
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
    if (argc != 3 ||
        (std::strcmp(argv[1], "idle") && std::strcmp(argv[1], "swarm") && std::strcmp(argv[1], "shield"))) {
        std::fprintf(stderr, "usage: bench_desktop_driver idle|swarm|shield seconds\n");
        return 2;
    }
    const std::string mode = argv[1];
    const double seconds = std::atof(argv[2]);

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wraithly"));
    QApplication::setQuitOnLastWindowClosed(false);
    WraithlySettings::setStandardStore(std::make_shared<QSettingsStore>());

    QtScheduler scheduler;
    ShellControllers controllers(X11Connection::shared());
    Dependencies dependencies = programDependencies(scheduler, controllers, {});
    // The measurement reports no launch anywhere.
    dependencies.beaconryClient = BeaconryClient{[] { return ready(); }};
    WraithlyAppDelegate delegate(dependencies, scheduler);
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &application,
                     [&delegate] { delegate.applicationWillTerminate(); });

    using Action = WraithlyFeature::Action;
    QTimer::singleShot(0, &application, [&] {
        delegate.applicationDidFinishLaunching();
        if (mode == "idle") return;
        for (int i = 0; i < 64; ++i) delegate.store().send(Action::DebugAddItemButtonTapped{});
        if (mode == "shield") {
            delegate.store().send(
                Action::PowerUps{PowerUpsFeature::Action::DebugAddPowerUpButtonTapped{PowerUp::shield}});
            delegate.store().send(Action::PowerUps{PowerUpsFeature::Action::PowerUpButtonTapped{PowerUp::shield}});
        }
    });
    const auto report = [&delegate] {
        std::printf(
            "%d creatures, %s\n", delegate.store().state().swarm.activeCount(),
            delegate.store().state().powerUps.activePowerUps.contains(PowerUp::shield) ? "shield on" : "no shield");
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
