#pragma once
// A cache whose entries are ordered by accumulated weight, heaviest first; the
// owner trims it with TryEvict, which drops the lightest entry (among equal
// weights the one used least recently). A permanent part is never evicted.
//
// The cache owns its list items; the values belong to the caller, who releases
// an evicted value in the eviction callback.

#include <algorithm>
#include <functional>
#include <list>
#include <string>
#include <unordered_map>
#include <utility>

#include "engine/log.h"
#include "framework/debug_tool.h"

namespace game {

template <typename T, typename V>
struct LFUWeightItem {
    T Key;
    V Value;
    int Weight = 0;
};

template <typename T, typename V>
class LFUWeightCache {
public:
    using EvictCallback = std::function<void(const T&, V&)>;

    explicit LFUWeightCache(int capacity, EvictCallback on_evict = nullptr)
        : Capacity_(capacity), OnEvict(std::move(on_evict)) {
        Index.reserve(static_cast<size_t>(std::clamp(capacity, 0, 1023)) + 1);
    }

    // The permanent part answers first and is not weighed; a weighted entry
    // gains `weight` and moves in front of every entry of lower or equal weight.
    bool TryGet(const T& key, int weight, V& value) {
        if (auto p = Permanent.find(key); p != Permanent.end()) {
            value = p->second;
            return true;
        }
        auto found = Index.find(key);
        if (found == Index.end()) {
            value = V{};
            return false;
        }
        value = found->second->Value;
        AddWeight(found->second, weight);
        return true;
    }

    // The key must not be held already (Remove it first).
    void Add(const T& key, V value, int weight) {
        Order.push_back(LFUWeightItem<T, V>{key, std::move(value), 0});
        auto node = std::prev(Order.end());
        AddWeight(node, weight);
        Index[key] = node;
    }

    // No callback: the value goes back to the caller.
    void Remove(const T& key) {
        auto found = Index.find(key);
        if (found == Index.end())
            return;
        Order.erase(found->second);
        Index.erase(found);
    }

    // Evicts at most one entry, and only above capacity.
    void TryEvict() {
        if (static_cast<int>(Order.size()) <= Capacity_)
            return;
        LFUWeightItem<T, V> item = std::move(Order.back());
        Order.pop_back();
        Index.erase(item.Key);
        if (OnEvict)
            OnEvict(item.Key, item.Value);
    }

    void AddToPermanent(const T& key, V value) {
        if (Permanent.count(key)) {
            engine::log_error("AddToPermanent lfu weight repeat key:" + KeyText(key));
            return;
        }
        Permanent.emplace(key, std::move(value));
    }

    void AddToPermanentIfAbsent(const T& key, V value) {
        if (!Permanent.count(key))
            Permanent.emplace(key, std::move(value));
    }

    int Capacity() const { return Capacity_; }
    // Setting does not evict.
    void SetCapacity(int capacity) { Capacity_ = capacity; }

    int WeightedCount() const { return static_cast<int>(Order.size()); }

private:
    using Node = typename std::list<LFUWeightItem<T, V>>::iterator;

    // Weights only grow, so a node only moves toward the head.
    void AddWeight(Node node, int weight) {
        node->Weight += weight;
        if (Order.size() < 2 || node == Order.begin())
            return;
        Node stop = std::prev(node);
        while (stop != Order.begin() && stop->Weight <= node->Weight)
            --stop;
        if (stop->Weight > node->Weight) {
            Order.splice(std::next(stop), Order, node);
        } else {
            Order.splice(Order.begin(), Order, node);
        }
    }

    static std::string KeyText(const T& key) {
        if constexpr (std::is_pointer_v<T>) {
            return key ? ToLogText(key) : std::string();
        } else if constexpr (requires(std::ostream & out) { out << key; }) {
            return ToLogText(key);
        } else {
            return std::string();
        }
    }

    std::unordered_map<T, V> Permanent;
    std::list<LFUWeightItem<T, V>> Order;
    std::unordered_map<T, Node> Index;
    int Capacity_;
    EvictCallback OnEvict;
};

}  // namespace game
