/*
 * Checks the texts that ChallengeCertificateContent builds from a ChallengeResult for a given
 * locale and time zone: the unpaused duration, the peak count, the score, the fixed title and the
 * completion time. Every text is compared as a string, and two contents compare equal when all
 * their texts do.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>
#include <ostream>

#include "App/Certificate/ChallengeCertificateContent.hpp"
#include "CertificateTestSupport.hpp"

using namespace wraithly;
using namespace wraithly::test_support;

namespace {

// The shared locales and the UTC zone; german uses different decimal and grouping separators from
// english.
const QTimeZone utc = QTimeZone::utc();
const QLocale english(QLocale::English, QLocale::UnitedStates);
const QLocale german(QLocale::German, QLocale::Germany);

// Used as paused durations that make the elapsed time infinite or undefined.
constexpr double infinity = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

struct DurationCase {
    const char* name;
    double startedAt;
    double completedAt;
    double pausedDuration;
    const char* expected;
};

void PrintTo(const DurationCase& c, std::ostream* out) { *out << c.name; }

class DurationTextTest : public ::testing::TestWithParam<DurationCase> {};

// The elapsed time is completedAt - startedAt - pausedDuration, with fractions dropped. Under an
// hour it reads m:ss with unpadded minutes, and from 3600 s it reads h:mm:ss with no limit on the
// hours. For example, "fractionsDropped" gives 4661.7 - 1000 = 3661.7, which becomes 3661 and so
// "1:01:01".
TEST_P(DurationTextTest, ElapsedTimeWithoutPauses) {
    const DurationCase& c = GetParam();
    const ChallengeResult result{.completedAt = c.completedAt,
                                 .peakEmojiCount = 3,
                                 .scoreUnits = 0,
                                 .startedAt = c.startedAt,
                                 .pausedDuration = c.pausedDuration};
    EXPECT_EQ(ChallengeCertificateContent(result, english, utc).duration.toStdString(), c.expected);
}

// A negative elapsed time (completed before the start, or paused longer than the span), NaN and
// either infinity all read "0:00". A finite count at or past 2^63 is clamped to
// 9223372036854775807 s, which is 2562047788015215 h plus 1807 s, or 30:07. The largest double
// below 2^63 leaves 784 s past the same hour, which reads 13:04.
INSTANTIATE_TEST_SUITE_P(
    Certificate, DurationTextTest,
    ::testing::Values(
        DurationCase{"zero", 1000, 1000, 0, "0:00"}, DurationCase{"justUnderAMinute", 1000, 1059.9, 0, "0:59"},
        DurationCase{"minutesUnpadded", 1000, 1425, 0, "7:05"}, DurationCase{"lastMinuteForm", 1000, 4599, 0, "59:59"},
        DurationCase{"oneHour", 1000, 4600, 0, "1:00:00"}, DurationCase{"fractionsDropped", 1000, 4661.7, 0, "1:01:01"},
        DurationCase{"hoursUnlimited", 0, 360000, 0, "100:00:00"},
        DurationCase{"pausesSubtracted", 1000, 4700, 100, "1:00:00"},
        DurationCase{"completedBeforeStart", 5000, 1000, 0, "0:00"},
        DurationCase{"pausedLongerThanSpan", 1000, 2000, 1500, "0:00"},
        DurationCase{"pausedUndefined", 1000, 2000, nan, "0:00"},
        DurationCase{"infiniteElapsed", 1000, 2000, -infinity, "0:00"},
        DurationCase{"negativeInfinity", 1000, 2000, infinity, "0:00"},
        // At and beyond 2^63 seconds the count is held at the largest integer.
        DurationCase{"exactlyTwoToThe63", 0, 9223372036854775808.0, 0, "2562047788015215:30:07"},
        DurationCase{"enormous", 0, 1e300, 0, "2562047788015215:30:07"},
        DurationCase{"justBelowTwoToThe63", 0, 9223372036854774784.0, 0, "2562047788015215:13:04"}),
    [](const auto& info) { return std::string(info.param.name); });

// The peak is written in plain digits with no grouping separator, so 1234 reads the same in
// german, followed by " / 64".
TEST(CertificateContent, PeakIsPlainDigitsOutOf64) {
    for (const auto& [peak, expected] : {std::pair{0, "0 / 64"}, {64, "64 / 64"}, {1234, "1234 / 64"}}) {
        const ChallengeResult result = resultCompletedAt(halloween2026, 60, 0, peak);
        EXPECT_EQ(ChallengeCertificateContent(result, english, utc).peakEmojiCount.toStdString(), expected);
        EXPECT_EQ(ChallengeCertificateContent(result, german, utc).peakEmojiCount.toStdString(), expected);
    }
}

// The score is scoreUnits / 64 with two decimals in the locale's number format. For example, 96 /
// 64 = 1.5 gives "1.50", 78976 / 64 = 1234 gives "1,234.00", and 8 / 64 = 0.125 gives "0.12".
TEST(CertificateContent, ScoreFollowsTheLocalesNumberFormat) {
    struct Case {
        std::int64_t units;
        QLocale locale;
        const char* expected;
    };
    const Case cases[] = {
        {0, english, "0.00"},         {0, german, "0,00"},
        {96, english, "1.50"},        {96, german, "1,50"},
        {78976, english, "1,234.00"}, {78976, german, "1.234,00"},
        {8, english, "0.12"},         {96, QLocale(QLocale::Arabic, QLocale::Egypt), "\u0661\u066B\u0665\u0660"},
    };
    for (const Case& c : cases) {
        const ChallengeResult result = resultCompletedAt(halloween2026, 60, c.units);
        EXPECT_EQ(ChallengeCertificateContent(result, c.locale, utc).score.toStdString(), c.expected)
            << c.units << " units in " << c.locale.name().toStdString();
    }
}

TEST(CertificateContent, TitleIsFixed) {
    const ChallengeResult result = resultCompletedAt(halloween2026);
    EXPECT_EQ(ChallengeCertificateContent(result, german, utc).title, "Wraithly Challenge Certificate");
}

// The completion time is a medium date and a short time joined by ", ", both in the given zone.
// English puts a narrow no-break space (U+202F) before AM or PM. The zone is asserted valid first,
// so a zone missing from the time zone database fails clearly rather than comparing UTC text.
TEST(CertificateContent, CompletionIsMediumDateAndShortTimeInTheLocaleAndZone) {
    struct Case {
        QLocale locale;
        const char* zone;
        double completedAt;
        QString expected;
    };
    const QString narrowSpace = QString(QChar(0x202F));
    const Case cases[] = {
        {english, "UTC", halloween2026, "Oct 31, 2026, 9:05" + narrowSpace + "PM"},
        {english, "America/New_York", halloween2026, "Oct 31, 2026, 5:05" + narrowSpace + "PM"},
        {german, "Europe/Berlin", halloween2026, "31.10.2026, 22:05"},
        {german, "UTC", halloween2026, "31.10.2026, 21:05"},
        // Near midnight the date changes with the zone as well.
        {QLocale(QLocale::English, QLocale::UnitedKingdom), "Australia/Sydney", halloween2026, "1 Nov 2026, 08:05"},
        {english, "America/Los_Angeles", 1793489400.0 + 3600, "Oct 31, 2026, 5:30" + narrowSpace + "PM"},
        {english, "UTC", 1793489400.0 + 3600, "Nov 1, 2026, 12:30" + narrowSpace + "AM"},
    };
    for (const Case& c : cases) {
        const ChallengeResult result = resultCompletedAt(c.completedAt);
        const QTimeZone zone(c.zone);
        ASSERT_TRUE(zone.isValid()) << c.zone;
        EXPECT_EQ(ChallengeCertificateContent(result, c.locale, zone).completedAt.toStdString(),
                  c.expected.toStdString())
            << c.locale.name().toStdString() << " in " << c.zone;
    }
}

TEST(CertificateContent, TwoZonesDifferOnlyInTheTime) {
    const ChallengeResult result = resultCompletedAt(halloween2026);
    const QString utcText = ChallengeCertificateContent(result, english, utc).completedAt;
    const QString chicago = ChallengeCertificateContent(result, english, QTimeZone("America/Chicago")).completedAt;
    EXPECT_NE(utcText.toStdString(), chicago.toStdString());
    // The first 14 characters are the date and its trailing separator, which are the same in both
    // zones for this instant; only the time after them differs.
    EXPECT_EQ(utcText.left(14).toStdString(), chicago.left(14).toStdString());  // "Oct 31, 2026, "
}

TEST(CertificateContent, EqualWhenAllTextsAre) {
    const ChallengeResult result = resultCompletedAt(halloween2026);
    EXPECT_EQ(ChallengeCertificateContent(result, english, utc), ChallengeCertificateContent(result, english, utc));
    ChallengeResult other = result;
    // Adding 64 units raises the score by exactly 1.00, so only the score text changes, and that
    // alone makes the contents unequal.
    other.scoreUnits += 64;
    EXPECT_NE(ChallengeCertificateContent(result, english, utc), ChallengeCertificateContent(other, english, utc));
}

}  // namespace
