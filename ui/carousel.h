#pragma once
// Pagers: a scroll view whose content holds its pages side by side. A drag moves the
// content by up to one page; at the release, or as soon as a whole page is dragged, the
// content snaps to the current page or its neighbour with a short animation.
// CarouselScrollRect hangs pages and content from their centres, CarouselScrollTopRect
// from their top edges. The pages are the content's children at Init.

#include <functional>
#include <vector>

#include "engine/ease.h"
#include "engine/handle.h"
#include "engine/rect_transform.h"
#include "engine/scroll_rect.h"
#include "engine/tween.h"
#include "framework/debug_tool.h"
#include "framework/delegate.h"

namespace game {

// Raises an event; a failing handler is logged under `tag` and the pager goes on.
template <typename... Args>
void RaiseSafely(DebugTag tag, const MulticastEvent<Args...>& event, Args... args) {
    try {
        event.Invoke(args...);
    } catch (const std::exception& e) {
        DebugTool::LogError(tag, std::string("event handler failed: ") + e.what());
    }
}

// The drag-and-snap rule shared by the pagers: the page a release goes to from `page`
// given the drag offset (pages) and the horizontal speed, before clamping.
int ChooseSnapPage(int page, float offset, float speedX, float distanceThreshold,
                   float speedThreshold);

// Stops a tween without completing it; whatever it was driving stays where it is.
void StopTween(engine::Tween& tween);

class CarouselPager : public engine::ScrollRect {
public:
    // Collects the pages, lays out, rests on `start`; raises no event.
    void Init(int start);
    void MoveTo(int page, bool animate);
    int CurrentIndex() const { return currentIndex_; }
    int TotalCount() const { return static_cast<int>(pages_.size()); }

    void on_begin_drag(const engine::PointerEvent& event) override;
    void on_drag(const engine::PointerEvent& event) override;
    void on_end_drag(const engine::PointerEvent& event) override;

    MulticastEvent<> OnBeginDragEvent;
    MulticastEvent<int> OnMoveStart;
    MulticastEvent<int> OnMoveEnd;
    MulticastEvent<int> OnMoveNoAni;
    MulticastEvent<float> OnCarouselDrag;

    engine::Ease m_EaseType = engine::kDefaultEase;
    float moveTime = 0.3f;
    float slideDistanceThreshold = 0.4f;
    float slideSpeedThreshold = 500;

protected:
    explicit CarouselPager(float anchorY) : anchorY_(anchorY) { horizontal = true; }
    CarouselPager(const CarouselPager& other);

    void AnimateTo(int page, std::function<void()> end);
    void StopAnimation() { StopTween(tween_); }
    int ClampIndex(int page) const;
    // Pages from the current one: 0 at rest, +1 one page further on.
    float DragOffset() const;
    float RestX(int page) const;

private:
    void EndDrag();

    float anchorY_;
    std::vector<engine::Handle<engine::RectTransform>> pages_;
    engine::Vec2 viewSize_;
    float pageWidth_ = 0;
    float halfSpan_ = 0;
    int currentIndex_ = 0;
    bool dragHandled_ = false;
    engine::Tween tween_;
};

class CarouselScrollRect : public engine::Cloneable<CarouselScrollRect, CarouselPager> {
public:
    CarouselScrollRect() : Cloneable(0.5f) {}
    // Animated move; `end` runs after OnMoveEnd.
    void MoveToWithAnim(int page, std::function<void()> end);
};

class CarouselScrollTopRect : public engine::Cloneable<CarouselScrollTopRect, CarouselPager> {
public:
    CarouselScrollTopRect() : Cloneable(1.0f) {}
};

// Sample drivers: put the pager on its first page at start.
class TestCarouselScrollRect : public engine::Cloneable<TestCarouselScrollRect> {
protected:
    void start() override;
};

class TestCarouselScrollTopRect : public engine::Cloneable<TestCarouselScrollTopRect> {
protected:
    void start() override;
};

}  // namespace game
