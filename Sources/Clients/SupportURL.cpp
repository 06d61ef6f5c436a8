#include "Clients/SupportURL.hpp"

#include <cstdio>
#include <cstdlib>
#include <source_location>

namespace wraithly {
namespace {

URL parseOrDie(const char* text, std::source_location where = std::source_location::current()) {
    auto url = URL::parse(text);
    if (!url) {
        std::fprintf(stderr, "Fatal error: not a URL: \"%s\" (%s:%u)\n", text, where.file_name(),
                     static_cast<unsigned>(where.line()));
        std::abort();
    }
    return *url;
}

}  // namespace

const URL& supportURL() {
    static const URL url = parseOrDie(supportURLText);
    return url;
}

}  // namespace wraithly
