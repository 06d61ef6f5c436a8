#pragma once

#include <QString>
#include <QStringList>

#include <functional>
#include <memory>

class QFileSystemWatcher;

namespace wraithly {

// Watches files for changes, and the folders they lie in: files are often
// replaced (a new file renamed over the old one) rather than written, and a
// missing file may appear later. After each change every file that exists
// (a symbolic link counts, even one that points nowhere) and every folder is
// watched again, then the handler hears the path of the file that changed,
// or an empty path when one of the folders changed (a file there may have
// been made, replaced or removed).
//
// Lives on the thread of the Qt event loop it was made on, and calls the
// handler there. After stop() or destruction the handler is never called; the
// handler itself may stop or destroy its watch.
class FileWatch {
public:
    using Handler = std::function<void(const QString& changedFile)>;

    FileWatch(QStringList paths, Handler changed);
    ~FileWatch();
    FileWatch(const FileWatch&) = delete;
    FileWatch& operator=(const FileWatch&) = delete;

    // Ends the watch; idempotent.
    void stop();

private:
    void rewatch();
    void deliver(const QString& changedFile);

    QStringList paths_;
    Handler changed_;
    // Owned; deleted later instead of at once when stopped inside its own signal.
    QFileSystemWatcher* watcher_ = nullptr;
    bool delivering_ = false;
    std::shared_ptr<bool> alive_ = std::make_shared<bool>(true);
};

}  // namespace wraithly
