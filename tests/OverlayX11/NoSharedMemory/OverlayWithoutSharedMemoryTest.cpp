#include <gtest/gtest.h>

#include <algorithm>
#include <string>

#include "Overlay/OverlayController.hpp"
#include "Overlay/XRender/XRenderContext.hpp"
#include "OverlayX11/OverlayX11Support.hpp"
#include "Support/CollectedFailures.hpp"

namespace wraithly {
namespace {

using namespace overlay_test;

// The X server runs without MIT-SHM: that is said once, and the overlay's
// pictures (creatures, and the aura, which goes through the image upload)
// still reach the screen through the connection.
TEST(OverlayWithoutSharedMemory, IsReportedOnceAndThePictureStillReachesTheScreen) {
    run({"xsetroot", "-solid", "#707070"});
    test_support::CollectedFailures collected;
    X11Connection connection;
    ASSERT_TRUE(connection.isOpen());
    X11Connection second;
    const std::string what = "the X server lacks the MIT-SHM 1.2 extension";
    const auto failures = collected.failures();
    ASSERT_EQ(std::count_if(failures.begin(), failures.end(), [&](const auto& f) { return f.what == what; }), 1);
    for (const auto& failure : failures) {
        if (failure.what == what) {
            EXPECT_NE(failure.detail.find("through the connection"), std::string::npos);
        }
    }
    {
        const XRenderContext context(connection);
        EXPECT_EQ(sharedMemorySegmentsOf(connection), 0) << "no segment is shared with the X server";
    }

    OverlayController controller(connection);
    controller.start();
    X11Connection queries;
    EXPECT_FALSE(overlayWindows(queries, connection).empty());
    // Pointer and creature at root (600, 400) and (1300, 300); y is up from the bottom in the game.
    controller.render(shieldAt({600, 680}, 10, true, {{1300, 780}}));
    QImage shot;
    EXPECT_TRUE(waitUntil(
        [&] {
            shot = screenshot(QStringLiteral("x11-without-shared-memory"));
            return greenPixels(shot, 600, 400, 140) > 500 && colourfulPixels(shot, 1300, 300, 16) > 150;
        },
        20s));
    for (const auto& failure : collected.failures()) {
        EXPECT_EQ(failure.what.rfind("X request", 0), std::string::npos) << failure.what << ": " << failure.detail;
    }
}

}  // namespace
}  // namespace wraithly
