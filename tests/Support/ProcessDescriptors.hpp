#pragma once

// This process's descriptors as the kernel lists them in /proc/self/fd and
// /proc/self/fdinfo: its timerfds, and what its inotify instances watch.

#include <sys/types.h>

#include <cstddef>
#include <filesystem>
#include <fstream>
#include <string>
#include <system_error>
#include <utility>
#include <vector>

namespace wraithly::test_support {

// The descriptors whose link in /proc/self/fd reads `target`, each with the
// lines of its fdinfo.
inline std::vector<std::pair<int, std::vector<std::string>>> descriptorsLinkedTo(const std::string& target) {
    std::vector<std::pair<int, std::vector<std::string>>> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc/self/fd", error)) {
        if (std::filesystem::read_symlink(entry.path(), error).string() != target) continue;
        const std::string fd = entry.path().filename().string();
        std::ifstream info("/proc/self/fdinfo/" + fd);
        std::vector<std::string> lines;
        for (std::string line; std::getline(info, line);) lines.push_back(line);
        // Closed since the folder was listed: no longer there.
        if (!lines.empty()) found.emplace_back(std::stoi(fd), std::move(lines));
    }
    return found;
}

// A timerfd of this process.
struct TimerFd {
    int fd = -1;
    int clock = -1;        // the clock it was made for (CLOCK_REALTIME, ...)
    int settimeFlags = 0;  // the flags it was last set with (TFD_TIMER_ABSTIME, TFD_TIMER_CANCEL_ON_SET)
    bool armed = false;    // a moment is set and has not come yet
};

inline std::vector<TimerFd> timerFds() {
    std::vector<TimerFd> timers;
    for (const auto& [fd, lines] : descriptorsLinkedTo("anon_inode:[timerfd]")) {
        TimerFd timer{fd};
        for (const std::string& line : lines) {
            if (line.rfind("clockid:", 0) == 0) timer.clock = std::stoi(line.substr(8));
            if (line.rfind("settime flags:", 0) == 0) timer.settimeFlags = std::stoi(line.substr(14), nullptr, 8);
            if (line.rfind("it_value:", 0) == 0) timer.armed = line.find("(0, 0)") == std::string::npos;
        }
        timers.push_back(timer);
    }
    return timers;
}

// The inodes that this process's inotify instances watch, one for each watch.
inline std::vector<ino_t> inotifyWatchedInodes() {
    std::vector<ino_t> inodes;
    for (const auto& [fd, lines] : descriptorsLinkedTo("anon_inode:inotify")) {
        for (const std::string& line : lines) {
            // "inotify wd:1 ino:3c51a sdev:fe00000 mask:2 ...", the inode in hex.
            const std::size_t inode = line.find(" ino:");
            if (line.rfind("inotify ", 0) != 0 || inode == std::string::npos) continue;
            inodes.push_back(static_cast<ino_t>(std::stoull(line.substr(inode + 5), nullptr, 16)));
        }
    }
    return inodes;
}

}  // namespace wraithly::test_support
