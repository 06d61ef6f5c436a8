// Without $HOME, the settings go to the account's home folder, not to the
// root of the file system.
#include <gtest/gtest.h>

#include <pwd.h>
#include <unistd.h>

#include <QByteArray>
#include <QString>

#include "App/Shell/HomeFolder.hpp"
#include "Clients/Live/QSettingsStore.hpp"

namespace wraithly {
namespace {

// Sets (none: unsets) an environment variable while it lives.
class Environment {
public:
    Environment(const char* name, const char* value)
        : name_(name), saved_(qgetenv(name)), wasSet_(qEnvironmentVariableIsSet(name)) {
        if (value) {
            qputenv(name, value);
        } else {
            qunsetenv(name);
        }
    }
    ~Environment() {
        if (wasSet_) {
            qputenv(name_, saved_);
        } else {
            qunsetenv(name_);
        }
    }
    Environment(const Environment&) = delete;
    Environment& operator=(const Environment&) = delete;

private:
    const char* name_;
    QByteArray saved_;
    bool wasSet_;
};

TEST(HomeFolder, AnUnsetOrEmptyHomeIsTheAccountsAndASetOneStays) {
    const passwd* account = ::getpwuid(::getuid());
    ASSERT_NE(account, nullptr);
    const QString accountHome = QString::fromLocal8Bit(account->pw_dir);
    const Environment noConfigHome("XDG_CONFIG_HOME", nullptr);
    for (const char* home : {static_cast<const char*>(nullptr), ""}) {
        SCOPED_TRACE(home ? "HOME empty" : "HOME unset");
        const Environment environment("HOME", home);
        useAccountHomeWhenUnset();
        EXPECT_EQ(qgetenv("HOME"), account->pw_dir);
        // Only read, never written here.
        EXPECT_EQ(QSettingsStore().fileName(), accountHome + QStringLiteral("/.config/Wraithly/Wraithly.conf"));
    }
    const Environment environment("HOME", "/somewhere/else");
    useAccountHomeWhenUnset();
    EXPECT_EQ(qgetenv("HOME"), "/somewhere/else");
}

}  // namespace
}  // namespace wraithly
