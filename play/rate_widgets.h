#pragma once
// The rating prompt's widgets: a star of the five-star row and the like (confirm) button.
// The stars call up into the rating pop-up of the meta game through IRateStarRow.

#include <string>

#include "engine/animation.h"
#include "engine/component.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/object.h"
#include "engine/rect_transform.h"

namespace game {

// What a star asks of the row it belongs to (the rating pop-up).
class IRateStarRow {
public:
    virtual ~IRateStarRow() = default;
    // A touch on star n (1..5) while the row is not settled: ends the intro.
    virtual void OnStarTouched(int n) = 0;
    // The pointer entered star n of a settled row.
    virtual void SelectStarsTweened(int n) = 0;
};

// One star: a grey back and a gold star over it on an animated layer. Found below its
// object: "animLayer" (with the animation), "animLayer/bg" and "animLayer/star".
class CtrStar : public engine::Cloneable<CtrStar>,
                public engine::PointerDownHandler,
                public engine::PointerEnterHandler {
public:
    static constexpr const char* kFadeIn = "PopRate_StarFadeIn";
    static constexpr const char* kScaleIn = "PopRate_StarScaleIn";
    static constexpr const char* kFadeOut = "PopRate_StarFadeOut";
    static constexpr double kTweenSeconds = 0.1;

    engine::Image* bg = nullptr;
    engine::Image* star = nullptr;
    engine::RectTransform* animLayer = nullptr;
    engine::Animation* anim = nullptr;
    IRateStarRow* popRate = nullptr;
    int starIndex = 0;
    bool settled = false;

    CtrStar() = default;
    CtrStar(const CtrStar& other) : Cloneable(other) {}

    // False (logged) when a part is missing.
    bool Bind();
    void Init(IRateStarRow* row, int index);

    void on_pointer_down(const engine::PointerEvent&) override;
    void on_pointer_enter(const engine::PointerEvent&) override;

    void SetAnimScale(float s);
    void SetShownImmediate(bool shown);
    void TweenShown(bool shown);
    // Each plays its clip and gives its length (0 when the clip is missing).
    float PlayFadeIn() { return PlayClip(kFadeIn); }
    float PlayScaleIn() { return PlayClip(kScaleIn); }
    float PlayFadeOut() { return PlayClip(kFadeOut); }
    float PlayClip(const std::string& name);
    void StopAnim();

protected:
    void awake() override { Bind(); }
};

// The like button: a breathing effect layer ("eff_layer", clip "btnAD" while liked) around
// the button layer ("eff_layer/btn_layer", press clips), which holds the liked and unliked
// looks ("like_on", "like_off").
class BtnLikeCtr : public engine::Cloneable<BtnLikeCtr>,
                   public engine::PointerDownHandler,
                   public engine::PointerUpHandler {
public:
    static constexpr const char* kBreath = "btnAD";
    static constexpr const char* kDown = "BtnClickAnimBigDown";
    static constexpr const char* kUp = "BtnClickAnimBigUp";

    engine::Animation* eff_anim = nullptr;
    engine::Animation* click_anim = nullptr;
    engine::RectTransform* eff_layer = nullptr;
    engine::RectTransform* btn_layer = nullptr;
    engine::Object* like_on = nullptr;
    engine::Object* like_off = nullptr;
    bool liked = false;

    BtnLikeCtr() = default;
    BtnLikeCtr(const BtnLikeCtr& other) : Cloneable(other) {}

    bool Bind();
    void SetLikeCount(int n);
    void RefreshAnim();

    void on_pointer_down(const engine::PointerEvent&) override { PlayPress(kDown); }
    void on_pointer_up(const engine::PointerEvent&) override { PlayPress(kUp); }

protected:
    void awake() override { Bind(); }

private:
    void StopAll();
    void PlayPress(const char* clip);
};

}  // namespace game
