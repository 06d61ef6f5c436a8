#pragma once

#include "Clients/ApplicationClient.hpp"
#include "Clients/CertificateClient.hpp"
#include "Runtime/Scheduler.hpp"

namespace wraithly {

class AboutPanelController;
class CertificateController;
class HowToPlayPanelController;

// The live application client; every endpoint does its work on the main thread:
// - openURL hands the URL to the desktop's opener (true when it was handed over);
// - quit ends the event loop after the current event, whatever windows are
//   open (quitApplication; the program then terminates the usual way:
//   appWillTerminate, tray icon removed);
// - showAbout and showHowToPlay show the panels of the controllers given.
// The scheduler and the controllers are borrowed and must outlive every task
// the client starts (ShellControllers states the rule for the program).
ApplicationClient liveApplicationClient(Scheduler& scheduler, AboutPanelController& about,
                                        HowToPlayPanelController& howToPlay);

// The live certificate client: present shows the result in the window of
// `certificate`, on the main thread; borrowed as above.
CertificateClient liveCertificateClient(Scheduler& scheduler, CertificateController& certificate);

}  // namespace wraithly
