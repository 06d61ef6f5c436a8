#pragma once

#include <chrono>
#include <functional>
#include <memory>
#include <optional>

#include <QString>
#include <QVariant>

class QSettings;

namespace beaconry {

// A problem met with a settings file, for whoever reports such things.
struct SettingsFileProblem {
    // What failed, one fixed text per file and kind:
    // "cannot write the settings file <path>", "cannot read the settings file <path> as INI".
    QString what;
    // Why, and what became of the settings.
    QString detail;
};

using SettingsFileProblemHandler = std::function<void(const SettingsFileProblem&)>;

// An INI settings file kept through QSettings, whose saves never wait long for
// its lock file.
//
// QSettings takes <file>.lock when it saves and waits for it without a time
// limit, on the calling thread: a lock that is a folder, or a stale lock in a
// folder that cannot be written, would hold that thread for ever. Here a save
// first tries the lock for at most `lockWait`; only when it can be taken are
// the changes handed to QSettings and saved. After such a wait was in vain,
// later saves of that file try the lock once, without waiting, until it is
// taken: a lock that never clears holds up one save, not every one (and
// saveUnsavedChanges, at the end). Changes that cannot be saved stay in memory,
// shared by every SettingsFile of the same file in the process: reads see
// them, the next save of any of them writes them too, and so does
// saveUnsavedChanges at the end of the program.
// QSettings is never handed changes while the lock cannot be taken, so no
// QSettings of the file is left with changes to save when it is made, synced
// or destroyed (each of which saves its file's pending changes). One case
// remains: a save that takes the lock and then fails to write (a full disk, a
// read-only file) leaves its changes with QSettings, and the next QSettings of
// that file saves again, waiting for the lock without a limit; that waits for
// ever only if by then the lock cannot be taken either.
//
// A file that QSettings cannot read as INI is read as far as it goes: the
// lines it cannot read are ignored, and the next saved change writes the file
// anew without them. So that they are not lost, the file as it was is copied
// to <file>.invalid as soon as that is found out, before anything rewrites it.
// A copy is never replaced by other bytes: when <file>.invalid holds another
// version, the copy goes to <file>.invalid.1, then .2 and so on; the report
// names the file that holds it.
//
// Threads: any; one object is used by one thread at a time. What the objects
// of one file share is locked.
class SettingsFile {
public:
    // How long a save tries to take the lock file.
    static constexpr std::chrono::milliseconds lockWait{500};

    // Reads the file; a missing file reads as empty and is made by the first save.
    explicit SettingsFile(QString path);
    ~SettingsFile();
    SettingsFile(const SettingsFile&) = delete;
    SettingsFile& operator=(const SettingsFile&) = delete;

    const QString& path() const { return path_; }

    // The value under `key`: a change not saved yet, else the file's; invalid when there is none.
    QVariant value(const QString& key) const;
    bool contains(const QString& key) const;

    // Change the value under `key` and save every change not saved yet. True
    // when they all reached the file; otherwise they stay in memory, and the
    // problem goes to the handler unless an earlier save of the file failed
    // too and nothing has been saved since.
    bool setValue(const QString& key, const QVariant& value);
    bool remove(const QString& key);

    // Saves the changes of every settings file of the process that could not
    // be saved so far, waiting up to `lockWait` for each file's lock: for the
    // end of the program. True when nothing is left unsaved. The failures were
    // reported when the changes were first made and are not reported again.
    static bool saveUnsavedChanges();

    // Where the problems met with any settings file go, outside any lock.
    // None by default: the library logs nothing itself.
    static void setProblemHandler(SettingsFileProblemHandler handler);

private:
    bool save(const QString& key, std::optional<QVariant> value);
    std::optional<std::optional<QVariant>> unsavedChange(const QString& key) const;

    QString path_;
    QString absolutePath_;
    // Only read through, never written: saves use a QSettings of their own.
    std::unique_ptr<QSettings> settings_;
};

}  // namespace beaconry
