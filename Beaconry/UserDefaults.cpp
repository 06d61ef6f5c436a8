/*
 * Stores strings by key either in a settings file or in an in-memory map. The file-backed store
 * opens a fresh SettingsFile on every call, on the path filePath() resolves at that moment, so a
 * change of the standard path takes effect on the next access. The in-memory store keeps a
 * std::map that callers can inspect.
 */
#include "Beaconry/UserDefaults.hpp"

#include <QCoreApplication>
#include <QStandardPaths>

#include "Beaconry/SettingsFile.hpp"

namespace beaconry {

namespace {

QString& standardFilePathOverride() {
    // Kept in a function-local static, built on the first call, so it is ready whatever the order
    // of static initialisation.
    static QString path;
    return path;
}

}  // namespace

void SettingsUserDefaults::setStandardFilePath(QString filePath) { standardFilePathOverride() = std::move(filePath); }

QString SettingsUserDefaults::standardFilePath() {
    // An empty override counts as none, which is how setStandardFilePath with empty text returns
    // to the default.
    if (!standardFilePathOverride().isEmpty()) return standardFilePathOverride();
    const QString configHome = QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation);
    QString application = QCoreApplication::applicationName();
    if (application.isEmpty()) application = QStringLiteral("Beaconry");
    QString folder = QCoreApplication::organizationName();
    // With no organisation name the application name serves as the folder too, so it appears both
    // as folder and as file name.
    if (folder.isEmpty()) folder = application;
    return configHome + QLatin1Char('/') + folder + QLatin1Char('/') + application + QStringLiteral(".conf");
}

QString SettingsUserDefaults::filePath() const { return filePath_.isEmpty() ? standardFilePath() : filePath_; }

std::optional<QString> SettingsUserDefaults::stringForKey(const QString& key) const {
    const QVariant value = SettingsFile(filePath()).value(key);
    // Only a value stored as a string counts; any other type under the key reads as none rather
    // than being converted.
    if (value.typeId() != QMetaType::QString) return std::nullopt;
    return value.toString();
}

void SettingsUserDefaults::setString(const QString& value, const QString& key) {
    SettingsFile(filePath()).setValue(key, value);
}

void SettingsUserDefaults::removeObject(const QString& key) {
    SettingsFile file(filePath());
    // Checking first leaves the file untouched when the key is missing.
    if (file.contains(key)) file.remove(key);
}

std::optional<QString> InMemoryUserDefaults::stringForKey(const QString& key) const {
    const auto found = values_.find(key);
    if (found == values_.end()) return std::nullopt;
    return found->second;
}

void InMemoryUserDefaults::setString(const QString& value, const QString& key) { values_[key] = value; }

void InMemoryUserDefaults::removeObject(const QString& key) { values_.erase(key); }

}  // namespace beaconry
