// The overlay on X servers without an extension it cannot do without (each
// case runs in a desktop started without that extension, and without a
// compositor, which needs both): the missing extension is reported once,
// with what the overlay does, and no window is made that would show black or
// swallow clicks.
#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "Overlay/OverlayController.hpp"
#include "OverlayX11/OverlayX11Support.hpp"
#include "Support/CollectedFailures.hpp"

namespace wraithly {
namespace {

using namespace overlay_test;

// Top-level windows named as the overlay names its windows, as another
// client sees them.
int overlayWindowsOnScreen(X11Connection& queries) {
    int count = 0;
    xcb_connection_t* c = queries.connection();
    for (xcb_window_t window : stackingOrder(queries)) {
        XcbReply<xcb_get_property_reply_t> name(xcb_get_property_reply(
            c, xcb_get_property(c, 0, window, XCB_ATOM_WM_NAME, XCB_ATOM_STRING, 0, 64), nullptr));
        if (!name) continue;
        const std::string text(static_cast<const char*>(xcb_get_property_value(name.get())),
                               static_cast<std::size_t>(xcb_get_property_value_length(name.get())));
        count += text == "Wraithly Overlay";
    }
    return count;
}

void expectReportedOnceAndNoWindow(const std::string& what, const std::string& consequence) {
    test_support::CollectedFailures collected;
    X11Connection connection;
    ASSERT_TRUE(connection.isOpen());
    X11Connection second;  // the same failure again: not said twice

    const auto failures = collected.failures();
    const auto reported = std::count_if(failures.begin(), failures.end(),
                                        [&](const PlatformFailure& failure) { return failure.what == what; });
    EXPECT_EQ(reported, 1) << what;
    for (const PlatformFailure& failure : failures) {
        if (failure.what == what) {
            EXPECT_NE(failure.detail.find(consequence), std::string::npos) << failure.detail;
        }
    }

    OverlayController controller(connection);
    controller.start();
    controller.render(creaturesAt({{500, 500}, {1200, 300}}));
    runEventLoop(300ms);
    connection.reply(xcb_get_input_focus_reply, xcb_get_input_focus(connection.connection()));
    connection.processPendingEvents();

    EXPECT_TRUE(connection.isOpen()) << "the connection survives";
    X11Connection queries;
    EXPECT_TRUE(overlayWindows(queries, connection).empty());
    EXPECT_EQ(overlayWindowsOnScreen(queries), 0);
    for (const PlatformFailure& failure : collected.failures()) {
        EXPECT_EQ(failure.what.rfind("X request", 0), std::string::npos) << failure.what << ": " << failure.detail;
        EXPECT_NE(failure.what, "the connection to the X server broke");
    }
}

TEST(OverlayWithoutRender, SaysItCannotDrawAndMakesNoWindow) {
    expectReportedOnceAndNoWindow("the X server lacks the RENDER 0.10 extension", "the overlay cannot draw");
}

TEST(OverlayWithoutXFixes, SaysClicksCouldNotPassAndMakesNoWindow) {
    expectReportedOnceAndNoWindow("the X server lacks the XFIXES extension", "could not let clicks through");
}

}  // namespace
}  // namespace wraithly
