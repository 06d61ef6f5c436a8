#pragma once

// The shell room: WraithlyApplication (entry and run order: HomeFolder, TerminationSignals,
// DisplayCheck, SingleInstanceLock, AppConfiguration), WraithlyAppDelegate (the WraithlyStore,
// from Features), ShellControllers and ProgramDependencies (who owns what; the dependency record,
// with the shell's clients LiveApplicationClient and LiveOverlayClient), ApplicationQuit,
// UpdatePrompt. A frame passes through: WraithlyAppDelegate's WraithlyStore (the frame tick's
// effect) → the overlay client that ProgramDependencies put in the record, LiveOverlayClient (on to
// the main thread) → ShellControllers' OverlayController, and on in Overlay/.

#include "App/Shell/AppConfiguration.hpp"

namespace wraithly {

// The whole program: one instance per user session (a second one says so and
// ends at once), a windowless application named "Wraithly" that keeps running
// when its last window closes, the store with the live dependencies, the
// launch sequence once the event loop runs, and the terminate sequence when
// the loop ends (menu, SIGTERM, SIGINT, SIGHUP, the session ending), whatever
// windows are open. SIGPIPE does not end it. Answers the exit status: 1 when
// the X display cannot be opened (said in one line on stderr), else 0.
int runWraithly(int& argc, char** argv, const AppConfiguration& configuration);

}  // namespace wraithly
