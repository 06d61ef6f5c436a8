#include "Clients/Live/QSettingsStore.hpp"

#include <QDir>
#include <QStandardPaths>

#include "Runtime/PlatformFailures.hpp"

namespace wraithly {
namespace {

// Saves the settings to their file and reports a file that could not be
// written (or read back as INI).
void save(QSettings& settings) {
    settings.sync();
    const QSettings::Status status = settings.status();
    if (status == QSettings::NoError) return;
    const char* why =
        status == QSettings::AccessError ? "the file or its folder cannot be written" : "the file is not valid INI";
    reportPlatformFailure("cannot write the settings file " + settings.fileName().toStdString(), why);
}

QString defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Wraithly/Wraithly.conf");
}

}  // namespace

QSettingsStore::QSettingsStore() : QSettingsStore(defaultPath()) {}

QSettingsStore::QSettingsStore(const QString& path)
    : settings_(std::make_unique<QSettings>(path, QSettings::IniFormat)) {}

QString QSettingsStore::fileName() const { return settings_->fileName(); }

std::optional<SettingValue> QSettingsStore::value(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const QVariant stored = settings_->value(QString::fromStdString(key));
    if (!stored.isValid()) return std::nullopt;
    if (stored.typeId() == QMetaType::Bool) return SettingValue(stored.toBool());
    const QString text = stored.toString();
    if (text == QLatin1String("true")) return SettingValue(true);
    if (text == QLatin1String("false")) return SettingValue(false);
    bool ok = false;
    const qlonglong integer = text.toLongLong(&ok);
    if (ok) return SettingValue(static_cast<std::int64_t>(integer));
    const double number = text.toDouble(&ok);
    if (ok) return SettingValue(number);
    return SettingValue(text.toStdString());
}

void QSettingsStore::setValue(const std::string& key, const SettingValue& value) {
    std::lock_guard lock(mutex_);
    const QString name = QString::fromStdString(key);
    std::visit(
        [&](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string>) {
                settings_->setValue(name, QString::fromStdString(v));
            } else if constexpr (std::is_same_v<V, std::int64_t>) {
                settings_->setValue(name, static_cast<qlonglong>(v));
            } else {
                settings_->setValue(name, v);
            }
        },
        value);
    save(*settings_);
}

void QSettingsStore::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    settings_->remove(QString::fromStdString(key));
    save(*settings_);
}

}  // namespace wraithly
