/*
 * Tests the challenge model. ChallengeState moves between no challenge, running and paused through
 * start, recordMinute, setPaused, resetScoreIfNewDay and stop. Stopping turns the active challenge
 * into a ChallengeResult, which is also kept as latestResult. Scores are kept in integer units and
 * turned into locale text by formatScoreUnits. FixedOffsetCalendar decides which local day a date
 * falls on for the daily reset. Each test builds its own state, so no state is shared between
 * tests.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "Model/Calendar.hpp"
#include "Model/Challenge.hpp"
#include "Support/Printers.hpp"

namespace wraithly {
namespace {

// NaN dates check that pause sums and calendar lookups reject a non-number instead of carrying it
// into stored values.
constexpr double nan = std::numeric_limits<double>::quiet_NaN();
// Dates count seconds, as the 600 recorded for a ten-minute pause below shows, so hour and minute
// are second counts.
constexpr double hour = 3600;
constexpr double minute = 60;
// 2024-10-31 00:00:00 UTC.
constexpr Date halloween = 1'730'332'800;

// Gives a challenge that is already running, by default started at 10:00 with one pest, so tests
// can go straight to minutes, pauses and stops.
ChallengeState running(Date startedAt = halloween + 10 * hour, std::int64_t pests = 1) {
    ChallengeState state;
    state.start(startedAt, pests);
    return state;
}

TEST(ChallengeState, StartLimitsThePeakAndKeepsARunningChallenge) {
    struct Case {
        std::int64_t pests;
        std::int64_t peak;
    };
    // The pest count is clamped to 0..64 for the peak, so 70 keeps 64 and -3 keeps 0. Score,
    // paused time and the pause and reset dates all start empty.
    for (const Case& k : {Case{0, 0}, Case{1, 1}, Case{70, 64}, Case{-3, 0}}) {
        ChallengeState state;
        state.start(halloween, k.pests);
        ASSERT_TRUE(state.active);
        EXPECT_EQ(*state.active, (ActiveChallenge{std::nullopt, std::nullopt, 0, k.peak, 0, halloween}));
    }

    // A second start while a challenge runs is ignored, so the start date and peak stay those of
    // the first call.
    ChallengeState state = running(halloween, 3);
    state.start(halloween + hour, 40);
    EXPECT_EQ(state.active->startedAt, halloween);
    EXPECT_EQ(state.active->peakEmojiCount, 3);
}

TEST(ChallengeState, RecordMinuteScoresCountedPests) {
    ChallengeState state = running(halloween, 10);
    // Each minute adds the clamped count to the score and raises the peak to it. 70 adds 64, then
    // 3 gives 67 with the peak still 64, and -5 adds nothing.
    state.recordMinute(70);
    EXPECT_EQ(state.active->scoreUnits, 64);
    EXPECT_EQ(state.active->peakEmojiCount, 64);
    state.recordMinute(3);
    EXPECT_EQ(state.active->scoreUnits, 67);
    EXPECT_EQ(state.active->peakEmojiCount, 64);
    state.recordMinute(-5);
    EXPECT_EQ(state.active->scoreUnits, 67);

    // The peak only grows: a minute below the starting count of 10 leaves it at 10.
    ChallengeState lowPeak = running(halloween, 10);
    lowPeak.recordMinute(3);
    EXPECT_EQ(lowPeak.active->peakEmojiCount, 10);
    EXPECT_EQ(lowPeak.active->scoreUnits, 3);
}

TEST(ChallengeState, CallsThatDoNotFitTheStateChangeNothing) {
    const FixedOffsetCalendar utc;
    ChallengeState none;
    // Without an active challenge every call is a no-op and stop yields nothing, so even the
    // stored latestResult survives unchanged.
    none.latestResult = ChallengeResult{halloween, 5, 5, halloween - hour, 0};
    const ChallengeState before = none;
    none.recordMinute(5);
    none.setPaused(true, halloween);
    none.setPaused(false, halloween);
    none.resetScoreIfNewDay(halloween + 48 * hour, utc);
    EXPECT_EQ(none.stop(halloween), std::nullopt);
    EXPECT_EQ(none, before);

    // A paused challenge ignores minutes, so neither score nor peak moves.
    ChallengeState paused = running();
    paused.setPaused(true, halloween + 11 * hour);
    const ChallengeState pausedBefore = paused;
    paused.recordMinute(20);
    EXPECT_EQ(paused, pausedBefore);
}

TEST(ChallengeState, PausesAddUpOnlyNonNegativeLengths) {
    ChallengeState state = running(halloween + 9 * hour);
    // Pausing again keeps the first pause start. Resuming adds now minus pausedAt, 10:10 - 10:00 =
    // 600 seconds, and clears pausedAt.
    state.setPaused(true, halloween + 10 * hour);
    state.setPaused(true, halloween + 10 * hour + 5 * minute);  // the start does not move
    EXPECT_EQ(state.active->pausedAt, halloween + 10 * hour);
    state.setPaused(false, halloween + 10 * hour + 10 * minute);
    EXPECT_EQ(state.active->pausedDuration, 600);
    EXPECT_EQ(state.active->pausedAt, std::nullopt);

    state.setPaused(false, halloween + 11 * hour);  // no pause running
    EXPECT_EQ(state.active->pausedDuration, 600);

    // The clock was set back: the pause ends and adds nothing.
    state.setPaused(true, halloween + 12 * hour);
    state.setPaused(false, halloween + 12 * hour - 30);
    EXPECT_EQ(state.active->pausedDuration, 600);
    EXPECT_EQ(state.active->pausedAt, std::nullopt);

    state.setPaused(true, halloween + 13 * hour);
    // A NaN end adds nothing either, so the total stays 600.
    state.setPaused(false, nan);
    EXPECT_EQ(state.active->pausedDuration, 600);
}

TEST(ChallengeState, StopDuringAPauseCountsTheRunningPause) {
    ChallengeState state = running(halloween + 9 * hour, 4);
    state.recordMinute(6);
    // Set directly so the stop has an earlier total to add to. The pause running since 10:00 adds
    // 30 seconds at the stop, giving 130, and the peak is max(4, 6) = 6.
    state.active->pausedDuration = 100;
    state.setPaused(true, halloween + 10 * hour);

    // Stopping returns the result, clears active and stores the same value as latestResult.
    const std::optional<ChallengeResult> result = state.stop(halloween + 10 * hour + 30);
    const ChallengeResult expected{halloween + 10 * hour + 30, 6, 6, halloween + 9 * hour, 130};
    EXPECT_EQ(result, expected);
    EXPECT_EQ(state.active, std::nullopt);
    EXPECT_EQ(state.latestResult, expected);

    // A new challenge leaves the last result in place until the next stop.
    state.start(halloween + 11 * hour, 1);
    EXPECT_EQ(state.latestResult, expected);
    // The second stop replaces latestResult with the newer run.
    EXPECT_EQ(state.stop(halloween + 12 * hour)->startedAt, halloween + 11 * hour);
    EXPECT_EQ(state.latestResult->startedAt, halloween + 11 * hour);
}

TEST(ChallengeState, NewDayResetsTheScoreOnce) {
    const FixedOffsetCalendar utc;
    ChallengeState state = running(halloween - 10 * minute, 9);  // 23:50 the day before
    state.setPaused(true, halloween - 5 * minute);
    state.setPaused(false, halloween - 4 * minute);
    state.recordMinute(12);
    // No reset has happened yet, so the day of startedAt (23:50 the day before) is compared with
    // 00:00:30. The days differ, so the score drops from 12 to 0 and the reset date is stored.
    state.resetScoreIfNewDay(halloween + 30, utc);
    EXPECT_EQ(state.active->scoreUnits, 0);
    EXPECT_EQ(state.active->lastScoreResetAt, halloween + 30);
    state.recordMinute(5);
    // Now lastScoreResetAt is the reference date, and 00:00:40 shares its day, so the 5 new units
    // stay.
    state.resetScoreIfNewDay(halloween + 40, utc);
    EXPECT_EQ(state.active->scoreUnits, 5);
    EXPECT_EQ(state.active->lastScoreResetAt, halloween + 30);
    // Peak, start and pauses survive the reset.
    EXPECT_EQ(state.active->peakEmojiCount, 12);
    EXPECT_EQ(state.active->startedAt, halloween - 10 * minute);
    EXPECT_EQ(state.active->pausedDuration, 60);

    // Stopped the next day: the result's score holds only today's minutes.
    const std::optional<ChallengeResult> result = state.stop(halloween + hour);
    EXPECT_EQ(result->scoreUnits, 5);
    EXPECT_EQ(result->startedAt, halloween - 10 * minute);
}

TEST(ChallengeState, NewDayTestAsksForAnotherDayNotALaterOne) {
    const FixedOffsetCalendar utc;
    ChallengeState state = running(halloween + 5 * minute);  // 00:05
    state.recordMinute(7);
    // A date on an earlier day still counts as a different day, so the score resets and the
    // earlier date becomes the reset date.
    state.resetScoreIfNewDay(halloween - hour, utc);  // clock set back to 23:00 the day before
    EXPECT_EQ(state.active->scoreUnits, 0);
    EXPECT_EQ(state.active->lastScoreResetAt, halloween - hour);
}

TEST(ChallengeState, NewDayFollowsTheCalendarsTimeZone) {
    // Started at 10:00 UTC. At 13:00 UTC both dates fall on the next day in
    // UTC+15h (01:00 and 04:00). At 14:30 UTC the day has not changed in UTC,
    // but in UTC+10h it has (20:00 the day before, now 00:30).
    ChallengeState state = running(halloween + 10 * hour);
    state.recordMinute(3);
    state.resetScoreIfNewDay(halloween + 13 * hour, FixedOffsetCalendar(15 * hour));
    EXPECT_EQ(state.active->scoreUnits, 3);
    state.resetScoreIfNewDay(halloween + 14 * hour + 30 * minute, FixedOffsetCalendar(0));
    EXPECT_EQ(state.active->scoreUnits, 3);
    state.resetScoreIfNewDay(halloween + 14 * hour + 30 * minute, FixedOffsetCalendar(10 * hour));
    EXPECT_EQ(state.active->scoreUnits, 0);

    // A reset while paused leaves the pause alone.
    state.recordMinute(2);
    state.setPaused(true, halloween + 15 * hour);
    // The reference is now the 14:30 reset. Thirty hours after midnight falls on the next UTC day,
    // so the 2 units are dropped.
    state.resetScoreIfNewDay(halloween + 30 * hour, FixedOffsetCalendar(0));
    EXPECT_EQ(state.active->scoreUnits, 0);
    EXPECT_EQ(state.active->pausedAt, halloween + 15 * hour);
}

TEST(ChallengeState, EqualityLooksAtEveryField) {
    ChallengeState a = running();
    ChallengeState b = running();
    EXPECT_EQ(a, b);
    // A change to one field, on either the active challenge or the stored result, breaks equality.
    b.active->lastScoreResetAt = halloween;
    EXPECT_NE(a, b);
    b = a;
    b.latestResult = ChallengeResult{};
    EXPECT_NE(a, b);
    EXPECT_NE(ChallengeState{}, a);
}

TEST(ScoreText, TwoFractionDigitsHalfToEven) {
    struct Case {
        std::int64_t units;
        const char* english;
    };
    // Units are sixty-fourths of a point, rounded to hundredths with halves going to the even
    // digit. 8 is 0.125 and goes down to 0.12, 24 is 0.375 and goes up to 0.38, and 1 is 0.015625,
    // which lies above the half and so gives 0.02.
    const Case cases[] = {
        {0, "0.00"},          {1, "0.02"},
        {8, "0.12"},          {24, "0.38"},
        {40, "0.62"},         {56, "0.88"},
        {64, "1.00"},         {100, "1.56"},
        {63, "0.98"},         {6399, "99.98"},
        {6400, "100.00"},     {92'160, "1,440.00"},
        {96'000, "1,500.00"}, {64'000'000, "1,000,000.00"},
    };
    for (const Case& k : cases) {
        // Only the score affects the text, so the other result fields stay at their defaults.
        const ChallengeResult result{.scoreUnits = k.units};
        EXPECT_EQ(result.scoreText(Locale::englishUS()), k.english) << k.units;
    }
}

TEST(ScoreText, FollowsTheLocale) {
    const Locale german{.decimalSeparator = ",", .groupingSeparator = ".", .groupingSize = 3};
    // A grouping size of 0 turns grouping off, so 92,160 units give 1440.00.
    const Locale noGrouping{.decimalSeparator = ".", .groupingSeparator = ",", .groupingSize = 0};
    const Locale arabic{
        .decimalSeparator = "\u066B", .groupingSeparator = "\u066C", .groupingSize = 3, .zeroDigit = U'\u0660'};
    EXPECT_EQ(formatScoreUnits(8, german), "0,12");
    EXPECT_EQ(formatScoreUnits(92'160, german), "1.440,00");
    EXPECT_EQ(formatScoreUnits(92'160, noGrouping), "1440.00");
    EXPECT_EQ(formatScoreUnits(92'160, arabic), "\u0661\u066C\u0664\u0664\u0660\u066B\u0660\u0660");
    EXPECT_EQ(formatScoreUnits(-8, Locale::englishUS()), "-0.12");
    // The lowest int64 divides exactly: -2^63 / 64 = -2^57, so the fraction is .00.
    EXPECT_EQ(formatScoreUnits(std::numeric_limits<std::int64_t>::min(), noGrouping), "-144115188075855872.00");
}

TEST(ScoreText, RunningChallengeOrZero) {
    // No running challenge reads as a zero score.
    EXPECT_EQ(ActiveChallenge::scoreText(std::nullopt, Locale::englishUS()), "0.00");
    ChallengeState state = running();
    state.recordMinute(24);
    EXPECT_EQ(ActiveChallenge::scoreText(state.active, Locale::englishUS()), "0.38");
}

TEST(FixedOffsetCalendar, PlacesDatesInLocalDays) {
    const FixedOffsetCalendar utc;
    // Days are half-open. An interval runs from its midnight to the next one, and endOfDay of the
    // last second before midnight is that midnight.
    EXPECT_EQ(utc.dayInterval(halloween + hour), (DayInterval{halloween, halloween + 24 * hour}));
    EXPECT_EQ(utc.startOfDay(halloween), halloween);
    EXPECT_EQ(utc.endOfDay(halloween - 1), halloween);
    EXPECT_TRUE(utc.isSameDay(halloween, halloween + 24 * hour - 1));
    EXPECT_FALSE(utc.isSameDay(halloween - 1, halloween));

    // Tokyo is UTC+9. 01:00 UTC is 10:00 local, whose day began 9 hours before the UTC midnight.
    // 14:59 UTC is 23:59 local, whose day ends at 15:00 UTC.
    const FixedOffsetCalendar tokyo(9 * hour);
    EXPECT_EQ(tokyo.startOfDay(halloween + hour), halloween - 9 * hour);
    EXPECT_EQ(tokyo.endOfDay(halloween + 14 * hour + 59 * minute), halloween + 15 * hour);
    // 14:00 and 16:00 UTC are 23:00 and 01:00 local, so they fall on two different days.
    EXPECT_FALSE(tokyo.isSameDay(halloween + 14 * hour, halloween + 16 * hour));

    // A NaN date has no day, and two NaN dates are never the same day.
    EXPECT_EQ(utc.dayInterval(nan), std::nullopt);
    EXPECT_FALSE(utc.isSameDay(nan, nan));
}

}  // namespace
}  // namespace wraithly
