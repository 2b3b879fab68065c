/*
 * Checks the recycling grid lists in four orientations, with up to ten thousand entries. Make
 * builds a list and copies its settings into the fixture, and Init fills it and keeps a pointer to
 * its live slots. ShowsTheView then works out from those settings where the entries belong and
 * compares that with the real rectangles, so settings and fixture fields have to agree. Lead,
 * Side, Main and Cross turn all orientations into one: distance along the scroll axis and across
 * it.
 */
#include "ui/list_view.h"

#include <gtest/gtest.h>

#include <cmath>
#include <set>
#include <string>
#include <vector>

#include "engine/component_registry.h"
#include "engine/template.h"
#include "list_fixture.h"
#include "ui/ui_components.h"

namespace {

using engine::Vec2;
using list_testing::RecordingItem;
using Item = RecordingItem<game::IInfiniteListItem>;

// One way a list can run: horizontal picks the scroll axis, reverse starts index 0 at the opposite
// end.
struct Orientation {
    const char* name;
    bool horizontal;
    bool reverse;
};

// Tests also pick entries by position, 0 for the plain vertical list and 1 for the reversed one,
// so the order matters.
const Orientation kOrientations[] = {
    {"vertical", false, false},
    {"vertical reversed", false, true},
    {"horizontal", true, false},
    {"horizontal reversed", true, true},
};

// The rectangle of `rect` in the scroll view's own space.
engine::Rect InView(const engine::RectTransform& view, const engine::RectTransform& rect) {
    // Starts inside out, so that the first corner replaces both bounds.
    Vec2 lo{1e30f, 1e30f}, hi{-1e30f, -1e30f};
    for (Vec2 c : rect.world_corners()) {
        const Vec2 p = view.world_to_local(c);
        lo = {std::min(lo.x, p.x), std::min(lo.y, p.y)};
        hi = {std::max(hi.x, p.x), std::max(hi.y, p.y)};
    }
    return engine::Rect::from_min_max(lo, hi);
}

class ListViewTest : public list_testing::ScrollFixture {
protected:
    // The settings go in before Init, which lays out the slots from them. Callers run Init
    // afterwards, either the fixture's or the list's own.
    game::InfiniteListGrid& Make(const Orientation& o, Vec2 view) {
        horizontal_ = o.horizontal;
        reverse_ = o.reverse;
        view_ = view;
        game::InfiniteListGrid* list = nullptr;
        if (o.horizontal)
            list = &MakeList<game::InfiniteListH>(view);
        else
            list = &MakeList<game::InfiniteListV>(view);
        list->itemSize = item_;
        list->itemSpacing = spacing_;
        list->paddingTop = padTop_;
        list->paddingBottom = padBottom_;
        list->reverse = o.reverse;
        list_ = list;
        return *list;
    }
    game::InfiniteListGrid::Create Creator(int* made = nullptr) {
        // Counts its calls in `made` when one is given, which shows how many items a list really
        // creates and which of two functions it uses.
        return [this, made](engine::Object& o) -> game::IInfiniteListItem* {
            if (made)
                ++*made;
            auto& item = o.add_component<Item>();
            item.limit = &count_;
            items_.push_back(&item);
            return &item;
        };
    }
    void Init(int count, int start) {
        // Set first, because filling the slots makes the items compare their indices with it.
        count_ = count;
        // Points at the list's own collection, so later changes to the live slots are seen through
        // it.
        live_ = &list_->Init(Creator(&made_), count, start);
    }

    // Main is the part along the scroll axis, Cross the part across it.
    float Main(Vec2 v) const { return horizontal_ ? v.x : v.y; }
    float Cross(Vec2 v) const { return horizontal_ ? v.y : v.x; }
    // Distance of a rectangle's leading edge from the view's start edge (the edge index 0
    // starts at), and of its cross edge from the view's top or left.
    float Lead(const engine::Rect& r, const engine::Rect& view) const {
        if (horizontal_)
            return reverse_ ? view.max().x - r.max().x : r.x - view.x;
        return reverse_ ? r.y - view.y : view.max().y - r.max().y;
    }
    float Side(const engine::Rect& r, const engine::Rect& view) const {
        return horizontal_ ? view.max().y - r.max().y : r.x - view.x;
    }

