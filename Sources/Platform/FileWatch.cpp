#include "Platform/FileWatch.hpp"

#include <QFileInfo>
#include <QFileSystemWatcher>

#include <utility>

namespace wraithly {

FileWatch::FileWatch(QStringList paths, Handler changed)
    : paths_(std::move(paths)), changed_(std::move(changed)), watcher_(new QFileSystemWatcher) {
    paths_.removeAll(QString());
    QObject::connect(watcher_, &QFileSystemWatcher::fileChanged, watcher_,
                     [this](const QString& path) { deliver(path); });
    QObject::connect(watcher_, &QFileSystemWatcher::directoryChanged, watcher_, [this] { deliver({}); });
    rewatch();
}

FileWatch::~FileWatch() {
    stop();
    *alive_ = false;
}

void FileWatch::stop() {
    if (!watcher_) return;
    QObject::disconnect(watcher_, nullptr, nullptr, nullptr);
    // Stopped from the handler, inside one of the watcher's signals: it goes
    // once the signal has returned.
    if (delivering_) {
        watcher_->deleteLater();
    } else {
        delete watcher_;
    }
    watcher_ = nullptr;
}

void FileWatch::rewatch() {
    for (const QString& path : paths_) {
        const QFileInfo info(path);
        const QString folder = info.absolutePath();
        if (QFileInfo::exists(folder) && !watcher_->directories().contains(folder)) watcher_->addPath(folder);
        if ((info.exists() || info.isSymLink()) && !watcher_->files().contains(path)) watcher_->addPath(path);
    }
}

void FileWatch::deliver(const QString& changedFile) {
    if (!watcher_) return;
    rewatch();
    if (!changed_) return;
    // The handler may stop or even destroy this watch: it runs from a copy,
    // and nothing here is touched afterwards unless the watch is still alive.
    const std::shared_ptr<bool> alive = alive_;
    const Handler handler = changed_;
    delivering_ = true;
    handler(changedFile);
    if (*alive) delivering_ = false;
}

}  // namespace wraithly
