/*
 * Works out the desktop's reduce-motion preference from KDE's kdeglobals file and GNOME's setting,
 * and keeps it current. The constructor reads kdeglobals at once, starts an asynchronous GNOME
 * read, stamps both files and then watches them. A file event runs reread, which reads again only
 * the sources whose stamps changed. GNOME reads never overlap: a request made during a run sets a
 * flag that starts one more read when the run ends. update ORs the two answers and calls the
 * change handler only when that result flips.
 */
#include "Platform/ReduceMotionSetting.hpp"

#include <QDir>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTimer>

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <utility>

#include "Platform/FileWatch.hpp"

namespace wraithly {

namespace {

// All-space or empty text gives an empty view.
std::string_view trimmed(std::string_view text) {
    constexpr std::string_view space = " \t\r\n";
    const auto first = text.find_first_not_of(space);
    if (first == std::string_view::npos) return {};
    const auto last = text.find_last_not_of(space);
    return text.substr(first, last - first + 1);
}

std::optional<bool> readKdeGlobals(const QString& path) {
    if (path.isEmpty()) return std::nullopt;
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    const QByteArray text = file.read(1 << 20);
    return reduceMotionFromKdeGlobals(std::string_view(text.constData(), static_cast<std::size_t>(text.size())));
}

}  // namespace

GnomeSettingReader gsettingsReader(const QString& program, std::chrono::milliseconds patience) {
    return [program, patience](QObject* owner, std::function<void(std::optional<bool>)> done) {
        // Owned by `owner`: destroying it stops the run and drops the answer.
        auto* process = new QProcess(owner);
        // The timer is a child of the process, so it goes with it. Its timeout kills the run,
        // which then ends in finished with a crash status and gives none.
        auto* giveUp = new QTimer(process);
        giveUp->setSingleShot(true);
        QObject::connect(giveUp, &QTimer::timeout, process, [process] { process->kill(); });
        const auto finish = [process, done](std::optional<bool> value) {
            // Cutting every connection whose sender is the process keeps done from being called a
            // second time, for instance by a later errorOccurred.
            QObject::disconnect(process, nullptr, nullptr, nullptr);
            // deleteLater, because finish runs inside one of the process's own signals.
            process->deleteLater();
            done(value);
        };
        // The owner going away ends the run without an answer.
        QObject::connect(owner, &QObject::destroyed, process, [process] {
            QObject::disconnect(process, nullptr, nullptr, nullptr);
            process->kill();
            // Gives the child up to a second to exit before the process object is deleted along
            // with its owner.
            process->waitForFinished(1000);
        });
        QObject::connect(process, &QProcess::finished, process,
                         [process, finish](int exitCode, QProcess::ExitStatus status) {
                             // A nonzero exit code, a crash or a kill by the timer all give none.
                             if (status != QProcess::NormalExit || exitCode != 0) return finish(std::nullopt);
                             const QByteArray output = process->readAllStandardOutput();
                             finish(reduceMotionFromGsettingsOutput(
                                 std::string_view(output.constData(), static_cast<std::size_t>(output.size()))));
                         });
        QObject::connect(process, &QProcess::errorOccurred, process, [finish](QProcess::ProcessError error) {
            // A crash or kill also ends in finished; only a failed start does not.
            if (error == QProcess::FailedToStart) finish(std::nullopt);
        });
        giveUp->start(patience);
        process->start(program, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                                 QStringLiteral("enable-animations")});
    };
}

std::optional<bool> reduceMotionFromKdeGlobals(std::string_view text) {
    std::optional<bool> result;
    bool inKdeGroup = false;
    while (!text.empty()) {
        const auto end = text.find('\n');
        std::string_view line = trimmed(text.substr(0, end));
        text = end == std::string_view::npos ? std::string_view{} : text.substr(end + 1);
        if (line.empty() || line.front() == '#') continue;
        if (line.front() == '[') {
            const auto close = line.find(']');
            // A header without ']' counts as another group, so the lines under it are skipped.
            inKdeGroup = close != std::string_view::npos && line.substr(1, close - 1) == "KDE";
            continue;
        }
        if (!inKdeGroup) continue;
        const auto equals = line.find('=');
        if (equals == std::string_view::npos) continue;
        std::string_view key = trimmed(line.substr(0, equals));
        key = trimmed(key.substr(0, key.find('[')));  // drop flags such as [$i]
        if (key != "AnimationDurationFactor") continue;
        const std::string_view value = trimmed(line.substr(equals + 1));
        double factor = 0;
        const auto [rest, error] = std::from_chars(value.data(), value.data() + value.size(), factor);
        // A value that is not wholly a finite number resets the result to none, so a bad last
        // entry hides a good earlier one. Example: "0.5x" stops parsing at 'x' and gives none; "0"
        // gives true; "0.25" gives false.
        if (error != std::errc() || rest != value.data() + value.size() || !std::isfinite(factor)) {
            result = std::nullopt;
            continue;
        }
        result = factor == 0;  // the last entry wins, as in KDE's own reader
    }
    return result;
}

