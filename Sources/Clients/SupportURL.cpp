/*
 * Parses the support page's address once and stops the program with a fatal error when it does not
 * parse.
 */
#include "Clients/SupportURL.hpp"

#include <source_location>
#include <string>

#include "Runtime/FatalError.hpp"

namespace wraithly {
namespace {

URL parseOrDie(const char* text, std::source_location where = std::source_location::current()) {
    auto url = URL::parse(text);
    if (!url) fatalError("not a URL: \"" + std::string(text) + "\"", where);
    return *url;
}

}  // namespace

const URL& supportURL() {
    // As a function-local static, it is initialized on the first call only, and the initialization
    // is thread-safe.
    static const URL url = parseOrDie(supportURLText);
    return url;
}

}  // namespace wraithly
