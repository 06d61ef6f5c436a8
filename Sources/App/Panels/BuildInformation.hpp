#pragma once

#include <QVariantMap>

namespace wraithly {

// The application's information dictionary, filled in by the build: the keys
// "CFBundleDisplayName", "CFBundleShortVersionString", "CFBundleVersion" and
// "NSHumanReadableCopyright", each with the value the build was configured with.
struct BuildInformation {
    // The dictionary as the build wrote it (JSON text).
    static const char* json();
    // The same dictionary, parsed once on first use. A text that does not
    // parse as a JSON object gives an empty dictionary.
    static const QVariantMap& dictionary();
    // Parses a dictionary text; values keep their JSON types.
    static QVariantMap parse(const char* json);
};

}  // namespace wraithly
