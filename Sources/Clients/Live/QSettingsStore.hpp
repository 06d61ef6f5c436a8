#pragma once

#include <memory>
#include <mutex>

#include <QSettings>
#include <QString>

#include "Runtime/SettingsStore.hpp"

namespace wraithly {

// The user's settings file: $XDG_CONFIG_HOME/Wraithly/Wraithly.conf (INI).
// The file keeps text only, so a value reads back as a Boolean when it is
// "true" or "false", as an integer or a number when it parses as one, and as
// text otherwise. Every write is saved at once; a file that cannot be written
// is reported once through reportPlatformFailure.
class QSettingsStore final : public SettingsStore {
public:
    QSettingsStore();
    explicit QSettingsStore(const QString& path);

    std::optional<SettingValue> value(const std::string& key) const override;
    void setValue(const std::string& key, const SettingValue& value) override;
    void remove(const std::string& key) override;

    QString fileName() const;

private:
    mutable std::mutex mutex_;
    std::unique_ptr<QSettings> settings_;
};

}  // namespace wraithly
