#pragma once

#include <functional>

#include "Clients/URL.hpp"
#include "Runtime/Shared.hpp"
#include "Runtime/Task.hpp"

namespace wraithly {

// The application itself and its panels. Every endpoint is asynchronous; the
// live ones do their work on the main thread.
struct ApplicationClient {
    // Opens the URL with the desktop's default handler; whether that worked.
    std::function<Task<bool>(URL)> openURL;
    // Asks the application to terminate.
    std::function<Task<void>()> quit;
    // Shows the About panel.
    std::function<Task<void>()> showAbout;
    // Shows the How-to-Play panel; its "show at launch" check box reads and
    // writes the shared setting it is given.
    std::function<Task<void>(Shared<bool>)> showHowToPlay;

    // openURL answers false; the others do nothing; nothing is reported.
    static ApplicationClient testValue() {
        return ApplicationClient{
            [](URL) { return ready(false); },
            [] { return ready(); },
            [] { return ready(); },
            [](Shared<bool>) { return ready(); },
        };
    }
};

}  // namespace wraithly
