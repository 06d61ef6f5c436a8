#pragma once

#include <memory>
#include <mutex>

#include <QString>

#include "Runtime/SettingsStore.hpp"

namespace beaconry {
class SettingsFile;
}

namespace wraithly {

// The user's settings file: $XDG_CONFIG_HOME/Wraithly/Wraithly.conf (INI).
// The file keeps text only, so a value reads back as a Boolean when it is
// "true" or "false", as an integer or a number when it parses as one, and as
// text otherwise. Every write is saved at once, through beaconry::SettingsFile
// (the telemetry library keeps its installation token in the same file): when
// the file cannot be saved, or its lock file cannot be taken within half a
// second, the value is kept in memory for the rest of the run and saved with a
// later write. A file that cannot be written, and one that cannot be read as
// INI, are reported once through reportPlatformFailure; from the first store
// made on, that covers the problems that the telemetry library meets with its
// settings files too. Safe from any thread.
class QSettingsStore final : public SettingsStore {
public:
    QSettingsStore();
    explicit QSettingsStore(const QString& path);
    ~QSettingsStore() override;

    std::optional<SettingValue> value(const std::string& key) const override;
    void setValue(const std::string& key, const SettingValue& value) override;
    void remove(const std::string& key) override;

    // The absolute file name.
    QString fileName() const;

private:
    mutable std::mutex mutex_;
    std::unique_ptr<beaconry::SettingsFile> file_;
};

}  // namespace wraithly
