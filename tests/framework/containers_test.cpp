#include <gtest/gtest.h>

#include <memory>
#include <stdexcept>
#include <string>
#include <unordered_set>
#include <vector>

#include "framework/deque.h"
#include "framework/hash_set_extension.h"
#include "framework/lfu_weight_cache.h"
#include "log_lines.h"

namespace {

using game::Deque;
using game::LFUWeightCache;

// Evicts everything, lightest first, and returns the keys in eviction order.
std::vector<std::string> DrainOrder(LFUWeightCache<std::string, int>& cache,
                                    std::vector<std::string>& evicted) {
    evicted.clear();
    cache.SetCapacity(0);
    while (cache.WeightedCount() > 0)
        cache.TryEvict();
    return evicted;
}

class LfuTest : public ::testing::Test {
protected:
    LFUWeightCache<std::string, int> cache_{2, [this](const std::string& key, int& value) {
                                                evicted_.push_back(key);
                                                values_.push_back(value);
                                            }};
    std::vector<std::string> evicted_;
    std::vector<int> values_;
};

TEST_F(LfuTest, EvictsTheLightestOneAtATime) {
    cache_.Add("A", 1, 1);
    cache_.Add("B", 2, 1);
    cache_.Add("C", 3, 1);
    cache_.TryEvict();
    EXPECT_EQ(evicted_, std::vector<std::string>{"A"});
    EXPECT_EQ(values_, std::vector<int>{1});
    cache_.TryEvict();
    EXPECT_EQ(evicted_.size(), 1u);

    // B used again: weight 2, ahead of C.
    int value = 0;
    EXPECT_TRUE(cache_.TryGet("B", 1, value));
    EXPECT_EQ(value, 2);
    EXPECT_EQ(DrainOrder(cache_, evicted_), (std::vector<std::string>{"C", "B"}));
}

TEST_F(LfuTest, OrderFollowsWeightThenRecency) {
    struct Case {
        const char* name;
        std::vector<std::pair<std::string, int>> adds;  // key, weight
        std::vector<std::pair<std::string, int>> gets;  // key, weight
        std::vector<std::string> eviction_order;
    };
    const Case cases[] = {
        {"equal weights: most recent nearest the head",
         {{"A", 1}, {"B", 1}, {"C", 1}},
         {},
         {"A", "B", "C"}},
        {"heavier add goes to the head", {{"A", 3}, {"B", 2}, {"C", 5}}, {}, {"B", "A", "C"}},
        {"light add stays at the tail", {{"A", 3}, {"B", 2}, {"C", 0}}, {}, {"C", "B", "A"}},
        {"weight 0 refreshes among equals",
         {{"A", 2}, {"B", 2}, {"C", 1}},
         {{"A", 0}},
         {"C", "B", "A"}},
        {"a use moves past lighter and equal entries",
         {{"A", 4}, {"B", 2}, {"C", 2}, {"D", 1}},
         {{"D", 3}},
         {"B", "C", "A", "D"}},
        {"a use stops behind a heavier entry",
         {{"A", 9}, {"B", 2}, {"C", 1}},
         {{"C", 3}},
         {"B", "C", "A"}},
    };
    for (const auto& c : cases) {
        LFUWeightCache<std::string, int> cache(
            10, [&](const std::string& k, int&) { evicted_.push_back(k); });
        for (const auto& [key, weight] : c.adds)
            cache.Add(key, 0, weight);
        for (const auto& [key, weight] : c.gets) {
            int v;
            EXPECT_TRUE(cache.TryGet(key, weight, v)) << c.name;
        }
        EXPECT_EQ(DrainOrder(cache, evicted_), c.eviction_order) << c.name;
    }
}

TEST_F(LfuTest, OneEvictionPerCallAboveCapacity) {
    for (const char* key : {"A", "B", "C", "D"})
        cache_.Add(key, 0, 1);
    cache_.TryEvict();
    EXPECT_EQ(cache_.WeightedCount(), 3);

    LFUWeightCache<std::string, int> zero(0);
    zero.Add("A", 0, 1);
    zero.Add("B", 0, 1);
    zero.TryEvict();
    EXPECT_EQ(zero.WeightedCount(), 1);
    zero.TryEvict();
    EXPECT_EQ(zero.WeightedCount(), 0);
    zero.TryEvict();  // nothing left, no callback needed
}

TEST_F(LfuTest, PermanentAnswersFirstAndIsNeverWeighedOrEvicted) {
    testing_support::CapturedLog log;
    cache_.Add("P", 1, 1);
    cache_.Add("Q", 2, 1);
    cache_.AddToPermanent("P", 100);
    int value = 0;
    EXPECT_TRUE(cache_.TryGet("P", 50, value));
    EXPECT_EQ(value, 100);
    // P's weighted entry kept its weight 1, so it is still the lightest.
    EXPECT_EQ(DrainOrder(cache_, evicted_), (std::vector<std::string>{"P", "Q"}));
    EXPECT_TRUE(cache_.TryGet("P", 1, value));
    EXPECT_EQ(value, 100);

    cache_.AddToPermanent("P", 7);
    cache_.AddToPermanentIfAbsent("P", 8);
    EXPECT_EQ(framework_testing::Messages(log),
              std::vector<std::string>{"AddToPermanent lfu weight repeat key:P"});
    EXPECT_TRUE(cache_.TryGet("P", 0, value));
    EXPECT_EQ(value, 100);
}

TEST_F(LfuTest, RemoveGivesTheValueBackWithoutCallback) {
    cache_.Add("A", 1, 1);
    cache_.Remove("A");
    cache_.Remove("A");
    cache_.Remove("never");
    int value = -1;
    EXPECT_FALSE(cache_.TryGet("A", 1, value));
    EXPECT_EQ(value, 0);
    EXPECT_EQ(cache_.WeightedCount(), 0);
    EXPECT_TRUE(evicted_.empty());
    // Added again after removal, it starts from its new weight.
    cache_.Add("A", 5, 1);
    EXPECT_TRUE(cache_.TryGet("A", 0, value));
    EXPECT_EQ(value, 5);
}

// Collects the items by the deque's own enumerator.
template <typename T>
std::vector<T> Items(const Deque<T>& deque) {
    std::vector<T> out;
    auto walk = deque.GetEnumerator();
    while (walk.MoveNext())
        out.push_back(walk.Current());
    return out;
}

TEST(DequeTest, EmptyDequeFailsEveryPopAndPeek) {
    Deque<int> deque(4);
    EXPECT_EQ(deque.Count(), 0);
    auto expect_empty = [](auto&& op) {
        try {
            op();
            ADD_FAILURE() << "no failure";
        } catch (const std::out_of_range& e) {
            EXPECT_STREQ(e.what(), "Deque is empty");
        }
    };
    expect_empty([&] { deque.PopFront(); });
    expect_empty([&] { deque.PopBack(); });
    expect_empty([&] { deque.PeekFront(); });
    expect_empty([&] { deque.PeekBack(); });
    EXPECT_TRUE(Items(deque).empty());
}

TEST(DequeTest, GrowsByDoublingAndKeepsOrder) {
    Deque<std::string> deque(1);
    deque.PushBack("A");
    deque.PushBack("B");
    EXPECT_EQ(deque.Capacity(), 2);
    EXPECT_EQ(Items(deque), (std::vector<std::string>{"A", "B"}));

    // Growth while the ring has wrapped: copied in order from head to tail.
    Deque<int> wrapped(4);
    wrapped.PushBack(1);
    wrapped.PushBack(2);
    wrapped.PushBack(3);
    EXPECT_EQ(wrapped.PopFront(), 1);
    wrapped.PushBack(4);
    wrapped.PushBack(5);  // lands in slot 0
    EXPECT_EQ(wrapped.TailIndex(), 0);
    EXPECT_EQ(wrapped.Capacity(), 4);
    wrapped.PushBack(6);
    EXPECT_EQ(wrapped.Capacity(), 8);
    EXPECT_EQ(wrapped.HeadIndex(), 0);
    EXPECT_EQ(Items(wrapped), (std::vector<int>{2, 3, 4, 5, 6}));

    // Growth through the front.
    Deque<int> front(2);
    for (int i = 0; i < 5; ++i)
        front.PushFront(i);
    EXPECT_EQ(front.Capacity(), 8);
    EXPECT_EQ(Items(front), (std::vector<int>{4, 3, 2, 1, 0}));
}

TEST(DequeTest, WrapsAroundAtBothEnds) {
    Deque<int> deque(3);
    deque.PushFront(7);  // a new deque's first front push takes the last slot
    EXPECT_EQ(deque.HeadIndex(), 2);
    EXPECT_EQ(deque.PeekFront(), 7);
    EXPECT_EQ(deque.PeekBack(), 7);
    deque.PushBack(8);  // wraps to slot 0
    EXPECT_EQ(deque.TailIndex(), 0);
    EXPECT_EQ(deque.PopBack(), 8);  // popping at slot 0 moves the tail to the last slot
    EXPECT_EQ(deque.TailIndex(), 2);
    EXPECT_EQ(deque.PopFront(), 7);  // popping at the last slot moves the head to 0
    EXPECT_EQ(deque.HeadIndex(), 0);
    EXPECT_EQ(deque.Count(), 0);

    // Mixed use over many rounds never loses or reorders an item.
    Deque<int> ring(2);
    std::vector<int> model;
    for (int i = 0; i < 200; ++i) {
        if (i % 3 == 0) {
            ring.PushFront(i);
            model.insert(model.begin(), i);
        } else {
            ring.PushBack(i);
            model.push_back(i);
        }
        if (i % 4 == 3) {
            EXPECT_EQ(ring.PopFront(), model.front());
            model.erase(model.begin());
        }
        if (i % 5 == 4) {
            EXPECT_EQ(ring.PopBack(), model.back());
            model.pop_back();
        }
    }
    EXPECT_EQ(Items(ring), model);
    EXPECT_EQ(ring.Count(), static_cast<int>(model.size()));
}

TEST(DequeTest, ClearReleasesItemsAndKeepsTheArray) {
    auto item = std::make_shared<int>(1);
    Deque<std::shared_ptr<int>> deque(2);
    deque.PushBack(item);
    deque.PushBack(item);
    deque.PushBack(item);
    deque.PopFront();
    deque.Clear();
    EXPECT_EQ(item.use_count(), 1);
    EXPECT_EQ(deque.Capacity(), 4);
    EXPECT_EQ(deque.Count(), 0);
    deque.PushBack(item);
    EXPECT_EQ(deque.HeadIndex(), deque.TailIndex());
}

TEST(DequeTest, EnumeratorStartsOverAfterTheEnd) {
    Deque<int> deque(4);
    for (int i : {1, 2, 3})
        deque.PushBack(i);
    auto walk = deque.GetEnumerator();
    std::vector<int> seen;
    while (walk.MoveNext())
        seen.push_back(walk.Current());
    while (walk.MoveNext())
        seen.push_back(walk.Current());
    EXPECT_EQ(seen, (std::vector<int>{1, 2, 3, 1, 2, 3}));

    std::vector<int> ranged;
    for (int v : deque)
        ranged.push_back(v);
    EXPECT_EQ(ranged, (std::vector<int>{1, 2, 3}));

    // A walk made before growth still reads the items it was made over.
    auto before = deque.GetEnumerator();
    deque.PushBack(4);
    deque.PushBack(5);
    std::vector<int> old;
    while (before.MoveNext())
        old.push_back(before.Current());
    EXPECT_EQ(old, (std::vector<int>{1, 2, 3}));
}

TEST(HashSetEnehanceTest, AddsOnlyAbsentItems) {
    std::unordered_set<std::string> ids = {"b1"};
    game::HashSetEnehance::AddIfAbsent(ids, std::string("b1"));
    EXPECT_EQ(ids.size(), 1u);
    game::HashSetEnehance::AddIfAbsent(ids, std::string("b2"));
    EXPECT_EQ(ids.size(), 2u);
    EXPECT_TRUE(ids.contains("b2"));
}

}  // namespace
