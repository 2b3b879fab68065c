/*
 * Checks carousels that show many pages with at most three recycled items. The fixture's Creator
 * adds a recording item to an object the carousel hands it and keeps a pointer in items_. The
 * tests then move the carousel by calls or drags and compare the items' indices and positions with
 * a window worked out separately in Window and ItemsInTheirPages. count_ is set before the
 * carousel learns a new page count, because the items measure their indices against it.
 */
#include "ui/infinite_carousel.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <set>
#include <string>
#include <vector>

#include "list_fixture.h"

namespace {

using engine::Vec2;
using Item = list_testing::RecordingItem<game::IInifiniteCarouselItem>;

class InfiniteCarouselTest : public list_testing::ScrollFixture {
protected:
    template <typename C>
    C& Make() {
        C& carousel = MakeScroll<C>({300, 400});
        carousel.vertical = false;
        carousel.OnMoveStart.Add(
            [this](int p) { events_.push_back("start " + std::to_string(p)); });
        carousel.OnMoveEnd.Add([this](int p) { events_.push_back("end " + std::to_string(p)); });
        // Unlike the other two, this event also records the items' indices at that moment, which
        // tells whether it came before or after the refill.
        carousel.OnMoveNoAni.Add([this](int p) {
            // What the items show when the event comes.
            std::string shown;
            for (Item* item : items_)
                shown += " " + std::to_string(item->GetIndex());
            events_.push_back("noani " + std::to_string(p) + ":" + shown);
        });
        return carousel;
    }
    game::InfiniteCarouselBase::Create Creator(Vec2 size = {200, 300}) {
        return [this, size](engine::Object& o) -> game::IInifiniteCarouselItem* {
            auto& item = o.add_component<Item>();
            // Set before the item is handed back, since SetIndex reads through this pointer.
            item.limit = &count_;
            item.GetRect().set_size_delta(size);
            items_.push_back(&item);
            return &item;
        };
    }
    // The pages the items show, and where each item's centre is from the view's centre
    // in pages (0 for the page the carousel rests on).
    std::set<int> Shown() const {
        std::set<int> pages;
        for (Item* item : items_) {
            if (item->Visible())
                pages.insert(item->GetIndex());
        }
        return pages;
    }
    // Averages two opposite corners and takes the result into the viewport's space, where x is 0
    // at the centre. With pages of 300, a centre 300 to the right gives 1.
    float CentreInPages(Item& item, float pageWidth) {
        const auto corners = item.GetRect().world_corners();
        const Vec2 centre = (corners[0] + corners[2]) * 0.5f;
        return scroll_->viewport()->world_to_local(centre).x / pageWidth;
    }
    // Each item stands in its page, counted from the page the carousel shows.
    testing::AssertionResult ItemsInTheirPages(int current, float pageWidth = 300) {
        for (Item* item : items_) {
            if (!item->Visible())
                continue;
            const float at = CentreInPages(*item, pageWidth);
            // With page 5 current, the item for page 6 belongs at 1 and the one for page 4 at -1.
            const float expected = static_cast<float>(item->GetIndex() - current);
            if (std::abs(at - expected) > 0.001f)
                return testing::AssertionFailure() << "page " << item->GetIndex() << " at " << at
                                                   << " pages instead of " << expected;
        }
        return testing::AssertionSuccess();
    }
    static std::set<int> Window(int current, int count) {
        // The window is the current page with a neighbour on both sides, pushed inwards at the
        // ends. For 20 pages, page 0 gives 0 to 2 and page 19 gives 17 to 19. With fewer than
        // three pages, max keeps the upper bound from going below 0, which clamp does not allow,
        // and the loop stops at count.
        const int first = std::clamp(current - 1, 0, std::max(0, count - 3));
        std::set<int> pages;
        for (int p = first; p < std::min(count, first + 3); ++p)
            pages.insert(p);
        return pages;
    }

