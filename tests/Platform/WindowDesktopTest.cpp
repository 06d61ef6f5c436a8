// The window manager of the virtual desktop moves another desktop's client
// window to the one the user is on when asked, and leaves it there.
#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <optional>

#include "Platform/WindowDesktop.hpp"
#include "Platform/X11Connection.hpp"
#include "Platform/X11Properties.hpp"
#include "Support/X11Session.hpp"

namespace wraithly {
namespace {

using test_support::ChildProcess;
using test_support::run;
using test_support::waitUntil;

TEST(WindowDesktop, AWindowLeftOnAnotherDesktopComesToTheUsers) {
    X11Connection connection;
    ASSERT_TRUE(connection.isOpen()) << "run inside scripts/x11-session";
    const X11Atoms& atoms = connection.atoms();
    const auto currentDesktop = [&] {
        return firstProperty32(connection, connection.root(), atoms.netCurrentDesktop, XCB_ATOM_CARDINAL);
    };
    ChildProcess xmessage({"xmessage", "-name", "wraithly-desktop", "-geometry", "+300+200", "left behind"});
    const std::optional<xcb_window_t> window = test_support::waitForWindowNamed("wraithly-desktop");
    ASSERT_TRUE(window) << "xmessage never mapped";
    const auto desktopOfWindow = [&] {
        return firstProperty32(connection, *window, atoms.netWmDesktop, XCB_ATOM_CARDINAL);
    };
    ASSERT_TRUE(waitUntil([&] { return desktopOfWindow() == 0u; })) << "the window manager put it on the first";

    // The user goes to the second desktop; the window stays on the first,
    // until it is asked over. The first desktop comes back however the test ends.
    const std::unique_ptr<void, std::function<void(void*)>> back(reinterpret_cast<void*>(1), [&](void*) {
        run({"xdotool", "set_desktop", "0"});
        waitUntil([&] { return currentDesktop() == 0u; });
    });
    run({"xdotool", "set_desktop", "1"});
    ASSERT_TRUE(waitUntil([&] { return currentDesktop() == 1u; }));
    EXPECT_EQ(desktopOfWindow(), std::optional<std::uint32_t>(0));

    moveToCurrentDesktop(connection, *window);
    EXPECT_TRUE(waitUntil([&] { return desktopOfWindow() == 1u; }));
    // Asked again where it already is: it stays.
    moveToCurrentDesktop(connection, *window);
    EXPECT_EQ(desktopOfWindow(), std::optional<std::uint32_t>(1));
}

}  // namespace
}  // namespace wraithly
