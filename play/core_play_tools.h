#pragma once
// The small views of the core-play page: the undo and add-bottle tool buttons with their
// pairing group, the level caption and the background. The page decides what a tap does;
// these only show the held count, the video badge, the press feedback and the dead-state
// highlight that tells a stuck player to use a tool. Their parts are found by name under
// the object the template puts them on.

#include <memory>
#include <string>
#include <vector>

#include "engine/animation.h"
#include "engine/component.h"
#include "engine/image.h"
#include "engine/input.h"
#include "engine/label.h"
#include "engine/object.h"
#include "engine/particles.h"
#include "engine/rect_transform.h"
#include "engine/sprite.h"
#include "framework/delegate.h"
#include "play/particle_system_alpha_helper.h"

namespace game {

class CtrToolsGroup;
class PageCorePlay;
class SingleUserData;
class WaterGame;

// What the undo and add-bottle buttons share; each shows one counter of the player.
class CtrToolBtn : public engine::Component,
                   public engine::PointerDownHandler,
                   public engine::PointerUpHandler {
public:
    static constexpr const char* kLightClip = "CorePlayItem_Light";
    static constexpr const char* kDownClip = "BtnClickAnimBigDown";
    static constexpr const char* kUpClip = "BtnClickAnimBigUp";

    // Parts under the button, by name.
    engine::Object* number = nullptr;
    engine::Object* ad = nullptr;
    engine::Label* countText = nullptr;
    engine::Image* ad_bg = nullptr;
    engine::Animation* eff_anim = nullptr;
    engine::Animation* click_anim = nullptr;
    engine::Object* Lighting = nullptr;
    engine::Object* StarShine = nullptr;
    engine::RectTransform* eff_layer = nullptr;
    engine::Object* tex_new_light = nullptr;
    CtrToolsGroup* toolGroup = nullptr;

    void Dispose();
    void UpdateCount();
    void OnCounterChanged() { UpdateCount(); }
    void ShowHasVideoLook();
    void ShowNoVideoLook();
    void PlayDeadStateAni();
    void StopDeadStateAni();
    void ResetHighlight();
    void PlayClickClip(const char* clip);
    void StopClickClip();

    bool DeadStateShown() const { return deadState_; }
    float StarAlpha() const { return starAlpha_ ? starAlpha_->Alpha() : 0; }
    WaterGame* game = nullptr;

    void on_pointer_down(const engine::PointerEvent& event) override;
    void on_pointer_up(const engine::PointerEvent& event) override;

protected:
    // Its listener calls back into this button: it goes with the button's object.
    void on_destroy() override { Dispose(); }
    void InitParts();
    virtual SingleUserData& Counter() const = 0;
    virtual bool IsUndo() const = 0;

private:
    engine::Handle<ParticleSystemAlphaHelper> starAlpha_;
    Delegate<> counterListener_;
    engine::Sprite adBgSprite_;
    bool deadState_ = false;
};

class CtrUndoBtn : public engine::Cloneable<CtrUndoBtn, CtrToolBtn> {
public:
    void Init();
    void StartGame(WaterGame& game);

protected:
    SingleUserData& Counter() const override;
    bool IsUndo() const override { return true; }
};

class CtrAddBottleBtn : public engine::Cloneable<CtrAddBottleBtn, CtrToolBtn> {
public:
    void Init(PageCorePlay& page);
    void SetGame(WaterGame& game);
    PageCorePlay* Page() const { return page_; }

protected:
    SingleUserData& Counter() const override;
    bool IsUndo() const override { return false; }

private:
    PageCorePlay* page_ = nullptr;
};

// The pair of tool buttons: a press on one resets the highlight of both.
class CtrToolsGroup : public engine::Cloneable<CtrToolsGroup> {
public:
    CtrAddBottleBtn* ctrAddBtn = nullptr;
    CtrUndoBtn* ctrUndoBtn = nullptr;

    void OnClickDownUndoBtn() { Press(ctrUndoBtn, CtrToolBtn::kDownClip); }
    void OnClickUpUndoBtn() { Press(ctrUndoBtn, CtrToolBtn::kUpClip); }
    void OnClickDownAddBtn() { Press(ctrAddBtn, CtrToolBtn::kDownClip); }
    void OnClickUpAddBtn() { Press(ctrAddBtn, CtrToolBtn::kUpClip); }

private:
    void Press(CtrToolBtn* pressed, const char* clip);
};

class CtrLevelTxt : public engine::Cloneable<CtrLevelTxt> {
public:
    engine::Label* levelTxt = nullptr;

    void Init();
    void UpdateLevelTxt(const WaterGame& game);
};

// The page's background: its scale covers any portrait screen, and deliver levels swap
// to their own sliced picture placed below the top bar.
class CtrBg : public engine::Cloneable<CtrBg> {
public:
    static constexpr float kTopMargin = 335;
    static constexpr float kPivotFraction = 0.807f;

    // Set in the template.
    engine::Sprite deliverModeBg;
    engine::Sprite defaultBg;

    engine::Image* bg = nullptr;
    engine::Object* bgUnder_go = nullptr;

    // The scale of a background of base size (w, h) on a screen of height / width `aspect`.
    static float CoverScale(float aspect, float baseWidth, float baseHeight);

    void Init();
    void RefreshBg();
    void SetLayer(int order);
    void PlaceBelowTop(float f, float m);

    float baseWidth = 0;
    float baseHeight = 0;
    bool hasSaved = false;

private:
    void Restore();
    void Save();

    engine::Vec2 savedPos;
    engine::Vec2 savedSize;
    engine::Vec3 savedScale{1, 1, 1};
    bool placedForDeliver_ = false;
};

// Registers the views above for templates.
void RegisterCorePlayComponents();

}  // namespace game
