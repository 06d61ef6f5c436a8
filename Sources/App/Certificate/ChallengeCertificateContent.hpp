#pragma once

#include <QLocale>
#include <QString>
#include <QTimeZone>

#include "Model/Challenge.hpp"

namespace wraithly {

// The five ready-formatted texts of one certificate. Everything that depends
// on the locale or the time zone is resolved when the content is made.
struct ChallengeCertificateContent {
    // Completion date (medium style) and time (short style) for the user.
    QString completedAt;
    // Elapsed time without pauses: "7:05" or "1:01:01".
    QString duration;
    // The peak number of creatures out of 64: "12 / 64".
    QString peakEmojiCount;
    // Points with two fraction digits in the locale's number format.
    QString score;
    QString title;

    // Never fails: odd durations (negative, undefined, infinite) read 0:00.
    ChallengeCertificateContent(const ChallengeResult& result, const QLocale& locale, const QTimeZone& timeZone);

    bool operator==(const ChallengeCertificateContent&) const = default;
};

// The elapsed-time text of a number of seconds: minutes:seconds below an
// hour, hours:minutes:seconds from an hour on, ASCII digits. A negative or
// non-finite value gives "0:00"; values beyond the largest 64-bit count of
// seconds are held at that count.
QString certificateDurationText(double seconds);

// The medium date and short time of `date` in the locale and time zone,
// formatted by ICU.
QString certificateCompletionText(Date date, const QLocale& locale, const QTimeZone& timeZone);

}  // namespace wraithly
