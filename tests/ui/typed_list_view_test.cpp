/*
 * Checks two scrolling lists, one given a set of item types and one with exactly two, by asking
 * whether the live items match what the data says the view should show. The fixture keeps the type
 * of each entry and works out heights and tops from it on its own, then compares them with the
 * positions the list gave its items. The same check runs after building, during drags, after
 * jumps, after the data grows and once a fast fling has stopped.
 */
#include "ui/typed_list_view.h"

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "list_fixture.h"

namespace {

using engine::Vec2;
using ItemN = list_testing::TypedItem<game::IInfiniteListItemN>;
using ItemTwo = list_testing::TypedItem<game::IInfiniteListItemTwo>;

// A mix of short, tall and middling entries with runs of the same type.
std::vector<int> MixedTypes(int count, int types) {
    // With three types the result repeats every nine entries: 0, 1, 2, 1, 2, 0, 2, 0, 1. The i / 3
    // term shifts each block of three by one, so the heights meet in changing orders. With one
    // type every entry is 0.
    std::vector<int> out;
    for (int i = 0; i < count; ++i)
        out.push_back((i * 7 + i / 3) % types);
    return out;
}

class TypedListTest : public list_testing::ScrollFixture {
protected:
    static constexpr float kPadTop = 15;
    static constexpr float kPadBottom = 25;

    // Heights of types 0, 1, 2 (the two-type list uses 0 and 1 for everything else).
    std::vector<float> heights_{60, 140, 100};
    // Shared with the list, so a test changes the data by editing this vector in place and then
    // calling Refresh.
    std::shared_ptr<std::vector<int>> types_;
    // Items hold a pointer to this, so it has to change together with the size of types_.
    int count_ = 0;

    float HeightOf(int type) const { return heights_[static_cast<std::size_t>(type)]; }
    // Sums the heights of all entries before index, without asking the list. With types 0, 1, 2 at
    // the start, TopOf(3) is 15 + 60 + 140 + 100 = 315.
    float TopOf(int index) const {
        float top = kPadTop;
        for (int i = 0; i < index; ++i)
            top += HeightOf((*types_)[static_cast<std::size_t>(i)]);
        return top;
    }

    // The live items hold consecutive entries, each of its entry's type, stacked without a
    // gap where the entries stand in the content, and together they cover the view.
    template <typename List, typename Item>
    testing::AssertionResult ShowsTheView(List& list, const std::string& when, int (*typeOf)(int)) {
        const engine::RectTransform& view = *list.ViewPort();
        const engine::Rect viewRect = view.rect();
        auto& live = list.LiveItems();
        if (live.Count() == 0)
            return testing::AssertionFailure() << when << ": no live items";
        // Below zero means that no item has been seen yet: the first one may have any index, and
        // each later one must follow its predecessor by exactly one.
        int expected = -1;
        float firstTop = 0, lastBottom = 0;
        int firstIndex = 0, lastIndex = 0;
        // y grows upwards, so the content's top minus an item's top is the distance down from the
        // start of the content, which is what TopOf gives. Measuring both against the view cancels
        // out the scroll position.
        const float contentTop =
            game::RelativeBoundsUtil::CalcRelativeBounds(view, *list.Content()).Top();
        for (auto it = live.GetEnumerator(); it.MoveNext();) {
            auto* item = static_cast<Item*>(it.Current());
            const int index = list.IndexOf(item);
            if (expected >= 0 && index != expected)
                return testing::AssertionFailure()
                       << when << ": " << index << " after " << expected - 1;
            if (!item->Visible() || item->GetIndex() != index || item->badSets > 0)
                return testing::AssertionFailure() << when << ": item " << index << " not shown";
            // typeOf turns the entry's type into the item type that should show it; in the
            // two-type list an entry of type 2 is shown by an item of type 1.
            const int type = (*types_)[static_cast<std::size_t>(index)];
            if (item->GetItemType() != typeOf(type))
                return testing::AssertionFailure()
                       << when << ": item " << index << " of the wrong type";
            const auto box = game::RelativeBoundsUtil::CalcRelativeBounds(view, item->GetRect());
            if (std::abs((contentTop - box.Top()) - TopOf(index)) > 0.01f)
                return testing::AssertionFailure()
                       << when << ": item " << index << " top at " << contentTop - box.Top()
                       << " in the content instead of " << TopOf(index);
            if (expected < 0) {
                firstTop = box.Top();
                firstIndex = index;
            }
            lastBottom = box.Bottom();
            lastIndex = index;
            expected = index + 1;
        }
        // A rect's y is its lower edge. Space above entry 0 or below the last entry is allowed,
        // since padding or a short list leaves some there; anywhere else it is a gap.
        const float top = viewRect.max().y, bottom = viewRect.y;
        if (firstIndex > 0 && firstTop < top - 0.01f)
            return testing::AssertionFailure() << when << ": a gap above entry " << firstIndex;
        if (lastIndex < count_ - 1 && lastBottom > bottom + 0.01f)
            return testing::AssertionFailure() << when << ": a gap below entry " << lastIndex;
        return testing::AssertionSuccess();
    }