    // Every entry whose cell overlaps the view is shown once, in its cell; no other slot
    // shows anything; no item was ever made while scrolling.
    testing::AssertionResult ShowsTheView(const std::string& when) {
        const engine::RectTransform& view = *scroll_->viewport();
        const engine::Rect viewRect = view.rect();
        const engine::Rect content = InView(view, *content_);
        // Minus the scroll offset: 0 at the start, -130 after scrolling by 130.
        const float contentLead = Lead(content, viewRect);
        const float stepMain = Main(item_) + Main(spacing_);
        const float stepCross = Cross(item_) + Cross(spacing_);
        const int columns = list_->Columns();
        // The last column has no spacing after it. Three columns use 3 x 110 - 10 = 320, and
        // centring them in a 340 view leaves 10 on either side.
        const float used = stepCross * static_cast<float>(columns) - Cross(spacing_);
        const float side0 = (Cross(view_) - used) * 0.5f;
        // Five entries use five slots; ten thousand use the whole pool and no more.
        if (static_cast<int>(live_->size()) != std::min(count_, list_->PoolSize()))
            return testing::AssertionFailure() << when << ": " << live_->size() << " live slots";
        if (static_cast<int>(content_->object().child_count()) !=
            std::min(made_, list_->PoolSize()))
            return testing::AssertionFailure()
                   << when << ": " << content_->object().child_count() << " item objects";
        std::set<int> shown;
        for (game::IInfiniteListItem* base : *live_) {
            // The cast holds because Creator makes nothing but Item.
            auto* item = static_cast<Item*>(base);
            // Checked before visibility, so that a hidden slot may not have been given an index
            // outside the data either.
            if (item->badSets > 0)
                return testing::AssertionFailure() << when << ": an index outside the data";
            if (!item->Visible())
                continue;
            const int index = item->GetIndex();
            if (!shown.insert(index).second)
                return testing::AssertionFailure() << when << ": index " << index << " twice";
            // Index 4 in three columns is row 1, column 1: 20 + 110 = 130 below the content's
            // start and 10 + 110 = 120 from the side.
            const int row = index / columns;
            const engine::Rect r = InView(view, item->GetRect());
            const float lead = contentLead + padTop_ + stepMain * static_cast<float>(row);
            const float side = side0 + stepCross * static_cast<float>(index % columns);
            // Content positions run to hundreds of thousands, where a float step is 0.03.
            if (std::abs(Lead(r, viewRect) - lead) > 0.1f ||
                std::abs(Side(r, viewRect) - side) > 0.1f)
                return testing::AssertionFailure()
                       << when << ": index " << index << " at " << Lead(r, viewRect) << ", "
                       << Side(r, viewRect) << " instead of " << lead << ", " << side;
        }
        const float viewMain = Main(view_);
        // The opposite check: what ought to be in view is shown. Leads grow with the index, so the
        // first entry starting at or past the view's end stops the loop. Scrolled by 130, row 0
        // ends at -10 and may be missing, while row 1 starts at 0 and must be there.
        for (int index = 0; index < count_; ++index) {
            const int row = index / columns;
            const float lead = contentLead + padTop_ + stepMain * static_cast<float>(row);
            if (lead >= viewMain)
                break;
            if (lead + Main(item_) > 0 && !shown.count(index))
                return testing::AssertionFailure()
                       << when << ": index " << index << " is in the view but not shown";
        }
        return testing::AssertionSuccess();
    }

    // Content position for a scroll offset (distance scrolled from index 0's end).
    void ScrollTo(float offset) {
        const Vec2 now = content_->anchored_position();
        // Scrolling on moves the content up in a vertical list and to the left in a horizontal
        // one; reversing flips the sign. The cross coordinate stays as it is.
        const float sign = horizontal_ ? (reverse_ ? 1.0f : -1.0f) : (reverse_ ? -1.0f : 1.0f);
        content_->set_anchored_position(horizontal_ ? Vec2{sign * offset, now.y}
                                                    : Vec2{now.x, sign * offset});
    }
    // A pointer step that scrolls towards higher indices.
    Vec2 Forward(float pixels) const {
        // The content follows the pointer, so the signs match those in ScrollTo.
        if (horizontal_)
            return {reverse_ ? pixels : -pixels, 0};
        return {0, reverse_ ? -pixels : pixels};
    }