    std::vector<std::string> events_;
    std::vector<Item*> items_;
    int count_ = 0;
};

TEST_F(InfiniteCarouselTest, ThreeItemsFollowTheCurrentPageThroughTwentyPages) {
    auto& carousel = Make<game::InfiniteCarouselH>();
    count_ = 20;
    carousel.Init(Creator(), 20, 0);
    ASSERT_EQ(items_.size(), 3u);
    auto check = [&](const std::string& when) {
        EXPECT_EQ(Shown(), Window(carousel.CurrentIndex(), 20)) << when;
        EXPECT_TRUE(ItemsInTheirPages(carousel.CurrentIndex())) << when;
    };
    for (int i = 0; i < 19; ++i) {
        carousel.MoveRight_Ani(0.2f, nullptr);
        Frame(20);
        check("right to " + std::to_string(carousel.CurrentIndex()));
    }
    EXPECT_EQ(carousel.CurrentIndex(), 19);
    // On the last page a further move is ignored and the index stays.
    carousel.MoveRight_Ani(0.2f, nullptr);
    EXPECT_EQ(carousel.CurrentIndex(), 19);
    // Back by dragging half a page at a time.
    for (int i = 0; i < 19; ++i) {
        DragExactly({0, 0}, {5, 0}, 30);
        Frame(30);
        check("dragged back to " + std::to_string(carousel.CurrentIndex()));
    }
    EXPECT_EQ(carousel.CurrentIndex(), 0);
    // The whole way there and back was covered by the three items made in Init.
    EXPECT_EQ(items_.size(), 3u);
    EXPECT_EQ(content_->object().child_count(), 3u);
}

TEST_F(InfiniteCarouselTest, OnlyTheItemLeavingTheWindowIsRefilled) {
    auto& carousel = Make<game::InfiniteCarouselH>();
    count_ = 5;
    carousel.Init(Creator(), 5, 0);
    auto sets = [&] {
        std::vector<int> s;
        for (Item* item : items_)
            s.push_back(item->sets);
        return s;
    };
    const std::vector<int> before = sets();
    DragExactly({0, 0}, {-5, 0}, 30);
    Frame(30);
    ASSERT_EQ(carousel.CurrentIndex(), 1);
    // At the left end pages 0 and 1 share the window 0 to 2, so no item needs a new index.
    EXPECT_EQ(sets(), before) << "page 0 to 1 recycles nothing";
    DragExactly({0, 0}, {-5, 0}, 30);
    Frame(30);
    ASSERT_EQ(carousel.CurrentIndex(), 2);
    // The window goes from 0 to 2 to 1 to 3. Page 0's item is the one that drops out and gets a
    // single SetIndex, while the other two keep their pages untouched.
    EXPECT_EQ(items_[0]->GetIndex(), 3) << "page 0's item shows page 3";
    EXPECT_EQ(sets(), (std::vector<int>{before[0] + 1, before[1], before[2]}));
    EXPECT_TRUE(ItemsInTheirPages(2));
}

TEST_F(InfiniteCarouselTest, JumpsRaiseTheirEventBeforeRefilling) {
    auto& carousel = Make<game::InfiniteCarouselH>();
    count_ = 10;
    carousel.Init(Creator(), 10, 0);
    // The items exist but have no index yet when Init raises its event.
    EXPECT_EQ(events_.back(), "noani 0: -1 -1 -1");
    carousel.MoveTo(9);
    // The items still show the pages from before the jump, so a listener must not read the new
    // pages from them.
    EXPECT_EQ(events_.back(), "noani 9: 0 1 2");
    EXPECT_EQ(Shown(), (std::set<int>{7, 8, 9}));
    EXPECT_TRUE(ItemsInTheirPages(9));
    carousel.MoveTo(-4);
    EXPECT_TRUE(log_.has(engine::LogKind::Warning, "InfiniteCarouselH index:-4"));
    EXPECT_EQ(carousel.CurrentIndex(), 0);
}

TEST_F(InfiniteCarouselTest, TheEndsHoldTheirWindow) {
    auto& carousel = Make<game::InfiniteCarouselH>();
    count_ = 2;
    carousel.Init(Creator(), 2, 1);
    // One item per page when there are fewer than three pages.
    EXPECT_EQ(items_.size(), 2u);
    // A drag past the last page snaps back to it.
    DragExactly({0, 0}, {-5, 0}, 30);
    Frame(30);
    EXPECT_EQ(carousel.CurrentIndex(), 1);
    EXPECT_TRUE(ItemsInTheirPages(1));
    EXPECT_EQ(events_.back(), "end 1");
    carousel.MoveLeft_Ani(0.2f, nullptr);
    Frame(20);
    EXPECT_EQ(Shown(), (std::set<int>{0, 1}));
    EXPECT_TRUE(ItemsInTheirPages(0));
}

TEST_F(InfiniteCarouselTest, CallMovedCarouselChangesItsCountInPlace) {
    auto& carousel = Make<game::InfiniteCarouselH_New>();
    count_ = 8;
    // Here a page is as wide as its item, 240, and not as wide as the view, so positions are
    // measured in steps of 240.
    carousel.Init(Creator({240, 300}), 8, 6);
    EXPECT_EQ(Shown(), (std::set<int>{5, 6, 7}));
    EXPECT_TRUE(ItemsInTheirPages(6, 240));
    // This carousel fills its items before it raises the event, the reverse of InfiniteCarouselH.
    EXPECT_EQ(events_.back(), "noani 6: 5 6 7");
    carousel.MoveRight();
    // No frames run in between: MoveRight takes effect within the call.
    EXPECT_EQ(carousel.CurrentIndex(), 7);
    EXPECT_TRUE(ItemsInTheirPages(7, 240));
    carousel.MoveRight();
    EXPECT_EQ(carousel.CurrentIndex(), 7);

    events_.clear();
    count_ = 4;
    // Page 7 no longer exists among four, so the carousel goes to page 3 with a warning but
    // without an event.
    carousel.RefreshTotalCount(4);
    EXPECT_TRUE(log_.has(engine::LogKind::Warning, "index:7"));
    EXPECT_EQ(carousel.CurrentIndex(), 3);
    EXPECT_TRUE(events_.empty());
    EXPECT_EQ(Shown(), (std::set<int>{1, 2, 3}));
    EXPECT_TRUE(ItemsInTheirPages(3, 240));

    count_ = 1;
    carousel.RefreshTotalCount(1);
    // Shrinking to one page leaves a single live item; growing again below brings the window back
    // to three without a fourth object.
    EXPECT_EQ(carousel.LiveItems().size(), 1u);
    EXPECT_EQ(carousel.CurrentIndex(), 0);
    count_ = 6;
    carousel.RefreshTotalCount(6);
    carousel.MoveTo(4);
    EXPECT_EQ(Shown(), (std::set<int>{3, 4, 5}));
    EXPECT_TRUE(ItemsInTheirPages(4, 240));
    EXPECT_EQ(content_->object().child_count(), 3u);
}

}  // namespace
