// An X server started without XFIXES, RANDR and X-Resource (XInput cannot be
// left out of Xvfb): each missing extension is reported once, with what goes
// without it, and the layers built on them still answer.
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Platform/CursorImageMonitor.hpp"
#include "Platform/DisplayLayout.hpp"
#include "Platform/X11Connection.hpp"
#include "Support/CollectedFailures.hpp"
#include "Support/X11Session.hpp"

namespace wraithly {
namespace {

TEST(MissingExtensions, EachIsReportedOnceAndTheLayersDegrade) {
    test_support::CollectedFailures collected;
    X11Connection connection;
    ASSERT_TRUE(connection.isOpen());
    X11Connection second;
    ASSERT_TRUE(second.isOpen());

    EXPECT_EQ(collected.whats(), (std::vector<std::string>{"the X server lacks the XFIXES extension",
                                                           "the X server lacks the X-Resource 1.2 extension",
                                                           "the X server lacks the RANDR 1.5 extension"}));
    for (const auto& failure : collected.failures()) EXPECT_FALSE(failure.detail.empty()) << failure.what;

    // Without XFIXES the pointer counts as visible, and the cursor layer
    // sends no request of it: xcb would close a connection that did.
    EXPECT_FALSE(test_support::serverOffersExtension("XFIXES"));
    CursorImageMonitor cursor(connection);
    EXPECT_TRUE(cursor.isPointerVisible());
    EXPECT_TRUE(connection.isOpen());
    EXPECT_EQ(readDisplayLayout(connection).displays().size(), 1u);
}

}  // namespace
}  // namespace wraithly
