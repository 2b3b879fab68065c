#pragma once
// Horizontal pagers over any number of data pages with only three item objects: the
// current page's and its two neighbours' (the first or last three at the ends). When the
// page changes, the item that falls out of the window moves to the other end and shows
// the new neighbour. InfiniteCarouselH pages by dragging (snapping like the pagers) and by
// animated calls, one view wide per page; InfiniteCarouselH_New moves by calls only, its
// pages as wide as its item, and can change its page count in place.

#include <functional>
#include <memory>
#include <vector>

#include "engine/ease.h"
#include "engine/json.h"
#include "engine/scroll_rect.h"
#include "engine/tween.h"
#include "framework/delegate.h"
#include "ui/list_item.h"

namespace game {

// The item window both carousels keep.
class InfiniteCarouselBase : public engine::ScrollRect {
public:
    using Create = std::function<IInifiniteCarouselItem*(engine::Object& instance)>;
    using Items = std::vector<IInifiniteCarouselItem*>;

    int CurrentIndex() const { return currentIndex_; }
    int TotalCount() const { return totalCount_; }
    // The page each live item shows, in list order.
    int PageOf(int item) const { return pages_[static_cast<std::size_t>(item)]; }
    const Items& LiveItems() const { return items_; }

    MulticastEvent<int> OnMoveStart;
    MulticastEvent<int> OnMoveEnd;
    MulticastEvent<int> OnMoveNoAni;
    MulticastEvent<float> OnCarouselDrag;

    engine::Json itemPrefab;

protected:
    InfiniteCarouselBase() { horizontal = true; }
    InfiniteCarouselBase(const InfiniteCarouselBase& other);

    // Makes the pool on the first call; keeps min(count, 3) live items.
    bool AdjustItems(const Create& create, int count);
    int ClampIndex(int page) const;
    // The first page of the window around `page`.
    int WindowStart(int page) const;
    void ShowPage(int item, int page);

    engine::Vec2 viewSize_;
    int totalCount_ = 0;
    int currentIndex_ = 0;
    int headSlot_ = 0;
    int tailSlot_ = 0;
    // Width of the last item added to the window.
    float lastItemWidth_ = 0;
    Items items_;
    std::vector<engine::RectTransform*> itemRects_;
    // Items added by the last AdjustItems.
    std::size_t firstNewItem_ = 0;
    engine::Tween tween_;

private:
    std::unique_ptr<ListItemPool<IInifiniteCarouselItem>> itemPool_;
    std::vector<int> pages_;
};

class InfiniteCarouselH : public engine::Cloneable<InfiniteCarouselH, InfiniteCarouselBase> {
public:
    InfiniteCarouselH() = default;
    InfiniteCarouselH(const InfiniteCarouselH& other);

    void Init(Create create, int count, int start);
    void MoveTo(int page);
    void MoveLeft_Ani(float duration, std::function<void()> end);
    void MoveRight_Ani(float duration, std::function<void()> end);

    void on_begin_drag(const engine::PointerEvent& event) override;
    void on_drag(const engine::PointerEvent& event) override;
    void on_end_drag(const engine::PointerEvent& event) override;

    engine::Ease m_EaseType = engine::Ease::OutCubic;
    float moveTime = 0.3f;
    float slideDistanceThreshold = 0.4f;
    float slideSpeedThreshold = 500;

private:
    void PlaceWindow(int page);
    void ShiftRight(int page);
    void ShiftLeft(int page);
    void AnimateTo(int page, float duration, std::function<void()> end);
    float DragOffset() const;
    void EndDrag();

    bool dragHandled_ = false;
};

class InfiniteCarouselH_New
    : public engine::Cloneable<InfiniteCarouselH_New, InfiniteCarouselBase> {
public:
    Items& Init(Create create, int count, int start);
    // A new page count in place: the window and the current page follow, no event.
    Items& RefreshTotalCount(int count);
    void MoveLeft();
    void MoveRight();
    void MoveTo(int page);

private:
    void LayOut();
    float PageX(int page) const;
    void Jump(int page, bool raise);

    Create create_;
    float pageWidth_ = 0;
    float halfSpan_ = 0;
};

}  // namespace game
