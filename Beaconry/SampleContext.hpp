#pragma once

#include <optional>

#include <QByteArray>
#include <QLocale>
#include <QString>
#include <QStringList>

#include "Beaconry/AnalyticsValue.hpp"

namespace beaconry {

// Where the machine facts are read from; tests point these at files of their own.
struct ContextSources {
    // The first of these files that can be read gives the system version.
    QStringList osReleasePaths{QStringLiteral("/etc/os-release"), QStringLiteral("/usr/lib/os-release")};
    // The hardware model; the key is left out when the file is absent or empty.
    QString productNamePath = QStringLiteral("/sys/class/dmi/id/product_name");
};

// The constant entries of every context: the operating system it runs on, the
// platform family the telemetry service files the application under, and the
// kind of device.
inline constexpr char contextOsName[] = "Linux";
inline constexpr char contextPlatform[] = "macOS";
inline constexpr char contextType[] = "desktop";

// The device and application context of one event, read afresh on every call:
// "osVersion", "appVersion", "bundleIdentifier", "appBuild", "language",
// "region", "osName", "platform", "type", "model", "screenWidth",
// "screenHeight", "orientation" and "colorScheme" (see the implementation for
// when each is left out; "colorScheme" comes from the desktop setting, else
// the application palette, and is left out when neither tells). Main thread only; never fails.
AnalyticsDictionary sampleContext(const std::optional<QString>& appVersion);
AnalyticsDictionary sampleContext(const std::optional<QString>& appVersion, const ContextSources& sources);

// "1.2 (45)" from version 1.2 and build 45; either one alone when the other is
// none or empty; none when both are.
std::optional<QString> combineVersion(const std::optional<QString>& version, const std::optional<QString>& build);

// The VERSION_ID of an os-release text as major.minor.patch ("12" gives
// "12.0.0", "22.04" gives "22.4.0"); "0.0.0" when there is none.
QString osVersionFromOsRelease(const QByteArray& osRelease);

// The text of a hardware-model file up to its first zero byte, invalid UTF-8
// replaced, surrounding white space removed; none when unreadable or empty.
std::optional<QString> hardwareModel(const QString& path);

// The language code of the locale's first preferred language ("de-DE"), "en"
// for the C and POSIX locales, none when the locale names no language.
std::optional<QString> preferredLanguage(const QLocale& locale);

// "dark" or "light" from the lightness of the window colour of the application
// palette, when the application set one; none otherwise (also without a GUI
// application).
std::optional<QString> paletteColorScheme();

// "dark" or "light" from the desktop's theme settings (GTK_THEME, the KDE
// colour scheme on KDE, the GTK settings files), or none when no setting says.
std::optional<QString> desktopColorScheme();

}  // namespace beaconry
