/*
 * Keeps a short history of pointer samples and reports when the newest one completes a shake. Each
 * call adds the sample, drops samples more than 0.45 s older than it, caps the list at 64 and,
 * outside a 1 s cooldown, measures the steps between consecutive samples. Fast steps (at least 18
 * points and 600 points/s) add to the path length, the per-axis totals and an ordered list of
 * directions. A shake needs 4 timed steps, 4 fast ones, a 240-point path, 3 reversals on the
 * dominant axis and a net displacement of at most 35% of that path.
 */
#include "Model/ShakeDetector.hpp"

#include <array>
#include <cmath>

namespace wraithly {

namespace {

constexpr double sampleWindow = 0.45;
constexpr double cooldown = 1.0;
constexpr std::size_t segmentsNeeded = 4;
constexpr double fastDistance = 18;
constexpr double fastSpeed = 600;
constexpr std::size_t fastSegmentsNeeded = 4;
constexpr double shortestPath = 240;
constexpr int reversalsNeeded = 3;
constexpr double largestNetShare = 0.35;

// The movement between two consecutive samples.
struct Segment {
    Vector delta;
    double distance;
    const CursorSample* end;
    double speed;
    const CursorSample* start;
};

}  // namespace

bool ShakeDetector::registerSample(const CursorSample& sample) {
    const double t = sample.timestamp;
    samples.push_back(sample);
    // Age is measured from the new sample's timestamp, so kept samples stamped later than it have
    // a negative age and stay.
    std::erase_if(samples, [t](const CursorSample& kept) { return t - kept.timestamp > sampleWindow; });
    if (samples.size() > maximumSampleCount) {
        // Equal (or non-advancing) timestamps never age out: keep the newest only.
        samples.erase(samples.begin(), samples.end() - static_cast<std::ptrdiff_t>(maximumSampleCount));
    }

    // Samples are still stored during the cooldown, so a shake can complete on the first sample
    // after it ends.
    if (lastTriggerTimestamp && t - *lastTriggerTimestamp < cooldown) {
        return false;
    }

    // The fast segments, in order; the list holds at most 64 samples, so at
    // most 63 segments.
    std::array<Vector, maximumSampleCount> fastDeltas;
    std::size_t segmentCount = 0;
    std::size_t fastCount = 0;
    double path = 0;
    double sumX = 0;
    double sumY = 0;
    const CursorSample* firstFastStart = nullptr;
    const CursorSample* lastFastEnd = nullptr;
    for (std::size_t i = 1; i < samples.size(); ++i) {
        const CursorSample& a = samples[i - 1];
        const CursorSample& b = samples[i];
        const double dt = b.timestamp - a.timestamp;
        // Steps with zero, negative or NaN time count neither as segments nor towards the path.
        if (!(dt > 0)) {
            continue;
        }
        const Vector delta = b.position - a.position;
        const double length = delta.length();
        const Segment segment{delta, length, &b, length / dt, &a};
        ++segmentCount;
        // Example: 30 points in 0.04 s is 750 points/s and counts as fast; 30 points in 0.06 s is
        // only 500 points/s.
        if (segment.distance >= fastDistance && segment.speed >= fastSpeed) {
            fastDeltas[fastCount++] = segment.delta;
            path += segment.distance;
            sumX += std::abs(segment.delta.dx);
            sumY += std::abs(segment.delta.dy);
            if (firstFastStart == nullptr) {
                firstFastStart = segment.start;
            }
            lastFastEnd = segment.end;
        }
    }

    if (segmentCount < segmentsNeeded || fastCount < fastSegmentsNeeded || path < shortestPath) {
        return false;
    }

    // The axis with the larger total movement decides; a tie counts as horizontal.
    const bool vertical = sumX < sumY;
    auto direction = [vertical](Vector v) { return (vertical ? v.dy : v.dx) < 0 ? -1 : 1; };
    int reversals = 0;
    // Example: directions +, -, +, - give the three reversals needed.
    for (std::size_t i = 1; i < fastCount; ++i) {
        if (direction(fastDeltas[i]) != direction(fastDeltas[i - 1])) {
            ++reversals;
        }
    }
    if (reversals < reversalsNeeded) {
        return false;
    }

    // Both pointers are set, since at least four fast steps were found. Example: a path of 300
    // with net 90 gives 0.3 and passes; net 120 gives 0.4 and fails.
    const double net = distance(firstFastStart->position, lastFastEnd->position);
    if (net / path > largestNetShare) {
        return false;
    }

    lastTriggerTimestamp = t;
    samples.assign(1, sample);
    return true;
}

}  // namespace wraithly
