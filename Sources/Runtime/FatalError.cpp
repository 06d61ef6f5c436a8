/*
 * Prints the message with its source file and line to stderr, flushes it so it is not lost, then
 * aborts.
 */
#include "Runtime/FatalError.hpp"

#include <cstdio>
#include <cstdlib>

namespace wraithly {

void fatalError(std::string_view message, std::source_location location) {
    std::fprintf(stderr, "Fatal error: %.*s (%s:%u)\n", static_cast<int>(message.size()), message.data(),
                 location.file_name(), static_cast<unsigned>(location.line()));
    std::fflush(stderr);
    std::abort();
}

}  // namespace wraithly
