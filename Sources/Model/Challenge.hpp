#pragma once

#include <cstdint>
#include <optional>
#include <string>

#include "Model/Calendar.hpp"
#include "Model/Locale.hpp"

namespace wraithly {

// Scores are counted in units of 1/64 point; one recorded minute earns one
// unit per active pest, at most 64.

// The running challenge.
struct ActiveChallenge {
    // When a new-day reset last set the score to zero.
    std::optional<Date> lastScoreResetAt;
    // Start of the pause in progress.
    std::optional<Date> pausedAt;
    // Total length of the pauses that have ended, seconds.
    double pausedDuration = 0;
    // Largest count of active pests seen, 0...64.
    std::int64_t peakEmojiCount = 0;
    // Score since the start or the last new-day reset, in 1/64 point.
    std::int64_t scoreUnits = 0;
    Date startedAt = 0;

    // The score of the running challenge with two fraction digits, or the
    // text of 0 when none runs.
    static std::string scoreText(const std::optional<ActiveChallenge>& challenge, const Locale& locale);

    bool operator==(const ActiveChallenge&) const = default;
};

// A finished challenge: the input of the certificate.
struct ChallengeResult {
    Date completedAt = 0;
    std::int64_t peakEmojiCount = 0;
    std::int64_t scoreUnits = 0;
    Date startedAt = 0;
    // All pauses, including one still in progress at the stop, seconds.
    double pausedDuration = 0;

    // The score with two fraction digits ("0.12" for 8 units in English).
    std::string scoreText(const Locale& locale) const;

    bool operator==(const ChallengeResult&) const = default;
};

// The challenge part of the game state. Calls that do not fit the state
// change nothing.
struct ChallengeState {
    std::optional<ActiveChallenge> active;
    std::optional<ChallengeResult> latestResult;

    // Starts a challenge unless one runs; the peak is the count limited to 0...64.
    void start(Date now, std::int64_t emojiCount);
    // Scores one minute of a running, unpaused challenge.
    void recordMinute(std::int64_t emojiCount);
    // Begins or ends a pause; a negative or undefined pause length adds 0.
    void setPaused(bool paused, Date now);
    // Zeroes the score when `now` lies on another day than the last reset (or
    // the start) in the calendar's time zone.
    void resetScoreIfNewDay(Date now, const Calendar& calendar);
    // Ends the running challenge and returns (and keeps) its result.
    std::optional<ChallengeResult> stop(Date now);

    bool operator==(const ChallengeState&) const = default;
};

// `units` / 64 with exactly two fraction digits, halfway cases to even, in
// the locale's digits and separators.
std::string formatScoreUnits(std::int64_t units, const Locale& locale);

}  // namespace wraithly
