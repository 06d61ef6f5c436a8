#pragma once

#include <optional>
#include <string>

namespace wraithly {

// Keeps a second copy of the program from running in the same user session:
// an exclusive lock (flock) on a file in the user's runtime directory, held
// for as long as the process lives. The file descriptor is closed on exec, so
// programs started from here (the desktop's URL opener) never inherit the lock.
class SingleInstanceLock {
public:
    enum class Outcome {
        acquired,       // this process is the one instance
        heldByAnother,  // another process holds the lock
        unavailable,    // the lock file cannot be opened: run without the guarantee
    };

    // $XDG_RUNTIME_DIR/wraithly.lock, or wraithly-<uid>.lock in the temporary
    // folder when the runtime directory is not set.
    static std::string standardPath();

    explicit SingleInstanceLock(const std::string& path = standardPath());
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    Outcome outcome() const { return outcome_; }

private:
    int fd_ = -1;
    Outcome outcome_ = Outcome::unavailable;
};

}  // namespace wraithly
