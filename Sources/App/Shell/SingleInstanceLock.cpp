#include "App/Shell/SingleInstanceLock.hpp"

#include <sys/socket.h>
#include <sys/un.h>
#include <unistd.h>

#include <cerrno>
#include <cstddef>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "Runtime/PlatformFailures.hpp"

namespace wraithly {

namespace {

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
    reportPlatformFailure("cannot make sure that only one Wraithly runs",
                          std::string(call) + " @" + name + ": " + std::strerror(error));
}

}  // namespace

std::string SingleInstanceLock::standardName() {
    std::string name = "wraithly-" + std::to_string(getuid());
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    if (runtime && *runtime) name += "-" + hexDigest(runtime);
    return name;
}

SingleInstanceLock::SingleInstanceLock(const std::string& name) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    // The first byte of the path stays zero: the abstract namespace.
    if (name.size() + 1 > sizeof address.sun_path) {
        reportUnavailable("bind", name, ENAMETOOLONG);
        return;
    }
    std::memcpy(address.sun_path + 1, name.data(), name.size());
    const auto length = static_cast<socklen_t>(offsetof(sockaddr_un, sun_path) + 1 + name.size());

    const int fd = ::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0);
    if (fd < 0) {
        reportUnavailable("socket", name, errno);
        return;
    }
    if (::bind(fd, reinterpret_cast<const sockaddr*>(&address), length) == 0) {
        fd_ = fd;
        outcome_ = Outcome::acquired;
        return;
    }
    const int error = errno;
    ::close(fd);
    if (error == EADDRINUSE) {
        outcome_ = Outcome::heldByAnother;
        return;
    }
    reportUnavailable("bind", name, error);
}

SingleInstanceLock::~SingleInstanceLock() {
    if (fd_ >= 0) ::close(fd_);
}

}  // namespace wraithly
