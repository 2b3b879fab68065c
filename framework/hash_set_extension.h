#pragma once
// Adding to a hash set only when the item is absent, silently otherwise.

#include <unordered_set>

namespace game {

struct HashSetEnehance {
    template <typename T, typename Hash, typename Eq, typename Alloc>
    static void AddIfAbsent(std::unordered_set<T, Hash, Eq, Alloc>& set, const T& item) {
        if (!set.contains(item))
            set.insert(item);
    }
};

}  // namespace game
