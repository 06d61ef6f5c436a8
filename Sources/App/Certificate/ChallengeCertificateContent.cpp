/*
 * Turns a ChallengeResult into the ready-made display texts of the certificate.
 * certificateDurationText clamps the elapsed seconds to a whole 64-bit count and prints it as m:ss
 * or h:mm:ss with snprintf digits. certificateCompletionText asks ICU for a medium date and short
 * time in the given locale and zone, and falls back to Qt's short format when ICU fails. The
 * constructor runs both and takes the elapsed time as completedAt minus startedAt minus
 * pausedDuration.
 */
#include "App/Certificate/ChallengeCertificateContent.hpp"

#include "Clients/Live/LiveLocale.hpp"

#include <unicode/udat.h>
#include <unicode/ustring.h>

#include <cmath>
#include <cstdint>
#include <cstdio>
#include <limits>
#include <memory>

namespace wraithly {

namespace {

// The largest whole number of seconds a signed 64-bit integer holds. The
// double 2^63 is the first value that no longer converts.
constexpr double firstUnconvertibleSeconds = 9223372036854775808.0;

// A deleter that lets unique_ptr close the ICU formatter on every return path.
struct DateFormatCloser {
    void operator()(UDateFormat* format) const { udat_close(format); }
};

}  // namespace

// Examples: 425.9 is floored to 425, which gives 0 hours, 7 minutes and 5 seconds, printed as
// "7:05". 3661 gives "1:01:01". NaN or a negative value leaves whole at 0 and gives "0:00".
QString certificateDurationText(double seconds) {
    std::int64_t whole = 0;
    if (std::isfinite(seconds) && seconds > 0) {
        const double floored = std::floor(seconds);
        // Converting a double at or above 2^63 is undefined, so such values are held at the int64
        // maximum.
        whole = floored >= firstUnconvertibleSeconds ? std::numeric_limits<std::int64_t>::max()
                                                     : static_cast<std::int64_t>(floored);
    }
    const std::int64_t hours = whole / 3600;
    // hours is at most the maximum divided by 3600, so 3600 * hours cannot overflow.
    const std::int64_t minutes = (whole - 3600 * hours) / 60;
    const std::int64_t rest = whole % 60;
    // Even the largest count, 19 digits of hours plus ":59:59", fits in 64 characters.
    char text[64];
    if (whole >= 3600) {
        std::snprintf(text, sizeof text, "%lld:%02lld:%02lld", static_cast<long long>(hours),
                      static_cast<long long>(minutes), static_cast<long long>(rest));
    } else {
        std::snprintf(text, sizeof text, "%lld:%02lld", static_cast<long long>(minutes), static_cast<long long>(rest));
    }
    return QString::fromLatin1(text);
}

QString certificateCompletionText(Date date, const QLocale& locale, const QTimeZone& timeZone) {
    const QByteArray localeName = locale.name().toLatin1();
    // ICU takes the zone id as UTF-16 with an explicit length, so no terminator is needed.
    const QString zoneId = QString::fromUtf8(timeZone.id());
    UErrorCode status = U_ZERO_ERROR;
    std::unique_ptr<UDateFormat, DateFormatCloser> format(
        udat_open(UDAT_SHORT, UDAT_MEDIUM, localeName.constData(), reinterpret_cast<const UChar*>(zoneId.utf16()),
                  static_cast<int32_t>(zoneId.size()), nullptr, 0, &status));
    if (U_SUCCESS(status) && format) {
        UChar buffer[256];
        status = U_ZERO_ERROR;
        // ICU dates are milliseconds held in a double, hence the factor of 1000. The length is
        // used instead of a terminator because a 256-unit result is not null-terminated.
        const int32_t length = udat_format(format.get(), date * 1000.0, buffer, 256, nullptr, &status);
        if (U_SUCCESS(status) && length <= 256) {
            return QString::fromUtf16(reinterpret_cast<const char16_t*>(buffer), length);
        }
    }
    // ICU could not make the formatter: Qt's short form is the nearest.
    if (!(std::fabs(date) < 1e15)) return {};
    const QDateTime moment = QDateTime::fromMSecsSinceEpoch(static_cast<qint64>(std::floor(date)) * 1000, timeZone);
    return locale.toString(moment, QLocale::ShortFormat);
}

// The peak count is always shown out of 64, as in "12 / 64". The score is formatted by the
// result's scoreText for this locale.
ChallengeCertificateContent::ChallengeCertificateContent(const ChallengeResult& result, const QLocale& locale,
                                                         const QTimeZone& timeZone)
    : completedAt(certificateCompletionText(result.completedAt, locale, timeZone)),
      duration(certificateDurationText(result.completedAt - result.startedAt - result.pausedDuration)),
      peakEmojiCount(QString::number(result.peakEmojiCount) + QStringLiteral(" / 64")),
      score(QString::fromStdString(result.scoreText(localeFrom(locale)))),
      title(QStringLiteral("Wraithly Challenge Certificate")) {}

}  // namespace wraithly
