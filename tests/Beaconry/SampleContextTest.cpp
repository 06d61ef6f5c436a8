/*
 * Tests the sample context, the dictionary of device and application facts that events carry,
 * together with its helpers: joining the version and build, reading the OS version from os-release
 * text, reading the hardware model, and finding the desktop colour scheme. The fixture writes an
 * os-release file and a product-name file into a temporary directory and passes their paths as
 * ContextSources, so the results do not depend on the machine. TearDown clears the info dictionary
 * and GTK_THEME that the tests set. Tests that need a GUI application skip in the core-application
 * run. Those that depend on the startup locale, or on there being no GUI application, run the
 * executable again in a child process with a test filter and an environment.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QGuiApplication>
#include <QPalette>
#include <QTemporaryDir>

#include "Beaconry/MainBundle.hpp"
#include "Beaconry/SampleContext.hpp"
#include "TestSupport.hpp"

namespace beaconry {
namespace {

// Parent folders are made first, so names with subpaths work. Open and write results are not
// checked, so a failure shows up only as a missing or empty file in later assertions.
QString writeFile(const QTemporaryDir& dir, const QString& name, const QByteArray& bytes) {
    const QString path = dir.filePath(name);
    QDir().mkpath(QFileInfo(path).path());
    QFile file(path);
    file.open(QIODevice::WriteOnly);
    file.write(bytes);
    return path;
}

// An absent key gives nullopt; otherwise the result is the entry's string value.
std::optional<QString> stringAt(const AnalyticsDictionary& context, const char* key) {
    const auto found = context.find(QString::fromLatin1(key));
    if (found == context.end()) return std::nullopt;
    return found->second.stringValue();
}

class SampleContextTest : public ::testing::Test {
protected:
    // The sources are one os-release file with VERSION_ID "12" and a product name that ends in a
    // newline.
    void SetUp() override {
        ASSERT_TRUE(dir_.isValid());
        sources_.osReleasePaths = {
            writeFile(dir_, QStringLiteral("os-release"), "NAME=\"Debian GNU/Linux\"\nVERSION_ID=\"12\"\nID=debian\n")};
        sources_.productNamePath = writeFile(dir_, QStringLiteral("product_name"), "ThinkPad X1 Carbon\n");
    }
    void TearDown() override {
        MainBundle::setInfoDictionary({});
        qunsetenv("GTK_THEME");
    }

    QTemporaryDir dir_;
    ContextSources sources_;
};

// Both parts present give "version (build)", so "1.2" and "45" give "1.2 (45)". An empty string
// counts as absent, so one present part is returned alone and none gives nullopt.
TEST(CombineVersion, JoinsVersionAndBuild) {
    const std::optional<QString> none;
    const auto s = [](const char* text) { return std::optional<QString>(QString::fromLatin1(text)); };
    struct Case {
        std::optional<QString> version, build, expected;
    } cases[] = {
        {s("1.2"), s("45"), s("1.2 (45)")},
        {s("1.2"), none, s("1.2")},
        {none, s("45"), s("45")},
        {s(""), s("45"), s("45")},
        {s("1.2"), s(""), s("1.2")},
        {s(""), s(""), none},
        {none, none, none},
    };
    for (const auto& c : cases) EXPECT_EQ(combineVersion(c.version, c.build), c.expected);
}

// The number is always three parts: missing parts become 0, a fourth is dropped, single or double
// quotes are stripped, and "04" reads as 4. Text without VERSION_ID, or empty text, gives 0.0.0.
TEST(OsVersion, ReadsVersionIDAsThreeNumbers) {
    struct Case {
        QByteArray osRelease;
        QString expected;
    } cases[] = {
        {"VERSION_ID=\"12\"\n", QStringLiteral("12.0.0")},
        {"NAME=Ubuntu\nVERSION_ID=22.04\n", QStringLiteral("22.4.0")},
        {"VERSION_ID='3.18.4'", QStringLiteral("3.18.4")},
        {"VERSION_ID=1.2.3.4\n", QStringLiteral("1.2.3")},
        {"ID=arch\nBUILD_ID=rolling\n", QStringLiteral("0.0.0")},
        {"", QStringLiteral("0.0.0")},
    };
    for (const auto& c : cases) EXPECT_EQ(osVersionFromOsRelease(c.osRelease), c.expected) << c.osRelease.data();
}

TEST_F(SampleContextTest, HardwareModelIsCutAtZeroByteAndOmittedWhenAbsent) {
    EXPECT_EQ(hardwareModel(sources_.productNamePath), QStringLiteral("ThinkPad X1 Carbon"));
    // The explicit length of 10 keeps the bytes after the zero, so the cut must happen in
    // hardwareModel. A file holding only a newline, or a missing file, gives no model.
    EXPECT_EQ(hardwareModel(writeFile(dir_, QStringLiteral("zero"), QByteArray("Model\0junk", 10))),
              QStringLiteral("Model"));
    EXPECT_EQ(hardwareModel(writeFile(dir_, QStringLiteral("nozero"), "Whole")), QStringLiteral("Whole"));
    EXPECT_FALSE(hardwareModel(writeFile(dir_, QStringLiteral("empty"), "\n")));
    EXPECT_FALSE(hardwareModel(dir_.filePath(QStringLiteral("missing"))));

    // When there is no model, sampleContext leaves the "model" key out instead of storing an empty
    // string.
    ContextSources noModel = sources_;
    noModel.productNamePath = dir_.filePath(QStringLiteral("missing"));
    EXPECT_FALSE(sampleContext(std::nullopt, noModel).count(QStringLiteral("model")));
}

TEST_F(SampleContextTest, ReportsLinuxAndTheBundleValues) {
    // The info dictionary supplies appVersion (short version and build joined), appBuild and
    // bundleIdentifier.
    MainBundle::setInfoDictionary({{QStringLiteral("CFBundleShortVersionString"), QStringLiteral("1.0")},
                                   {QStringLiteral("CFBundleVersion"), QStringLiteral("7")},
                                   {QStringLiteral("CFBundleIdentifier"), QStringLiteral("app.wraithly")}});
    const AnalyticsDictionary context = sampleContext(std::nullopt, sources_);
    EXPECT_EQ(stringAt(context, "osVersion"), QStringLiteral("12.0.0"));
    EXPECT_EQ(stringAt(context, "osName"), QStringLiteral("Linux"));
    EXPECT_EQ(stringAt(context, "platform"), QString::fromLatin1(contextPlatform));
    EXPECT_EQ(stringAt(context, "type"), QStringLiteral("desktop"));
    EXPECT_EQ(stringAt(context, "appVersion"), QStringLiteral("1.0 (7)"));
    EXPECT_EQ(stringAt(context, "appBuild"), QStringLiteral("7"));
    EXPECT_EQ(stringAt(context, "bundleIdentifier"), QStringLiteral("app.wraithly"));
    EXPECT_EQ(stringAt(context, "model"), QStringLiteral("ThinkPad X1 Carbon"));

    // An empty version argument counts as given: the build alone.
    EXPECT_EQ(stringAt(sampleContext(QString(), sources_), "appVersion"), QStringLiteral("7"));
    // A non-empty version argument replaces the bundle's short version, and the bundle's build is
    // still appended.
    EXPECT_EQ(stringAt(sampleContext(QStringLiteral("2.0"), sources_), "appVersion"), QStringLiteral("2.0 (7)"));

    // Nothing in the bundle: no version, the build and identifier are "Unknown".
    MainBundle::setInfoDictionary({{QStringLiteral("CFBundleVersion"), 7}});
    // The build is given as a number rather than a string and is still reported as "Unknown", like
    // the missing identifier.
    const AnalyticsDictionary bare = sampleContext(std::nullopt, sources_);
    EXPECT_FALSE(bare.count(QStringLiteral("appVersion")));
    EXPECT_EQ(stringAt(bare, "appBuild"), QStringLiteral("Unknown"));
    EXPECT_EQ(stringAt(bare, "bundleIdentifier"), QStringLiteral("Unknown"));
}

TEST_F(SampleContextTest, ScreenAndColourSchemeOfTheGuiApplication) {
    // The core-application child run has no GUI application and so no screen to measure.
    if (test_support::isCoreApplicationRun()) GTEST_SKIP();
    const AnalyticsDictionary context = sampleContext(std::nullopt, sources_);
    // The offscreen platform's screen is 800 × 800: a square screen is "landscape".
    ASSERT_TRUE(context.count(QStringLiteral("screenWidth")));
    EXPECT_EQ(context.at(QStringLiteral("screenWidth")), AnalyticsValue::number(800));
    EXPECT_EQ(context.at(QStringLiteral("screenHeight")), AnalyticsValue::number(800));
    EXPECT_EQ(stringAt(context, "orientation"), QStringLiteral("landscape"));
}

// Neither a desktop setting nor an application palette: the appearance is
// unknown and the key is left out. A palette the application set tells by its
// lightness; a desktop setting comes first.
TEST_F(SampleContextTest, ColourSchemeFromDesktopSettingElsePaletteElseNone) {
    if (test_support::isCoreApplicationRun()) GTEST_SKIP();
    // The original palette is the base for the dark and light variants, which differ from it only
    // in the window colour.
    const QPalette original = QGuiApplication::palette();
    EXPECT_FALSE(sampleContext(std::nullopt, sources_).count(QStringLiteral("colorScheme")));

    QPalette dark = original;
    dark.setColor(QPalette::Window, QColor(30, 30, 30));
    QGuiApplication::setPalette(dark);
    EXPECT_EQ(stringAt(sampleContext(std::nullopt, sources_), "colorScheme"), QStringLiteral("dark"));

    QPalette light = original;
    light.setColor(QPalette::Window, QColor(240, 240, 240));
    QGuiApplication::setPalette(light);
    EXPECT_EQ(stringAt(sampleContext(std::nullopt, sources_), "colorScheme"), QStringLiteral("light"));

    // The GTK_THEME variant wins over the light palette the application set.
    qputenv("GTK_THEME", "Adwaita:dark");
    EXPECT_EQ(stringAt(sampleContext(std::nullopt, sources_), "colorScheme"), QStringLiteral("dark"));

    // With the default palette, the desktop setting is the only source and still gives dark; once
    // it is unset, the key disappears again.
    QGuiApplication::setPalette(QPalette());
    EXPECT_EQ(stringAt(sampleContext(std::nullopt, sources_), "colorScheme"), QStringLiteral("dark"));
    qunsetenv("GTK_THEME");
    EXPECT_FALSE(sampleContext(std::nullopt, sources_).count(QStringLiteral("colorScheme")));
}

// The language under the locale the process was started with, checked in a
// child started with that locale: the C and POSIX locales count as English.
TEST(SampleContextLanguage, CAndPosixLocalesGiveEnglish) {
    // Only the child sees this variable set to the language it must report, so it checks that
    // language and returns. The parent sees it empty and starts the children.
    const QByteArray expected = qgetenv("BEACONRY_TEST_EXPECTED_LANGUAGE");
    if (!expected.isEmpty()) {
        const AnalyticsDictionary context = sampleContext(std::nullopt);
        EXPECT_EQ(stringAt(context, "language"), QString::fromUtf8(expected));
        return;
    }
    struct Case {
        const char* locale;
        const char* language;
    } cases[] = {{"C", "en"}, {"POSIX", "en"}, {"C.UTF-8", "en"}, {"de_DE.UTF-8", "de-DE"}, {"en_GB.UTF-8", "en-GB"}};
    // C, POSIX and C.UTF-8 all give "en"; other locales give language-REGION with a hyphen, so
    // de_DE.UTF-8 gives "de-DE".
    for (const auto& c : cases) {
        QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
        // LC_ALL overrides the other locale variables, so each child starts under exactly this
        // locale.
        environment.insert(QStringLiteral("LC_ALL"), QString::fromLatin1(c.locale));
        environment.insert(QStringLiteral("BEACONRY_TEST_EXPECTED_LANGUAGE"), QString::fromLatin1(c.language));
        EXPECT_TRUE(test_support::passesInChildProcess(QStringLiteral("SampleContextLanguage.*"), environment))
            << c.locale;
    }
}

TEST(DesktopColorScheme, ReadsGtkSettings) {
    // XDG_CONFIG_HOME is pointed at an empty temporary directory, so the only GTK settings read
    // are the ones written below, and the caller's value is restored at the end.
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    // No gtk-3.0/settings.ini exists yet, so there is no scheme.
    EXPECT_FALSE(desktopColorScheme());
    QDir().mkpath(dir.filePath(QStringLiteral("gtk-3.0")));
    struct Case {
        QByteArray settings;
        QString expected;
    } cases[] = {
        {"[Settings]\ngtk-application-prefer-dark-theme=1\n", QStringLiteral("dark")},
        {"[Settings]\ngtk-application-prefer-dark-theme=true\n", QStringLiteral("dark")},
        {"[Settings]\ngtk-theme-name=Adwaita-dark\n", QStringLiteral("dark")},
        {"[Settings]\ngtk-theme-name=Adwaita\n", QStringLiteral("light")},
    };
    // prefer-dark-theme set to 1 or true gives dark, a theme name carrying -dark gives dark, and a
    // plain theme name gives light.
    for (const auto& c : cases) {
        QFile file(dir.filePath(QStringLiteral("gtk-3.0/settings.ini")));
        // Truncate replaces the previous case's contents, and close puts the bytes on disk before
        // they are read.
        file.open(QIODevice::WriteOnly | QIODevice::Truncate);
        file.write(c.settings);
        file.close();
        EXPECT_EQ(desktopColorScheme(), c.expected) << c.settings.data();
    }
    qputenv("XDG_CONFIG_HOME", configHome.toUtf8());
}

// A tool without GUI application object has no screen and no colour scheme.
TEST(SampleContextCore, NoScreenOrColourSchemeWithoutGuiApplication) {
    // In the normal run, this test runs again in a child with BEACONRY_TEST_CORE_APPLICATION=1 and
    // passes only if the child passes.
    if (!test_support::isCoreApplicationRun()) {
        EXPECT_TRUE(test_support::passesInCoreApplication(QStringLiteral("SampleContextCore.*")));
        return;
    }
    const AnalyticsDictionary context = sampleContext(std::nullopt);
    for (const char* key : {"screenWidth", "screenHeight", "orientation", "colorScheme"}) {
        EXPECT_FALSE(context.count(QString::fromLatin1(key))) << key;
    }
    // Facts that need no GUI, such as the OS version and name, are still present.
    EXPECT_TRUE(context.count(QStringLiteral("osVersion")));
    EXPECT_EQ(stringAt(context, "osName"), QStringLiteral("Linux"));
}

}  // namespace
}  // namespace beaconry
