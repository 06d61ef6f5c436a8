#include "Platform/X11Extensions.hpp"

#include <xcb/randr.h>
#include <xcb/render.h>
#include <xcb/res.h>
#include <xcb/shape.h>
#include <xcb/shm.h>
#include <xcb/xfixes.h>
#include <xcb/xinput.h>

#include <array>
#include <optional>
#include <string_view>

#include "Platform/XcbReply.hpp"
#include "Runtime/PlatformFailures.hpp"

namespace wraithly {

namespace {

struct Version {
    unsigned int major = 0;
    unsigned int minor = 0;
};

bool atLeast(Version offered, Version wanted) {
    return offered.major > wanted.major || (offered.major == wanted.major && offered.minor >= wanted.minor);
}

// The cookie and reply types of an xcb reply reader.
template <typename Read>
struct ReplyReader;
template <typename Reply, typename Cookie>
struct ReplyReader<Reply* (*)(xcb_connection_t*, Cookie, xcb_generic_error_t**)> {
    using ReplyType = Reply;
    using CookieType = Cookie;
};

// The version in an extension's answer to its version query.
template <typename Reply>
Version answeredVersion(const Reply& reply) {
    if constexpr (requires { reply.server_major; }) {
        return {reply.server_major, reply.server_minor};
    } else {
        return {reply.major_version, reply.minor_version};
    }
}

// Reads the answer to an extension's version query sent as request number
// `sequence`; no version when the server sent an error instead.
template <auto read>
std::optional<Version> readVersion(xcb_connection_t* connection, unsigned int sequence) {
    using Reader = ReplyReader<decltype(read)>;
    XcbReply<typename Reader::ReplyType> reply(read(connection, typename Reader::CookieType{sequence}, nullptr));
    if (!reply) return std::nullopt;
    return answeredVersion(*reply);
}

// What the live clients or the overlay use of an extension: the version that
// brought it, where X11Extensions notes that the server has it, and the
// failure reported when the server lacks it, with what goes without it.
struct ExtensionLevel {
    Version version;
    bool X11Extensions::*offered = nullptr;
    std::string_view missing;
    std::string_view lost;
};

// An extension as the server names it, how its version is asked for (the
// answer is the request's number) and read, and what we use of it: a level,
// and for some a further one that came with a later version, reported only
// when the server has the first.
struct ExtensionCheck {
    std::string_view name;
    xcb_extension_t* id;
    unsigned int (*askVersion)(xcb_connection_t*);
    std::optional<Version> (*readVersion)(xcb_connection_t*, unsigned int sequence);
    ExtensionLevel level;
    ExtensionLevel further{};
};

const std::array extensionChecks{
    ExtensionCheck{"XFIXES",
                   &xcb_xfixes_id,
                   [](xcb_connection_t* c) { return xcb_xfixes_query_version(c, 5, 0).sequence; },
                   readVersion<xcb_xfixes_query_version_reply>,
                   {{1, 0},
                    &X11Extensions::xfixes,
                    "the X server lacks the XFIXES extension",
                    "the pointer's visibility and cursor image are not read, and the overlay, which could not let "
                    "clicks through, is not shown"},
                   // Regions, and with them input shapes set through XFIXES, came with version 2.
                   {{2, 0},
                    &X11Extensions::xfixesRegions,
                    "the X server offers XFIXES 1 only, without input regions",
                    "the overlay could not let clicks through, so it is not shown"}},
    ExtensionCheck{
        "XInputExtension",
        &xcb_input_id,
        [](xcb_connection_t* c) { return xcb_input_xi_query_version(c, 2, 2).sequence; },
        readVersion<xcb_input_xi_query_version_reply>,
        {{2, 2}, &X11Extensions::xinput2, "the X server lacks the XInputExtension 2.2", "key presses are not seen"}},
    ExtensionCheck{"X-Resource",
                   &xcb_res_id,
                   [](xcb_connection_t* c) { return xcb_res_query_version(c, 1, 2).sequence; },
                   readVersion<xcb_res_query_version_reply>,
                   {{1, 2},
                    &X11Extensions::resource,
                    "the X server lacks the X-Resource 1.2 extension",
                    "window owners are read from _NET_WM_PID only"}},
    ExtensionCheck{"RANDR",
                   &xcb_randr_id,
                   [](xcb_connection_t* c) { return xcb_randr_query_version(c, 1, 5).sequence; },
                   readVersion<xcb_randr_query_version_reply>,
                   {{1, 5},
                    &X11Extensions::randr,
                    "the X server lacks the RANDR 1.5 extension",
                    "the whole screen counts as one display"}},
    // Solid fills came with RENDER 0.10, filters and transforms with 0.6.
    ExtensionCheck{"RENDER",
                   &xcb_render_id,
                   [](xcb_connection_t* c) { return xcb_render_query_version(c, 0, 11).sequence; },
                   readVersion<xcb_render_query_version_reply>,
                   {{0, 10},
                    &X11Extensions::render,
                    "the X server lacks the RENDER 0.10 extension",
                    "the overlay cannot draw, so it is not shown"}},
    ExtensionCheck{"SHAPE",
                   &xcb_shape_id,
                   [](xcb_connection_t* c) { return xcb_shape_query_version(c).sequence; },
                   readVersion<xcb_shape_query_version_reply>,
                   {{1, 1},
                    &X11Extensions::shape,
                    "the X server lacks the SHAPE 1.1 extension",
                    "the overlay shows only while a compositing manager runs"}},
    // Segments passed as file descriptors came with MIT-SHM 1.2.
    ExtensionCheck{"MIT-SHM",
                   &xcb_shm_id,
                   [](xcb_connection_t* c) { return xcb_shm_query_version(c).sequence; },
                   readVersion<xcb_shm_query_version_reply>,
                   {{1, 2},
                    &X11Extensions::sharedMemory,
                    "the X server lacks the MIT-SHM 1.2 extension",
                    "the overlay's images travel through the connection instead"}},
};

// The server's data on an extension it has; null when it has none.
const xcb_query_extension_reply_t* presentExtension(xcb_connection_t* connection, xcb_extension_t* id) {
    const xcb_query_extension_reply_t* data = xcb_get_extension_data(connection, id);
    return data && data->present ? data : nullptr;
}

}  // namespace

X11Extensions queryX11Extensions(xcb_connection_t* connection) {
    for (const ExtensionCheck& check : extensionChecks) xcb_prefetch_extension_data(connection, check.id);
    // Every version query is sent before the first answer is read.
    std::array<std::optional<unsigned int>, extensionChecks.size()> versionQueries;
    for (std::size_t i = 0; i < extensionChecks.size(); ++i) {
        if (presentExtension(connection, extensionChecks[i].id)) {
            versionQueries[i] = extensionChecks[i].askVersion(connection);
        }
    }
    X11Extensions extensions;
    for (std::size_t i = 0; i < extensionChecks.size(); ++i) {
        if (!versionQueries[i]) continue;
        const ExtensionCheck& check = extensionChecks[i];
        const std::optional<Version> version = check.readVersion(connection, *versionQueries[i]);
        for (const ExtensionLevel* level : {&check.level, &check.further}) {
            if (level->offered) extensions.*level->offered = version && atLeast(*version, level->version);
        }
        const xcb_query_extension_reply_t* data = presentExtension(connection, check.id);
        extensions.numbers.push_back({check.name, data->major_opcode, data->first_error});
    }
    // The numbers that tell the extensions' events apart.
    if (const auto* xfixes = presentExtension(connection, &xcb_xfixes_id)) {
        extensions.xfixesFirstEvent = xfixes->first_event;
    }
    if (const auto* xinput = presentExtension(connection, &xcb_input_id)) {
        extensions.xinputOpcode = xinput->major_opcode;
    }
    return extensions;
}

void reportMissingX11Extensions(const X11Extensions& extensions) {
    const auto lacks = [&](const ExtensionLevel& level) { return level.offered && !(extensions.*level.offered); };
    for (const ExtensionCheck& check : extensionChecks) {
        if (lacks(check.level)) {
            reportPlatformFailure(check.level.missing, check.level.lost);
        } else if (lacks(check.further)) {
            reportPlatformFailure(check.further.missing, check.further.lost);
        }
    }
}

}  // namespace wraithly
