/*
 * Checks suggestedCertificateFileName. The name must hold the completion time as a date and a
 * 24-hour clock time in the given zone, with ASCII digits whatever the default locale is, and with
 * fractional seconds cut off. DefaultLocale swaps the process-wide default locale for a single
 * case and puts the previous one back.
 */
#include <gtest/gtest.h>

#include <QLocale>

#include "App/Certificate/CertificateWindow.hpp"
#include "CertificateTestSupport.hpp"

using namespace wraithly;
using namespace wraithly::test_support;

namespace {

// Sets the application's default locale for one test, then restores it.
class DefaultLocale {
public:
    explicit DefaultLocale(const QLocale& locale) { QLocale::setDefault(locale); }
    ~DefaultLocale() { QLocale::setDefault(previous_); }

private:
    // Member initialisers run before the constructor body, so this captures the default locale in
    // force before setDefault replaces it.
    QLocale previous_ = QLocale();
};

TEST(CertificateFileName, CompletionTimeInTheZoneWithAsciiDigitsAnd24HourClock) {
    struct Case {
        QLocale locale;
        const char* zone;
        double completedAt;
        const char* expected;
    };
    const QLocale arabic(QLocale::Arabic, QLocale::Egypt);
    const QLocale english(QLocale::English, QLocale::UnitedStates);
    // The last two cases pin the truncation: 0.9996 s later still shows the same second, while
    // 0.0001 s earlier drops to the second before.
    const Case cases[] = {
        {english, "UTC", halloween2026, "Wraithly-Challenge-2026-10-31-210509.png"},
        {english, "America/New_York", halloween2026, "Wraithly-Challenge-2026-10-31-170509.png"},
        {english, "Australia/Sydney", halloween2026, "Wraithly-Challenge-2026-11-01-080509.png"},
        {arabic, "UTC", halloween2026, "Wraithly-Challenge-2026-10-31-210509.png"},
        {arabic, "Asia/Riyadh", halloween2026, "Wraithly-Challenge-2026-11-01-000509.png"},
        // Seconds are cut off, never rounded up.
        {english, "UTC", halloween2026 + 0.9996, "Wraithly-Challenge-2026-10-31-210509.png"},
        {english, "UTC", halloween2026 - 0.0001, "Wraithly-Challenge-2026-10-31-210508.png"},
    };
    // Each iteration has its own scope, so the locale is restored before the next case sets its
    // own.
    for (const Case& c : cases) {
        const DefaultLocale scoped(c.locale);
        // Only the completion time matters here; resultCompletedAt gives every other field its
        // default.
        const ChallengeResult result = resultCompletedAt(c.completedAt);
        EXPECT_EQ(suggestedCertificateFileName(result, QTimeZone(c.zone)).toStdString(), c.expected)
            << c.locale.name().toStdString() << " in " << c.zone;
    }
}

}  // namespace
