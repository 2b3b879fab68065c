/*
 * Shows a long row of pages with at most three pooled items. The base class keeps the items, the
 * page each one shows and the choice of the window around the current page. InfiniteCarouselH
 * animates and takes drags, moving the outermost item to the other end as the window slides;
 * InfiniteCarouselH_New jumps and rebinds its items at every move. Init must come first in both,
 * as it creates the pool and the layout that the moves rely on.
 */
#include "ui/infinite_carousel.h"

#include <algorithm>
#include <string>

#include "engine/object.h"
#include "engine/rect_transform.h"
#include "ui/carousel.h"

namespace game {

namespace {

// Anchors and pivot at `anchor`, the item's size kept.
void Hang(engine::RectTransform& rect, engine::Vec2 anchor) {
    // Read before the anchors change, because the size delta is relative to them.
    const engine::Vec2 size = rect.rect().size();
    rect.set_anchors(anchor, anchor);
    rect.set_pivot(anchor);
    rect.set_size_delta(size);
}

}  // namespace

// Items, pool and page count are not copied, so the copy must be given its own Init.
InfiniteCarouselBase::InfiniteCarouselBase(const InfiniteCarouselBase& other)
    : engine::ScrollRect(other), itemPrefab(other.itemPrefab) {}

int InfiniteCarouselBase::ClampIndex(int page) const {
    if (page >= 0 && page < totalCount_)
        return page;
    DebugTool::LogWarning(DebugTag::InfiniteSR, "InfiniteCarouselH index:" + std::to_string(page));
    return page < 0 ? 0 : totalCount_ - 1;
}

bool InfiniteCarouselBase::AdjustItems(const Create& create, int count) {
    if (!content() || !viewport()) {
        DebugTool::LogError(DebugTag::InfiniteSR, "carousel needs a content and a viewport");
        return false;
    }
    // The pool is made once, so a later call with a different `create` still uses the first one.
    if (!itemPool_) {
        itemPool_ = std::make_unique<ListItemPool<IInifiniteCarouselItem>>(
            2, *content(), itemPrefab, create, nullptr,
            [](IInifiniteCarouselItem& item) { item.SetVisible(false); });
        items_.reserve(3);
        itemRects_.reserve(3);
    }
    totalCount_ = std::max(0, count);
    const std::size_t live = static_cast<std::size_t>(std::min(totalCount_, 3));
    // Items from this index on are new. Going from 2 pages to 5 keeps two items and takes one
    // more, so it is 2. LayOut uses it to hang just the new ones.
    firstNewItem_ = std::min(items_.size(), live);
    while (items_.size() < live) {
        IInifiniteCarouselItem* item = itemPool_->Get();
        // If the pool yields nothing the carousel goes on with fewer items; later code therefore
        // counts items_, not `live`.
        if (!item)
            break;
        items_.push_back(item);
        itemRects_.push_back(&item->GetRect());
        lastItemWidth_ = item->GetRect().rect().width;
    }
    while (items_.size() > live) {
        itemPool_->Release(items_.back());
        items_.pop_back();
        itemRects_.pop_back();
    }
    // -1 marks an item that has no page until ShowPage assigns one.
    pages_.assign(items_.size(), -1);
    return true;
}

// The current page sits in the middle, except at the ends, where the window stops at the row's
// edge. With 10 pages and three items, page 0 starts at 0, page 4 at 3 and page 9 at 7.
int InfiniteCarouselBase::WindowStart(int page) const {
    const int live = static_cast<int>(items_.size());
    if (page <= 0)
        return 0;
    if (page >= totalCount_ - 1)
        return std::max(0, totalCount_ - live);
    return page - 1;
}

void InfiniteCarouselBase::ShowPage(int item, int page) {
    pages_[static_cast<std::size_t>(item)] = page;
    IInifiniteCarouselItem& it = *items_[static_cast<std::size_t>(item)];
    it.SetVisible(true);
    it.SetIndex(page);
}

// --- InfiniteCarouselH

InfiniteCarouselH::InfiniteCarouselH(const InfiniteCarouselH& other)
    : Cloneable(other),
      m_EaseType(other.m_EaseType),
      moveTime(other.moveTime),
      slideDistanceThreshold(other.slideDistanceThreshold),
      slideSpeedThreshold(other.slideSpeedThreshold) {}

void InfiniteCarouselH::Init(Create create, int count, int start) {
    if (!viewport())
        return;
    // AdjustItems checks the viewport too, but its size is read before that call, hence the
    // earlier test.
    viewSize_ = viewport()->rect().size();
    if (!AdjustItems(create, count))
        return;
    engine::RectTransform* box = content();
    box->set_anchors({0, 0.5f}, {0, 0.5f});
    box->set_pivot({0, 0.5f});
    // Here a page is as wide as the viewport, whatever the item's own width, and page p rests with
    // the content at -p viewport widths.
    box->set_size_delta({viewSize_.x * static_cast<float>(totalCount_), viewSize_.y});
    for (engine::RectTransform* rect : itemRects_)
        Hang(*rect, {0, 0.5f});
    currentIndex_ = ClampIndex(start);
    PlaceWindow(currentIndex_);
}

void InfiniteCarouselH::PlaceWindow(int page) {
    engine::RectTransform* box = content();
    box->set_anchored_position(
        {-viewSize_.x * static_cast<float>(page), box->anchored_position().y});
    // Raised after the content has moved but before the items are rebound, so a handler still
    // finds the previous pages on them.
    RaiseSafely(DebugTag::InfiniteSR, OnMoveNoAni, page);
    const int first = WindowStart(page);
    for (std::size_t k = 0; k < items_.size(); ++k) {
        const int shown = first + static_cast<int>(k);
        ShowPage(static_cast<int>(k), shown);
        const float width = itemRects_[k]->rect().width;
        // Centres the item in its page: with a viewport of 800 and an item of 600, page 2 puts its
        // left edge at 1600 + 100 = 1700.
        itemRects_[k]->set_anchored_position(
            {viewSize_.x * static_cast<float>(shown) + (viewSize_.x * 0.5f - width * 0.5f), 0});
    }
    // Head and tail are the slots showing the lowest and highest page. The shifts rotate them
    // through the items, so slot order and page order differ after a move.
    headSlot_ = 0;
    tailSlot_ = std::max(0, static_cast<int>(items_.size()) - 1);
}

void InfiniteCarouselH::ShiftRight(int page) {
    const int n = static_cast<int>(items_.size());
    // `page` is the one being left. From page 0 the window already holds page 1, and with the last
    // page at the tail there is nothing further to bring in.
    if (n == 0 || page == 0 || PageOf(tailSlot_) >= totalCount_ - 1)
        return;
    const engine::Vec2 tail = itemRects_[static_cast<std::size_t>(tailSlot_)]->anchored_position();
    // Leaving page 4 with the window at 3, 4, 5, the head item takes page 6 and goes one viewport
    // width past the tail; the next slot, showing 4, becomes the head.
    ShowPage(headSlot_, PageOf(tailSlot_) + 1);
    itemRects_[static_cast<std::size_t>(headSlot_)]->set_anchored_position(
        {tail.x + viewSize_.x, tail.y});
    tailSlot_ = headSlot_;
    headSlot_ = (headSlot_ + 1) % n;
}

void InfiniteCarouselH::ShiftLeft(int page) {
    const int n = static_cast<int>(items_.size());
    // The mirror case: from the last page the window already holds the one before it.
    if (n == 0 || PageOf(headSlot_) <= 0 || page >= totalCount_ - 1)
        return;
    const engine::Vec2 head = itemRects_[static_cast<std::size_t>(headSlot_)]->anchored_position();
    ShowPage(tailSlot_, PageOf(headSlot_) - 1);
    itemRects_[static_cast<std::size_t>(tailSlot_)]->set_anchored_position(
        {head.x - viewSize_.x, head.y});
    headSlot_ = tailSlot_;
    // Adding n keeps the remainder from going negative when the tail is slot 0.
    tailSlot_ = (tailSlot_ + n - 1) % n;
}

void InfiniteCarouselH::AnimateTo(int page, float duration, std::function<void()> end) {
    stop_movement();
    StopTween(tween_);
    // Callers update the index first, so both events carry the destination page.
    RaiseSafely(DebugTag::InfiniteSR, OnMoveStart, currentIndex_);
    const float target = -viewSize_.x * static_cast<float>(page);
    tween_content_x(
        target, duration, m_EaseType,
        [this, end = std::move(end)] {
            RaiseSafely(DebugTag::InfiniteSR, OnMoveEnd, currentIndex_);
            if (end)
                end();
        },
        tween_);
}

void InfiniteCarouselH::MoveTo(int page) {
    if (!content())
        return;
    StopTween(tween_);
    currentIndex_ = ClampIndex(page);
    PlaceWindow(currentIndex_);
}

void InfiniteCarouselH::MoveLeft_Ani(float duration, std::function<void()> end) {
    // On the first page this returns without calling `end`; MoveRight_Ani does the same on the
    // last.
    if (currentIndex_ <= 0 || !content())
        return;
    StopTween(tween_);
    // Must run before the index changes, since the shift decides by the page being left.
    ShiftLeft(currentIndex_);
    currentIndex_ = std::clamp(currentIndex_ - 1, 0, std::max(0, totalCount_ - 1));
    AnimateTo(currentIndex_, duration, std::move(end));
}

void InfiniteCarouselH::MoveRight_Ani(float duration, std::function<void()> end) {
    if (currentIndex_ >= totalCount_ - 1 || !content())
        return;
    StopTween(tween_);
    // As in MoveLeft_Ani, the window shifts while the index still names the old page.
    ShiftRight(currentIndex_);
    currentIndex_ = std::clamp(currentIndex_ + 1, 0, std::max(0, totalCount_ - 1));
    AnimateTo(currentIndex_, duration, std::move(end));
}

float InfiniteCarouselH::DragOffset() const {
    if (!content() || viewSize_.x <= 0)
        return 0;
    // With a viewport of 800 and page 1 current, content at -1200 gives 1.5 - 1 = 0.5.
    return -content()->anchored_position().x / viewSize_.x - static_cast<float>(currentIndex_);
}

void InfiniteCarouselH::on_begin_drag(const engine::PointerEvent& event) {
    engine::ScrollRect::on_begin_drag(event);
    StopTween(tween_);
    dragHandled_ = false;
}

void InfiniteCarouselH::on_drag(const engine::PointerEvent& event) {
    const float d = DragOffset();
    RaiseSafely(DebugTag::InfiniteSR, OnCarouselDrag, d);
    // The window reaches just one page past the current one, so a drag is ended after a full page,
    // before it runs beyond the items.
    if (!dragHandled_ && (d >= 1 || d <= -1) && totalCount_ > 0) {
        EndDrag();
        dragHandled_ = true;
        return;
    }
    engine::ScrollRect::on_drag(event);
}

void InfiniteCarouselH::on_end_drag(const engine::PointerEvent& event) {
    if (dragHandled_)
        return;
    // EndDrag needs a page: its clamp would otherwise have an upper bound of -1.
    if (totalCount_ == 0)
        engine::ScrollRect::on_end_drag(event);
    else
        EndDrag();
}

void InfiniteCarouselH::EndDrag() {
    engine::ScrollRect::on_end_drag({});
    const int page = currentIndex_;
    int chosen = ChooseSnapPage(page, DragOffset(), velocity().x, slideDistanceThreshold,
                                slideSpeedThreshold);
    // At the first page a choice of -1 finds page 0 at the head, so nothing shifts; the clamp
    // below returns to 0 and the content springs back.
    if (chosen > page)
        ShiftRight(page);
    else if (chosen < page)
        ShiftLeft(page);
    currentIndex_ = std::clamp(chosen, 0, totalCount_ - 1);
    AnimateTo(currentIndex_, moveTime, nullptr);
    stop_movement();
}

// --- InfiniteCarouselH_New

float InfiniteCarouselH_New::PageX(int page) const {
    // Measured from the content's centre: three pages of width 100 lie at -100, 0 and 100.
    return halfSpan_ - pageWidth_ * static_cast<float>(totalCount_ - 1 - page);
}

void InfiniteCarouselH_New::LayOut() {
    // The item's width, not the viewport's, sets the page step here, so neighbours can show beside
    // the current page.
    pageWidth_ = lastItemWidth_;
    halfSpan_ = pageWidth_ * static_cast<float>(std::max(0, totalCount_ - 1)) * 0.5f;
    engine::RectTransform* box = content();
    box->set_anchors({0.5f, 0.5f}, {0.5f, 0.5f});
    box->set_pivot({0.5f, 0.5f});
    // Five pages of 100 in a viewport of 300 give 4 * 100 + 300 = 700.
    box->set_size_delta(
        {pageWidth_ * static_cast<float>(std::max(0, totalCount_ - 1)) + viewSize_.x, viewSize_.y});
    for (std::size_t k = firstNewItem_; k < itemRects_.size(); ++k)
        Hang(*itemRects_[k], {0.5f, 0.5f});
}

void InfiniteCarouselH_New::Jump(int page, bool raise) {
    currentIndex_ = page;
    engine::RectTransform* box = content();
    // The negated page position brings that page to the viewport's anchor.
    box->set_anchored_position({-PageX(page), box->anchored_position().y});
    const int first = WindowStart(page);
    for (std::size_t k = 0; k < items_.size(); ++k) {
        const int shown = first + static_cast<int>(k);
        ShowPage(static_cast<int>(k), shown);
        itemRects_[k]->set_anchored_position({PageX(shown), 0});
    }
    headSlot_ = 0;
    tailSlot_ = std::max(0, static_cast<int>(items_.size()) - 1);
    // Raised last, so a handler finds the items already showing their new pages, unlike in
    // PlaceWindow.
    if (raise)
        RaiseSafely(DebugTag::InfiniteSR, OnMoveNoAni, page);
}

InfiniteCarouselBase::Items& InfiniteCarouselH_New::Init(Create create, int count, int start) {
    if (!viewport())
        return items_;
    viewSize_ = viewport()->rect().size();
    // Kept for RefreshTotalCount, which has no factory of its own and does nothing before an Init.
    if (!create_)
        create_ = create;
    if (!AdjustItems(create, count))
        return items_;
    LayOut();
    Jump(ClampIndex(start), true);
    return items_;
}

InfiniteCarouselBase::Items& InfiniteCarouselH_New::RefreshTotalCount(int count) {
    if (!create_ || !AdjustItems(create_, count))
        return items_;
    LayOut();
    // A shrunken row pulls the index back: on page 7 with 5 pages left it becomes 4, with a logged
    // warning but no OnMoveNoAni.
    Jump(ClampIndex(currentIndex_), false);
    return items_;
}

void InfiniteCarouselH_New::MoveLeft() {
    // Stepping past an end is silently ignored, while MoveTo clamps its page and logs a warning.
    if (currentIndex_ <= 0 || !content())
        return;
    Jump(currentIndex_ - 1, true);
}

void InfiniteCarouselH_New::MoveRight() {
    if (currentIndex_ >= totalCount_ - 1 || !content())
        return;
    Jump(currentIndex_ + 1, true);
}

void InfiniteCarouselH_New::MoveTo(int page) {
    if (!content())
        return;
    Jump(ClampIndex(page), true);
}

}  // namespace game
