#include <gtest/gtest.h>

#include <string>

#include "Runtime/FatalError.hpp"

using namespace wraithly;

namespace {

// The shared fatal path (the support address uses it when its text does not
// parse) names the message and the caller's file and line, then aborts.
TEST(FatalError, PrintsMessageWithCallerLocationAndAborts) {
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    const unsigned line = __LINE__ + 1;
    EXPECT_DEATH(fatalError("not a URL: \"::\""),
                 "Fatal error: not a URL: \"::\" \\(.*FatalErrorTest\\.cpp:" + std::to_string(line) + "\\)");
}

}  // namespace
