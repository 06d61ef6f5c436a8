/*
 * Tests the installation-token helpers, the store that keeps one token per audience in a
 * user-defaults object, the settings-file defaults that back that store on disk, and how test mode
 * is resolved from a TestMode value and the main bundle's info flag. Each store test builds its
 * defaults and a token generator, calls token(audience) or removeToken, and then checks both the
 * returned value and what the defaults hold under the audience key. The settings test points
 * XDG_CONFIG_HOME at a temporary directory and puts it back at the end. The test-mode test clears
 * the shared info dictionary after its cases, so neither leaves state for later tests.
 */
#include <gtest/gtest.h>
#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QSettings>
#include <QTemporaryDir>

#include "Beaconry/InstallationIdentityStore.hpp"
#include "Beaconry/MainBundle.hpp"
#include "Beaconry/TestMode.hpp"
#include "Beaconry/UserDefaults.hpp"

namespace beaconry {
namespace {

const QString audience = QStringLiteral("e621e1f8-c36c-495a-93fc-0c247a3e6e5f");
// The store's key for this audience is audienceKeyPrefix followed by the audience string, and the
// tests read the defaults back under exactly this key.
const QString key = QLatin1String(audienceKeyPrefix) + audience;

// An independent check: \A and \z anchor at the very start and end, so a trailing newline fails
// where $ would let it pass, and only lowercase a–f are accepted; 64 'a' match, 64 'A' do not.
bool looksLikeToken(const QString& token) {
    static const QRegularExpression hex(QStringLiteral("\\A[0-9a-f]{64}\\z"));
    return hex.match(token).hasMatch();
}

// Every instance starts from empty in-memory defaults and a generator that always succeeds with a
// fresh token.
struct Store {
    std::shared_ptr<InMemoryUserDefaults> defaults = std::make_shared<InMemoryUserDefaults>();
    UserDefaultsInstallationIdentityStore store{defaults, [] { return std::optional(makeInstallationToken()); }};
};

TEST(InstallationToken, IsSixtyFourLowercaseHexCharactersAndRandom) {
    const QString first = makeInstallationToken();
    const QString second = makeInstallationToken();
    EXPECT_TRUE(looksLikeToken(first)) << first.toStdString();
    // Two calls giving different values is the only randomness checked; a generator returning a
    // constant would fail here.
    EXPECT_NE(first, second);
}

TEST(InstallationToken, WellFormedMeansExactlySixtyFourHexDigits) {
    const QString good(64, QLatin1Char('a'));
    struct Case {
        QString value;
        bool wellFormed;
    } cases[] = {
        {good, true},
        {QString(64, QLatin1Char('0')), true},
        {QString(64, QLatin1Char('A')), false},
        {QString(63, QLatin1Char('a')), false},
        {QString(65, QLatin1Char('a')), false},
        {QString(63, QLatin1Char('a')) + QLatin1Char('g'), false},
        {good + QLatin1Char('\n'), false},
        {QLatin1Char(' ') + good, false},
        {QString(), false},
    };
    // The cases reject uppercase, a length one short or one long, a non-hex last character, a
    // trailing newline, leading whitespace and the empty string.
    for (const auto& c : cases) EXPECT_EQ(isWellFormedToken(c.value), c.wellFormed) << c.value.toStdString();
}

TEST(UserDefaultsInstallationIdentityStore, CreatesStoresAndReusesOneTokenPerAudience) {
    Store s;
    // The first call generates and stores a token; the later calls must return that stored value
    // unchanged.
    const auto token = s.store.token(audience);
    ASSERT_TRUE(token);
    EXPECT_TRUE(looksLikeToken(*token));
    EXPECT_EQ(s.defaults->stringForKey(key), token);
    EXPECT_EQ(s.store.token(audience), token);

    // A second audience gets its own key and token and leaves the first one as it was.
    const auto other = s.store.token(QStringLiteral("another"));
    ASSERT_TRUE(other);
    EXPECT_NE(other, token);
    EXPECT_EQ(s.store.token(audience), token);

    // Removal deletes the key, so the next call generates a new token, while the other audience
    // keeps its value.
    s.store.removeToken(audience);
    EXPECT_FALSE(s.defaults->stringForKey(key));
    const auto renewed = s.store.token(audience);
    ASSERT_TRUE(renewed);
    EXPECT_NE(renewed, token);
    EXPECT_EQ(s.store.token(QStringLiteral("another")), other);
}

TEST(UserDefaultsInstallationIdentityStore, ReplacesMalformedStoredValues) {
    const QString good(64, QLatin1Char('b'));
    // Each stored value breaks the well-formed rule, so the store must not hand it out; it
    // generates, returns and persists a fresh token in its place.
    for (const QString& stored :
         {QString(64, QLatin1Char('B')), QString(63, QLatin1Char('b')), QString(65, QLatin1Char('b')),
          QString(63, QLatin1Char('b')) + QLatin1Char('x'), good + QLatin1Char('\n'), QString()}) {
        Store s;
        s.defaults->setString(stored, key);
        const auto token = s.store.token(audience);
        ASSERT_TRUE(token);
        EXPECT_TRUE(looksLikeToken(*token));
        EXPECT_NE(*token, stored);
        EXPECT_EQ(s.defaults->stringForKey(key), token);
    }
}

// The generator yields nothing, an uppercase token or one with a newline. The store returns no
// token, and the defaults end up empty, so the malformed stored value is also removed rather than
// kept.
TEST(UserDefaultsInstallationIdentityStore, StoresNothingWhenTheGeneratorFails) {
    for (const auto& generated : {std::optional<QString>(), std::optional(QString(64, QLatin1Char('C'))),
                                  std::optional(QString(64, QLatin1Char('c')) + QLatin1Char('\n'))}) {
        auto defaults = std::make_shared<InMemoryUserDefaults>();
        defaults->setString(QStringLiteral("malformed"), key);
        UserDefaultsInstallationIdentityStore store(defaults, [generated] { return generated; });
        EXPECT_FALSE(store.token(audience));
        EXPECT_TRUE(defaults->values().empty());
    }
}

// The live store: an INI file under $XDG_CONFIG_HOME that a user may edit.
TEST(SettingsUserDefaults, KeepsTokensInTheApplicationsSettingsFile) {
    // The caller's value is saved here and restored at the end, because the change to the
    // environment is process-wide.
    const QString configHome = qEnvironmentVariable("XDG_CONFIG_HOME");
    QTemporaryDir dir;
    qputenv("XDG_CONFIG_HOME", dir.path().toUtf8());
    // The default path is the config home, then a folder and a .conf file that both carry the
    // application name.
    const QString file = dir.filePath(QStringLiteral("BeaconryTests/BeaconryTests.conf"));
    EXPECT_EQ(SettingsUserDefaults::standardFilePath(), file);

    auto defaults = std::make_shared<SettingsUserDefaults>();
    UserDefaultsInstallationIdentityStore store(defaults, [] { return std::optional(makeInstallationToken()); });

    // Reading or removing what is not there writes nothing.
    EXPECT_FALSE(defaults->stringForKey(key));
    // Neither reading a missing key nor removing one may create the file.
    defaults->removeObject(key);
    EXPECT_FALSE(QFile::exists(file));

    const auto token = store.token(audience);
    ASSERT_TRUE(token);
    EXPECT_TRUE(QFile::exists(file));
    // A second, independent SettingsUserDefaults reads the same value, which shows that the token
    // reached the file and did not stay only in memory.
    EXPECT_EQ(SettingsUserDefaults().stringForKey(key), token);
    EXPECT_EQ(store.token(audience), token);

    // A hand-edited value with a trailing line break is replaced, never sent.
    {
        // The value is written straight through QSettings, inside a scope whose end syncs it to
        // the file before the defaults read it.
        QSettings settings(file, QSettings::IniFormat);
        settings.setValue(key, *token + QLatin1Char('\n'));
    }
    // The defaults report the edited value, so they read the file's current contents and not an
    // earlier copy.
    ASSERT_EQ(defaults->stringForKey(key), *token + QLatin1Char('\n'));
    const auto replaced = store.token(audience);
    ASSERT_TRUE(replaced);
    EXPECT_TRUE(looksLikeToken(*replaced)) << replaced->toStdString();
    EXPECT_NE(replaced, token);
    EXPECT_EQ(defaults->stringForKey(key), replaced);

    store.removeToken(audience);
    EXPECT_FALSE(defaults->stringForKey(key));
    // After removal, the config home holds only the application's folder.
    QDir folder(dir.path());
    EXPECT_EQ(folder.entryList(QDir::Dirs | QDir::Files | QDir::NoDotAndDotDot),
              QStringList{QStringLiteral("BeaconryTests")});

    // An application that keeps its settings elsewhere names its file.
    const QString elsewhere = dir.filePath(QStringLiteral("Game/Game.conf"));
    // The override applies to every SettingsUserDefaults, including the existing one. The new file
    // lacks the key, so a new token is generated and written there.
    SettingsUserDefaults::setStandardFilePath(elsewhere);
    const auto moved = store.token(audience);
    ASSERT_TRUE(moved);
    EXPECT_EQ(QSettings(elsewhere, QSettings::IniFormat).value(key).toString(), *moved);
    // An empty path returns to the XDG-derived default.
    SettingsUserDefaults::setStandardFilePath(QString());
    EXPECT_EQ(SettingsUserDefaults::standardFilePath(), file);

    qputenv("XDG_CONFIG_HOME", configHome.toUtf8());
}

// Test and production ignore the flag. Automatic resolves to true only for a boolean true; the
// string "true" and the number 1 do not count.
TEST(TestModeResolution, FollowsTheCaseAndTheBooleanInfoFlag) {
    struct Case {
        TestMode mode;
        QVariant flag;
        bool expected;
    } cases[] = {
        {TestMode::test, QVariant(), true},
        {TestMode::test, QVariant(false), true},
        {TestMode::production, QVariant(true), false},
        {TestMode::automatic, QVariant(true), true},
        {TestMode::automatic, QVariant(false), false},
        {TestMode::automatic, QVariant(), false},
        {TestMode::automatic, QVariant(QStringLiteral("true")), false},
        {TestMode::automatic, QVariant(1), false},
    };
    for (const auto& c : cases) {
        QVariantMap info;
        // An invalid QVariant stands for a flag that is left out of the info dictionary
        // altogether.
        if (c.flag.isValid()) info.insert(QStringLiteral("BeaconryTestMode"), c.flag);
        MainBundle::setInfoDictionary(info);
        EXPECT_EQ(resolve(c.mode), c.expected) << static_cast<int>(c.mode) << " " << c.flag.toString().toStdString();
    }
    // The info dictionary is shared by the process, so it is cleared to keep the last case's flag
    // from reaching later tests.
    MainBundle::setInfoDictionary({});
}

}  // namespace
}  // namespace beaconry
