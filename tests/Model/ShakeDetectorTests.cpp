/*
 * Exercises ShakeDetector::registerSample, which takes cursor samples one at a time and answers
 * whether the recent ones form a shake. Helpers build samples on a large test display one sixtieth
 * of a second apart. The tests then read the detector's public samples list and
 * lastTriggerTimestamp to see what it keeps after each call. Cases cover the worked trigger, the
 * one-second cooldown, movements that must not count, equal timestamps, the choice of axis,
 * pruning by age, the cap on the list, and reset by assigning a fresh value.
 */
#include <gtest/gtest.h>

#include <algorithm>
#include <vector>

#include "Model/ShakeDetector.hpp"
#include "ModelFixtures.hpp"

namespace wraithly {
namespace {

// At this spacing a 30-point step is 1800 points per second.
constexpr double frame = 1.0 / 60.0;

CursorSample at(double t, double x, double y = 500) {
    return test_support::sampleAt({x, y}, test_support::largeDisplay, t);
}

// Registers x positions one frame apart from `start`; returns each answer.
std::vector<bool> feed(ShakeDetector& detector, const std::vector<double>& xs, int firstFrame = 0, double y = 500) {
    std::vector<bool> answers;
    for (std::size_t i = 0; i < xs.size(); ++i) {
        // Timestamps count from firstFrame, so a second feed can continue a detector's timeline
        // instead of restarting at 0.
        answers.push_back(detector.registerSample(at((firstFrame + static_cast<int>(i)) * frame, xs[i], y)));
    }
    return answers;
}

// The moves are +30 +30 −30 −30 +30 +30 −30 −30: path 240, three reversals, net 0. Only the ninth
// sample answers true. After that the list is cut to that one sample, and its time becomes
// lastTriggerTimestamp.
TEST(ShakeDetector, WorkedHorizontalShake) {
    ShakeDetector detector;
    const std::vector<bool> answers = feed(detector, {0, 30, 60, 30, 0, 30, 60, 30, 0});
    const std::vector<bool> expected{false, false, false, false, false, false, false, false, true};
    EXPECT_EQ(answers, expected);
    ASSERT_EQ(detector.samples.size(), 1u);
    EXPECT_EQ(detector.samples[0], at(8 * frame, 0));
    EXPECT_EQ(detector.lastTriggerTimestamp, 8 * frame);
}

TEST(ShakeDetector, CooldownLastsOneSecond) {
    ShakeDetector detector;
    feed(detector, {0, 30, 60, 30, 0, 30, 60, 30, 0});
    const double trigger = *detector.lastTriggerTimestamp;
    // Continues the worked shake's phase (frame 9 gives 30), so the history looks like a shake
    // throughout and only the cooldown can hold an answer back.
    const double pattern[] = {0, 30, 60, 30};
    for (int i = 9; i < 200; ++i) {
        const double t = i * frame;
        const bool shake = detector.registerSample(at(t, pattern[i % 4]));
        if (t - trigger < 1.0) {
            ASSERT_FALSE(shake) << i;
        } else {
            EXPECT_TRUE(shake) << "first sample after the cooldown, frame " << i;
            break;
        }
    }
}

TEST(ShakeDetector, RejectsMovementThatIsNoShake) {
    struct Case {
        const char* name;
        std::vector<double> xs;
    };
    const Case cases[] = {
        {"too few samples", {0, 60, 0, 60}},
        {"one direction only", {0, 40, 80, 120, 160, 200, 240, 280, 320, 360}},
        {"zig-zag that drifts away", {0, 60, 40, 100, 80, 140, 120, 180, 160, 220, 200, 260}},
        {"small and slow back and forth", {0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0, 9, 0}},
        {"fast jitter below 18 points", {0, 17, 0, 17, 0, 17, 0, 17, 0, 17, 0, 17, 0, 17, 0, 17, 0, 17}},
    };
    for (const Case& k : cases) {
        ShakeDetector detector;
        const std::vector<bool> answers = feed(detector, k.xs);
        EXPECT_EQ(std::count(answers.begin(), answers.end(), true), 0) << k.name;
    }

    // Large but slow: 30 points every 0.1 s is 300 points per second.
    ShakeDetector slow;
    // At 0.1 s per step this is the worked shape six times slower, and it never triggers.
    const double xs[] = {0, 30, 60, 30, 0, 30, 60, 30, 0, 30, 60, 30, 0};
    for (int i = 0; i < 13; ++i) {
        EXPECT_FALSE(slow.registerSample(at(i * 0.1, xs[i])));
    }
}

TEST(ShakeDetector, EqualTimestampsGiveNoSegmentButTheNextPairCounts) {
    // The worked shake with its fifth sample at the fourth one's timestamp: the
    // move 30 -> 0 makes no segment, leaving + + - + + - - (3 reversals, path 210).
    ShakeDetector detector;
    const double xs[] = {0, 30, 60, 30, 0, 30, 60, 30, 0};
    const double frames[] = {0, 1, 2, 3, 3, 4, 5, 6, 7};
    bool last = false;
    for (int i = 0; i < 9; ++i) {
        last = detector.registerSample(at(frames[i] * frame, xs[i]));
    }
    EXPECT_FALSE(last);
    // One more fast segment: path 240, 4 reversals, net 30.
    EXPECT_TRUE(detector.registerSample(at(8 * frame, 30)));
}

TEST(ShakeDetector, MainAxisIsTheOneWithTheLargerSumAndHorizontalOnATie) {
    struct Case {
        const char* name;
        std::vector<Point> path;
        bool shake;
    };
    // In the tie cases |dx| and |dy| each sum to 240. One axis moves + + − − + + − − and the other
    // + + + + − − − −, and the second case swaps the two, so only the tie rule decides. In the
    // vertical case |dx| sums to 16 against 240.
    const Case cases[] = {
        // |dx| and |dy| sums tie: x reverses three times, y once.
        {"tie takes x", {{0, 0}, {30, 30}, {60, 60}, {30, 90}, {0, 120}, {30, 90}, {60, 60}, {30, 30}, {0, 0}}, true},
        {"tie takes x, which reverses once",
         {{0, 0}, {30, 30}, {60, 60}, {90, 30}, {120, 0}, {90, 30}, {60, 60}, {30, 30}, {0, 0}},
         false},
        // Vertical zig-zag drifting 2 points a frame to the right.
        {"vertical", {{0, 0}, {2, 30}, {4, 60}, {6, 30}, {8, 0}, {10, 30}, {12, 60}, {14, 30}, {16, 0}}, true},
    };
    for (const Case& k : cases) {
        ShakeDetector detector;
        bool anyShake = false;
        for (std::size_t i = 0; i < k.path.size(); ++i) {
            anyShake |= detector.registerSample(at(static_cast<double>(i) * frame, k.path[i].x, k.path[i].y));
        }
        EXPECT_EQ(anyShake, k.shake) << k.name;
    }
}

TEST(ShakeDetector, PruningMeasuresAgeFromTheNewSample) {
    ShakeDetector detector;
    // Timestamps arrive out of order, so pruning must judge each sample by its age relative to the
    // newest arrival, not by its place in the list.
    for (const double t : {10.0, 0.0, 0.2, 0.45}) {
        detector.registerSample(at(t, 0));
    }
    // 10 lies in the future and 0 is exactly 0.45 old: all four stay.
    EXPECT_EQ(detector.samples.size(), 4u);
    // At 0.5 the sample from 0 is 0.5 old and goes; 0.2 and 0.45 are 0.3 and 0.05 old and stay,
    // and 10 has a negative age and stays.
    detector.registerSample(at(0.5, 0));
    std::vector<double> kept;
    for (const CursorSample& sample : detector.samples) {
        kept.push_back(sample.timestamp);
    }
    EXPECT_EQ(kept, (std::vector<double>{10.0, 0.2, 0.45, 0.5}));
}

TEST(ShakeDetector, EqualTimestampsDoNotGrowTheListWithoutBound) {
    ShakeDetector detector;
    for (int i = 0; i < 1000; ++i) {
        // All 1000 samples share t = 3.0, so no segment ever forms.
        EXPECT_FALSE(detector.registerSample(at(3.0, i % 2 == 0 ? 0 : 100)));
    }
    // The list stops at maximumSampleCount and keeps the newest; sample 999 has x 100.
    EXPECT_EQ(detector.samples.size(), ShakeDetector::maximumSampleCount);
    EXPECT_EQ(detector.samples.back().position.x, 100);
}

TEST(ShakeDetector, ResetIsTheInitialValue) {
    ShakeDetector detector;
    // This shake triggers at frame 8; the second feed runs from frame 10 to 18, well inside a
    // second of it, so a true answer shows the cooldown state was cleared.
    feed(detector, {0, 30, 60, 30, 0, 30, 60, 30, 0});
    EXPECT_NE(detector, ShakeDetector{});
    detector = ShakeDetector{};
    EXPECT_EQ(detector, ShakeDetector{});
    // A fresh detector recognises the shake at once (no cooldown).
    EXPECT_TRUE(feed(detector, {0, 30, 60, 30, 0, 30, 60, 30, 0}, 10).back());
}

}  // namespace
}  // namespace wraithly
