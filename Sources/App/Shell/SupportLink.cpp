/*
 * Parses the support address once, on first call, into an absolute URL; text that fails strict
 * parsing or is relative is printed to stderr and the program aborts.
 */
#include "App/Shell/SupportLink.hpp"

#include <cstdio>
#include <cstdlib>

#include "Clients/SupportURL.hpp"

namespace wraithly {

const QUrl& supportLink() {
    static const QUrl url = [] {
        QUrl parsed(QString::fromUtf8(supportURLText), QUrl::StrictMode);
        if (!parsed.isValid() || parsed.isRelative()) {
            std::fprintf(stderr, "Fatal error: not a URL: \"%s\" (%s:%d)\n", supportURLText, __FILE__, __LINE__);
            std::abort();
        }
        return parsed;
    }();
    return url;
}

}  // namespace wraithly
