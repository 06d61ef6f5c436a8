// The program's entry point: the values this build fixes, then the program.
#include "App/Shell/WraithlyApplication.hpp"
#include "BuildConfiguration.hpp"

int main(int argc, char** argv) {
    const wraithly::AppConfiguration configuration{
        .bundleIdentifier = WRAITHLY_BUNDLE_IDENTIFIER,
        .marketingVersion = WRAITHLY_MARKETING_VERSION,
        .buildVersion = WRAITHLY_BUILD_VERSION,
        .telemetry = {.baseURLText = WRAITHLY_TELEMETRY_BASE_URL, .itemIDText = WRAITHLY_TELEMETRY_ITEM_ID},
    };
    return wraithly::runWraithly(argc, argv, configuration);
}
