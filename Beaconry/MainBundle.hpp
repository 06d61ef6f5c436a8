#pragma once

#include <optional>

#include <QString>
#include <QVariant>
#include <QVariantMap>

namespace beaconry {

// The running application's information-property-list values, such as
// "CFBundleIdentifier", "CFBundleShortVersionString", "CFBundleVersion" and
// "BeaconryTestMode". Linux has no application bundle: the application hands
// them in once at start-up, usually from values fixed by its build. Until it
// does, every key is missing. Main thread only.
class MainBundle {
public:
    static void setInfoDictionary(QVariantMap info);
    static const QVariantMap& infoDictionary();
    // The value under `key`, or an invalid variant when there is none.
    static QVariant infoValue(const QString& key);
    // The value under `key` when it is a string, else none.
    static std::optional<QString> infoString(const QString& key);
};

}  // namespace beaconry
