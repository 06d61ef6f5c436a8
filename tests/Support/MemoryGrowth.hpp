#pragma once

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cstdint>
#include <fstream>
#include <string>
#include <thread>

namespace wraithly::test_support {

// The resident set size of this process in bytes, from /proc/self/status
// (0 when it cannot be read).
inline std::int64_t residentBytes() {
    std::ifstream status("/proc/self/status");
    std::string line;
    while (std::getline(status, line)) {
        if (line.rfind("VmRSS:", 0) == 0) return std::stoll(line.substr(6)) * 1024;
    }
    return 0;
}

// Watches how far the resident memory of this process rises above its size at
// construction, sampling every few milliseconds on a thread of its own (so the
// figure holds even while the event loop is busy).
class MemoryGrowth {
public:
    MemoryGrowth() : baseline_(residentBytes()), peak_(baseline_) {
        sampler_ = std::thread([this] {
            while (!stop_.load()) {
                const std::int64_t now = residentBytes();
                std::int64_t peak = peak_.load();
                while (now > peak && !peak_.compare_exchange_weak(peak, now)) {}
                std::this_thread::sleep_for(std::chrono::milliseconds(2));
            }
        });
    }
    ~MemoryGrowth() { stopSampling(); }
    MemoryGrowth(const MemoryGrowth&) = delete;
    MemoryGrowth& operator=(const MemoryGrowth&) = delete;

    // The highest rise seen so far, in MiB.
    double peakMiB() const {
        return static_cast<double>(std::max<std::int64_t>(0, peak_.load() - baseline_)) / (1 << 20);
    }

    void stopSampling() {
        stop_.store(true);
        if (sampler_.joinable()) sampler_.join();
    }

private:
    const std::int64_t baseline_;
    std::atomic<std::int64_t> peak_;
    std::atomic<bool> stop_{false};
    std::thread sampler_;
};

}  // namespace wraithly::test_support
