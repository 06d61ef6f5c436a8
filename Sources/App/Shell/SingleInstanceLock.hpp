#pragma once

#include <string>
#include <string_view>
#include <thread>

namespace wraithly {

// Keeps a second copy of the program from running in the same user session:
// a listening Unix socket bound to an address in the abstract namespace, named
// after the user and the session's runtime folder, held for as long as the
// process lives. An abstract address is no file: no folder has to be
// writable, nothing put in its place (a symbolic link) gets in the way, and
// the kernel frees it when the process ends, however it ends. The socket is
// closed on exec, so programs started from here (the desktop's URL opener)
// never hold it. Abstract addresses belong to a network namespace: copies in
// two namespaces do not see each other.
//
// An abstract address has no owner and no permissions, so anyone may bind it
// first. The address alone therefore proves nothing: a newcomer that finds it
// taken connects to it and counts the holder as a running Wraithly only when
// the kernel says that the holder runs as the same user (SO_PEERCRED) and the
// holder answers with the greeting that every holder sends to whoever
// connects (from a small thread of its own, so a busy main thread does not
// delay it). A holder that is another user's, or that does not answer so, is
// reported once and the program runs without the guarantee.
class SingleInstanceLock {
public:
    enum class Outcome {
        acquired,       // this process is the one instance
        heldByAnother,  // another Wraithly of this user holds the address
        unavailable,    // no socket could be bound, or something else holds the address
                        // (reported once): run without the guarantee
    };

    // What a holder writes to whoever connects.
    static constexpr std::string_view greeting = "Wraithly single instance\n";

    // "wraithly-<uid>", followed by "-" and 16 hex digits naming
    // $XDG_RUNTIME_DIR when that is set: one session of one user.
    static std::string standardName();

    // Binds the address "\0<name>" and listens on it. A name longer than an
    // address holds (107 bytes) is unavailable.
    explicit SingleInstanceLock(const std::string& name = standardName());
    ~SingleInstanceLock();
    SingleInstanceLock(const SingleInstanceLock&) = delete;
    SingleInstanceLock& operator=(const SingleInstanceLock&) = delete;

    Outcome outcome() const { return outcome_; }

private:
    void answerNewcomers();

    int fd_ = -1;
    // Tells the answering thread to end.
    int stop_ = -1;
    Outcome outcome_ = Outcome::unavailable;
    std::thread answering_;
};

}  // namespace wraithly
