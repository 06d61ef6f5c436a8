/*
 * Keeps the process-wide settings store behind a mutex; it starts as an in-memory store, and
 * readers get a shared_ptr copy that stays usable after a replacement.
 */
#include "Features/WraithlySettings.hpp"

#include <mutex>

namespace wraithly {

namespace {
std::mutex storeMutex;
std::shared_ptr<SettingsStore>& installedStore() {
    static std::shared_ptr<SettingsStore> store = std::make_shared<InMemorySettingsStore>();
    return store;
}
}  // namespace

std::shared_ptr<SettingsStore> WraithlySettings::standardStore() {
    std::lock_guard lock(storeMutex);
    return installedStore();
}

void WraithlySettings::setStandardStore(std::shared_ptr<SettingsStore> store) {
    std::lock_guard lock(storeMutex);
    // A null store is ignored and the current one is kept.
    if (store) installedStore() = std::move(store);
}

}  // namespace wraithly
