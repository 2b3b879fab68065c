#pragma once
// A canvas with one clipping scroll view in it, synthetic drags across frames, and list items that
// remember what they were told. The canvas is the 540 x 960 screen in pixels, centred.

#include <gtest/gtest.h>

#include <memory>
#include <string>
#include <vector>

#include "engine/canvas.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/rect_mask.h"
#include "engine/rect_transform.h"
#include "engine/screen.h"
#include "engine/scroll_rect.h"
#include "engine/tween.h"
#include "support/captured_log.h"
#include "ui/list_item.h"

namespace list_testing {

using engine::Vec2;

// Canvas point to screen point.
inline Vec2 ScreenAt(Vec2 canvas) {
    return {270 + canvas.x, 480 + canvas.y};
}

// An item that records its index and visibility; SetIndex outside 0..limit-1 is counted.
template <typename Contract>
class RecordingItem : public engine::Component, public Contract {
public:
    std::unique_ptr<engine::Component> clone() const override { return nullptr; }
    void SetIndex(int index) override {
        index_ = index;
        ++sets;
        if (index < 0 || index >= *limit)
            ++badSets;
    }
    engine::RectTransform& GetRect() override { return *engine::RectTransform::of(this->object()); }
    int GetIndex() const override { return index_; }
    void SetVisible(bool visible) override {
        visible_ = visible;
        this->object().set_active(visible);
    }
    bool Visible() const { return visible_; }

    const int* limit = nullptr;
    int sets = 0;
    int badSets = 0;
    int type = 0;

protected:
    int index_ = -1;
    bool visible_ = true;
};

template <typename Contract>
class TypedItem : public RecordingItem<Contract> {
public:
    int GetItemType() const override { return this->type; }
};

class ScrollFixture : public ::testing::Test {
protected:
    void TearDown() override { engine::reset_screen(); }

    // A scroll view of `view` size centred on the canvas, with its content as its child;
    // L is added on the same object after the scroll view.
    template <typename L>
    L& MakeScroll(Vec2 view,
                  engine::ScrollMovementType movement = engine::ScrollMovementType::Elastic) {
        engine::Object& canvas = engine_.scene().create("Canvas");
        canvas.add_component<engine::Canvas>();
        engine::Object& scroll = canvas.create_child("Scroll");
        auto& rect = scroll.add_component<engine::RectTransform>();
        rect.set_size_delta(view);
        scroll.add_component<engine::Image>();
        // The scroll view is its own viewport, and a viewport clips its items.
        scroll.add_component<engine::RectMask>();
        engine::Object& content = scroll.create_child("Content");
        content_ = &content.add_component<engine::RectTransform>();
        L& list = scroll.add_component<L>();
        scroll_ = &list;
        scroll_->set_content(content_);
        scroll_->movement_type = movement;
        return list;
    }

    // Adds L beside an existing scroll view (for the lists, which are not scroll views).
    template <typename L>
    L& MakeList(Vec2 view,
                engine::ScrollMovementType movement = engine::ScrollMovementType::Elastic) {
        auto& scroll = MakeScroll<engine::ScrollRect>(view, movement);
        return scroll.object().template add_component<L>();
    }

    void Frame(int frames = 1) { engine_.advance_frames(frames); }

    // Presses at canvas point `from`, moves by `step` per frame for `frames` frames, and
    // releases (each event in its own frame).
    void Drag(Vec2 from, Vec2 step, int frames, bool release = true) {
        const Vec2 at = ScreenAt(from);
        Press(at);
        Move(at, step, frames, release);
    }
    // Moves past the drag threshold first so that the whole of `step` x `frames` counts.
    void DragExactly(Vec2 from, Vec2 step, int frames, bool release = true) {
        Vec2 at = ScreenAt(from);
        Press(at);
        at = at + step / step.length() * input_.drag_threshold();
        input_.push({engine::InputEventKind::PointerMove, at});
        Frame();
        Move(at, step, frames, release);
    }

    void Press(Vec2 at) {
        input_.push({engine::InputEventKind::PointerDown, at});
        Frame();
    }
    void Move(Vec2 at, Vec2 step, int frames, bool release) {
        for (int i = 0; i < frames; ++i) {
            at = at + step;
            input_.push({engine::InputEventKind::PointerMove, at});
            Frame();
            if (each_frame_)
                each_frame_();
        }
        if (release) {
            input_.push({engine::InputEventKind::PointerUp, at});
            Frame();
        }
    }

    engine::Engine engine_;
    engine::Input input_{engine_};
    engine::Tweens tweens_{engine_};
    testing_support::CapturedLog log_;
    engine::ScrollRect* scroll_ = nullptr;
    engine::RectTransform* content_ = nullptr;
    std::function<void()> each_frame_;
};

}  // namespace list_testing
