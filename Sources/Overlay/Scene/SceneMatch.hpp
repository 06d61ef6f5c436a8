#pragma once

#include <cstddef>
#include <map>
#include <vector>

namespace wraithly {

// How the items of a frame pair with those of the frame before, by key: the
// n-th item of a key in the new list pairs with the n-th of that key in the
// old list; what pairs is kept (it may have moved or changed), what has no
// partner was added or removed. Indices point into the two lists.
struct SceneMatch {
    struct Kept {
        std::size_t before = 0;
        std::size_t now = 0;

        bool operator==(const Kept&) const = default;
    };
    // In the new list's order.
    std::vector<Kept> kept;
    // Indices into the new list, in order.
    std::vector<std::size_t> added;
    // Indices into the old list, in order.
    std::vector<std::size_t> removed;
    // Whether the kept items are in the same order as before, so that their
    // drawing order among themselves did not change.
    bool inOrder = true;

    bool operator==(const SceneMatch&) const = default;
};

// Pairs two lists of items with a `key` member (ordered by <). The same keys
// in the same order, as in most frames, pair by position without a lookup.
template <class Item>
SceneMatch match(const std::vector<Item>& before, const std::vector<Item>& now) {
    SceneMatch result;
    bool samePlaces = before.size() == now.size();
    for (std::size_t i = 0; samePlaces && i < now.size(); ++i) samePlaces = before[i].key == now[i].key;
    if (samePlaces) {
        result.kept.reserve(now.size());
        for (std::size_t i = 0; i < now.size(); ++i) result.kept.push_back({i, i});
        return result;
    }

    using Key = decltype(Item::key);
    // Per key, its old indices in order and how many of them have paired.
    std::map<Key, std::pair<std::vector<std::size_t>, std::size_t>> earlier;
    for (std::size_t i = 0; i < before.size(); ++i) earlier[before[i].key].first.push_back(i);
    std::vector<bool> paired(before.size(), false);
    std::size_t last = 0;
    for (std::size_t i = 0; i < now.size(); ++i) {
        const auto found = earlier.find(now[i].key);
        if (found == earlier.end() || found->second.second == found->second.first.size()) {
            result.added.push_back(i);
            continue;
        }
        const std::size_t old = found->second.first[found->second.second++];
        paired[old] = true;
        if (old < last) result.inOrder = false;
        last = old;
        result.kept.push_back({old, i});
    }
    for (std::size_t i = 0; i < before.size(); ++i) {
        if (!paired[i]) result.removed.push_back(i);
    }
    return result;
}

}  // namespace wraithly
