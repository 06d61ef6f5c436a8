/*
 * Covers two live clients. Values written by one QSettingsStore are read by a new store on the
 * same file with their types intact, and removed and unknown keys read as empty. A Shared<bool>
 * over the store falls back to its default when the stored value is not a bool. SystemCalendar's
 * day intervals are checked under three TZ settings, including days of 23 and 25 hours, and a NaN
 * instant yields no interval.
 */
#include <gtest/gtest.h>

#include <QTemporaryDir>

#include <cstdlib>
#include <ctime>

#include "Clients/Live/QSettingsStore.hpp"
#include "Clients/Live/SystemCalendar.hpp"
#include "Runtime/Shared.hpp"

using namespace wraithly;

namespace {

TEST(QSettingsStore, ValuesSurviveANewStoreAndReadBackByType) {
    QTemporaryDir dir;
    const QString path = dir.filePath("Wraithly/Wraithly.conf");
    {
        QSettingsStore store(path);
        store.setValue("showHowToPlayAtLaunch", false);
        store.setValue("spawnFrequency", std::string("eerie"));
        store.setValue("count", std::int64_t{5});
        store.setValue("gone", std::string("x"));
        store.remove("gone");
    }
    auto store = std::make_shared<QSettingsStore>(path);
    EXPECT_EQ(store->value("showHowToPlayAtLaunch"), SettingValue(false));
    EXPECT_EQ(store->value("spawnFrequency"), SettingValue(std::string("eerie")));
    EXPECT_EQ(store->value("count"), SettingValue(std::int64_t{5}));
    EXPECT_FALSE(store->value("gone"));
    EXPECT_FALSE(store->value("missing"));

    // A shared value over the file: wrong types read as the default.
    Shared<bool> flag(store, "count", true);
    EXPECT_TRUE(flag.get());
    Shared<bool> howTo(store, "showHowToPlayAtLaunch", true);
    EXPECT_FALSE(howTo.get());
}

struct ZoneCase {
    const char* zone;
    std::time_t inside;  // an instant in the day
    double hours;        // that day's length
};

TEST(SystemCalendar, DaysFollowTheTimeZoneIncludingDaylightSavingChanges) {
    const char* saved = std::getenv("TZ");
    // Copied at once, since a later setenv may overwrite the string getenv returned.
    const std::string previous = saved ? saved : "";
    const ZoneCase cases[] = {
        {"UTC", 1700000000, 24},
        {"America/New_York", 1710079200, 23},  // 2024-03-10, clocks go forward
        {"Europe/Berlin", 1729980000, 25},     // 2024-10-27, clocks go back
    };
    SystemCalendar calendar;
    for (const auto& c : cases) {
        setenv("TZ", c.zone, 1);
        // tzset makes the C library's local-time conversions pick up the new zone.
        tzset();
        const auto day = calendar.dayInterval(static_cast<double>(c.inside));
        ASSERT_TRUE(day) << c.zone;
        EXPECT_LE(day->start, c.inside);
        EXPECT_GT(day->end, c.inside);
        // 24 hours is 86400 seconds, 23 hours 82800 and 25 hours 90000.
        EXPECT_DOUBLE_EQ(day->end - day->start, c.hours * 3600) << c.zone;
        EXPECT_TRUE(calendar.isSameDay(day->start, day->end - 1));
        // Days are half-open: end belongs to the next day.
        EXPECT_FALSE(calendar.isSameDay(day->start, day->end));
    }
    EXPECT_FALSE(calendar.dayInterval(std::numeric_limits<double>::quiet_NaN()));
    // TZ is put back as found, or removed if it was unset, so later tests see the process's own
    // zone.
    if (saved) {
        setenv("TZ", previous.c_str(), 1);
    } else {
        unsetenv("TZ");
    }
    tzset();
}

}  // namespace
