#pragma once

#include <QString>

#include <functional>
#include <memory>
#include <optional>
#include <string_view>

class QFileSystemWatcher;

namespace wraithly {

// KDE's animation speed in the text of a kdeglobals file: AnimationDurationFactor
// in the [KDE] group; 0 turns animations off. True when the factor is 0, false
// for another number, none when the key is absent or not a number.
std::optional<bool> reduceMotionFromKdeGlobals(std::string_view text);

// GNOME's setting as `gsettings get org.gnome.desktop.interface enable-animations`
// prints it: "false" means reduce motion, "true" not; anything else is none.
std::optional<bool> reduceMotionFromGsettingsOutput(std::string_view output);

// The desktop's "reduce motion" preference: KDE's AnimationDurationFactor 0 or
// GNOME's enable-animations false (either suffices). Read once when made and
// again when one of the watched files changes; reading the value costs
// nothing. Without either setting, false. Lives on the thread that owns the
// Qt event loop.
class ReduceMotionSetting {
public:
    struct Sources {
        // The kdeglobals file ($XDG_CONFIG_HOME/kdeglobals); empty: no KDE setting.
        QString kdeGlobalsPath;
        // A file that changes whenever GNOME's setting is written (dconf's
        // user database, $XDG_CONFIG_HOME/dconf/user); empty: never re-read.
        QString gnomeDatabasePath;
        // Reads GNOME's setting; empty: no GNOME setting. The default runs the
        // gsettings tool when it is installed, waiting at most one second.
        std::function<std::optional<bool>()> readGnome;
    };

    // The locations on this desktop.
    static Sources defaultSources();

    explicit ReduceMotionSetting(Sources sources = defaultSources());
    ~ReduceMotionSetting();
    ReduceMotionSetting(const ReduceMotionSetting&) = delete;
    ReduceMotionSetting& operator=(const ReduceMotionSetting&) = delete;

    // The preference as last read.
    bool isEnabled() const { return enabled_; }

    // Called with the new value after a change is read.
    void setChangeHandler(std::function<void(bool)> handler) { changeHandler_ = std::move(handler); }

private:
    // Identifies one version of a file: it changed when any field differs.
    struct FileStamp {
        bool exists = false;
        unsigned long long inode = 0;
        long long size = 0;
        long long modifiedSeconds = 0;
        long long modifiedNanoseconds = 0;

        bool operator==(const FileStamp&) const = default;
    };
    static FileStamp stampOf(const QString& path);

    void rewatch();
    // Reads the sources whose files changed; changedFile is read in any case.
    void reread(const QString& changedFile);

    Sources sources_;
    std::unique_ptr<QFileSystemWatcher> watcher_;
    FileStamp kdeStamp_;
    FileStamp gnomeStamp_;
    std::optional<bool> kde_;
    std::optional<bool> gnome_;
    bool enabled_ = false;
    std::function<void(bool)> changeHandler_;
};

}  // namespace wraithly
