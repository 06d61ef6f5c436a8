#include "Platform/ReduceMotionSetting.hpp"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QFileSystemWatcher>
#include <QProcess>
#include <QStandardPaths>

#include <sys/stat.h>

#include <charconv>
#include <cmath>

namespace wraithly {

namespace {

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

std::optional<bool> runGsettings() {
    const QString program = QStandardPaths::findExecutable(QStringLiteral("gsettings"));
    if (program.isEmpty()) return std::nullopt;
    QProcess process;
    process.start(program, {QStringLiteral("get"), QStringLiteral("org.gnome.desktop.interface"),
                            QStringLiteral("enable-animations")});
    if (!process.waitForFinished(1000)) {
        process.kill();
        process.waitForFinished(1000);
        return std::nullopt;
    }
    if (process.exitStatus() != QProcess::NormalExit || process.exitCode() != 0) return std::nullopt;
    const QByteArray output = process.readAllStandardOutput();
    return reduceMotionFromGsettingsOutput(
        std::string_view(output.constData(), static_cast<std::size_t>(output.size())));
}

}  // namespace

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
    if (value == "false") return true;
    if (value == "true") return false;
    return std::nullopt;
}

ReduceMotionSetting::FileStamp ReduceMotionSetting::stampOf(const QString& path) {
    struct stat info {};
    if (path.isEmpty() || ::stat(QFile::encodeName(path).constData(), &info) != 0) return {};
    return {true, static_cast<unsigned long long>(info.st_ino), static_cast<long long>(info.st_size),
            static_cast<long long>(info.st_mtim.tv_sec), static_cast<long long>(info.st_mtim.tv_nsec)};
}

ReduceMotionSetting::Sources ReduceMotionSetting::defaultSources() {
    QString config = qEnvironmentVariable("XDG_CONFIG_HOME");
    if (config.isEmpty() || !QDir::isAbsolutePath(config)) config = QDir::homePath() + QStringLiteral("/.config");
    return {config + QStringLiteral("/kdeglobals"), config + QStringLiteral("/dconf/user"), runGsettings};
}

ReduceMotionSetting::ReduceMotionSetting(Sources sources)
    : sources_(std::move(sources)), watcher_(std::make_unique<QFileSystemWatcher>()) {
    kde_ = readKdeGlobals(sources_.kdeGlobalsPath);
    gnome_ = sources_.readGnome ? sources_.readGnome() : std::nullopt;
    enabled_ = kde_.value_or(false) || gnome_.value_or(false);
    kdeStamp_ = stampOf(sources_.kdeGlobalsPath);
    gnomeStamp_ = stampOf(sources_.gnomeDatabasePath);
    QObject::connect(watcher_.get(), &QFileSystemWatcher::fileChanged, watcher_.get(),
                     [this](const QString& path) { reread(path); });
    QObject::connect(watcher_.get(), &QFileSystemWatcher::directoryChanged, watcher_.get(),
                     [this] { reread({}); });
    rewatch();
}

ReduceMotionSetting::~ReduceMotionSetting() = default;

void ReduceMotionSetting::rewatch() {
    // Files are often replaced rather than written: watch the folders too, and
    // add a file again once it exists.
    for (const QString& path : {sources_.kdeGlobalsPath, sources_.gnomeDatabasePath}) {
        if (path.isEmpty()) continue;
        const QString folder = QFileInfo(path).absolutePath();
        if (QFileInfo::exists(folder) && !watcher_->directories().contains(folder)) watcher_->addPath(folder);
        if (QFileInfo::exists(path) && !watcher_->files().contains(path)) watcher_->addPath(path);
    }
}

void ReduceMotionSetting::reread(const QString& changedFile) {
    rewatch();
    // A folder changes for many reasons; read a source again only when its
    // file did (or was reported changed itself).
    const auto kdeStamp = stampOf(sources_.kdeGlobalsPath);
    if (kdeStamp != kdeStamp_ || (!changedFile.isEmpty() && changedFile == sources_.kdeGlobalsPath)) {
        kdeStamp_ = kdeStamp;
        kde_ = readKdeGlobals(sources_.kdeGlobalsPath);
    }
    const auto gnomeStamp = stampOf(sources_.gnomeDatabasePath);
    if (gnomeStamp != gnomeStamp_ || (!changedFile.isEmpty() && changedFile == sources_.gnomeDatabasePath)) {
        gnomeStamp_ = gnomeStamp;
        if (sources_.readGnome) gnome_ = sources_.readGnome();
    }
    const bool enabled = kde_.value_or(false) || gnome_.value_or(false);
    if (enabled == enabled_) return;
    enabled_ = enabled;
    if (changeHandler_) changeHandler_(enabled_);
}

}  // namespace wraithly
