/*
 * Drives the swipe pagers with synthetic drags and direct calls and checks where their pages come
 * to rest. The fixture builds a pager, gives it its pages and writes its events to events_ as
 * strings, so that a test can compare their order as well as their values. A test calls Make, then
 * Init on the returned pager, and lets frames run before it looks at where an animated move ended.
 * ChooseSnapPage is also tested by itself with plain numbers, without a scene.
 */
#include "ui/carousel.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "list_fixture.h"

namespace {

using engine::Vec2;

class CarouselTest : public list_testing::ScrollFixture {
protected:
    // `pages` pages of 300 x 400 in a 300 x 400 view.
    template <typename P>
    P& Make(int pages) {
        P& pager = MakeScroll<P>({300, 400});
        pager.vertical = false;
        // The pages have to exist before the caller runs Init. They are children of the content in
        // index order, which is how PageOffsetInView finds them again.
        for (int i = 0; i < pages; ++i) {
            auto& page = content_->object()
                             .create_child("page" + std::to_string(i))
                             .template add_component<engine::RectTransform>();
            page.set_size_delta({300, 400});
        }
        pager.OnMoveStart.Add([this](int p) { events_.push_back("start " + std::to_string(p)); });
        pager.OnMoveEnd.Add([this](int p) { events_.push_back("end " + std::to_string(p)); });
        pager.OnMoveNoAni.Add([this](int p) { events_.push_back("noani " + std::to_string(p)); });
        pager.OnBeginDragEvent.Add([this] { events_.push_back("begin"); });
        pager.OnCarouselDrag.Add([this](float d) { drags_.push_back(d); });
        return pager;
    }
    // Where page `page` stands in the view: 0 when it fills it exactly.
    float PageOffsetInView(int page) {
        const engine::RectTransform& rect =
            *engine::RectTransform::of(content_->object().child(static_cast<std::size_t>(page)));
        // Corner 0 gives the page's left edge, measured from the view's left edge in pixels:
        // beside a resting page the right neighbour stands at 300 and the left one at -300.
        const Vec2 corner = scroll_->viewport()->world_to_local(rect.world_corners()[0]);
        return corner.x - scroll_->viewport()->rect().x;
    }
    // Long enough for a snap or an animated move to finish and raise its end event.
    void Settle() { Frame(40); }

    std::vector<std::string> events_;
    std::vector<float> drags_;
};

TEST_F(CarouselTest, ReleasesSnapToTheChosenPage) {
    struct Case {
        const char* name;
        int start;
        // Pixels per frame and frames, after the drag threshold; negative x is leftwards.
        float step;
        int frames;
        int expected;
    };
    // Slow drags (5 px a frame stays well under the speed threshold) decide by distance;
    // quick ones by speed.
    const Case cases[] = {
        {"0.38 of a page snaps back", 1, -5, 23, 1},
        {"0.45 of a page goes on", 1, -5, 27, 2},
        {"0.45 back goes back", 1, 5, 27, 0},
        {"quick flick of 0.3 goes on", 1, -15, 6, 2},
        {"quick flick back", 1, 15, 6, 0},
        {"flick on the last page stays", 2, -15, 6, 2},
        {"flick back on the first page stays", 0, 15, 6, 0},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.name);
        auto& pager = Make<game::CarouselScrollRect>(3);
        pager.Init(c.start);
        ASSERT_FLOAT_EQ(PageOffsetInView(c.start), 0);
        // With 300-pixel pages, 23 steps of 5 make 115 or 0.38 of a page, and 27 steps make 135 or
        // 0.45. The flicks cover 6 x 15 = 90 or 0.3, which distance alone would send back.
        DragExactly({0, 0}, {c.step, 0}, c.frames);
        // The index changes at the release, while the page still has to travel, so it is checked
        // ahead of Settle. A snap back to the same page raises its end event too.
        EXPECT_EQ(pager.CurrentIndex(), c.expected);
        Settle();
        EXPECT_NEAR(PageOffsetInView(c.expected), 0, 0.01f);
        EXPECT_EQ(events_.back(), "end " + std::to_string(c.expected));
        // The next case makes a canvas of the same name, so the old one goes first and its events
        // are dropped.
        engine_.scene().find("Canvas")->destroy();
        Frame();
        events_.clear();
    }
}

// A positive offset or a negative speed points to the next page. From page 3, an offset of 0.4 or
// a speed of -500 stays, 0.41 or -501 gives 4, and an offset of 2.5 pages still gives only 4. A
// fast release against the offset, such as 0.1 with 900, stays on 3.
TEST(CarouselSnap, ThresholdsAreStrictAndMoveOnePageAtMost) {
    struct Case {
        float offset, speed;
        int expected;
    };
    const Case cases[] = {
        {0.4f, 0, 3},    {0.41f, 0, 4}, {0.1f, -500, 3}, {0.1f, -501, 4},
        {2.5f, 0, 4},    {-0.4f, 0, 3}, {-0.41f, 0, 2},  {-0.1f, 500, 3},
        {-0.1f, 501, 2}, {0, 501, 2},   {0.1f, 900, 3},  {-0.1f, -900, 3},
    };
    for (const Case& c : cases)
        EXPECT_EQ(game::ChooseSnapPage(3, c.offset, c.speed, 0.4f, 500), c.expected)
            << c.offset << " " << c.speed;
}

