// Errors the X server sends on the program's connection: an unexpected one is
// reported once, named by its request and its error; an expected one not at all.
#include <gtest/gtest.h>

#include <xcb/render.h>
#include <xcb/xcb.h>
#include <xcb/xfixes.h>

#include <algorithm>
#include <cstdio>
#include <functional>
#include <optional>
#include <string>
#include <vector>

#include "Support/CollectedFailures.hpp"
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

// The picture format of the screen's own visual.
xcb_render_pictformat_t rootVisualFormat(X11Connection& connection) {
    xcb_connection_t* c = connection.connection();
    XcbReply<xcb_render_query_pict_formats_reply_t> formats =
        connection.reply(xcb_render_query_pict_formats_reply, xcb_render_query_pict_formats(c));
    if (!formats) return XCB_NONE;
    for (auto screen = xcb_render_query_pict_formats_screens_iterator(formats.get()); screen.rem;
         xcb_render_pictscreen_next(&screen)) {
        for (auto depth = xcb_render_pictscreen_depths_iterator(screen.data); depth.rem;
             xcb_render_pictdepth_next(&depth)) {
            for (auto visual = xcb_render_pictdepth_visuals_iterator(depth.data); visual.rem;
                 xcb_render_pictvisual_next(&visual)) {
                if (visual.data->visual == connection.screen()->root_visual) return visual.data->format;
            }
        }
    }
    return XCB_NONE;
}

TEST(X11Errors, ErrorsNamingOurResourcesThatAnotherClientDestroyedAreExpectedWhileMarked) {
    test_support::CollectedFailures collected;
    X11Connection connection;
    X11Connection other;
    ASSERT_TRUE(connection.isOpen() && other.isOpen());
    xcb_connection_t* c = connection.connection();

    // A window of ours that tells of its end, and a picture made on it.
    const xcb_window_t window = xcb_generate_id(c);
    const std::uint32_t mask[] = {XCB_EVENT_MASK_STRUCTURE_NOTIFY};
    xcb_create_window(c, XCB_COPY_FROM_PARENT, window, connection.root(), 0, 0, 40, 40, 0,
                      XCB_WINDOW_CLASS_INPUT_OUTPUT, XCB_COPY_FROM_PARENT, XCB_CW_EVENT_MASK, mask);
    const xcb_render_picture_t picture = xcb_generate_id(c);
    xcb_render_create_picture(c, picture, window, rootVisualFormat(connection), 0, nullptr);
    std::optional<unsigned int> destroyedAfter;
    const X11Connection::HandlerID handler = connection.addEventHandler([&](const xcb_generic_event_t& event) {
        if ((event.response_type & 0x7f) == XCB_DESTROY_NOTIFY) destroyedAfter = event.full_sequence;
    });
    settle(connection);

    // Another client destroys it; the server frees the picture with it.
    xcb_destroy_window(other.connection(), window);
    settle(other);
    settle(connection);
    connection.removeEventHandler(handler);
    ASSERT_TRUE(destroyedAfter);

    const std::uint32_t unrelated = xcb_generate_id(c);
    // Drawn before the loss was noticed: its error is on its way.
    xcb_render_fill_rectangles(c, XCB_RENDER_PICT_OP_SRC, picture, {0, 0, 0, 0xffff}, 0, nullptr);
    {
        const X11ExpectedErrors lost(connection, ExpectedX11Errors::destroyedResource, {window, picture},
                                     *destroyedAfter);
        xcb_map_window(c, window);
        xcb_render_free_picture(c, picture);
        xcb_destroy_window(c, window);
        xcb_unmap_window(c, unrelated);
        settle(connection);
    }
    EXPECT_EQ(collected.whats(), std::vector<std::string>{"X request UnmapWindow failed with BadWindow"})
        << "only the error naming a resource that was not marked";

    // Once the mark is gone, an error naming them is reported again.
    xcb_map_window(c, window);
    settle(connection);
    EXPECT_EQ(collected.whats(), (std::vector<std::string>{"X request UnmapWindow failed with BadWindow",
                                                           "X request MapWindow failed with BadWindow"}));
}

}  // namespace
}  // namespace wraithly