    // `kinds` 1 makes every entry type 0.
    game::InfiniteListV_N& MakeN(int count, int kinds = 3) {
        auto& list = MakeList<game::InfiniteListV_N>({300, 500});
        list.heights = heights_;
        list.paddingTop = kPadTop;
        list.paddingBottom = kPadBottom;
        count_ = count;
        types_ = std::make_shared<std::vector<int>>(MixedTypes(count, kinds));
        std::vector<game::InfiniteNItemInfo> infos;
        for (int t = 0; t < 3; ++t) {
            infos.push_back({t,
                             [this, t](engine::Object& o) -> game::IInfiniteListItemN* {
                                 auto& item = o.add_component<ItemN>();
                                 // As the type's template would be.
                                 item.GetRect().set_size_delta({300, HeightOf(t)});
                                 item.type = t;
                                 item.limit = &count_;
                                 return &item;
                             },
                             nullptr});
        }
        list.Init(infos, types_, 0);
        return list;
    }

    // Writes the height of type 1 over that of type 2, so that TopOf agrees with a list that shows
    // both as b items. A test that builds another list afterwards has to restore heights_.
    game::InfiniteListV_Two& MakeTwo(int count, int kinds = 3) {
        auto& list = MakeList<game::InfiniteListV_Two>({300, 500});
        list.height_a = heights_[0];
        list.height_b = heights_[1];
        // Type 2 entries are b items too.
        heights_[2] = heights_[1];
        list.paddingTop = kPadTop;
        list.paddingBottom = kPadBottom;
        count_ = count;
        types_ = std::make_shared<std::vector<int>>(MixedTypes(count, kinds));
        // Returns a creator for one item type; t is only 0 or 1, as type 2 has no items of its
        // own.
        auto make = [this](int t) {
            return [this, t](engine::Object& o) -> game::IInfiniteListItemTwo* {
                auto& item = o.add_component<ItemTwo>();
                item.GetRect().set_size_delta({300, HeightOf(t)});
                item.type = t;
                item.limit = &count_;
                return &item;
            };
        };
        list.Init(make(0), make(1), nullptr, nullptr, types_, 0);
        return list;
    }

