#pragma once

#include <source_location>
#include <string_view>

namespace wraithly {

// Stops the program on a programming error it cannot survive: prints
// "Fatal error: <message> (<file>:<line>)" on stderr and aborts. Unlike an
// issue (IssueReporter), which the running program only warns about, this
// never returns.
[[noreturn]] void fatalError(std::string_view message, std::source_location location = std::source_location::current());

}  // namespace wraithly
