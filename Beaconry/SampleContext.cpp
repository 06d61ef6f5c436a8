/*
 * Builds the device and application context of one event from os-release, the
 * information-property-list values held by MainBundle, the system locale, the hardware-model file,
 * the primary screen and the desktop theme settings. sampleContext reads every source afresh on
 * each call and adds a key only when its source gives something, except "osVersion", which is
 * always present, and "bundleIdentifier" and "appBuild", which fall back to "Unknown". The colour
 * scheme is taken from GTK_THEME, then KDE's kdeglobals, then the GTK settings files, and only
 * then from the application palette. The screen and colour keys need a QGuiApplication.
 */
#include "Beaconry/SampleContext.hpp"

#include <algorithm>
#include <limits>

#include <QFile>
#include <QGuiApplication>
#include <QLocale>
#include <QPalette>
#include <QRect>
#include <QScreen>
#include <QSettings>
#include <QStandardPaths>
#include <QVariant>

#include "Beaconry/MainBundle.hpp"

namespace beaconry {

namespace {

AnalyticsValue text(const QString& value) { return AnalyticsValue::string(value); }

// The os-release value of `key`, unquoted and unescaped.
std::optional<QByteArray> osReleaseValue(const QByteArray& osRelease, const QByteArray& key) {
    // Lines are trimmed before matching, and the first matching line wins; requiring '=' after the
    // key keeps "VERSION" from matching "VERSION_ID".
    for (const QByteArray& rawLine : osRelease.split('\n')) {
        const QByteArray line = rawLine.trimmed();
        if (!line.startsWith(key + '=')) continue;
        QByteArray value = line.mid(key.size() + 1);
        // Quotes are stripped only when both ends hold the same quote character: "\"22.04\"" gives
        // 22.04, while a lone leading quote is kept.
        if (value.size() >= 2 && (value.front() == '"' || value.front() == '\'') && value.back() == value.front()) {
            value = value.mid(1, value.size() - 2);
        }
        QByteArray unescaped;
        // A backslash is dropped and the byte after it is kept as is, so \" gives "; a trailing
        // backslash has no next byte and stays.
        for (qsizetype i = 0; i < value.size(); ++i) {
            if (value[i] == '\\' && i + 1 < value.size()) ++i;
            unescaped.append(value[i]);
        }
        return unescaped;
    }
    return std::nullopt;
}

// The application object, when it is a GUI application (a tool without one has
// no screen and no appearance).
QGuiApplication* guiApplication() { return qobject_cast<QGuiApplication*>(QCoreApplication::instance()); }

// The primary screen's frame. New windows open on it.
std::optional<QRect> primaryScreenGeometry() {
    const QScreen* screen = QGuiApplication::primaryScreen();
    if (!screen) return std::nullopt;
    return screen->geometry();
}

// Matches theme names such as "Adwaita:dark" or "Breeze-Dark" in any case.
bool isDarkThemeName(const QString& name) {
    return name.endsWith(QStringLiteral(":dark"), Qt::CaseInsensitive) ||
           name.endsWith(QStringLiteral("-dark"), Qt::CaseInsensitive);
}

QString configHome() { return QStandardPaths::writableLocation(QStandardPaths::GenericConfigLocation); }

// KDE writes its colour scheme's window background into kdeglobals.
std::optional<QString> kdeColorScheme() {
    // The case-insensitive match accepts values such as "KDE" or "kde".
    if (!qEnvironmentVariable("XDG_CURRENT_DESKTOP").contains(QStringLiteral("KDE"), Qt::CaseInsensitive)) {
        return std::nullopt;
    }
    const QString path = configHome() + QStringLiteral("/kdeglobals");
    if (!QFile::exists(path)) return std::nullopt;
    const QSettings settings(path, QSettings::IniFormat);
    const QStringList rgb = settings.value(QStringLiteral("Colors:Window/BackgroundNormal")).toStringList();
    if (rgb.size() < 3) return std::nullopt;
    // Weighted luma of the red, green and blue parts: 49,54,59 gives about 53, so dark; parts that
    // do not parse read as 0.
    const double lightness = 0.299 * rgb[0].toDouble() + 0.587 * rgb[1].toDouble() + 0.114 * rgb[2].toDouble();
    return QString::fromLatin1(lightness < 128 ? "dark" : "light");
}

std::optional<QString> gtkColorScheme() {
    // GTK 4 settings win over GTK 3; a file with neither key is skipped so the next folder can
    // answer.
    for (const char* folder : {"gtk-4.0", "gtk-3.0"}) {
        const QString path = configHome() + QLatin1Char('/') + QLatin1String(folder) + QStringLiteral("/settings.ini");
        if (!QFile::exists(path)) continue;
        const QSettings settings(path, QSettings::IniFormat);
        const QVariant preferDark = settings.value(QStringLiteral("Settings/gtk-application-prefer-dark-theme"));
        const QVariant themeName = settings.value(QStringLiteral("Settings/gtk-theme-name"));
        if (!preferDark.isValid() && !themeName.isValid()) continue;
        const QString prefer = preferDark.toString().trimmed().toLower();
        // A prefer-dark of "true" or "1" decides dark; otherwise the theme name's suffix decides,
        // so prefer-dark=false alone gives light.
        const bool dark = prefer == QStringLiteral("true") || prefer == QStringLiteral("1") ||
                          isDarkThemeName(themeName.toString().trimmed());
        return QString::fromLatin1(dark ? "dark" : "light");
    }
    return std::nullopt;
}

}  // namespace

std::optional<QString> combineVersion(const std::optional<QString>& version, const std::optional<QString>& build) {
    const bool hasVersion = version && !version->isEmpty();
    const bool hasBuild = build && !build->isEmpty();
    // Version "1.2" and build "45" give "1.2 (45)".
    if (hasVersion && hasBuild) return *version + QStringLiteral(" (") + *build + QLatin1Char(')');
    if (hasVersion) return version;
    if (hasBuild) return build;
    return std::nullopt;
}

QString osVersionFromOsRelease(const QByteArray& osRelease) {
    int parts[3] = {0, 0, 0};
    if (const auto versionID = osReleaseValue(osRelease, "VERSION_ID")) {
        const QList<QByteArray> pieces = versionID->split('.');
        for (int i = 0; i < 3 && i < pieces.size(); ++i) {
            long long number = 0;
            for (const char c : pieces[i]) {
                if (c < '0' || c > '9') break;
                number = std::min<long long>(number * 10 + (c - '0'), std::numeric_limits<int>::max());
            }
            parts[i] = static_cast<int>(number);
        }
    }
    return QStringLiteral("%1.%2.%3").arg(parts[0]).arg(parts[1]).arg(parts[2]);
}

std::optional<QString> hardwareModel(const QString& path) {
    QFile file(path);
    if (!file.open(QIODevice::ReadOnly)) return std::nullopt;
    // At most 4096 bytes are read; a trailing newline is removed by the trim below.
    QByteArray bytes = file.read(4096);
    if (const qsizetype zero = bytes.indexOf('\0'); zero >= 0) bytes.truncate(zero);
    const QString model = QString::fromUtf8(bytes).trimmed();
    if (model.isEmpty()) return std::nullopt;
    return model;
}

std::optional<QString> preferredLanguage(const QLocale& locale) {
    // The C and POSIX locales name no language; their messages are English.
    if (locale.language() == QLocale::C) return QStringLiteral("en");
    const QStringList languages = locale.uiLanguages();
    if (languages.isEmpty() || languages.front().isEmpty()) return std::nullopt;
    return languages.front();
}

std::optional<QString> paletteColorScheme() {
    if (!guiApplication()) return std::nullopt;
    const QPalette palette = QGuiApplication::palette();
    // Only a window brush set in this palette counts, not one left to Qt's default.
    if (!palette.isBrushSet(QPalette::Active, QPalette::Window)) return std::nullopt;
    // QColor lightness runs from 0 to 255; below 128 counts as dark.
    return QString::fromLatin1(palette.color(QPalette::Active, QPalette::Window).lightness() < 128 ? "dark" : "light");
}

std::optional<QString> desktopColorScheme() {
    const QString gtkTheme = qEnvironmentVariable("GTK_THEME");
    // Any non-empty GTK_THEME decides alone: "Adwaita:dark" gives dark, any other name light.
    if (!gtkTheme.isEmpty()) return QString::fromLatin1(isDarkThemeName(gtkTheme) ? "dark" : "light");
    if (auto scheme = kdeColorScheme()) return scheme;
    return gtkColorScheme();
}

AnalyticsDictionary sampleContext(const std::optional<QString>& appVersion) {
    return sampleContext(appVersion, ContextSources{});
}

AnalyticsDictionary sampleContext(const std::optional<QString>& appVersion, const ContextSources& sources) {
    AnalyticsDictionary context;

    // Read once, because both "appVersion" and "appBuild" use it.
    const std::optional<QString> build = MainBundle::infoString(QStringLiteral("CFBundleVersion"));

    QByteArray osRelease;
    // The first file that opens wins, even an empty one; when none opens, osRelease stays empty
    // and "osVersion" becomes "0.0.0".
    for (const QString& path : sources.osReleasePaths) {
        QFile file(path);
        if (file.open(QIODevice::ReadOnly)) {
            osRelease = file.readAll();
            break;
        }
    }
    context.emplace(QStringLiteral("osVersion"), text(osVersionFromOsRelease(osRelease)));

    // A given appVersion wins even when it is empty; combineVersion then falls back to the build
    // alone instead of the bundle's short version.
    const std::optional<QString> version =
        appVersion ? appVersion : MainBundle::infoString(QStringLiteral("CFBundleShortVersionString"));
    if (const auto combined = combineVersion(version, build); combined && !combined->isEmpty()) {
        context.emplace(QStringLiteral("appVersion"), text(*combined));
    }

    context.emplace(
        QStringLiteral("bundleIdentifier"),
        text(MainBundle::infoString(QStringLiteral("CFBundleIdentifier")).value_or(QStringLiteral("Unknown"))));
    context.emplace(QStringLiteral("appBuild"), text(build.value_or(QStringLiteral("Unknown"))));

    const QLocale locale = QLocale::system();
    if (const auto language = preferredLanguage(locale)) context.emplace(QStringLiteral("language"), text(*language));
    // A locale without a territory, such as C, gives no "region".
    if (locale.territory() != QLocale::AnyTerritory) {
        // territoryToCode gives a two-letter code such as "DE".
        if (const QString region = QLocale::territoryToCode(locale.territory()); !region.isEmpty()) {
            context.emplace(QStringLiteral("region"), text(region));
        }
    }

    context.emplace(QStringLiteral("osName"), text(QLatin1String(contextOsName)));
    context.emplace(QStringLiteral("platform"), text(QLatin1String(contextPlatform)));
    context.emplace(QStringLiteral("type"), text(QLatin1String(contextType)));

    if (const auto model = hardwareModel(sources.productNamePath)) {
        context.emplace(QStringLiteral("model"), text(*model));
    }

    // A tool built on QCoreApplication has no screens or palette, so the screen and colour keys
    // are skipped.
    if (guiApplication()) {
        if (const auto frame = primaryScreenGeometry()) {
            // Qt gives the frame in whole device-independent pixels (points).
            const int width = frame->width();
            const int height = frame->height();
            context.emplace(QStringLiteral("screenWidth"), AnalyticsValue::number(width));
            context.emplace(QStringLiteral("screenHeight"), AnalyticsValue::number(height));
            // A square frame counts as landscape; 1080 by 1920 gives portrait.
            context.emplace(QStringLiteral("orientation"),
                            text(QLatin1String(width < height ? "portrait" : "landscape")));
        }
        // Qt's own fallback palette is light whatever the desktop looks like, so
        // when neither the desktop nor the application says, the key is left out.
        std::optional<QString> scheme = desktopColorScheme();
        if (!scheme) scheme = paletteColorScheme();
        if (scheme) {
            context.emplace(QStringLiteral("colorScheme"), text(*scheme));
        }
    }

    return context;
}

}  // namespace beaconry
