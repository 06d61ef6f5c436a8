/*
 * Keeps one process-wide info map in a function-local static. setInfoDictionary replaces it, and
 * the readers look up keys in it; infoString returns text only for a QString entry.
 */
#include "Beaconry/MainBundle.hpp"

namespace beaconry {

namespace {

QVariantMap& storage() {
    static QVariantMap info;
    return info;
}

}  // namespace

void MainBundle::setInfoDictionary(QVariantMap info) { storage() = std::move(info); }

const QVariantMap& MainBundle::infoDictionary() { return storage(); }

QVariant MainBundle::infoValue(const QString& key) { return storage().value(key); }

std::optional<QString> MainBundle::infoString(const QString& key) {
    const QVariant value = infoValue(key);
    // A number stored under the key gives none, not its text form. A missing key gives an invalid
    // variant and also none.
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString();
}

}  // namespace beaconry
