#pragma once

#include <cstdint>
#include <map>
#include <memory>
#include <mutex>
#include <optional>
#include <string>
#include <variant>

namespace wraithly {

// One stored setting value, as the settings file keeps it.
using SettingValue = std::variant<bool, std::int64_t, double, std::string>;

// Where persisted settings live. The live store is the user's settings file;
// tests use the in-memory one.
class SettingsStore {
public:
    virtual ~SettingsStore() = default;
    virtual std::optional<SettingValue> value(const std::string& key) const = 0;
    virtual void setValue(const std::string& key, const SettingValue& value) = 0;
    virtual void remove(const std::string& key) = 0;
};

class InMemorySettingsStore final : public SettingsStore {
public:
    std::optional<SettingValue> value(const std::string& key) const override {
        std::lock_guard lock(mutex_);
        auto found = values_.find(key);
        if (found == values_.end()) return std::nullopt;
        return found->second;
    }
    void setValue(const std::string& key, const SettingValue& value) override {
        std::lock_guard lock(mutex_);
        values_[key] = value;
    }
    void remove(const std::string& key) override {
        std::lock_guard lock(mutex_);
        values_.erase(key);
    }

private:
    mutable std::mutex mutex_;
    std::map<std::string, SettingValue> values_;
};

}  // namespace wraithly
