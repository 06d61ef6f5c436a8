// When the program's scheduled update checks are off: the environment's rules.
#include <gtest/gtest.h>

#include <cstdlib>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "Clients/Live/ScheduledUpdateCheck.hpp"

namespace wraithly {
namespace {

TEST(ScheduledUpdateCheck, EnvironmentRules) {
    using Environment = std::map<std::string, std::string>;
    // One environment, offered to the check through a lookup function, and whether the checks must
    // then be off.
    struct Case {
        Environment environment;
        bool disabled;
    };
    // Either XCTest variable turns checks off whenever it is present, even when empty. The
    // explicit switch turns them off only on the exact value "1" under the exact upper-case name:
    // "0", "", "01", "true", padded values and a lower-case name leave checks on. The last case
    // shows that an XCTest variable wins over an explicit "0".
    const Case cases[] = {
        {{}, false},
        {{{"PATH", "/usr/bin"}}, false},
        {{{"XCTestConfigurationFilePath", ""}}, true},
        {{{"XCTestConfigurationFilePath", "/tmp/x"}}, true},
        {{{"XCInjectBundleInto", ""}}, true},
        {{{"WRAITHLY_DISABLE_SCHEDULED_UPDATES", "1"}}, true},
        {{{"WRAITHLY_DISABLE_SCHEDULED_UPDATES", "0"}}, false},
        {{{"WRAITHLY_DISABLE_SCHEDULED_UPDATES", ""}}, false},
        {{{"WRAITHLY_DISABLE_SCHEDULED_UPDATES", "01"}}, false},
        {{{"WRAITHLY_DISABLE_SCHEDULED_UPDATES", "true"}}, false},
        {{{"WRAITHLY_DISABLE_SCHEDULED_UPDATES", "yes"}}, false},
        {{{"WRAITHLY_DISABLE_SCHEDULED_UPDATES", " 1"}}, false},
        {{{"WRAITHLY_DISABLE_SCHEDULED_UPDATES", "1 "}}, false},
        {{{"wraithly_disable_scheduled_updates", "1"}}, false},
        {{{"WRAITHLY_DISABLE_SCHEDULED_UPDATES", "0"}, {"XCInjectBundleInto", "x"}}, true},
    };
    for (const Case& c : cases) {
        // The lookup returns nullopt for an absent name and the stored value, even an empty one,
        // for a present name, so the check can tell presence from emptiness.
        const bool disabled = isScheduledUpdateCheckDisabled([&](std::string_view name) -> std::optional<std::string> {
            const auto it = c.environment.find(std::string(name));
            if (it == c.environment.end()) return std::nullopt;
            return it->second;
        });
        std::string description;
        // Lists the case's variables in the failure message, so a failing case can be identified
        // among the rest.
        for (const auto& [name, value] : c.environment) description += name + "=\"" + value + "\" ";
        EXPECT_EQ(disabled, c.disabled) << description;
    }
}

TEST(ScheduledUpdateCheck, ReadsTheProcessEnvironment) {
    // The XCTest variables are cleared first so that only the switch decides. The switch is unset
    // at the end so that later tests in this process see no leftover value.
    unsetenv("XCTestConfigurationFilePath");
    unsetenv("XCInjectBundleInto");
    setenv("WRAITHLY_DISABLE_SCHEDULED_UPDATES", "1", 1);
    EXPECT_TRUE(isScheduledUpdateCheckDisabled());
    setenv("WRAITHLY_DISABLE_SCHEDULED_UPDATES", "0", 1);
    EXPECT_FALSE(isScheduledUpdateCheckDisabled());
    unsetenv("WRAITHLY_DISABLE_SCHEDULED_UPDATES");
}

}  // namespace
}  // namespace wraithly