    // Scrolls down and back through the list by dragging, checking every frame.
    template <typename List, typename Item>
    void DragThrough(List& list, int (*typeOf)(int)) {
        const float start = ContentTop(list);
        int frame = 0;
        // An ASSERT inside the hook leaves just the lambda, so a failed frame is recorded and the
        // drag goes on. The hook holds references to locals of this method, which is why it is
        // cleared as soon as the drag is over.
        each_frame_ = [&] {
            ASSERT_TRUE(
                (ShowsTheView<List, Item>(list, "down " + std::to_string(++frame), typeOf)));
        };
        Drag({0, 0}, {0, 20}, 80);
        each_frame_ = nullptr;
        for (int i = 0; i < 60; ++i) {
            Frame();
            ASSERT_TRUE((ShowsTheView<List, Item>(list, "coast " + std::to_string(i), typeOf)));
        }
        // The drag moved the list: a view that kept its items in place would pass the checks.
        const float down = ContentTop(list) - start;
        // The view is 500 high, so more than one full screen must have passed.
        ASSERT_GT(std::abs(down), 500.0f) << "the list did not follow the drag";
        const float afterDown = ContentTop(list);
        frame = 0;
        each_frame_ = [&] {
            ASSERT_TRUE((ShowsTheView<List, Item>(list, "up " + std::to_string(++frame), typeOf)));
        };
        Drag({0, 0}, {0, -15}, 60);
        each_frame_ = nullptr;
        for (int i = 0; i < 60; ++i) {
            Frame();
            ASSERT_TRUE((ShowsTheView<List, Item>(list, "coast up " + std::to_string(i), typeOf)));
        }
        const float up = ContentTop(list) - afterDown;
        EXPECT_GT(std::abs(up), 300.0f) << "the list did not follow the drag back";
        EXPECT_LT(up * down, 0.0f) << "the drag back moved the list the same way";
    }

    template <typename List>
    static float ContentTop(List& list) {
        return game::RelativeBoundsUtil::CalcRelativeBounds(*list.ViewPort(), *list.Content())
            .Top();
    }
};

int SameType(int type) {
    return type;
}
int AOrB(int type) {
    return type == 0 ? 0 : 1;
}

TEST_F(TypedListTest, MixedHeightsStackWithoutGapsWhileScrolling) {
    auto& list = MakeN(400);
    ASSERT_TRUE((ShowsTheView<game::InfiniteListV_N, ItemN>(list, "after Init", SameType)));
    DragThrough<game::InfiniteListV_N, ItemN>(list, SameType);
}

TEST_F(TypedListTest, TheTwoTypeListStacksWithoutGapsWhileScrolling) {
    auto& list = MakeTwo(400);
    ASSERT_TRUE((ShowsTheView<game::InfiniteListV_Two, ItemTwo>(list, "after Init", AOrB)));
    DragThrough<game::InfiniteListV_Two, ItemTwo>(list, AOrB);
}

TEST_F(TypedListTest, JumpsStopAtTheLastFullScreen) {
    auto& list = MakeN(400);
    // The shortest tail taller than the 500 view starts at maxStart + 1.
    float tail = 0;
    int shortest = 400;
    // Counted from the end, the heights are 140, 100, 140, 60 and 140. Four of them make 440,
    // which still fits, and the fifth makes 580, so shortest stops at 395 and MaxStart must be
    // 394.
    while (tail <= 500)
        tail += HeightOf((*types_)[static_cast<std::size_t>(--shortest)]);
    ASSERT_EQ(list.MaxStart(), shortest - 1);
    struct Case {
        int index;
        int first;
    };
    // Requests are clamped at both ends: -3 lands on 0, while 395 and 399 land on 394.
    const Case cases[] = {
        {0, 0}, {200, 200}, {399, shortest - 1}, {-3, 0}, {shortest, shortest - 1}};
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        list.MoveTo(c.index);
        EXPECT_EQ(list.IndexOf(list.LiveItems().PeekFront()), c.first);
        // Entry 0 stands at 0 rather than at its top of 15, so the upper padding stays in view;
        // other entries are moved right to the view's edge.
        EXPECT_FLOAT_EQ(list.Content()->anchored_position().y, c.first == 0 ? 0 : TopOf(c.first));
        EXPECT_TRUE((ShowsTheView<game::InfiniteListV_N, ItemN>(list, "jump", SameType)));
    }
}

