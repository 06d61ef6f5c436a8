#include "Beaconry/SettingsFile.hpp"

#include <map>
#include <mutex>
#include <set>
#include <vector>

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLockFile>
#include <QSettings>

namespace beaconry {
namespace {

// Changes not saved yet, by key; an empty value is a removal.
using Changes = std::map<QString, std::optional<QVariant>>;

// What the SettingsFile objects of the process share.
struct SharedState {
    std::mutex mutex;
    // By absolute file name.
    std::map<QString, Changes> unsaved;
    // By absolute file name: the files whose lock was waited for in vain and
    // not taken since.
    std::set<QString> lockWaitedInVain;
    SettingsFileProblemHandler handler;
};

// Never destroyed, so that objects that go away late in the exit can still use it.
SharedState& shared() {
    static auto* state = new SharedState;
    return *state;
}

void report(const std::vector<SettingsFileProblem>& problems) {
    if (problems.empty()) return;
    SettingsFileProblemHandler handler;
    {
        std::lock_guard lock(shared().mutex);
        handler = shared().handler;
    }
    if (!handler) return;
    for (const auto& problem : problems) handler(problem);
}

QString cannotWrite(const QString& path) { return QStringLiteral("cannot write the settings file ") + path; }

SettingsFileProblem lockNotTaken(const QString& path) {
    return {cannotWrite(path), QStringLiteral("its lock file %1.lock could not be taken (another process holds it, or "
                                              "it is stale and cannot be removed); changed settings will not be "
                                              "kept until the lock clears (they are tried again with later changes "
                                              "and at quit)")
                                   .arg(path)};
}

SettingsFileProblem notWritable(const QString& path) {
    return {cannotWrite(path), QStringLiteral("the file or its folder cannot be written")};
}

// The name of the n-th copy of an unreadable file: <file>.invalid, then
// <file>.invalid.1, <file>.invalid.2 …
QString invalidCopyName(const QString& path, int n) {
    const QString first = path + QStringLiteral(".invalid");
    return n == 0 ? first : first + QLatin1Char('.') + QString::number(n);
}

// Keeps the bytes of the file at `path` in a copy beside it and says where.
// A copy with other bytes is never replaced: a new one takes the next free
// name; one that already holds the same bytes is kept and named.
QString keepCopy(const QString& path) {
    QFile original(path);
    if (!original.open(QIODevice::ReadOnly))
        return QStringLiteral("it could not be copied aside (%1)").arg(original.errorString());
    const QByteArray bytes = original.readAll();
    constexpr int maximumCopies = 1000;
    for (int n = 0; n < maximumCopies; ++n) {
        const QString name = invalidCopyName(path, n);
        QFile copy(name);
        if (copy.open(QIODevice::WriteOnly | QIODevice::NewOnly, original.permissions())) {
            if (copy.write(bytes) == bytes.size() && copy.flush()) {
                copy.close();
                return QStringLiteral("the file as it was is copied to ") + name;
            }
            const QString reason = copy.errorString();
            copy.remove();
            return QStringLiteral("it could not be copied aside (%1)").arg(reason);
        }
        const QFileInfo existing(name);
        if (!existing.exists() && !existing.isSymLink())
            return QStringLiteral("it could not be copied aside (%1)").arg(copy.errorString());
        QFile earlier(name);
        if (!existing.isSymLink() && earlier.open(QIODevice::ReadOnly) && earlier.readAll() == bytes)
            return QStringLiteral("the file as it was is kept in ") + name;
    }
    return QStringLiteral("it could not be copied aside (%1 copies of earlier versions are in the way)")
        .arg(maximumCopies);
}

// Reads every section of the file (QSettings reads them when first asked) and,
// when some line could not be read, copies the file aside before a save
// rewrites it without that line. QSettings reports a file that it has read
// before and that has not changed since as readable.
std::optional<SettingsFileProblem> checkReadable(QSettings& settings, const QString& path) {
    settings.allKeys();
    if (settings.status() != QSettings::FormatError) return std::nullopt;
    return SettingsFileProblem{QStringLiteral("cannot read the settings file %1 as INI").arg(path),
                               QStringLiteral("the lines that could not be read are ignored and will be left out "
                                              "when a setting is next saved; ") +
                                   keepCopy(path)};
}

// Saves `changes` to the file at `path` when its lock can be taken in time:
// waiting up to `lockWait` for it, unless it was waited for in vain before and
// not taken since, when it is tried once without waiting. So a lock that
// never clears holds up one save, not every one.
bool saveChanges(const QString& path, const QString& absolutePath, const Changes& changes, SharedState& state,
                 std::vector<SettingsFileProblem>& problems) {
    // The lock file lies beside the settings file; QSettings makes the folder when it saves.
    QDir().mkpath(QFileInfo(path).absolutePath());
    QLockFile lockFile(path + QStringLiteral(".lock"));
    const bool mayWait = !state.lockWaitedInVain.contains(absolutePath);
    if (!lockFile.tryLock(mayWait ? SettingsFile::lockWait : std::chrono::milliseconds(0))) {
        const bool held = lockFile.error() == QLockFile::LockFailedError;
        if (held) state.lockWaitedInVain.insert(absolutePath);
        problems.push_back(held ? lockNotTaken(path) : notWritable(path));
        return false;
    }
    state.lockWaitedInVain.erase(absolutePath);
    // QSettings takes the lock itself; whoever takes it in between holds it only while saving.
    lockFile.unlock();
    {
        QSettings current(path, QSettings::IniFormat);
        if (auto problem = checkReadable(current, path)) problems.push_back(*problem);
    }
    // A QSettings of its own, whose status tells of this save alone: the file
    // was read just above, so only a change of it in between (read again then)
    // could show a read error here, and that would hide a write error.
    QSettings settings(path, QSettings::IniFormat);
    for (const auto& [key, value] : changes) {
        if (value) {
            settings.setValue(key, *value);
        } else {
            settings.remove(key);
        }
    }
    settings.sync();
    if (settings.status() != QSettings::AccessError) return true;
    problems.push_back(notWritable(path));
    return false;
}

}  // namespace

SettingsFile::SettingsFile(QString path)
    : path_(std::move(path)),
      absolutePath_(QFileInfo(path_).absoluteFilePath()),
      settings_(std::make_unique<QSettings>(path_, QSettings::IniFormat)) {
    if (auto problem = checkReadable(*settings_, path_)) report({*problem});
}

SettingsFile::~SettingsFile() = default;

void SettingsFile::setProblemHandler(SettingsFileProblemHandler handler) {
    std::lock_guard lock(shared().mutex);
    shared().handler = std::move(handler);
}

std::optional<std::optional<QVariant>> SettingsFile::unsavedChange(const QString& key) const {
    std::lock_guard lock(shared().mutex);
    const auto file = shared().unsaved.find(absolutePath_);
    if (file == shared().unsaved.end()) return std::nullopt;
    const auto change = file->second.find(key);
    if (change == file->second.end()) return std::nullopt;
    return change->second;
}

QVariant SettingsFile::value(const QString& key) const {
    if (auto change = unsavedChange(key)) return change->value_or(QVariant());
    return settings_->value(key);
}

bool SettingsFile::contains(const QString& key) const {
    if (auto change = unsavedChange(key)) return change->has_value();
    return settings_->contains(key);
}

bool SettingsFile::setValue(const QString& key, const QVariant& value) { return save(key, value); }

bool SettingsFile::remove(const QString& key) { return save(key, std::nullopt); }

bool SettingsFile::save(const QString& key, std::optional<QVariant> value) {
    std::vector<SettingsFileProblem> problems;
    bool saved = false;
    {
        std::lock_guard lock(shared().mutex);
        // Changes waiting mean that an earlier save failed and was reported.
        const bool failedBefore = shared().unsaved.contains(absolutePath_);
        Changes& changes = shared().unsaved[absolutePath_];
        changes[key] = std::move(value);
        saved = saveChanges(path_, absolutePath_, changes, shared(), problems);
        if (saved) {
            shared().unsaved.erase(absolutePath_);
        } else if (failedBefore) {
            std::erase_if(problems, [&](const auto& problem) { return problem.what == cannotWrite(path_); });
        }
    }
    report(problems);
    return saved;
}

bool SettingsFile::saveUnsavedChanges() {
    std::vector<SettingsFileProblem> problems;
    bool allSaved = true;
    {
        std::lock_guard lock(shared().mutex);
        for (auto file = shared().unsaved.begin(); file != shared().unsaved.end();) {
            // One more wait for the lock.
            shared().lockWaitedInVain.erase(file->first);
            if (saveChanges(file->first, file->first, file->second, shared(), problems)) {
                file = shared().unsaved.erase(file);
                continue;
            }
            allSaved = false;
            // That the file cannot be written was reported when its changes were made.
            std::erase_if(problems, [&](const auto& problem) { return problem.what == cannotWrite(file->first); });
            ++file;
        }
    }
    report(problems);
    return allSaved;
}

}  // namespace beaconry
