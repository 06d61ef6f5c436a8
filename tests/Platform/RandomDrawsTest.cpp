// Random draws on a scripted byte source, and on the system's.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <cstring>
#include <deque>
#include <set>
#include <stdexcept>

#include "Platform/RandomDraws.hpp"
#include "Support/SpawnSpecRanges.hpp"

namespace wraithly {
namespace {

// Hands out the given 64-bit words (least significant byte first) and
// counts the bytes taken.
struct ScriptedBytes {
    // Held through shared pointers, so the source, the test and every copy use one queue and one
    // counter. A test can therefore refill words after the RandomSource exists, as the second half
    // of the below() test does.
    std::shared_ptr<std::deque<std::uint64_t>> words = std::make_shared<std::deque<std::uint64_t>>();
    std::shared_ptr<int> bytesTaken = std::make_shared<int>(0);

    RandomByteSource source() const {
        return [words = words, taken = bytesTaken](std::span<std::uint8_t> buffer) {
            // Any draw other than exactly one 8-byte word, or one beyond the script, throws, so a
            // test fails on an unexpected draw.
            if (buffer.size() != 8 || words->empty()) throw std::logic_error("unexpected draw");
            std::uint64_t word = words->front();
            words->pop_front();
            // Least significant byte first: the word 0x0102 fills the buffer with 02, 01 and then
            // six zero bytes.
            for (auto& byte : buffer) {
                byte = static_cast<std::uint8_t>(word);
                word >>= 8;
            }
            *taken += 8;
        };
    }
};

// Tests draw closedRange positions with the bound top + 1. They expect k = top / 4 over [−80, 80]
// to give −40, that is k / top as the fraction of the way from a to b.
constexpr std::uint64_t top = std::uint64_t{1} << 53;

// The smallest word that below(bound) accepts and turns into k.
std::uint64_t wordFor(std::uint64_t k, std::uint64_t bound) {
    // Unsigned wraparound makes 0 − bound equal 2^64 − bound, whose residue is 2^64 mod bound: the
    // count of low words that below() rejects. For bound 3 that is 1.
    const std::uint64_t rejected = (0 - bound) % bound;
    // The smallest accepted word with the residue k.
    const std::uint64_t base = rejected + (k + bound - rejected % bound) % bound;
    return base;
}

TEST(RandomSource, WordsAreLittleEndianBytes) {
    const RandomSource source([](std::span<std::uint8_t> buffer) {
        for (std::size_t i = 0; i < buffer.size(); ++i) buffer[i] = static_cast<std::uint8_t>(i + 1);
    });
    // Bytes 1 to 8 in buffer order become the word, with byte 1 lowest.
    EXPECT_EQ(source.word(), 0x0807060504030201u);
}

TEST(RandomSource, BelowRejectsTheBiasedWordsAndReducesTheRest) {
    // For the bound 3, 2^64 mod 3 = 1: the word 0 is rejected.
    ScriptedBytes bytes;
    *bytes.words = {0, 1, 5, ~std::uint64_t{0}};
    const RandomSource source(bytes.source());
    EXPECT_EQ(source.below(3), 1u);  // 0 rejected, 1 kept
    EXPECT_EQ(source.below(3), 2u);
    // All ones is 2^64 − 1, divisible by 3, so the kept result is 0.
    EXPECT_EQ(source.below(3), (~std::uint64_t{0}) % 3);
    // Four words of eight bytes each; the rejected word counts too.
    EXPECT_EQ(*bytes.bytesTaken, 32);

    // A power of two rejects nothing.
    *bytes.words = {0, 17};
    // For 16, 2^64 mod 16 is 0, so word 0 is accepted and 17 reduces to 1.
    EXPECT_EQ(source.below(16), 0u);
    EXPECT_EQ(source.below(16), 1u);

    // The bound 0 draws nothing.
    EXPECT_EQ(source.below(0), 0u);
    // The total grows by the two words only, so below(0) took no bytes.
    EXPECT_EQ(*bytes.bytesTaken, 48);
}

TEST(RandomSource, ClosedRangeReachesBothEnds) {
    struct Case {
        std::uint64_t k;
        double a, b, expected;
    };
    const Case cases[] = {
        {0, 0, 1, 0},          {top, 0, 1, 1}, {top / 2, 0, 1, 0.5}, {0, -240, 240, -240},
        {top, -240, 240, 240}, {0, 6, 12, 6},  {top, 6, 12, 12},     {top / 4, -80, 80, -40},
    };
    // Each case scripts one word, the smallest accepted with residue k for bound top + 1, so the
    // draw is exactly k. k = top must land exactly on b.
    for (const Case& c : cases) {
        ScriptedBytes bytes;
        bytes.words->push_back(wordFor(c.k, top + 1));
        EXPECT_EQ(RandomSource(bytes.source()).closedRange(c.a, c.b), c.expected)
            << c.k << " in " << c.a << ".." << c.b;
    }
}

TEST(RandomSource, ClosedRangeRejectsBiasedWords) {
    ScriptedBytes bytes;
    // Here 2^64 mod (2^53 + 1) is 2^53 − 2047, so the word just below it is rejected and the
    // second word supplies top.
    const std::uint64_t rejected = (0 - (top + 1)) % (top + 1);
    ASSERT_GT(rejected, 0u);
    *bytes.words = {rejected - 1, wordFor(top, top + 1)};
    EXPECT_EQ(RandomSource(bytes.source()).closedRange(0, 1), 1);
    // Both words were used: one rejected, one kept.
    EXPECT_TRUE(bytes.words->empty());
}

TEST(RandomDraws, SpawnSpecDrawsNineValuesInOrder) {
    ScriptedBytes bytes;
    // The scripted order is the order spawnSpec must draw in; a word left over or one asked for
    // beyond the nine fails the test.
    const std::uint64_t seed = 0x0123456789abcdefu;
    *bytes.words = {
        wordFor(top, top + 1),      // angular velocity: the top of [−240, 240]
        wordFor(13, 16),            // emoji 13: candle
        wordFor(0, top + 1),        // anchor x
        wordFor(top / 2, top + 1),  // anchor y
        seed,                       // crack seed: the word itself
        wordFor(top / 4, top + 1),  // edge
        wordFor(top, top + 1),      // mode
        wordFor(0, top + 1),        // fall horizontal velocity: the bottom of [−80, 80]
        wordFor(top / 2, top + 1),  // follow rate: the middle of [6, 12]
    };
    const UUID id = *UUID::parse("E621E1F8-C36C-495A-93FC-0C247A3E6E5F");
    const Pest::SpawnSpec spec = RandomDraws(RandomSource(bytes.source())).spawnSpec(id);
    // All nine words are consumed. The values follow k / top: top / 2 over [6, 12] is 9, and top /
    // 4 over [0, 1] is 0.25.
    EXPECT_TRUE(bytes.words->empty());
    EXPECT_EQ(spec.angularVelocity, 240);
    EXPECT_EQ(spec.emoji, "\xF0\x9F\x95\xAF\xEF\xB8\x8F");
    EXPECT_EQ(spec.entranceRandomness.anchorX, 0);
    EXPECT_EQ(spec.entranceRandomness.anchorY, 0.5);
    EXPECT_EQ(spec.entranceRandomness.crackSeed, seed);
    EXPECT_EQ(spec.entranceRandomness.edge, 0.25);
    EXPECT_EQ(spec.entranceRandomness.mode, 1);
    EXPECT_EQ(spec.fallHorizontalVelocity, -80);
    EXPECT_EQ(spec.followRate, 9);
    EXPECT_EQ(spec.id, id);
}

TEST(RandomDraws, PowerUpPicksUniformlyAndDrawsNothingForNone) {
    ScriptedBytes bytes;
    const RandomDraws draws{RandomSource(bytes.source())};
    // An empty list yields nullopt without any draw.
    EXPECT_EQ(draws.powerUp({}), std::nullopt);
    EXPECT_EQ(*bytes.bytesTaken, 0);
    const std::vector<PowerUp> one{PowerUp::fade};
    // With bound 1 every word reduces to index 0.
    bytes.words->push_back(12345);
    EXPECT_EQ(draws.powerUp(one), PowerUp::fade);
    const std::vector<PowerUp> three{PowerUp::shield, PowerUp::fade, PowerUp::freeze};
    // wordFor(2, 3) draws index 2 of the three, freeze.
    bytes.words->push_back(wordFor(2, 3));
    EXPECT_EQ(draws.powerUp(three), PowerUp::freeze);
}

// The table as code points, encoded here independently of the source's escapes.
std::string utf8(std::initializer_list<char32_t> codePoints) {
    // Standard UTF-8: one byte below 0x80, two below 0x800, three below 0x10000, four above.
    // 0xFE0F, a three-byte case, becomes EF B8 8F.
    std::string text;
    for (char32_t c : codePoints) {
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
    return text;
}

TEST(RandomDraws, EmojiTableInOrder) {
    const std::string expected[] = {
        utf8({0x1F383}),         utf8({0x1F47B}),         utf8({0x1F480}), utf8({0x1F987}),
        utf8({0x1F577, 0xFE0F}), utf8({0x1F578, 0xFE0F}), utf8({0x1F9DF}), utf8({0x1F9DB}),
        utf8({0x1F9D9}),         utf8({0x1F608}),         utf8({0x1F479}), utf8({0x1FAA6}),
        utf8({0x26B0, 0xFE0F}),  utf8({0x1F56F, 0xFE0F}), utf8({0x1F36C}), utf8({0x1F315}),
    };
    ASSERT_EQ(spawnEmojiTable.size(), std::size(expected));
    for (std::size_t i = 0; i < spawnEmojiTable.size(); ++i) EXPECT_EQ(spawnEmojiTable[i], expected[i]) << i;
}

TEST(RandomDraws, SystemSourceStaysInRangeAndReachesEveryEmoji) {
    const RandomDraws draws;
    std::set<std::string> emoji;
    // With 16 equally likely emoji, the chance of missing one in 2000 draws is about 16 ×
    // (15/16)^2000, near e^−126.
    for (int i = 0; i < 2000; ++i) {
        const UUID id = UUID::random();
        const Pest::SpawnSpec spec = draws.spawnSpec(id);
        ASSERT_EQ(spec.id, id);
        ASSERT_TRUE(test_support::spawnSpecWithinRanges(spec));
        ASSERT_TRUE(test_support::withinRange("jitter", draws.jitter(), 0, 1));
        emoji.insert(spec.emoji);
    }
    EXPECT_EQ(emoji.size(), spawnEmojiTable.size());
}

TEST(RandomDraws, SystemBytesFillLargeBuffers) {
    // One MiB of bytes. A uniform source leaves about 1048576 / 256 = 4096 zeros, spread by about
    // 64, so 8000 lies far beyond chance.
    std::vector<std::uint8_t> buffer(1 << 20, 0);
    systemRandomBytes(buffer);
    // A megabyte of zeros from a working source is beyond belief.
    EXPECT_NE(std::count(buffer.begin(), buffer.end(), 0), static_cast<long>(buffer.size()));
    EXPECT_LT(std::count(buffer.begin(), buffer.end(), 0), 8000);
}

}  // namespace
}  // namespace wraithly
