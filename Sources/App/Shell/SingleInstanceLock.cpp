#include "App/Shell/SingleInstanceLock.hpp"

#include <poll.h>
#include <signal.h>
#include <sys/eventfd.h>
#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <optional>

#include "Runtime/PlatformFailures.hpp"

namespace wraithly {

namespace {

using Clock = std::chrono::steady_clock;

// How long a newcomer waits for a holder that runs as this user to greet it.
constexpr std::chrono::seconds greetingWait{3};
// How long a newcomer goes on trying a taken address that nobody listens on:
// a holder that started a moment ago binds first and listens right after.
constexpr std::chrono::seconds listenWait{1};

constexpr const char* cannotMakeSure = "cannot make sure that only one Wraithly runs";

// 64-bit FNV-1a: the same text gives the same digits in every build.
std::string hexDigest(const std::string& text) {
    std::uint64_t hash = 14695981039346656037ull;
    for (unsigned char byte : text) {
        hash ^= byte;
        hash *= 1099511628211ull;
    }
    char digits[17];
    std::snprintf(digits, sizeof digits, "%016llx", static_cast<unsigned long long>(hash));
    return digits;
}

void reportUnavailable(const char* call, const std::string& name, int error) {
    reportPlatformFailure(cannotMakeSure, std::string(call) + " @" + name + ": " + std::strerror(error));
}

struct Address {
    sockaddr_un address{};
    socklen_t length = 0;

    const sockaddr* get() const { return reinterpret_cast<const sockaddr*>(&address); }
};

int remainingMilliseconds(Clock::time_point deadline) {
    const auto left = std::chrono::duration_cast<std::chrono::milliseconds>(deadline - Clock::now()).count();
    return left > 0 ? static_cast<int>(left) : 0;
}

// Who holds a taken address, as far as a connection to it tells.
enum class Holder {
    notListening,  // nobody accepts connections there (yet)
    wraithly,      // a Wraithly of this user
    otherUser,     // a process of another user
    stranger,      // a process of this user that does not greet as Wraithly
};

struct HolderAnswer {
    Holder holder;
    uid_t uid = 0;
};

// Reads the greeting from a connected socket until it is complete, the
// holder closes the connection, or the deadline passes.
bool greetsAsWraithly(int fd, Clock::time_point deadline) {
    const std::string_view expected = SingleInstanceLock::greeting;
    std::string received;
    while (received.size() < expected.size()) {
        pollfd readable{fd, POLLIN, 0};
        const int ready = ::poll(&readable, 1, remainingMilliseconds(deadline));
        if (ready < 0 && errno == EINTR) continue;
        if (ready <= 0) return false;
        char buffer[64];
        const ssize_t count = ::recv(fd, buffer, std::min(sizeof buffer, expected.size() - received.size()), 0);
        if (count < 0 && (errno == EINTR || errno == EAGAIN)) continue;
        if (count <= 0) return false;
        received.append(buffer, static_cast<std::size_t>(count));
        if (expected.substr(0, received.size()) != received) return false;
    }
    return true;
}

HolderAnswer askHolder(const Address& address) {
    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC | SOCK_NONBLOCK, 0);
    if (fd < 0) return {Holder::notListening};
    // Refused (nobody listens) and a full queue of waiting connections both
    // mean: not answering now.
    if (::connect(fd, address.get(), address.length) != 0) {
        ::close(fd);
        return {Holder::notListening};
    }
    ucred peer{};
    socklen_t size = sizeof peer;
    HolderAnswer answer{Holder::stranger};
    if (::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid != ::getuid()) {
        answer = {Holder::otherUser, peer.uid};
    } else if (greetsAsWraithly(fd, Clock::now() + greetingWait)) {
        answer = {Holder::wraithly};
    }
    ::close(fd);
    return answer;
}

void reportHolder(const HolderAnswer& answer, const std::string& name) {
    if (answer.holder == Holder::otherUser) {
        reportPlatformFailure(cannotMakeSure, "@" + name + " is held by a process of another user (uid " +
                                                  std::to_string(answer.uid) + ")");
    } else {
        reportPlatformFailure(cannotMakeSure, "@" + name + " is held by a process that is not Wraithly");
    }
}

}  // namespace

std::string SingleInstanceLock::standardName() {
    std::string name = "wraithly-" + std::to_string(getuid());
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) name += "-" + hexDigest(runtime);
    return name;
}

SingleInstanceLock::SingleInstanceLock(const std::string& name) {
    Address address;
    address.address.sun_family = AF_UNIX;
    // The first byte of the path stays zero: the abstract namespace.
    if (name.size() + 1 > sizeof address.address.sun_path) {
        reportUnavailable("bind", name, ENAMETOOLONG);
        return;
    }
    std::memcpy(address.address.sun_path + 1, name.data(), name.size());
    address.length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());

    const Clock::time_point listenDeadline = Clock::now() + listenWait;
    for (;;) {
        const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
        if (fd < 0) {
            reportUnavailable("socket", name, errno);
            return;
        }
        if (::bind(fd, address.get(), address.length) == 0) {
            if (::listen(fd, 16) != 0) {
                reportUnavailable("listen", name, errno);
                ::close(fd);
                return;
            }
            fd_ = fd;
            outcome_ = Outcome::acquired;
            break;
        }
        const int error = errno;
        ::close(fd);
        if (error != EADDRINUSE) {
            reportUnavailable("bind", name, error);
            return;
        }
        const HolderAnswer answer = askHolder(address);
        if (answer.holder == Holder::wraithly) {
            outcome_ = Outcome::heldByAnother;
            return;
        }
        // A holder that does not listen yet may be a Wraithly starting this
        // very moment, and one that is gone frees the address: try again.
        if (answer.holder == Holder::notListening && Clock::now() < listenDeadline) {
            ::usleep(10'000);
            continue;
        }
        reportHolder(answer, name);
        return;
    }

    stop_ = ::eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);
    if (stop_ < 0) {
        // Newcomers would wait for a greeting that never comes, and then run.
        reportUnavailable("eventfd", name, errno);
        return;
    }
    answering_ = std::thread([this] { answerNewcomers(); });
}

void SingleInstanceLock::answerNewcomers() {
    // Signals are for the main thread.
    sigset_t all;
    sigfillset(&all);
    pthread_sigmask(SIG_BLOCK, &all, nullptr);
    for (;;) {
        pollfd fds[] = {{fd_, POLLIN, 0}, {stop_, POLLIN, 0}};
        if (::poll(fds, 2, -1) < 0) {
            if (errno == EINTR) continue;
            return;
        }
        if (fds[1].revents != 0) return;
        if (fds[0].revents == 0) continue;
        const int connection = ::accept4(fd_, nullptr, nullptr, SOCK_CLOEXEC | SOCK_NONBLOCK);
        if (connection < 0) {
            // Out of descriptors or memory: give the system a moment.
            if (errno != EINTR && errno != ECONNABORTED && errno != EAGAIN) ::usleep(100'000);
            continue;
        }
        // The greeting fits any socket buffer; a newcomer that does not read it loses nothing.
        [[maybe_unused]] const ssize_t sent =
            ::send(connection, greeting.data(), greeting.size(), MSG_NOSIGNAL | MSG_DONTWAIT);
        ::close(connection);
    }
}

SingleInstanceLock::~SingleInstanceLock() {
    if (answering_.joinable()) {
        const std::uint64_t one = 1;
        [[maybe_unused]] const ssize_t written = ::write(stop_, &one, sizeof one);
        answering_.join();
    }
    if (stop_ >= 0) ::close(stop_);
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace wraithly
