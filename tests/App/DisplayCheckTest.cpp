// The display is checked before Qt starts: a missing or unreachable one is
// named, with the reason, in the words the program reports it with. (An
// open display, and the program's one line and status 1: tests/Program.)
#include <gtest/gtest.h>

#include "App/Shell/DisplayCheck.hpp"

namespace wraithly {
namespace {

TEST(DisplayCheck, NamesTheDisplayAndWhyItCannotBeOpened) {
    struct Case {
        const char* display;
        const char* what;
        const char* detail;
    };
    const Case cases[] = {
        {nullptr, "cannot open display", "DISPLAY is not set"},
        {"", "cannot open display", "DISPLAY is not set"},
        {":99999", "cannot open display \":99999\"", "no X server can be reached there, or it refused the connection"},
        {"no display here", "cannot open display \"no display here\"", "this is not a display name"},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.display ? c.display : "(none)");
        const auto failure = displayOpenFailure(c.display);
        ASSERT_TRUE(failure);
        EXPECT_EQ(failure->what, c.what);
        EXPECT_EQ(failure->detail, c.detail);
    }
}

}  // namespace
}  // namespace wraithly
