/*
 * Fills in $HOME from the password entry of the real user id when it is unset or empty, using the
 * reentrant lookup.
 */
#include "App/Shell/HomeFolder.hpp"

#include <pwd.h>
#include <unistd.h>

#include <cstdlib>
#include <vector>

namespace wraithly {

void useAccountHomeWhenUnset() {
    const char* home = std::getenv("HOME");
    if (home && *home) return;
    long size = ::sysconf(_SC_GETPW_R_SIZE_MAX);
    // sysconf gives -1 when the system sets no limit; 16384 bytes are used then.
    std::vector<char> buffer(size > 0 ? static_cast<std::size_t>(size) : 16384);
    passwd entry{};
    passwd* found = nullptr;
    if (::getpwuid_r(::getuid(), &entry, buffer.data(), buffer.size(), &found) != 0 || !found) return;
    if (found->pw_dir && *found->pw_dir) ::setenv("HOME", found->pw_dir, 1);
}

}  // namespace wraithly
