#pragma once
// The common landing point of flying coins: a coin icon that shakes when a coin lands and is
// drawn above the flying coins while they come, and the amount beside it, counted up as
// they land. On the page's coin display and on every coin panel (its default target).
//
// Its parts are found by name under its object: "coinIcon" (the icon, with an optional
// nested canvas), "coinNumText" (the amount) and an optional "eff"; the shake clip
// "CoinShakeAnim" is on its own Animation.

#include "engine/animation.h"
#include "engine/canvas.h"
#include "engine/component.h"
#include "engine/label.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "ui/coin_target.h"

namespace game {

class CtrDefaultCoinTarget : public engine::Cloneable<CtrDefaultCoinTarget>, public ICoinTarget {
public:
    static constexpr const char* kShakeClip = "CoinShakeAnim";
    // Above the flying coins of the effect layer.
    static constexpr int kRaisedOrder = 3001;

    engine::RectTransform* coinRect = nullptr;
    engine::Label* txt = nullptr;
    engine::Animation* anim = nullptr;
    engine::Canvas* coinIconCanvas = nullptr;
    engine::Object* eff = nullptr;

    bool savedOverrideSorting = false;
    int savedSortingOrder = 0;

    // Finds the parts; false (logged) without the icon or the amount.
    bool Bind();

    void PlayHitSound() override {}
    void DoHit() override;
    void SetOverrideCanvas(bool on) override;
    void SetCoinTxt(int amount) override;
    engine::Vec3 GetFlyTargetWorldPos() override;
    void ResetState() override;
    float GetHitAnimTime() const { return 1; }

    bool Raised() const { return raised; }

protected:
    void awake() override { Bind(); }

private:
    // Saved once, so a second raise (two flights at once) never saves the raised state.
    bool raised = false;
};

}  // namespace game
