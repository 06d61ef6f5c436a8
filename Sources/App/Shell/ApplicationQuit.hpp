#pragma once

namespace wraithly {

// The program's one way to end on request: a termination signal and
// "Quit Wraithly" both come here. Ends the application's event loop, and every
// loop nested in it (a modal dialog's), with status 0, without asking the
// windows first: a window that refuses to close (a message box without an
// escape button) must not keep the program running. QCoreApplication emits
// aboutToQuit before the loops end, so the terminate sequence still runs once.
// Main thread only; call it while the application's event loop runs.
void quitApplication();

}  // namespace wraithly
