/*
 * Works out the lock file path and, in the constructor, tries a non-blocking exclusive flock on
 * it. The descriptor stays open only while the lock is held, and the destructor's close releases
 * it.
 */
#include "App/SingleInstanceLock.hpp"

#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdlib>
#include <filesystem>

namespace wraithly {

std::string SingleInstanceLock::standardPath() {
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) return std::string(runtime) + "/wraithly.lock";
    std::error_code error;
    std::filesystem::path temporary = std::filesystem::temp_directory_path(error);
    // When the temporary folder cannot be found, /tmp is used; the uid in the file name keeps
    // users apart.
    if (error) temporary = "/tmp";
    return (temporary / ("wraithly-" + std::to_string(getuid()) + ".lock")).string();
}

SingleInstanceLock::SingleInstanceLock(const std::string& path) {
    fd_ = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, S_IRUSR | S_IWUSR);
    if (fd_ < 0) return;
    int result;
    do {
        result = ::flock(fd_, LOCK_EX | LOCK_NB);
    } while (result != 0 && errno == EINTR);
    if (result == 0) {
        outcome_ = Outcome::acquired;
        return;
    }
    // EWOULDBLOCK means another process holds the lock; any other flock error counts as
    // unavailable.
    outcome_ = errno == EWOULDBLOCK ? Outcome::heldByAnother : Outcome::unavailable;
    ::close(fd_);
    fd_ = -1;
}

SingleInstanceLock::~SingleInstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace wraithly
