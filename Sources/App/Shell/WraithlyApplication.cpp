#include "App/Shell/WraithlyApplication.hpp"

#include <cstdio>
#include <cstdlib>
#include <memory>

#include <QApplication>
#include <QDeadlineTimer>
#include <QTimer>
#include <QVariantMap>

#include "App/Shell/ApplicationQuit.hpp"
#include "App/Shell/DisplayCheck.hpp"
#include "App/Shell/HomeFolder.hpp"
#include "App/Shell/ProgramDependencies.hpp"
#include "App/Shell/ShellControllers.hpp"
#include "App/Shell/SingleInstanceLock.hpp"
#include "App/Shell/TerminationSignals.hpp"
#include "App/Shell/WraithlyAppDelegate.hpp"
#include "App/Style/ApplicationIcon.hpp"
#include "Beaconry/MainBundle.hpp"
#include "Beaconry/SettingsFile.hpp"
#include "Clients/Live/QSettingsStore.hpp"
#include "Clients/Live/QtScheduler.hpp"
#include "Features/WraithlySettings.hpp"
#include "Platform/X11Connection.hpp"
#include "Runtime/PlatformFailures.hpp"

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

}  // namespace

int runWraithly(int& argc, char** argv, const AppConfiguration& configuration) {
    useAccountHomeWhenUnset();
    // A report to a stderr whose reader has gone is dropped, not fatal.
    TerminationSignals::ignoreBrokenPipes();
    // Signals that arrive from here on wait in the pipe until the loop runs.
    TerminationSignals::install();
    // Qt aborts when it cannot open the display: say why in one line instead.
    if (const auto failure = displayOpenFailure(std::getenv("DISPLAY"))) {
        reportPlatformFailure(failure->what, failure->detail);
        return 1;
    }
    const SingleInstanceLock lock;
    if (lock.outcome() == SingleInstanceLock::Outcome::heldByAnother) {
        std::fputs("Wraithly is already running.\n", stderr);
        return 0;
    }

    QApplication application(argc, argv);
    QApplication::setApplicationName(QStringLiteral("Wraithly"));
    QApplication::setApplicationVersion(QString::fromStdString(configuration.marketingVersion));
    // The installed desktop entry is named after the bundle identifier.
    QGuiApplication::setDesktopFileName(QString::fromStdString(configuration.bundleIdentifier));
    QApplication::setQuitOnLastWindowClosed(false);
    QApplication::setWindowIcon(applicationWindowIcon());
    beaconry::MainBundle::setInfoDictionary(infoDictionary(configuration));
    WraithlySettings::setStandardStore(std::make_shared<QSettingsStore>());

    // The program's one connection to the X server, handed to every layer
    // that talks to it; it outlives them all.
    X11Connection connection;
    QtScheduler scheduler;
    // Made after the application and before the store, gone after the store
    // and before the application (the rule in ShellControllers.hpp).
    ShellControllers controllers(connection);
    WraithlyAppDelegate delegate(programDependencies(scheduler, connection, controllers, configuration.telemetry),
                                 scheduler);

    const TerminationSignals signalsToQuit([](int) { quitApplication(); });
    QObject::connect(&application, &QCoreApplication::aboutToQuit, &application,
                     [&delegate] { delegate.applicationWillTerminate(); });
    QTimer::singleShot(0, &application, [&delegate] { delegate.applicationDidFinishLaunching(); });

    const int status = QApplication::exec();
    // Quitting cancelled the game's long-running effects; the live clients'
    // own tasks (the cursor polls) are cancelled here. A cancelled task ends
    // at its next resumption, which the scheduler posts. Let those, and any
    // short effect still running, end now (for half a second at most), so
    // that no task is left suspended when the objects it waits on go away.
    TaskGroup& backgroundTasks = scheduler.backgroundTasks();
    QDeadlineTimer deadline(std::chrono::milliseconds(500));
    while (!deadline.hasExpired()) {
        backgroundTasks.cancelAll();  // also any that a last effect started
        if (delegate.store().runningEffectCount() == 0 && backgroundTasks.runningCount() == 0) break;
        QCoreApplication::processEvents(QEventLoop::AllEvents, 10);
    }
    // Settings changed while their file's lock could not be taken: one more try.
    beaconry::SettingsFile::saveUnsavedChanges();
    return status;
}

}  // namespace wraithly
