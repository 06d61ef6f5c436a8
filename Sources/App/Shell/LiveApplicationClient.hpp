#pragma once

#include "Clients/ApplicationClient.hpp"
#include "Clients/CertificateClient.hpp"
#include "Runtime/Scheduler.hpp"

namespace wraithly {

// The live application client; every endpoint does its work on the main thread:
// - openURL hands the URL to the desktop's opener (true when it was handed over);
// - quit ends the event loop after the current event, whatever windows are
//   open (quitApplication; the program then terminates the usual way:
//   appWillTerminate, tray icon removed);
// - showAbout and showHowToPlay show the panels of the shared controllers.
ApplicationClient liveApplicationClient(Scheduler& scheduler);

// The live certificate client: present shows the result in the shared
// certificate controller's window, on the main thread.
CertificateClient liveCertificateClient(Scheduler& scheduler);

}  // namespace wraithly
