#include "App/Certificate/AtomicFileWrite.hpp"

#include <QFile>
#include <QFileInfo>
#include <QRandomGenerator>

#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>

namespace wraithly {

namespace {

QString systemReason(int error) { return QString::fromLocal8Bit(std::strerror(error)); }

// Whether the name is longer, in the file system's encoding, than the
// folder's file system takes. A folder that cannot be asked is left to the
// calls that use it, which say why.
bool nameTooLong(const QByteArray& folder, const QByteArray& name) {
    const long limit = ::pathconf(folder.constData(), _PC_NAME_MAX);
    return limit > 0 && name.size() > limit;
}

// The file the bytes are written to before it takes the chosen name:
// created only where no file of its name exists, and removed again unless it
// was renamed into place.
class StagingFile {
public:
    StagingFile() = default;
    StagingFile(const StagingFile&) = delete;
    StagingFile& operator=(const StagingFile&) = delete;
    ~StagingFile() {
        if (fd_ >= 0) ::close(fd_);
        if (!name_.isEmpty()) ::unlink(name_.constData());
    }

    // Makes a new empty file in the folder, with the mode less the umask.
    std::optional<QString> create(const QByteArray& folder, mode_t mode) {
        static constexpr char letters[] = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789";
        // As mkstemp: another name for as long as the one drawn is taken.
        for (int attempt = 0; attempt < 100; ++attempt) {
            QByteArray name = folder + "/.wraithly-";
            for (int letter = 0; letter < 6; ++letter) {
                name += letters[QRandomGenerator::global()->bounded(static_cast<int>(sizeof letters - 1))];
            }
            const int fd = ::open(name.constData(), O_WRONLY | O_CREAT | O_EXCL | O_CLOEXEC, mode);
            if (fd >= 0) {
                fd_ = fd;
                name_ = name;
                return std::nullopt;
            }
            if (errno != EEXIST) return systemReason(errno);
        }
        return systemReason(EEXIST);
    }

    std::optional<QString> setPermissions(mode_t mode) {
        if (::fchmod(fd_, mode) != 0) return systemReason(errno);
        return std::nullopt;
    }

    // Writes all the bytes; a write the disk cuts short (full, or over the
    // file size limit) is followed by one that fails and says why.
    std::optional<QString> write(const QByteArray& bytes) {
        for (qsizetype written = 0; written < bytes.size();) {
            const ssize_t step = ::write(fd_, bytes.constData() + written, static_cast<size_t>(bytes.size() - written));
            if (step < 0) {
                if (errno == EINTR) continue;
                return systemReason(errno);
            }
            written += step;
        }
        return std::nullopt;
    }

    // Puts the contents on disk and closes the file.
    std::optional<QString> syncAndClose() {
        const bool synced = ::fsync(fd_) == 0;
        const int syncError = errno;
        // The descriptor is released whatever close says.
        const bool closed = ::close(fd_) == 0;
        const int closeError = errno;
        fd_ = -1;
        if (!synced) return systemReason(syncError);
        if (!closed) return systemReason(closeError);
        return std::nullopt;
    }

    // Gives the file the path's name, in place of whatever had it.
    std::optional<QString> renameOver(const QByteArray& path) {
        if (::rename(name_.constData(), path.constData()) != 0) return systemReason(errno);
        name_.clear();
        return std::nullopt;
    }

private:
    int fd_ = -1;
    QByteArray name_;
};

// Puts the folder's entries on disk, so that a rename in it lasts through a
// crash. A folder that may be written but not read cannot be opened for
// this; its entries reach the disk with the file system's next commit.
std::optional<QString> syncFolder(const QByteArray& folder) {
    const int fd = ::open(folder.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (fd < 0) return std::nullopt;
    const bool synced = ::fsync(fd) == 0;
    const int error = errno;
    ::close(fd);
    // EINVAL: a file system that has nothing to sync for a folder.
    if (!synced && error != EINVAL) return systemReason(error);
    return std::nullopt;
}

}  // namespace

std::optional<QString> writeFileAtomically(const QString& path, const QByteArray& bytes) {
    const QFileInfo chosen(path);
    const QByteArray folder = QFile::encodeName(chosen.path());
    const QByteArray target = QFile::encodeName(path);
    if (nameTooLong(folder, QFile::encodeName(chosen.fileName()))) return systemReason(ENAMETOOLONG);

    // A file replaced passes on its permissions; until the new one has them,
    // only its owner may open it.
    struct stat existing {};
    const bool replacing = ::stat(target.constData(), &existing) == 0;
    StagingFile staging;
    if (auto reason = staging.create(folder, replacing ? 0600 : 0666)) return reason;
    if (replacing) {
        if (auto reason = staging.setPermissions(existing.st_mode & 0777)) return reason;
    }
    if (auto reason = staging.write(bytes)) return reason;
    if (auto reason = staging.syncAndClose()) return reason;
    if (auto reason = staging.renameOver(target)) return reason;
    return syncFolder(folder);
}

}  // namespace wraithly