std::optional<bool> reduceMotionFromGsettingsOutput(std::string_view output) {
    const std::string_view value = trimmed(output);
    // The key is enable-animations, so its meaning is inverted.
    if (value == "false") return true;
    if (value == "true") return false;
    return std::nullopt;
}

ReduceMotionSetting::FileStamp ReduceMotionSetting::stampOf(const QString& path) {
    struct stat info {};
    // An empty, missing or unreadable path gives the default stamp, with exists false. A file
    // appearing or vanishing therefore counts as a change.
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
    return {true, static_cast<unsigned long long>(info.st_ino), static_cast<long long>(info.st_size),
            static_cast<long long>(info.st_mtim.tv_sec), static_cast<long long>(info.st_mtim.tv_nsec)};
}

ReduceMotionSetting::Sources ReduceMotionSetting::defaultSources() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    // A relative XDG_CONFIG_HOME is ignored, as the XDG base directory rules require.
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) config = QDir::homePath() + QStringLiteral("/.config");
    const QString gsettings = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    return {config + QStringLiteral("/kdeglobals"), config + QStringLiteral("/dconf/user"),
            gsettings.isEmpty() ? GnomeSettingReader() : gsettingsReader(gsettings)};
}

ReduceMotionSetting::ReduceMotionSetting(Sources sources)
    : sources_(std::move(sources)), gnomeReads_(std::make_unique<QObject>()) {
    kde_ = readKdeGlobals(sources_.kdeGlobalsPath);
    // enabled_ is set before readGnome because a reader may answer at once, and update compares
    // against enabled_. No handler is set yet, so nothing is reported for that first answer.
    enabled_ = kde_.value_or(false);
    readGnome();
    kdeStamp_ = stampOf(sources_.kdeGlobalsPath);
    gnomeStamp_ = stampOf(sources_.gnomeDatabasePath);
    // The watch is made last, once every field its callback reads is set.
    files_ = std::make_unique<FileWatch>(QStringList{sources_.kdeGlobalsPath, sources_.gnomeDatabasePath},
                                         [this](const QString& changedFile) { reread(changedFile); });
}

ReduceMotionSetting::~ReduceMotionSetting() = default;

void ReduceMotionSetting::reread(const QString& changedFile) {
    // A folder changes for many reasons; read a source again only when its
    // file did (or was reported changed itself).
    const auto kdeStamp = stampOf(sources_.kdeGlobalsPath);
    // Equal stamps still lead to a read when the event names this file itself.
    if (kdeStamp != kdeStamp_ || (!changedFile.isEmpty() && changedFile == sources_.kdeGlobalsPath)) {
        kdeStamp_ = kdeStamp;
        kde_ = readKdeGlobals(sources_.kdeGlobalsPath);
    }
    const auto gnomeStamp = stampOf(sources_.gnomeDatabasePath);
    if (gnomeStamp != gnomeStamp_ || (!changedFile.isEmpty() && changedFile == sources_.gnomeDatabasePath)) {
        gnomeStamp_ = gnomeStamp;
        readGnome();
    }
    // Runs even when no source was read again; it reports only a change of the combined value.
    update();
}

void ReduceMotionSetting::readGnome() {
    if (!sources_.readGnome) return;
    // However many changes arrive during a run, only one more read follows it.
    if (gnomeReading_) {
        gnomeReadAgain_ = true;
        return;
    }
    gnomeReading_ = true;
    // The answer comes through gnomeRead, possibly before this returns. Destroying the setting
    // destroys gnomeReads_, which ends any run without a callback.
    sources_.readGnome(gnomeReads_.get(), [this](std::optional<bool> value) { gnomeRead(value); });
}

void ReduceMotionSetting::gnomeRead(std::optional<bool> value) {
    gnomeReading_ = false;
    gnome_ = value;
    // The flag was cleared first; otherwise the queued read would only set gnomeReadAgain_ again.
    if (std::exchange(gnomeReadAgain_, false)) readGnome();
    update();
}

void ReduceMotionSetting::update() {
    // A source with no answer counts as false. Example: KDE none and GNOME true give true.
    const bool enabled = kde_.value_or(false) || gnome_.value_or(false);
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (changeHandler_) changeHandler_(enabled_);
}

}  // namespace wraithly
