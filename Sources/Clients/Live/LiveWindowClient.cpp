/*
 * The window client's one endpoint is a coroutine that moves to the main thread, reads the display
 * layout and the window list from the X connection, and hands them, with this process's ID and the
 * given display frame, to spawnEnvironment.
 */
#include "Clients/Live/LiveWindowClient.hpp"

#include <unistd.h>

#include "Clients/Live/MainThreadHop.hpp"
#include "Platform/CurrentDisplayLayout.hpp"
#include "Platform/WindowList.hpp"
#include "Platform/X11Connection.hpp"

namespace wraithly {

namespace {

Task<SpawnEnvironment> environmentOnMainThread(Scheduler* scheduler, X11Connection* connection, Rect displayFrame) {
    co_await MainThreadHop(*scheduler);
    const DisplayLayout layout = currentDisplayLayout(*connection);
    // getpid() names this process, so that its own windows can be told apart from those of others.
    co_return spawnEnvironment(readWindowList(*connection), getpid(), layout, displayFrame);
}

}  // namespace

WindowClient liveWindowClient(Scheduler& scheduler, X11Connection& connection) {
    return WindowClient{[loop = &scheduler, x11 = &connection](Rect displayFrame) {
        return environmentOnMainThread(loop, x11, displayFrame);
    }};
}

}  // namespace wraithly
