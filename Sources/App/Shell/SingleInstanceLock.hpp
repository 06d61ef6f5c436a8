#pragma once

#include <string>

namespace wraithly {

// Keeps a second copy of the program from running in the same user session:
// a Unix socket bound to an address in the abstract namespace, named after the
// user and the session's runtime folder, held for as long as the process
// lives. An abstract address is no file: no folder has to be writable, nothing
// put in its place (a symbolic link) gets in the way, and the kernel frees it
// when the process ends, however it ends. The socket is closed on exec, so
// programs started from here (the desktop's URL opener) never hold it.
// Abstract addresses belong to a network namespace: copies in two namespaces
// do not see each other.
class SingleInstanceLock {
public:
    enum class Outcome {
        acquired,       // this process is the one instance
        heldByAnother,  // another process holds the address
        unavailable,    // no socket could be bound (reported once): run without the guarantee
    };

    // "wraithly-<uid>", followed by "-" and 16 hex digits naming
    // $XDG_RUNTIME_DIR when that is set: one session of one user.
    static std::string standardName();

    // Binds the address "\0<name>". A name longer than an address holds
    // (107 bytes) is unavailable.
    explicit SingleInstanceLock(const std::string& name = standardName());
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    Outcome outcome() const { return outcome_; }

private:
    int fd_ = -1;
    Outcome outcome_ = Outcome::unavailable;
};

}  // namespace wraithly
