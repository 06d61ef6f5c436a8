// Errors the X server sends on the program's connection: an unexpected one is
// reported once, named by its request and its error.
#include <gtest/gtest.h>

#include <xcb/render.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <string>
#include <vector>

#include "Platform/CollectedFailures.hpp"
#include "Platform/X11Connection.hpp"

namespace wraithly {
namespace {

// Waits for the server to answer every request sent so far, then drains
// what came back.
void settle(X11Connection& connection) {
    xcb_connection_t* c = connection.connection();
    connection.reply(xcb_get_input_focus_reply, xcb_get_input_focus(c));
    connection.processPendingEvents();
}

TEST(X11Errors, AnUnexpectedErrorIsReportedOnceWithItsRequestAndErrorNames) {
    struct Case {
        const char* name;
        // Sends a request about an id the connection never made.
        std::function<void(X11Connection&, std::uint32_t)> provoke;
        std::string what;
    };
    const std::vector<Case> cases{
        {"a core request without a reply",
         [](X11Connection& x, std::uint32_t id) { xcb_map_window(x.connection(), id); },
         "X request MapWindow failed with BadWindow"},
        {"a RENDER request", [](X11Connection& x, std::uint32_t id) { xcb_render_free_picture(x.connection(), id); },
         "X request RENDER FreePicture failed with BadPicture (RENDER)"},
        {"an XFIXES request", [](X11Connection& x, std::uint32_t id) { xcb_xfixes_destroy_region(x.connection(), id); },
         "X request XFIXES DestroyRegion failed with BadRegion (XFIXES)"},
        {"a request whose reply is read",
         [](X11Connection& x, std::uint32_t id) {
             x.reply(xcb_get_geometry_reply, xcb_get_geometry(x.connection(), id));
         },
         "X request GetGeometry failed with BadDrawable"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        test_support::CollectedFailures collected;
        X11Connection connection;
        ASSERT_TRUE(connection.isOpen());
        const std::uint32_t bogus = xcb_generate_id(connection.connection());
        c.provoke(connection, bogus);
        c.provoke(connection, bogus);
        settle(connection);

        ASSERT_EQ(collected.whats(), std::vector<std::string>{c.what});
        char resource[16];
        std::snprintf(resource, sizeof resource, "0x%08x", bogus);
        EXPECT_NE(collected.failures().front().detail.find(resource), std::string::npos)
            << collected.failures().front().detail;
        EXPECT_TRUE(connection.isOpen());
    }
}

}  // namespace
}  // namespace wraithly
