#pragma once

#include <map>
#include <memory>
#include <optional>

#include <QString>

namespace beaconry {

// A persistent store of strings by key, standing in for the platform's
// user-defaults store. Main thread only.
class UserDefaults {
public:
    virtual ~UserDefaults() = default;
    // The string stored under `key`, or none.
    virtual std::optional<QString> stringForKey(const QString& key) const = 0;
    virtual void setString(const QString& value, const QString& key) = 0;
    virtual void removeObject(const QString& key) = 0;
};

// Strings kept in an INI file through SettingsFile. Every write reaches the
// file at once, unless its lock file cannot be taken within half a second: the
// string is then kept in memory for the rest of the process (and saved with a
// later write), and the problem goes to SettingsFile's handler. Reading never
// writes, and removing a missing key leaves the file alone.
class SettingsUserDefaults final : public UserDefaults {
public:
    // The application's own settings file, resolved at every access: the one
    // set with setStandardFilePath(), else
    // $XDG_CONFIG_HOME/<organisation, else application name>/<application name>.conf
    // ($XDG_CONFIG_HOME defaults to ~/.config).
    SettingsUserDefaults() = default;
    // A settings file of the caller's choice.
    explicit SettingsUserDefaults(QString filePath) : filePath_(std::move(filePath)) {}

    static QString standardFilePath();
    // Makes `filePath` the application's settings file; an empty text returns
    // to the default. For applications that keep their settings elsewhere.
    static void setStandardFilePath(QString filePath);
    QString filePath() const;

    std::optional<QString> stringForKey(const QString& key) const override;
    void setString(const QString& value, const QString& key) override;
    void removeObject(const QString& key) override;

private:
    QString filePath_;
};

// Strings kept in memory only, for tests and tools.
class InMemoryUserDefaults final : public UserDefaults {
public:
    std::optional<QString> stringForKey(const QString& key) const override;
    void setString(const QString& value, const QString& key) override;
    void removeObject(const QString& key) override;

    const std::map<QString, QString>& values() const { return values_; }

private:
    std::map<QString, QString> values_;
};

}  // namespace beaconry
