// The live random client on the system's random source.
#include <gtest/gtest.h>

#include <algorithm>
#include <memory>
#include <set>
#include <string>

#include "Clients/Live/LiveRandomClient.hpp"
#include "Platform/RandomDraws.hpp"
#include "Support/SpawnSpecRanges.hpp"

namespace wraithly {
namespace {

// Two thousand ids that differ only in their last two bytes, each drawn once: the spec must carry
// its id unchanged and stay within the ranges, jitter must stay within 0 to 1 inclusive, and the
// emoji drawn across all of them must cover the whole spawn table.
TEST(LiveRandomClient, DrawsEveryValueWithinItsClosedRange) {
    const RandomClient client = liveRandomClient();
    std::set<std::string> emoji;
    for (std::uint64_t n = 0; n < 2000; ++n) {
        UUID::Bytes bytes{};
        bytes[15] = static_cast<std::uint8_t>(n);
        bytes[14] = static_cast<std::uint8_t>(n >> 8);
        const UUID id(bytes);
        const Pest::SpawnSpec spec = client.spawnSpec(id);
        ASSERT_EQ(spec.id, id);
        EXPECT_TRUE(test_support::spawnSpecWithinRanges(spec));
        emoji.insert(spec.emoji);
        EXPECT_TRUE(test_support::withinRange("jitter", client.jitter(), 0, 1));
    }
    EXPECT_EQ(emoji, std::set<std::string>(spawnEmojiTable.begin(), spawnEmojiTable.end()));
}

TEST(LiveRandomClient, PowerUpPicksAmongTheCandidates) {
    const RandomClient client = liveRandomClient();
    EXPECT_EQ(client.powerUp({}), std::nullopt);
    EXPECT_EQ(client.powerUp({PowerUp::fade}), PowerUp::fade);
    std::set<PowerUp> seen;
    for (int i = 0; i < 300; ++i) {
        const auto chosen = client.powerUp({PowerUp::shield, PowerUp::freeze});
        ASSERT_TRUE(chosen);
        EXPECT_NE(*chosen, PowerUp::fade);
        seen.insert(*chosen);
    }
    EXPECT_EQ(seen, (std::set<PowerUp>{PowerUp::shield, PowerUp::freeze}));
}

TEST(LiveRandomClient, DrawsFromTheSourceItIsGiven) {
    // Counts every byte the client asks its source for, while the bytes themselves still come from
    // the system.
    auto taken = std::make_shared<std::size_t>(0);
    const RandomClient client = liveRandomClient(RandomSource([taken](std::span<std::uint8_t> buffer) {
        *taken += buffer.size();
        systemRandomBytes(buffer);
    }));
    client.jitter();
    // One jitter takes at least one eight-byte draw.
    EXPECT_GE(*taken, 8u);
    *taken = 0;
    // A spawn spec takes at least nine draws of eight bytes each, so 72 bytes or more.
    client.spawnSpec(UUID());
    EXPECT_GE(*taken, 9u * 8u) << "nine draws";
}

}  // namespace
}  // namespace wraithly
