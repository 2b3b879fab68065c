#pragma once
// The cover over a covered bottle of a deliver level: a bag (any colour uncovers it) or a
// cloth tinted with the colour that uncovers it, with the number of deliveries still
// needed. Each count-down plays the number's "Out_<n>" animation; at zero the logo clip
// plays and, 0.2 s into that animation, the cover plays "Out" and hands the bottle back.
//
// Made by the bottle view from the "CoverMask" template under its cover parent and owned
// by that object tree; the count itself lives in the puzzle model, the cover only shows it.

#include <functional>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "engine/component.h"
#include "engine/routine.h"
#include "engine/sprite.h"

namespace engine {
class Animation;
class Object;
class Renderer;
class SkeletonAnimation;
class SpriteRenderer;
}  // namespace engine

namespace game {

class BottleData;

// Loads the rig named "bundle:asset" into the skeleton on its object, once.
class SkeletonRig : public engine::Cloneable<SkeletonRig> {
public:
    std::string rig;
    // True when the skeleton has a rig (this one or one it had).
    bool Apply();

protected:
    void awake() override { Apply(); }
};

class CtrCoverMask : public engine::Cloneable<CtrCoverMask> {
public:
    static constexpr const char* kOpenAnim = "Out";
    static constexpr const char* kCountAnimPrefix = "Out_";
    static constexpr const char* kLogoClip = "Logo";
    static constexpr const char* kBagNumberSkin = "Nunbers_fudai";
    static constexpr const char* kClothNumberSkin = "Nunbers_MaBu";
    static constexpr float kOpenTriggerSeconds = 0.2f;
    static constexpr double kOpenSoundDelay = 0.2;
    // Drawn behind every bottle, whatever the cover's own order.
    static constexpr int kBackLayerOrder = -2;

    using Action = std::function<void()>;

    // --- Template fields: sprites by name; the parts are found below the cover's object
    // (BindParts).
    engine::Sprite bagCover, clothCover;
    engine::Sprite bagLogo, clothLogo;
    std::vector<engine::Sprite> fudaiNumberSprites, mabuNumberSprites;
    engine::Animation* logoAnim = nullptr;
    engine::Object* logoGO = nullptr;
    engine::SpriteRenderer* logo = nullptr;
    engine::SpriteRenderer* logoMask = nullptr;
    engine::SkeletonAnimation* numberSkeleton = nullptr;
    engine::SpriteRenderer* numberSpriteRenderer = nullptr;
    engine::SkeletonAnimation* fudaiFrontSkeleton = nullptr;
    engine::SkeletonAnimation* fudaiBackSkeleton = nullptr;
    engine::SkeletonAnimation* mabuSkeleton = nullptr;

    // --- Set by the code
    int uncoverNumberView = 0;
    bool isFuDai = false;
    std::vector<engine::SkeletonAnimation*> maskSkeletons;
    std::vector<engine::Sprite> numberSprites;
    engine::Renderer* numberRenderer = nullptr;
    engine::RoutineHandle logoRoutine;

    // Chooses the layout by the data's target colour and shows its remaining count.
    void Setup(const BottleData& data);
    // One step down; at zero the cover opens and `uncoverAct` runs. Nothing at 0 or less.
    void CountDown(Action uncoverAct);
    void SetSortingOrder(int base);
    void SetScale(float scale);
    void Show(bool on);
    void Hide() { Show(false); }
    bool IsActive() const;
    void DestroySelf();
    void PlayLogoAni();
    void StopLogoAni();

    // True when every part the template must hold was found.
    bool BindParts();

protected:
    void awake() override { BindParts(); }

private:
    void PlayOpen(Action uncoverAct);
    // Plays `name` once on a fresh pose; `start` at once, `complete` at the end, `trigger`
    // once the entry's time reaches `triggerTime`.
    void PlaySkeletonAnim(engine::SkeletonAnimation& skeleton, const std::string& name,
                          Action start, Action complete, Action trigger, float triggerTime);
    // The picture of `number`, or the logged error and no change when there is none.
    void ShowNumberSprite(int number);
    engine::Routine LogoAniRoutine();
};

}  // namespace game
