/*
 * Adapts a beaconry::SettingsFile to the SettingsStore interface, converting setting values to and
 * from QVariant and serializing every access through one mutex. Making a store first installs the
 * process-wide problem handler, then opens the file at the given path or at the default one. Reads
 * map the stored text back to a Boolean, an integer, a number or text, tried in that order.
 */
#include "Clients/Live/QSettingsStore.hpp"

#include <type_traits>

#include <QFileInfo>
#include <QStandardPaths>
#include <QVariant>

#include "Beaconry/SettingsFile.hpp"
#include "Runtime/PlatformFailures.hpp"

namespace wraithly {
namespace {

// The user's generic config directory, with the program's folder and file name appended.
QString defaultPath() {
    return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation) +
           QStringLiteral("/Wraithly/Wraithly.conf");
}

// Problems with settings files, whoever meets them, are platform failures.
void reportSettingsFileProblems() {
    // The handler is process-wide, so each store made sets the same handler again.
    beaconry::SettingsFile::setProblemHandler([](const beaconry::SettingsFileProblem& problem) {
        reportPlatformFailure(problem.what.toStdString(), problem.detail.toStdString());
    });
}

// Text goes in as a QString and 64-bit integers as qlonglong; every other alternative goes into
// QVariant as it is.
QVariant toVariant(const SettingValue& value) {
    return std::visit(
        [](const auto& v) {
            using V = std::decay_t<decltype(v)>;
            if constexpr (std::is_same_v<V, std::string>) {
                return QVariant(QString::fromStdString(v));
            } else if constexpr (std::is_same_v<V, std::int64_t>) {
                return QVariant(static_cast<qlonglong>(v));
            } else {
                return QVariant(v);
            }
        },
        value);
}

}  // namespace

QSettingsStore::QSettingsStore() : QSettingsStore(defaultPath()) {}

QSettingsStore::QSettingsStore(const QString& path) {
    // The handler is set before the file is opened, so problems met while opening it are reported
    // too.
    reportSettingsFileProblems();
    file_ = std::make_unique<beaconry::SettingsFile>(path);
}

QSettingsStore::~QSettingsStore() = default;

QString QSettingsStore::fileName() const { return QFileInfo(file_->path()).absoluteFilePath(); }

std::optional<SettingValue> QSettingsStore::value(const std::string& key) const {
    std::lock_guard lock(mutex_);
    const QVariant stored = file_->value(QString::fromStdString(key));
    // An invalid variant means the key is absent.
    if (!stored.isValid()) return std::nullopt;
    if (stored.typeId() == QMetaType::Bool) return SettingValue(stored.toBool());
    const QString text = stored.toString();
    if (text == QLatin1String("true")) return SettingValue(true);
    if (text == QLatin1String("false")) return SettingValue(false);
    // Integers are tried before doubles: "3" reads as the integer 3 and "3.5" as the number 3.5,
    // while "abc" fails both and stays text.
    bool ok = false;
    const qlonglong integer = text.toLongLong(&ok);
    if (ok) return SettingValue(static_cast<std::int64_t>(integer));
    const double number = text.toDouble(&ok);
    if (ok) return SettingValue(number);
    return SettingValue(text.toStdString());
}

void QSettingsStore::setValue(const std::string& key, const SettingValue& value) {
    std::lock_guard lock(mutex_);
    file_->setValue(QString::fromStdString(key), toVariant(value));
}

void QSettingsStore::remove(const std::string& key) {
    std::lock_guard lock(mutex_);
    file_->remove(QString::fromStdString(key));
}

}  // namespace wraithly
