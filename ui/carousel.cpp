/*
 * Pages a scroll view by moving its content to fixed resting positions, one per page. Init
 * collects the children and measures them, and must run before moves or drags have an effect. A
 * drag is measured in pages by DragOffset, turned into a page by ChooseSnapPage and carried out by
 * AnimateTo, the path animated moves also take. The current index is set when a move starts, so
 * during an animation it already names the destination.
 */
#include "ui/carousel.h"

#include <algorithm>
#include <cmath>
#include <string>

#include "engine/object.h"

namespace game {

int ChooseSnapPage(int page, float offset, float speedX, float distanceThreshold,
                   float speedThreshold) {
    // A drag moves at most one page, whatever its distance.
    if (offset > 0)
        return offset > distanceThreshold || speedX < -speedThreshold ? page + 1 : page;
    return offset < -distanceThreshold || speedX > speedThreshold ? page - 1 : page;
}

void StopTween(engine::Tween& tween) {
    if (tween.active())
        tween.kill(false);
    tween = engine::Tween();
}

// Copies settings, not pages, index, handlers or tween: the copy needs its own Init.
CarouselPager::CarouselPager(const CarouselPager& other)
    : engine::ScrollRect(other),
      m_EaseType(other.m_EaseType),
      moveTime(other.moveTime),
      slideDistanceThreshold(other.slideDistanceThreshold),
      slideSpeedThreshold(other.slideSpeedThreshold),
      anchorY_(other.anchorY_) {}

int CarouselPager::ClampIndex(int page) const {
    // Needs at least one page, since `last` is -1 without any; callers return before that.
    const int last = TotalCount() - 1;
    if (page >= 0 && page <= last)
        return page;
    DebugTool::LogWarning(DebugTag::CarouselSR, "CarouselScrollRect index:" + std::to_string(page));
    return page < 0 ? 0 : last;
}

float CarouselPager::RestX(int page) const {
    // Three pages of width 100 give a half span of 100 and rest at 100, 0 and -100.
    return -(halfSpan_ - pageWidth_ * static_cast<float>(TotalCount() - 1 - page));
}

float CarouselPager::DragOffset() const {
    if (!content() || pageWidth_ <= 0)
        return 0;
    // With those pages and page 0 current, content at x = 50 gives -(50 - 100) / 100 - 0 = 0.5,
    // half a page on.
    return -(content()->anchored_position().x - halfSpan_) / pageWidth_ -
           static_cast<float>(currentIndex_);
}

void CarouselPager::Init(int start) {
    engine::RectTransform* box = content();
    if (!box || !viewport()) {
        DebugTool::LogError(DebugTag::CarouselSR, "pager needs a content and a viewport");
        return;
    }
    viewSize_ = viewport()->rect().size();
    pages_.clear();
    const engine::Vec2 anchor{0.5f, anchorY_};
    for (std::size_t i = 0; i < box->object().child_count(); ++i) {
        engine::RectTransform* page = engine::RectTransform::of(box->object().child(i));
        if (!page || page->object().is_destroyed())
            continue;
        // The size is read before the anchors change, because the size delta is relative to them.
        // The last page measured sets the width used for paging.
        const engine::Vec2 size = page->rect().size();
        pageWidth_ = size.x;
        page->set_anchors(anchor, anchor);
        page->set_pivot(anchor);
        page->set_size_delta(size);
        pages_.emplace_back(*page);
    }
    if (pages_.empty() || pageWidth_ <= 0) {
        // Offsets are measured in pages: without a page width there is nothing to page.
        DebugTool::LogError(DebugTag::CarouselSR, "pager has no page of non-zero width");
        pages_.clear();
        currentIndex_ = 0;
        return;
    }
    const int n = TotalCount();
    halfSpan_ = pageWidth_ * static_cast<float>(n - 1) * 0.5f;
    currentIndex_ = ClampIndex(start);
    box->set_anchors(anchor, anchor);
    box->set_pivot(anchor);
    // The content exceeds the viewport by n - 1 pages, half of it on either side, which matches
    // the resting positions of the first and last page.
    box->set_size_delta({viewSize_.x + pageWidth_ * static_cast<float>(n - 1), viewSize_.y});
    for (int i = 0; i < n; ++i) {
        // Pages sit at the negated resting position, so the two cancel out and the current page
        // lands on the anchor.
        if (engine::RectTransform* page = pages_[static_cast<std::size_t>(i)].get())
            page->set_anchored_position({-RestX(i), 0});
    }
    box->set_anchored_position({RestX(currentIndex_), box->anchored_position().y});
}

void CarouselPager::MoveTo(int page, bool animate) {
    StopAnimation();
    if (pages_.empty())
        return;
    currentIndex_ = ClampIndex(page);
    if (animate) {
        AnimateTo(currentIndex_, nullptr);
        return;
    }
    content()->set_anchored_position({RestX(currentIndex_), content()->anchored_position().y});
    RaiseSafely(DebugTag::CarouselSR, OnMoveNoAni, currentIndex_);
}

void CarouselScrollRect::MoveToWithAnim(int page, std::function<void()> end) {
    StopAnimation();
    // Without pages `end` is dropped uncalled.
    if (TotalCount() == 0)
        return;
    AnimateTo(ClampIndex(page), std::move(end));
}

void CarouselPager::AnimateTo(int page, std::function<void()> end) {
    StopAnimation();
    // Set before the event, so a handler of OnMoveStart reads the new page from CurrentIndex().
    currentIndex_ = page;
    RaiseSafely(DebugTag::CarouselSR, OnMoveStart, currentIndex_);
    tween_content_x(
        RestX(page), moveTime, m_EaseType,
        [this, end = std::move(end)] {
            RaiseSafely(DebugTag::CarouselSR, OnMoveEnd, currentIndex_);
            if (end)
                end();
            stop_movement();
        },
        tween_);
}

void CarouselPager::on_begin_drag(const engine::PointerEvent& event) {
    engine::ScrollRect::on_begin_drag(event);
    // Stopping midway leaves the index at the destination, so a drag can begin with an offset:
    // halfway from page 0 to 1 it is -0.5.
    StopAnimation();
    dragHandled_ = false;
    RaiseSafely(DebugTag::CarouselSR, OnBeginDragEvent);
}

void CarouselPager::on_drag(const engine::PointerEvent& event) {
    const float d = DragOffset();
    RaiseSafely(DebugTag::CarouselSR, OnCarouselDrag, d);
    if (!dragHandled_ && (d >= 1 || d <= -1) && !pages_.empty()) {
        // A full page ends the drag before the release; the flag keeps on_end_drag from snapping a
        // second time.
        EndDrag();
        dragHandled_ = true;
        return;
    }
    engine::ScrollRect::on_drag(event);
}

void CarouselPager::on_end_drag(const engine::PointerEvent& event) {
    if (dragHandled_)
        return;
    if (pages_.empty())
        engine::ScrollRect::on_end_drag(event);
    else
        EndDrag();
}

void CarouselPager::EndDrag() {
    engine::ScrollRect::on_end_drag({});
    const int page = ChooseSnapPage(currentIndex_, DragOffset(), velocity().x,
                                    slideDistanceThreshold, slideSpeedThreshold);
    // Dragging past either end is normal, so this clamps without ClampIndex's warning. It needs a
    // page, as std::clamp is undefined when the upper bound is below the lower; both callers
    // check.
    currentIndex_ = std::clamp(page, 0, TotalCount() - 1);
    AnimateTo(currentIndex_, nullptr);
    stop_movement();
}

void TestCarouselScrollRect::start() {
    if (auto* pager = object().get_component<CarouselScrollRect>()) {
        // Init raises no event; the MoveTo after it sends OnMoveNoAni for page 0.
        pager->Init(0);
        pager->MoveTo(0, false);
    }
}

void TestCarouselScrollTopRect::start() {
    if (auto* pager = object().get_component<CarouselScrollTopRect>()) {
        pager->Init(0);
        pager->MoveTo(0, false);
    }
}

}  // namespace game
