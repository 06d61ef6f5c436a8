/*
 * Checks match, which pairs the items of an earlier list and a current list by their key field. It
 * returns a SceneMatch of kept index pairs, current-list indices added, earlier-list indices
 * removed, and a flag. One test pins exact results for insertions, removals, reorderings and
 * repeated keys. The other crosses a set of lists with each other and checks that every index of
 * both lists is used exactly once.
 */
#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "Overlay/Scene/SceneMatch.hpp"

namespace wraithly {
namespace {

// Carries only the key that match pairs items on.
struct Item {
    int key = 0;
};

std::vector<Item> items(const std::vector<int>& keys) {
    std::vector<Item> result;
    for (int key : keys) result.push_back(Item{key});
    return result;
}

TEST(SceneMatch, PairsItemsByKey) {
    const struct {
        std::string name;
        std::vector<int> before;
        std::vector<int> now;
        // Kept pairs are {earlier, current}, listed in current-list order, and the flag is false
        // in each case where kept items change their relative order. For {1, 3} to {1, 2, 3}, key
        // 1 keeps 0 to 0, key 3 keeps 1 to 2, and current index 1 is added.
        SceneMatch expected;
    } cases[] = {
        {"nothing changed", {1, 2, 3}, {1, 2, 3}, {{{0, 0}, {1, 1}, {2, 2}}, {}, {}, true}},
        {"both empty", {}, {}, {}},
        {"one added at the end", {1, 2}, {1, 2, 3}, {{{0, 0}, {1, 1}}, {2}, {}, true}},
        {"one added in between", {1, 3}, {1, 2, 3}, {{{0, 0}, {1, 2}}, {1}, {}, true}},
        {"one removed", {1, 2, 3}, {1, 3}, {{{0, 0}, {2, 1}}, {}, {1}, true}},
        {"all came", {}, {4, 5}, {{}, {0, 1}, {}, true}},
        {"all went", {4, 5}, {}, {{}, {}, {0, 1}, true}},
        {"all replaced", {1, 2}, {3, 4}, {{}, {0, 1}, {0, 1}, true}},
        {"two swapped places", {1, 2, 3}, {1, 3, 2}, {{{0, 0}, {2, 1}, {1, 2}}, {}, {}, false}},
        {"the last became the first", {1, 2, 3}, {3, 1, 2}, {{{2, 0}, {0, 1}, {1, 2}}, {}, {}, false}},
        // A key that stands twice pairs occurrence by occurrence.
        {"key reused in one frame", {7, 7}, {7, 7}, {{{0, 0}, {1, 1}}, {}, {}, true}},
        {"key reused once more", {7, 7}, {7, 7, 7}, {{{0, 0}, {1, 1}}, {2}, {}, true}},
        {"key reused once less", {7, 8, 7}, {8, 7}, {{{1, 0}, {0, 1}}, {}, {2}, false}},
        {"key reused among others", {7, 1, 7}, {1, 7, 7}, {{{1, 0}, {0, 1}, {2, 2}}, {}, {}, false}},
    };
    for (const auto& c : cases) {
        EXPECT_EQ(match(items(c.before), items(c.now)), c.expected) << c.name;
    }
}

TEST(SceneMatch, EveryItemOfBothListsIsAccountedForOnce) {
    const std::vector<int> lists[] = {{}, {1}, {1, 2, 3}, {3, 2, 1}, {2, 2, 5}, {5, 2, 2, 9}, {9, 9, 9}, {4, 1}};
    for (const auto& before : lists) {
        for (const auto& now : lists) {
            const SceneMatch matched = match(items(before), items(now));
            std::vector<int> seenBefore(before.size(), 0), seenNow(now.size(), 0);
            for (const SceneMatch::Kept& kept : matched.kept) {
                ++seenBefore.at(kept.before);
                ++seenNow.at(kept.now);
                // Each kept pair must join equal keys.
                EXPECT_EQ(before[kept.before], now[kept.now]);
            }
            for (std::size_t i : matched.added) ++seenNow.at(i);
            for (std::size_t i : matched.removed) ++seenBefore.at(i);
            // A count of 0 would mean an index was dropped, and a count of 2 that it was reported
            // twice.
            EXPECT_EQ(seenBefore, std::vector<int>(before.size(), 1));
            EXPECT_EQ(seenNow, std::vector<int>(now.size(), 1));
        }
    }
}

}  // namespace
}  // namespace wraithly