    game::InfiniteListGrid* list_ = nullptr;
    // Belongs to the list and is gone with it, so it is set again whenever a new list is made.
    game::InfiniteListGrid::Items* live_ = nullptr;
    std::vector<Item*> items_;
    int count_ = 0;
    // ShowsTheView compares this with the number of item objects, so tests that count elsewhere
    // have to copy their count here.
    int made_ = 0;
    bool horizontal_ = false;
    bool reverse_ = false;
    Vec2 view_;
    // The defaults here give steps of 110 along both axes, and the expected offsets in the tests
    // are built on them.
    Vec2 item_{100, 100};
    Vec2 spacing_{10, 10};
    float padTop_ = 20;
    float padBottom_ = 30;
};

TEST_F(ListViewTest, TenThousandEntriesScrollThroughAFixedSetOfSlots) {
    for (const Orientation& o : kOrientations) {
        SCOPED_TRACE(o.name);
        // Three items across, six rows of slots for a 500-unit run.
        game::InfiniteListGrid& list = Make(o, o.horizontal ? Vec2{500, 340} : Vec2{340, 500});
        count_ = 10000;
        live_ = &list.Init(Creator(&made_), count_, 0);
        ASSERT_EQ(list.Columns(), 3);
        ASSERT_EQ(list.PoolSize(), 18);
        ASSERT_TRUE(ShowsTheView("after Init"));

        int frame = 0;
        // Runs after the frame of each pointer move. An ASSERT in it leaves only the lambda, not
        // the test.
        each_frame_ = [&] { ASSERT_TRUE(ShowsTheView("drag frame " + std::to_string(++frame))); };
        Drag({0, 0}, Forward(30), 60);
        // The hook refers to locals of this loop body, so it must not outlive them.
        each_frame_ = nullptr;
        for (int i = 0; i < 90; ++i) {
            Frame();
            ASSERT_TRUE(ShowsTheView("coasting frame " + std::to_string(i)));
        }
        // Jumps by setting the position, as a scroll bar would.
        for (float offset : {183456.5f, 366000.0f, 1234.0f, 366280.0f, 0.0f}) {
            // 366280 is the very end: a content of 366780 less the view's 500. The order goes back
            // and forth, so that no two neighbouring jumps share a slot window.
            ScrollTo(offset);
            Frame();
            ASSERT_TRUE(ShowsTheView("at offset " + std::to_string(offset)));
        }
        ScrollTo(200000);
        Frame();
        frame = 0;
        each_frame_ = [&] { ASSERT_TRUE(ShowsTheView("back frame " + std::to_string(++frame))); };
        Drag({0, 0}, Forward(-25), 40);
        each_frame_ = nullptr;
        // Dragging, coasting and jumping made no item beyond the pool of 18.
        EXPECT_EQ(made_, 18);
        engine_.scene().find("Canvas")->destroy();
        Frame();
        // These point to items destroyed with the canvas. The counter restarts too, as the next
        // list makes its own.
        items_.clear();
        made_ = 0;
    }
}

TEST_F(ListViewTest, MoveToRowPutsTheRowAtTheStartWithinTheContent) {
    struct Case {
        int index;
        // Expected scroll offset; -1 for the end of the content.
        float offset;
    };
    // 3334 rows of 110; the content is 366780 long against a 500 view.
    const Case cases[] = {{0, 0},  {3001, 20 + 110 * 1000}, {2, 0}, {3, 20 + 110}, {9999, 366280},
                          {-7, 0}, {50000, 366280}};
    game::InfiniteListGrid& list = Make(kOrientations[0], {340, 500});
    Init(10000, 0);
    for (const Case& c : cases) {
        SCOPED_TRACE(c.index);
        // Index 3001 is in row 3001 / 3 = 1000 and lands at 20 + 110 x 1000. Row 0 lands at 0
        // rather than 20, so the padding stays in view. Row 3333 would start at 366650, past the
        // end, and stops at 366280. Indices outside the data are clamped the same way.
        list.MoveToRow(c.index);
        EXPECT_FLOAT_EQ(content_->anchored_position().y, c.offset);
        // The slots are already right without a frame in between, and the next frame must not
        // disturb them.
        EXPECT_TRUE(ShowsTheView("after the jump"));
        Frame();
        EXPECT_TRUE(ShowsTheView("a frame later"));
    }
    // A start index given to Init is a jump too.
    list.Init(Creator(), 10000, 3001);
    EXPECT_FLOAT_EQ(content_->anchored_position().y, 20 + 110 * 1000);
}

TEST_F(ListViewTest, ReversedListsGrowFromTheEndWithNegativeOffsets) {
    game::InfiniteListGrid& list = Make(kOrientations[1], {340, 500});
    Init(10000, 0);
    // The content hangs from its bottom edge, so scrolling on pushes it down and offsets are
    // negative.
    EXPECT_EQ(content_->pivot(), (Vec2{0.5f, 0}));
    list.MoveToRow(3001);
    EXPECT_FLOAT_EQ(content_->anchored_position().y, -(20 + 110 * 1000));
    EXPECT_TRUE(ShowsTheView("reversed jump"));
}

TEST_F(ListViewTest, CountChangesReuseTheSlotsOfTheFirstCreateFunction) {
    game::InfiniteListGrid& list = Make(kOrientations[0], {340, 500});
    int first = 0;
    int second = 0;
    count_ = 5;
    // Entry 4 is in row 1, but two rows need only 20 + 30 + 210 = 260 of the 500, so the start
    // index scrolls nothing.
    live_ = &list.Init(Creator(&first), 5, 4);
    made_ = first;
    // Fewer entries than a screen: one slot each, nothing to scroll.
    EXPECT_EQ(live_->size(), 5u);
    EXPECT_FLOAT_EQ(content_->anchored_position().y, 0);
    EXPECT_TRUE(ShowsTheView("five entries"));

    count_ = 0;
    // Passes a second create function, which the list must leave unused because it already has
    // one.
    live_ = &list.Init(Creator(&second), 0, 0);
    EXPECT_TRUE(live_->empty());
    // The items are hidden, not destroyed, and serve again when the list grows.
    for (Item* item : items_)
        EXPECT_FALSE(item->Visible());
    // No rows are left, only both paddings less the one spacing that is taken off the end.
    EXPECT_FLOAT_EQ(content_->size_delta().y, 20 + 30 - 10);

    count_ = 10000;
    live_ = &list.Init(Creator(&second), 10000, 0);
    made_ = first;
    EXPECT_EQ(second, 0);
    EXPECT_EQ(first, 18);
    EXPECT_TRUE(ShowsTheView("grown again"));
}

TEST_F(ListViewTest, RefreshFillsEverySlotAgainWithItsOwnIndex) {
    game::InfiniteListGrid& list = Make(kOrientations[0], {340, 500});
    Init(10000, 4500);
    std::vector<int> before;
    for (game::IInfiniteListItem* item : *live_)
        before.push_back(item->GetIndex());
    std::vector<int> sets;
    for (Item* item : items_)
        sets.push_back(item->sets);
    list.Refresh();
    // One more SetIndex per slot with the index it had: the contents are filled again while the
    // window stays put.
    for (std::size_t k = 0; k < live_->size(); ++k) {
        EXPECT_EQ((*live_)[k]->GetIndex(), before[k]);
        EXPECT_EQ(items_[k]->sets, sets[k] + 1);
    }
}

TEST_F(ListViewTest, ATemplateBuildsTheScrollViewTheListAndItsItems) {
    // Comes before the template is read, since its text names InfiniteListV by type.
    game::RegisterUIComponents();
    engine::Object& canvas = engine_.scene().create("Canvas");
    canvas.add_component<engine::Canvas>();
    engine::Object* built = engine::instantiate_template_text(engine_.scene(), R"({
        "name": "List",
        "components": [
            {"type": "RectTransform", "size_delta": [340, 500]},
            {"type": "Image"},
            {"type": "ScrollRect", "content": "Content", "movement_type": "Clamped"},
            {"type": "InfiniteListV", "itemSize": [100, 100], "itemSpacing": [10, 10],
             "paddingTop": 20, "paddingBottom": 30,
             "itemPrefab": {"name": "Row", "components": [{"type": "RectTransform"}]}}],
        "children": [{"name": "Content", "components": [{"type": "RectTransform"}]}]})",
                                                             &canvas);
    ASSERT_NE(built, nullptr);
    // Make is not used here, so the fixture's pointers and view size are filled in by hand. The
    // template repeats the fixture's default sizes and paddings, which ShowsTheView relies on.
    list_ = built->get_component<game::InfiniteListV>();
    ASSERT_NE(list_, nullptr);
    scroll_ = built->get_component<engine::ScrollRect>();
    content_ = engine::RectTransform::of(*built->find("Content"));
    EXPECT_EQ(scroll_->movement_type, engine::ScrollMovementType::Clamped);
    view_ = {340, 500};
    Init(1000, 0);
    ASSERT_EQ(list_->PoolSize(), 18);
    // The objects come from itemPrefab; the create function only adds the recording component to
    // them.
    EXPECT_EQ(content_->object().child(0).name(), "Row");
    Drag({0, 0}, {0, 30}, 30);
    EXPECT_GT(content_->anchored_position().y, 500);
    EXPECT_TRUE(ShowsTheView("template list"));
}

// The result is 1 towards higher indices, -1 towards lower ones and 0 for neither. Speed counts
// only when the offset has not changed since the last one, and a speed of 2 either way still means
// standing still.
TEST(ListRecycleDirection, FollowsThePositionFirstThenTheSpeed) {
    struct Case {
        float offset, last, speed;
        int expected;
    };
    const Case cases[] = {
        {10, 5, 0, 1},                   // a jump or a slow drag forward
        {5, 10, 0, -1},                  // and back
        {5, 10, 900, -1},                // the position wins over a stale speed
        {5, 5, 3, 1},                    // still: the speed decides
        {5, 5, -3, -1},   {5, 5, 2, 0},  // too slow to matter
        {5, 5, -2, 0},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::RecycleDirection(c.offset, c.last, c.speed), c.expected)
            << c.offset << " " << c.last << " " << c.speed;
}

}  // namespace
