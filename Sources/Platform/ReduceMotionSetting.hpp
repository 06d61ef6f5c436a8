#pragma once

#include <QString>

#include <chrono>
#include <functional>
#include <memory>
#include <optional>
#include <string_view>

class QObject;

namespace wraithly {

class FileWatch;

// KDE's animation speed in the text of a kdeglobals file: AnimationDurationFactor
// in the [KDE] group; 0 turns animations off. True when the factor is 0, false
// for another number, none when the key is absent or not a number.
std::optional<bool> reduceMotionFromKdeGlobals(std::string_view text);

// GNOME's setting as `gsettings get org.gnome.desktop.interface enable-animations`
// prints it: "false" means reduce motion, "true" not; anything else is none.
std::optional<bool> reduceMotionFromGsettingsOutput(std::string_view output);

// Starts reading GNOME's setting and later calls `done` with it (or at once);
// any work it leaves running belongs to `owner` and ends with it, and `done`
// is then never called.
using GnomeSettingReader = std::function<void(QObject* owner, std::function<void(std::optional<bool>)> done)>;

// Runs `program` (gsettings) asynchronously: the event loop never waits for
// it. A run that has not ended after `patience` is stopped and gives none.
GnomeSettingReader gsettingsReader(const QString& program,
                                   std::chrono::milliseconds patience = std::chrono::seconds(5));

// The desktop's "reduce motion" preference: KDE's AnimationDurationFactor 0 or
// GNOME's enable-animations false (either suffices). Read when made and again
// when one of the watched files changes; GNOME's setting arrives
// asynchronously, and until it does the last known value holds (none at
// first). Reading the value costs nothing. Without either setting, false.
// Lives on the thread that owns the Qt event loop.
class ReduceMotionSetting {
public:
    struct Sources {
        // The kdeglobals file ($XDG_CONFIG_HOME/kdeglobals); empty: no KDE setting.
        QString kdeGlobalsPath;
        // A file that changes whenever GNOME's setting is written (dconf's
        // user database, $XDG_CONFIG_HOME/dconf/user); empty: never re-read.
        QString gnomeDatabasePath;
        // Reads GNOME's setting; empty: no GNOME setting. The default runs the
        // gsettings tool when it is installed, without waiting for it.
        GnomeSettingReader readGnome;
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

    // Reads the sources whose files changed; changedFile is read in any case.
    void reread(const QString& changedFile);
    // Starts a read of GNOME's setting, or asks for one more after the
    // running one when a read is under way.
    void readGnome();
    void gnomeRead(std::optional<bool> value);
    void update();

    Sources sources_;
    // Owns the reads of GNOME's setting under way.
    std::unique_ptr<QObject> gnomeReads_;
    std::unique_ptr<FileWatch> files_;
    FileStamp kdeStamp_;
    FileStamp gnomeStamp_;
    std::optional<bool> kde_;
    std::optional<bool> gnome_;
    bool gnomeReading_ = false;
    bool gnomeReadAgain_ = false;
    bool enabled_ = false;
    std::function<void(bool)> changeHandler_;
};

}  // namespace wraithly
