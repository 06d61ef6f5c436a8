#pragma once

#include <memory>
#include <optional>
#include <string>

#include "Model/SpawnFrequency.hpp"
#include "Runtime/SettingsStore.hpp"
#include "Runtime/Shared.hpp"

namespace wraithly {

// A frequency is stored as its raw value; a string that names no case (or a
// value of another type) does not decode, so the setting reads as its default.
template <>
struct SettingCodec<SpawnFrequency> {
    static std::optional<SpawnFrequency> decode(const SettingValue& value) {
        if (auto raw = std::get_if<std::string>(&value)) return spawnFrequencyFromRawValue(*raw);
        return std::nullopt;
    }
    static SettingValue encode(SpawnFrequency frequency) { return std::string(rawValue(frequency)); }
};

// The game's two persisted settings.
struct WraithlySettings {
    static constexpr const char* showHowToPlayAtLaunchKey = "showHowToPlayAtLaunch";
    static constexpr const char* spawnFrequencyKey = "spawnFrequency";
    static constexpr bool showHowToPlayAtLaunchDefault = true;
    static constexpr SpawnFrequency spawnFrequencyDefault = SpawnFrequency::possessed;

    // The store that settings made without an explicit store live in: the
    // user's settings file once the application has installed it, an
    // in-memory store before that.
    static std::shared_ptr<SettingsStore> standardStore();
    // Installs the store of the running application; call it before the
    // game's state is created.
    static void setStandardStore(std::shared_ptr<SettingsStore> store);

    static Shared<bool> showHowToPlayAtLaunch(std::shared_ptr<SettingsStore> store = standardStore()) {
        return Shared<bool>(std::move(store), showHowToPlayAtLaunchKey, showHowToPlayAtLaunchDefault);
    }
    static Shared<SpawnFrequency> spawnFrequency(std::shared_ptr<SettingsStore> store = standardStore()) {
        return Shared<SpawnFrequency>(std::move(store), spawnFrequencyKey, spawnFrequencyDefault);
    }
};

}  // namespace wraithly
