#pragma once
// Press animations of buttons: a clip on touch down and another on touch up, played by the
// button's own animation. ScaleBig and ScaleSmall animate the button's first child (they
// differ only in the clips their template gives them); Bg flashes a "clickImg" child.
// The clips are named by `pointerDown` and `pointerUp`: clips of those names already on the
// animation play as they are; clips handed in by code are added under those names when the
// animation has none of that name.

#include <memory>
#include <string>

#include "engine/animation.h"
#include "engine/animation_clip.h"
#include "engine/component.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/transform.h"

namespace game {

class BtnClickAnim : public engine::Component,
                     public engine::PointerDownHandler,
                     public engine::PointerUpHandler {
public:
    std::string pointerDown;
    std::string pointerUp;
    std::shared_ptr<const engine::AnimationClip> pointerDownClip;
    std::shared_ptr<const engine::AnimationClip> pointerUpClip;
    engine::Animation* ani = nullptr;

    BtnClickAnim() = default;
    // A copy keeps the clips and finds its own animated object.
    BtnClickAnim(const BtnClickAnim& other)
        : engine::Component(other),
          pointerDown(other.pointerDown),
          pointerUp(other.pointerUp),
          pointerDownClip(other.pointerDownClip),
          pointerUpClip(other.pointerUpClip) {}

    void on_pointer_down(const engine::PointerEvent&) override { Play(pointerDown); }
    void on_pointer_up(const engine::PointerEvent&) override { Play(pointerUp); }

    // Finds the animated object and its animation (added when missing); idempotent.
    void Setup();

protected:
    void awake() override { Setup(); }
    void on_enable() override;
    // The object the clips animate, found or made.
    virtual engine::Object* FindAnimated() = 0;
    // Its look at rest.
    virtual void ResetLook() = 0;

private:
    void AddClipIfMissing(const std::string& name,
                          const std::shared_ptr<const engine::AnimationClip>& clip);
    void Play(const std::string& clip);
    bool setUp = false;
};

class BtnClickAnim_ScaleBig : public engine::Cloneable<BtnClickAnim_ScaleBig, BtnClickAnim> {
public:
    engine::Transform* btn = nullptr;

protected:
    engine::Object* FindAnimated() override;
    void ResetLook() override;
};

class BtnClickAnim_ScaleSmall : public engine::Cloneable<BtnClickAnim_ScaleSmall, BtnClickAnim> {
public:
    engine::Transform* btn = nullptr;

protected:
    engine::Object* FindAnimated() override;
    void ResetLook() override;
};

class BtnClickAnim_Bg : public engine::Cloneable<BtnClickAnim_Bg, BtnClickAnim> {
public:
    static constexpr const char* kClickImageName = "clickImg";
    engine::Image* clickImg = nullptr;

    // A new "clickImg" as the first child of the button, centred, with an image.
    engine::Image& CreateClickImage();

protected:
    engine::Object* FindAnimated() override;
    void ResetLook() override;
};

}  // namespace game
