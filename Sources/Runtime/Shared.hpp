#pragma once

#include <memory>
#include <optional>
#include <string>
#include <utility>

#include "Runtime/SettingsStore.hpp"

namespace wraithly {

// How a type is kept in the settings store. Types with a raw string value
// specialise this; a stored value that does not decode reads as the default.
template <class T>
struct SettingCodec;

template <>
struct SettingCodec<bool> {
    static std::optional<bool> decode(const SettingValue& value) {
        if (auto b = std::get_if<bool>(&value)) return *b;
        return std::nullopt;
    }
    static SettingValue encode(bool value) { return value; }
};

template <>
struct SettingCodec<std::string> {
    static std::optional<std::string> decode(const SettingValue& value) {
        if (auto s = std::get_if<std::string>(&value)) return *s;
        return std::nullopt;
    }
    static SettingValue encode(const std::string& value) { return value; }
};

// A reference to one keyed, persisted value with a default. Copies share the
// value; a write is stored at once; a missing value, a value of the wrong
// type or one that does not decode reads as the default. Two shared values
// compare by their current values.
template <class T>
class Shared {
public:
    Shared(std::shared_ptr<SettingsStore> store, std::string key, T defaultValue)
        : store_(std::move(store)), key_(std::move(key)), default_(std::move(defaultValue)) {}

    T get() const {
        if (auto stored = store_->value(key_)) {
            if (auto decoded = SettingCodec<T>::decode(*stored)) return *decoded;
        }
        return default_;
    }
    void set(const T& value) { store_->setValue(key_, SettingCodec<T>::encode(value)); }

    const std::string& key() const { return key_; }
    const std::shared_ptr<SettingsStore>& store() const { return store_; }

    friend bool operator==(const Shared& a, const Shared& b) { return a.get() == b.get(); }

private:
    std::shared_ptr<SettingsStore> store_;
    std::string key_;
    T default_;
};

}  // namespace wraithly