TEST_F(TypedListTest, EntriesThatFitStayAtTheTop) {
    auto& list = MakeN(4);
    // The four heights are 60, 140, 100 and 140; with 40 of padding that is 480, less than the
    // view's 500, and -1 marks a list with nowhere to jump.
    EXPECT_EQ(list.MaxStart(), -1);
    list.MoveTo(3);
    EXPECT_FLOAT_EQ(list.Content()->anchored_position().y, 0);
    EXPECT_EQ(list.LiveItems().Count(), 4);
    EXPECT_TRUE((ShowsTheView<game::InfiniteListV_N, ItemN>(list, "short list", SameType)));
}

TEST_F(TypedListTest, RefreshAfterAppendingKeepsThePlaceAndShowsTheNewEntries) {
    auto& list = MakeN(400);
    list.MoveTo(120);
    const float at = list.Content()->anchored_position().y;
    const float height = list.Content()->size_delta().y;
    // Each new entry is 100 high, so the content must grow by 5000 while its position stays.
    for (int i = 0; i < 50; ++i)
        types_->push_back(2);
    count_ = 450;
    list.Refresh();
    EXPECT_EQ(list.TotalCount(), 450);
    EXPECT_FLOAT_EQ(list.Content()->anchored_position().y, at);
    EXPECT_FLOAT_EQ(list.Content()->size_delta().y, height + 50 * HeightOf(2));
    EXPECT_TRUE((ShowsTheView<game::InfiniteListV_N, ItemN>(list, "refreshed", SameType)));
    list.MoveTo(449);
    EXPECT_EQ(list.IndexOf(list.LiveItems().PeekBack()), 449);
    EXPECT_TRUE((ShowsTheView<game::InfiniteListV_N, ItemN>(list, "at the end", SameType)));
    for (auto it = list.LiveItems().GetEnumerator(); it.MoveNext();)
        EXPECT_FALSE(list.IsItemHide(it.Current()));
}

TEST_F(TypedListTest, RefreshPastTheEndRestartsAtTheLastScreen) {
    auto& list = MakeN(400);
    list.MoveTo(399);
    // The position still belongs to entry 394, which no longer exists, so Refresh has to move back
    // to the new last start.
    types_->resize(100);
    count_ = 100;
    list.Refresh();
    const int front = list.IndexOf(list.LiveItems().PeekFront());
    EXPECT_EQ(front, list.MaxStart());
    for (auto it = list.LiveItems().GetEnumerator(); it.MoveNext();)
        EXPECT_LT(list.IndexOf(it.Current()), 100);
}

// A flick far faster than one entry per frame: once the content comes to rest, the live
// items must have caught up with it, in both lists, both ways, with one type or several.
TEST_F(TypedListTest, AVeryFastFlingEndsWithTheViewFilled) {
    for (const bool two : {false, true}) {
        for (const int kinds : {3, 1}) {
            for (const float speed : {30000.0f, -30000.0f}) {
                SCOPED_TRACE(std::string(two ? "two" : "N") + " kinds " + std::to_string(kinds) +
                             (speed > 0 ? " down" : " up"));
                // MakeTwo overwrites the third height, so each round puts the three back.
                heights_ = {60, 140, 100};
                game::InfiniteListV_N* n = two ? nullptr : &MakeN(400, kinds);
                game::InfiniteListV_Two* t = two ? &MakeTwo(400, kinds) : nullptr;
                // A fling up needs content above it, so it starts from the end.
                if (speed < 0)
                    two ? t->MoveTo(399) : n->MoveTo(399);
                scroll_->set_velocity({0, speed});
                for (int i = 0; i < 240; ++i)
                    Frame();
                // Only the state at rest is checked, as the items may lag behind the content
                // during the fling. The velocity has to be exactly 0 by now, or the check would
                // come too early.
                ASSERT_EQ(scroll_->velocity().y, 0);
                if (two)
                    EXPECT_TRUE(
                        (ShowsTheView<game::InfiniteListV_Two, ItemTwo>(*t, "at rest", AOrB)));
                else
                    EXPECT_TRUE(
                        (ShowsTheView<game::InfiniteListV_N, ItemN>(*n, "at rest", SameType)));
            }
        }
    }
}

}  // namespace