TEST_F(CarouselTest, DraggingAWholePageEndsTheDragAtOnce) {
    auto& pager = Make<game::CarouselScrollRect>(3);
    pager.Init(0);
    // Fourteen steps of 25 make 350, more than a page of 300, and the finger is still down when
    // the index is checked.
    DragExactly({0, 0}, {-25, 0}, 14, false);
    EXPECT_EQ(pager.CurrentIndex(), 1);
    EXPECT_GE(*std::max_element(drags_.begin(), drags_.end()), 1.0f);
    EXPECT_EQ(events_, (std::vector<std::string>{"begin", "start 1"}));
    // The release of that drag does nothing more.
    input_.push({engine::InputEventKind::PointerUp, list_testing::ScreenAt({-350, 0})});
    Settle();
    EXPECT_EQ(events_, (std::vector<std::string>{"begin", "start 1", "end 1"}));
    EXPECT_NEAR(PageOffsetInView(1), 0, 0.01f);
}

TEST_F(CarouselTest, MovesClampWithAWarningAndReportTheTargetPage) {
    auto& pager = Make<game::CarouselScrollRect>(3);
    pager.Init(0);
    // Index 5 is clamped to the last page, 2, and the event carries the clamped index.
    pager.MoveTo(5, false);
    EXPECT_TRUE(log_.has(engine::LogKind::Warning, "CarouselScrollRect index:5"));
    EXPECT_EQ(pager.CurrentIndex(), 2);
    EXPECT_FLOAT_EQ(PageOffsetInView(2), 0);
    EXPECT_EQ(events_, (std::vector<std::string>{"noani 2"}));

    events_.clear();
    bool ended = false;
    pager.MoveToWithAnim(0, [&] {
        events_.push_back("action");
        ended = true;
    });
    EXPECT_EQ(events_, (std::vector<std::string>{"start 0"}));
    Settle();
    EXPECT_TRUE(ended);
    EXPECT_EQ(events_, (std::vector<std::string>{"start 0", "end 0", "action"}));
    EXPECT_FLOAT_EQ(PageOffsetInView(0), 0);

    // A move stopped by another raises no end and runs no action.
    events_.clear();
    pager.MoveToWithAnim(2, [&] { events_.push_back("stopped action"); });
    // Three frames leave the move to page 2 under way, so that the next MoveTo interrupts it.
    Frame(3);
    pager.MoveTo(1, true);
    Settle();
    EXPECT_EQ(events_, (std::vector<std::string>{"start 2", "start 1", "end 1"}));
}

TEST_F(CarouselTest, ASinglePageIsOneViewWideAndAlwaysSnapsBack) {
    auto& pager = Make<game::CarouselScrollRect>(1);
    pager.Init(0);
    EXPECT_FLOAT_EQ(content_->size_delta().x, 300);
    // Twenty steps of 10 make 200, two thirds of the page, yet there is no neighbour to go to.
    DragExactly({0, 0}, {-10, 0}, 20);
    Settle();
    EXPECT_EQ(pager.CurrentIndex(), 0);
    EXPECT_NEAR(PageOffsetInView(0), 0, 0.01f);
}

TEST_F(CarouselTest, TheTopPagerHangsItsPagesFromTheTopEdge) {
    auto& pager = Make<game::CarouselScrollTopRect>(4);
    pager.Init(3);
    EXPECT_EQ(content_->pivot(), (Vec2{0.5f, 1}));
    const auto& page = *engine::RectTransform::of(content_->object().child(2));
    EXPECT_EQ(page.anchor_min(), (Vec2{0.5f, 1}));
    EXPECT_FLOAT_EQ(PageOffsetInView(3), 0);
    // Thirty steps of 5 make 150, half a page to the right, which brings back page 2.
    DragExactly({0, 0}, {5, 0}, 30);
    Settle();
    EXPECT_EQ(pager.CurrentIndex(), 2);
    EXPECT_NEAR(PageOffsetInView(2), 0, 0.01f);
}

TEST_F(CarouselTest, PagerWithoutPagesIsRefusedAndIgnoresDrags) {
    auto& pager = Make<game::CarouselScrollRect>(0);
    pager.Init(0);
    EXPECT_TRUE(log_.has(engine::LogKind::Error, "no page"));
    DragExactly({0, 0}, {-20, 0}, 10);
    Settle();
    EXPECT_EQ(pager.TotalCount(), 0);
}

}  // namespace
