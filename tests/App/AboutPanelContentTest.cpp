/*
 * Checks how the About panel's content is read from the build's information dictionary.
 * BuildInformation::parse turns JSON text into that dictionary, and
 * AboutPanelContent::fromInformation reads four keys from it. Each key gives its value only when
 * that value is a string; otherwise the field takes a fixed fallback. A table of cases runs
 * through one parameterised test, and two plain tests cover the empty dictionary and the
 * dictionary built into the program.
 */
#include <gtest/gtest.h>

#include <ostream>

#include "App/Panels/AboutPanelContent.hpp"
#include "App/Panels/BuildInformation.hpp"
#include "Clients/SupportURL.hpp"

namespace wraithly {
namespace {

// One row of the table: the input JSON and the four texts the resulting content must hold.
struct ContentCase {
    const char* name;
    const char* information;  // the information dictionary, as JSON
    const char* applicationName;
    const char* buildVersion;
    const char* copyright;  // nullptr: the built-in line
    const char* marketingVersion;
};

// Input that is not JSON, or is JSON but not an object, falls back in every field. Empty strings
// are kept as given. "OneNumberAmongTexts" shows that each key falls back on its own: the numeric
// version gives "1" while the two string keys stay as written.
const ContentCase contentCases[] = {
    {"NoKeys", "{}", "Wraithly", "1", nullptr, "1.0.0"},
    {"NotADictionary", "[1, 2]", "Wraithly", "1", nullptr, "1.0.0"},
    {"NotJSON", "CFBundleVersion = 7", "Wraithly", "1", nullptr, "1.0.0"},
    {"AllText",
     R"({"CFBundleDisplayName": "Spooky", "CFBundleVersion": "42", "NSHumanReadableCopyright": "© Ghosts",
         "CFBundleShortVersionString": "2.3.4"})",
     "Spooky", "42", "© Ghosts", "2.3.4"},
    {"EmptyTextsStayEmpty",
     R"({"CFBundleDisplayName": "", "CFBundleVersion": "", "NSHumanReadableCopyright": "",
         "CFBundleShortVersionString": ""})",
     "", "", "", ""},
    {"NumbersGiveTheFallback",
     R"({"CFBundleDisplayName": 3, "CFBundleVersion": 7, "NSHumanReadableCopyright": 1.5,
         "CFBundleShortVersionString": 2.0})",
     "Wraithly", "1", nullptr, "1.0.0"},
    {"OtherTypesGiveTheFallback",
     R"({"CFBundleDisplayName": true, "CFBundleVersion": null, "NSHumanReadableCopyright": ["©"],
         "CFBundleShortVersionString": {"major": 2}})",
     "Wraithly", "1", nullptr, "1.0.0"},
    {"OneNumberAmongTexts", R"({"CFBundleDisplayName": "Spooky", "CFBundleVersion": 7,
         "CFBundleShortVersionString": "2.0"})",
     "Spooky", "1", nullptr, "2.0"},
};

// Lets gtest print a failing case by its name rather than by the bytes of the struct.
void PrintTo(const ContentCase& c, std::ostream* os) { *os << c.name; }

class AboutPanelContentTable : public testing::TestWithParam<ContentCase> {};

TEST_P(AboutPanelContentTable, TakesTextValuesAndFallsBackOtherwise) {
    const ContentCase& c = GetParam();
    const auto content = AboutPanelContent::fromInformation(BuildInformation::parse(c.information));
    EXPECT_EQ(content.applicationName, QString::fromUtf8(c.applicationName));
    EXPECT_EQ(content.buildVersion, QString::fromUtf8(c.buildVersion));
    EXPECT_EQ(content.copyright, c.copyright ? QString::fromUtf8(c.copyright) : AboutPanelContent::builtInCopyright());
    EXPECT_EQ(content.marketingVersion, QString::fromUtf8(c.marketingVersion));
    // The support link never depends on the dictionary; in every case it must equal the shared
    // supportURL.
    EXPECT_EQ(content.supportURL.toString().toStdString(), supportURL().string());
}

// Each instantiated test is named after its case, so case names must stay valid gtest names
// (letters, digits and underscores).
INSTANTIATE_TEST_SUITE_P(Information, AboutPanelContentTable, testing::ValuesIn(contentCases),
                         [](const auto& info) { return std::string(info.param.name); });

// An empty dictionary yields the fallbacks "1.0.0" and "1", which versionLine joins into the text
// shown.
TEST(AboutPanelContent, FallbackVersionLineAndCopyright) {
    const auto content = AboutPanelContent::fromInformation({});
    EXPECT_EQ(content.versionLine(), QStringLiteral("Version 1.0.0 (Build 1)"));
    EXPECT_FALSE(content.copyright.isEmpty());
    EXPECT_TRUE(content.supportURL.isValid());
    EXPECT_TRUE(content.supportURL.toString().endsWith(QStringLiteral("wraithly.html#support")));
}

// The dictionary built into the program must hold all four keys as QString values, because a value
// of any other type would silently give the fallback, as the table shows.
TEST(AboutPanelContent, BuildWritesEveryKeyAsText) {
    const QVariantMap& information = BuildInformation::dictionary();
    for (const char* key :
         {"CFBundleDisplayName", "CFBundleVersion", "NSHumanReadableCopyright", "CFBundleShortVersionString"}) {
        ASSERT_TRUE(information.contains(QLatin1String(key))) << key;
        EXPECT_EQ(information.value(QLatin1String(key)).typeId(), QMetaType::QString) << key;
    }
    const auto content = AboutPanelContent::fromBuild();
    EXPECT_EQ(content.applicationName, QStringLiteral("Wraithly"));
    EXPECT_EQ(content.marketingVersion, QStringLiteral("1.0.0"));
    EXPECT_TRUE(content.copyright.contains(QStringLiteral("©")));
}

}  // namespace
}  // namespace wraithly
