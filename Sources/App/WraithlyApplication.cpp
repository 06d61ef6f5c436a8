#include "App/WraithlyApplication.hpp"

#include <cstdio>
#include <memory>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QVariantMap>

#include "App/ApplicationIcon.hpp"
#include "App/LiveApplicationClient.hpp"
#include "App/SingleInstanceLock.hpp"
#include "App/TerminationSignals.hpp"
#include "App/WraithlyAppDelegate.hpp"
#include "Beaconry/MainBundle.hpp"
#include "Clients/Live/LiveDependencies.hpp"
#include "Clients/Live/QSettingsStore.hpp"
#include "Clients/Live/QtScheduler.hpp"
#include "Features/WraithlySettings.hpp"

namespace wraithly {

namespace {

QVariantMap infoDictionary(const AppConfiguration& configuration) {
    return QVariantMap{
        {QStringLiteral("CFBundleDisplayName"), QStringLiteral("Wraithly")},
        {QStringLiteral("CFBundleIdentifier"), QString::fromStdString(configuration.bundleIdentifier)},
        {QStringLiteral("CFBundleShortVersionString"), QString::fromStdString(configuration.marketingVersion)},
        {QStringLiteral("CFBundleVersion"), QString::fromStdString(configuration.buildVersion)},
    };
}

// The live dependencies with the application shell's own clients.
Dependencies programDependencies(QtScheduler& scheduler, const AppConfiguration& configuration) {
    Dependencies dependencies = liveDependencies(scheduler);
    dependencies.applicationClient = liveApplicationClient(scheduler);
    dependencies.certificateClient = liveCertificateClient(scheduler);
    dependencies.beaconryClient = liveBeaconryClient(scheduler, configuration.telemetry);
    return dependencies;
}

}  // namespace

int runWraithly(int& argc, char** argv, const AppConfiguration& configuration) {
    // Signals that arrive from here on wait in the pipe until the loop runs.
    TerminationSignals::install();
    const SingleInstanceLock lock;
    if (lock.outcome() == SingleInstanceLock::Outcome::heldByAnother) {
        std::fputs("Wraithly is already running.\n", stderr);
        return 0;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wraithly"));
    QApplication::setApplicationVersion(QString::fromStdString(configuration.marketingVersion));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(applicationWindowIcon());
    beaconry::MainBundle::setInfoDictionary(infoDictionary(configuration));
    WraithlySettings::setStandardStore(std::make_shared<QSettingsStore>());

    QtScheduler scheduler;
    WraithlyAppDelegate delegate(programDependencies(scheduler, configuration), scheduler);

    const TerminationSignals signalsToQuit([](int) { QCoreApplication::quit(); });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &application,
                     [&delegate] { delegate.applicationWillTerminate(); });
    QTimer::singleShot(0, &application, [&delegate] { delegate.applicationDidFinishLaunching(); });

    const int status = QApplication::exec();
    // Quitting cancelled the game's long-running effects; a cancelled effect
    // ends at its next resumption, which the scheduler posts. Let those, and
    // any short effect still running, end now (for half a second at most), so
    // that no task is left suspended when the objects it waits on go away.
    QDeadlineTimer deadline(std::chrono::milliseconds(500));
    while (delegate.store().runningEffectCount() > 0 && !deadline.hasExpired()) {
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    return status;
}

}  // namespace wraithly
