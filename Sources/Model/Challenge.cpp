/*
 * Runs the challenge lifecycle and formats scores. ChallengeState changes its optional `active`
 * through start, recordMinute, setPaused, resetScoreIfNewDay and stop; stop turns the running
 * challenge into a ChallengeResult, which is kept in latestResult. Scores are integers in units of
 * 1/64 point, and formatScoreUnits renders them as fixed-point text with integer arithmetic only.
 */
#include "Model/Challenge.hpp"

#include <algorithm>
#include <cmath>

namespace wraithly {

namespace {

constexpr std::int64_t largestCountedPests = 64;
constexpr std::uint64_t unitsPerPoint = 64;

// Negative counts score 0 and counts above 64 score 64.
std::int64_t countedPests(std::int64_t emojiCount) {
    return std::clamp<std::int64_t>(emojiCount, 0, largestCountedPests);
}

// The length of a pause; a negative or undefined one counts as 0.
double pauseLength(Date from, Date to) {
    const double length = to - from;
    return length > 0 ? length : 0;
}

// Encodes one code point as 1 to 4 UTF-8 bytes according to its size.
void appendUTF8(std::string& text, char32_t c) {
    if (c < 0x80) {
        text += static_cast<char>(c);
    } else if (c < 0x800) {
        text += static_cast<char>(0xC0 | (c >> 6));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else if (c < 0x10000) {
        text += static_cast<char>(0xE0 | (c >> 12));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    } else {
        text += static_cast<char>(0xF0 | (c >> 18));
        text += static_cast<char>(0x80 | ((c >> 12) & 0x3F));
        text += static_cast<char>(0x80 | ((c >> 6) & 0x3F));
        text += static_cast<char>(0x80 | (c & 0x3F));
    }
}

// Digits are offsets from the locale's zero digit, which works for any script whose ten digits
// follow its zero in order.
void appendDigit(std::string& text, unsigned digit, const Locale& locale) {
    appendUTF8(text, static_cast<char32_t>(locale.zeroDigit + digit));
}

}  // namespace

std::string formatScoreUnits(std::int64_t units, const Locale& locale) {
    const bool negative = units < 0;
    // Negating in unsigned arithmetic keeps the most negative int64 value from overflowing.
    const std::uint64_t magnitude =
        negative ? std::uint64_t{0} - static_cast<std::uint64_t>(units) : static_cast<std::uint64_t>(units);

    // units / 64 is exact in binary; its hundredths are rem * 100 / 64 =
    // rem * 25 / 16, rounded half to even.
    std::uint64_t integerPart = magnitude / unitsPerPoint;
    const std::uint64_t rest = (magnitude % unitsPerPoint) * 25;
    // For example, 8 units give rest 200, so 12 hundredths with remainder 8; 12 is even, so it
    // stays "0.12". 24 units give 37 remainder 8, which rounds up to 38.
    std::uint64_t hundredths = rest / 16;
    const std::uint64_t remainder = rest % 16;
    if (remainder > 8 || (remainder == 8 && hundredths % 2 == 1)) {
        ++hundredths;
    }
    if (hundredths == 100) {
        hundredths = 0;
        ++integerPart;
    }

    std::string digits = std::to_string(integerPart);
    std::string text;
    if (negative) {
        text += '-';
    }
    for (std::size_t i = 0; i < digits.size(); ++i) {
        const std::size_t fromRight = digits.size() - i;
        // Separators are placed by counting digits from the right: 1234567 with a group size of 3
        // becomes 1,234,567. A group size of 0 or less adds no separators.
        if (i > 0 && locale.groupingSize > 0 && fromRight % static_cast<std::size_t>(locale.groupingSize) == 0) {
            text += locale.groupingSeparator;
        }
        appendDigit(text, static_cast<unsigned>(digits[i] - '0'), locale);
    }
    // Exactly two fraction digits are always written.
    text += locale.decimalSeparator;
    appendDigit(text, static_cast<unsigned>(hundredths / 10), locale);
    appendDigit(text, static_cast<unsigned>(hundredths % 10), locale);
    return text;
}

std::string ActiveChallenge::scoreText(const std::optional<ActiveChallenge>& challenge, const Locale& locale) {
    // When no challenge runs, the text shows 0 units, for example "0.00".
    return formatScoreUnits(challenge ? challenge->scoreUnits : 0, locale);
}

std::string ChallengeResult::scoreText(const Locale& locale) const { return formatScoreUnits(scoreUnits, locale); }

void ChallengeState::start(Date now, std::int64_t emojiCount) {
    // A running challenge is left untouched, with its score and start time.
    if (active) {
        return;
    }
    active = ActiveChallenge{
        .lastScoreResetAt = std::nullopt,
        .pausedAt = std::nullopt,
        .pausedDuration = 0,
        .peakEmojiCount = countedPests(emojiCount),
        .scoreUnits = 0,
        .startedAt = now,
    };
}

void ChallengeState::recordMinute(std::int64_t emojiCount) {
    // Minutes that pass during a pause, or with no challenge, score nothing.
    if (!active || active->pausedAt) {
        return;
    }
    const std::int64_t counted = countedPests(emojiCount);
    active->peakEmojiCount = std::max(active->peakEmojiCount, counted);
    active->scoreUnits += counted;
}

void ChallengeState::setPaused(bool paused, Date now) {
    if (!active) {
        return;
    }
    if (paused) {
        // A repeated pause keeps the first pause start.
        if (!active->pausedAt) {
            active->pausedAt = now;
        }
        return;
    }
    // Resuming without a pause in progress changes nothing.
    if (active->pausedAt) {
        active->pausedDuration += pauseLength(*active->pausedAt, now);
        active->pausedAt.reset();
    }
}

void ChallengeState::resetScoreIfNewDay(Date now, const Calendar& calendar) {
    if (!active) {
        return;
    }
    // The day is measured against the last reset if there was one, otherwise against the start.
    const Date reference = active->lastScoreResetAt.value_or(active->startedAt);
    if (calendar.isSameDay(reference, now)) {
        return;
    }
    active->scoreUnits = 0;
    active->lastScoreResetAt = now;
}

std::optional<ChallengeResult> ChallengeState::stop(Date now) {
    if (!active) {
        return std::nullopt;
    }
    // A pause still in progress at the stop counts up to `now`.
    const double runningPause = active->pausedAt ? pauseLength(*active->pausedAt, now) : 0;
    const ChallengeResult result{
        .completedAt = now,
        .peakEmojiCount = active->peakEmojiCount,
        .scoreUnits = active->scoreUnits,
        .startedAt = active->startedAt,
        .pausedDuration = active->pausedDuration + runningPause,
    };
    active.reset();
    latestResult = result;
    return result;
}

}  // namespace wraithly
