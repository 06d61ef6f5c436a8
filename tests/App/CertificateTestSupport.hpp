#pragma once

#include <QApplication>

#include <cstdint>

#include "Model/Challenge.hpp"

namespace wraithly::test_support {

// One widgets application for the whole test program, made on first use and
// kept (Qt allows only one per process).
inline void ensureApplication() {
    if (QCoreApplication::instance()) return;
    static int argc = 1;
    static char name[] = "app-tests";
    static char* argv[] = {name, nullptr};
    static QApplication* application = new QApplication(argc, argv);
    (void)application;
}

// 21:05:09 UTC on 31 October 2026.
inline constexpr double halloween2026 = 1793480709.0;

// A result completed at `completedAt` after `elapsed` unpaused seconds.
inline ChallengeResult resultCompletedAt(double completedAt, double elapsed = 3661.7, std::int64_t scoreUnits = 96,
                                         std::int64_t peak = 12) {
    return ChallengeResult{
        .completedAt = completedAt,
        .peakEmojiCount = peak,
        .scoreUnits = scoreUnits,
        .startedAt = completedAt - elapsed - 30,
        .pausedDuration = 30,
    };
}

}  // namespace wraithly::test_support
