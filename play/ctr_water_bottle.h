#pragma once
// The view of one bottle on the play board: frame, water layers, cap and the closed
// extra-bottle look; turns a press into a selection, a put-down or a pour request, and
// plays the bottle's animations (lift, pour, receive, completion, undo, add, open, cover).
// The animation families have translation units of their own (ctr_water_bottle_pour.cpp,
// ..._undo_add.cpp, ..._pack_open.cpp, ..._cover.cpp, ..._sway.cpp); the tap protocol and the
// lift stay here.
//
// Owned by the play controller's pool and reused across levels. Everything delayed
// (timers, tweens) is tied to the view's object, and carries the view's level
// generation: a callback made for an earlier StartGame does nothing when it fires.

#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <tuple>
#include <vector>

#include "engine/animation.h"
#include "engine/audio.h"
#include "engine/canvas.h"
#include "engine/component.h"
#include "engine/handle.h"
#include "engine/image.h"
#include "engine/object.h"
#include "engine/rect_transform.h"
#include "engine/sprite_renderer.h"
#include "engine/tween.h"
#include "play/bottle_look.h"
#include "play/ctr_water_layer.h"
#include "play/guide_bottle.h"
#include "play/water_body_geometry.h"
#include "play/water_shape_host.h"
#include "puzzle/bottle_data.h"
#include "puzzle/water_game.h"

namespace game {

class WaterGamePlay;
class WaterEffectPool;
class CtrWaterFlow;
class CtrWaterRisingEffect;
class CtrWaterBottleCap;
class CtrWaterBottleAD;
class CtrWaterCircle;
class CtrWaterQusMark;
class CtrWaterShining;
class CtrCoverMask;

enum class WaterBottleAniState {
    NoMoving = 0,
    Select_Up = 1,
    Select_Down = 2,
    Pouring = 3,
    Backing = 4
};

// The bottle's hit area: an image that draws nothing but takes presses over its rectangle
// (or, for special shapes, only where the mask sprite is at least half opaque).
class WaterBottleClickArea : public engine::Cloneable<WaterBottleClickArea, engine::Image> {
public:
    void SetIgnoreAlpha(bool on) { set_alpha_hit_test_threshold(on ? 0.5f : 0.0f); }
    void SetMaskSprite(const engine::Sprite& sprite) { set_sprite(sprite); }
    void build_mesh(engine::MeshBuilder&) const override {}
};

// The pour angles of one layer slot (radians): its top reaches the mouth at
// thetaPourOutStart and has flowed out at thetaPourOutOver.
struct LayerAngles {
    float init_water_height = 0;
    bool isTPourOut = false;
    float theta_T2Tri_Shape = 0;
    float thetaPourOutStart = 0;
    float thetaPourOutOver = 3.14f;
};

class CtrWaterBottle : public engine::Component, public IGuideBottle, public IWaterShapeHost {
public:
    static constexpr float PI = 3.1415925f;
    static constexpr float DEG_180 = 180;
    static constexpr double kSelectMoveSeconds = 0.07;
    static constexpr double kStreamFallSeconds = 0.15;
    static constexpr double kExtraRisingSeconds = 0.1;
    static constexpr double kStreamRetractSeconds = 0.1;
    static constexpr double kBackSeconds = 0.25;
    static constexpr double kClickBackOnSeconds = 0.205;
    static constexpr double kCompleteDoneSeconds = 1.4;
    static constexpr double kWinHandOverSeconds = 1.3;
    static constexpr float kLiftUnits = 80;
    static constexpr float kAboveTargetUnits = 90;
    // Seconds of a surface wobble: standard bottles, special shapes (which use the big set).
    static constexpr float kSwaySeconds = 0.8f;
    static constexpr float kSpecialSwaySeconds = 1.0f;
    // The kind whose stream leaves its mouth higher, and by how much (canvas units).
    static constexpr int kHighMouthKind = 7;
    static constexpr float kHighMouthLift = 30;

    using MoveAction = std::function<void()>;

    // --- Template fields (made by BuildBottleView)
    engine::RectTransform* rectTrans = nullptr;
    engine::RectTransform* rotationTrans = nullptr;
    engine::RectTransform* animLayer = nullptr;
    engine::CanvasGroup* animLayer_cg = nullptr;
    engine::SpriteMask* waterMask = nullptr;
    engine::SpriteRenderer* waterBorder = nullptr;
    engine::SpriteRenderer* waterBorder_back = nullptr;
    engine::SpriteRenderer* waterBorder_light = nullptr;
    engine::SpriteRenderer* waterBottle_bottom = nullptr;
    // Remade when the skin's cap effect id changes.
    CtrWaterBottleCap* bottleCap = nullptr;
    WaterBottleClickArea* clickAera = nullptr;
    CtrWaterCircle* waterCircle = nullptr;
    CtrWaterShining* waterShining = nullptr;
    // Plays the bottle's clips (completion, add glow); scale 0 until the level opens.
    engine::Animation* bottleOpenAni = nullptr;
    engine::Animation* maskOpenAni = nullptr;
    engine::Object* addBottleEffect = nullptr;
    engine::RectTransform* coverParent = nullptr;
    // Made on first need.
    CtrWaterBottleAD* bottleAD = nullptr;
    // The cover of a covered bottle of a deliver level (made by SetupCoverMask).
    engine::Handle<CtrCoverMask> ctrCoverMask;
    std::vector<CtrWaterQusMark*> qusMarks;

    // Makes a bottle view object under `parent` (the bottle template, built in code).
    static CtrWaterBottle& BuildBottleView(engine::Object& parent, const std::string& name);

    // --- Class-wide state
    // Add animations running; the page refuses its buttons while above 0.
    static int PlayAddBottleAnimCount;
    // Completions of the winning pour still playing.
    static int PouringAndPlayCompleteCount;
    // Presses on bottles since the level started.
    static int ClickCount;
    static void ResetStatics();

    // --- Set-up
    void InitUI(WaterGamePlay& gamePlay, WaterEffectPool& effectPool, MoveAction onMovingStart,
                MoveAction onMovingEnd);
    void StartGame(WaterGame& game, int bottleIndex, const BottleShapeMetrics& size,
                   const BottleSpriteSet& sprites, engine::Vec2 anchorPos, float gap);
    // Ends everything the view still runs and hides it (a pooled view the level does not use).
    void Retire();
    void Show(bool on);
    bool IsHiddenInDeliverLevel() const;
    // The drawing slot of a bottle: in deliver levels the layout's view order.
    static int SortingIndex(const WaterGame& game, int bottleIndex);
    void RefreshClickable();
    void SetHasADState();
    void SetNoADState();

    // --- Redraws
    void ResetAllColorAndMask();
    void ForceUpdataWaterPos();
    void UpdateLayerBorders();
    void UnSelectSelfAni();
    void ForceSetSelected(bool on);
    void SetPhysics(bool on) { enablePhysicsCalc = on; }

    // --- Other animations
    void OnUndoFinish();
    void PlayAddBottleAni();
    void PrepareForOpenAni();
    void PlayOpenAni(float seconds);
    // Redraws the bottle from its data (after the add animation).
    void RebuildFromData();
    // Flies the bottle's point (0.6, 0.5) to `flyWorld` while scaling to `scale`, runs
    // `half`, then sets it down on `sitWorld` and runs `end`.
    void PlayPackAnim(engine::Vec2 flyWorld, engine::Vec2 sitWorld, float scale,
                      std::function<void()> half, std::function<void()> end);
    void KillRiseAnim();
    // One count-down step of the cover, when there is an active one.
    void PlayCoverMaskOpen();
    // The cover is a bag (any colour uncovers it).
    bool IsFuDaiCover() const;
    // The count the cover shows; 0 without a cover.
    int CoverNumberView() const;
    // World point of a logical point (fractions of width and height) of a rectangle.
    static engine::Vec2 GetRectWorldPoint(const engine::RectTransform& rect, engine::Vec2 point);
    // Moves the rectangle so its logical point lands on `world`.
    static void MoveRectPointToWorldPos(engine::RectTransform& rect, engine::Vec2 point,
                                        engine::Vec2 world);

    // --- Taps
    void OnClickDown();
    bool TrySelect(CtrWaterBottle* previous);

    // --- Pours
    void ReceivePour(CtrWaterBottle& source, const PourData& pour);
    void PourOutWaterAni(engine::Vec2 targetPos, CtrWaterBottle& target, const PourData& pour,
                         MoveAction pourStartAction, std::function<void(float)> pourEndAction,
                         MoveAction backEndAction);
    void CheckUIWin();

    // --- Reads
    WaterBottleAniState AniState = WaterBottleAniState::NoMoving;
    bool enablePhysicsCalc = false;
    int PouringInCount = 0;
    int PouringInFrom = 0;
    bool PlayingCompleteAni() const { return completeAniRunning_ > 0; }
    bool IsBusyReceiving() const { return PlayingCompleteAni() || PouringInFrom > 0; }
    bool isAdState = false;
    bool IsAdState() const { return isAdState; }
    bool isSpecialShapeBottle() const;
    bool upDownLocked = false;
    engine::Vec2 initAnchorPos;
    int baseLayer = 0;
    int borderLayer = 26;
    float Width_Rect = 0;
    float Height_Rect = 0;
    float Height_Calc = 0;
    float Width_Calc = 0;
    bool bottle_pivot_right = true;

    BottleData* data() const;
    WaterGame* Game() const { return game_; }
    const BottleShapeMetrics& GetBottleSize() const { return bottleSize; }
    engine::RectTransform* GetRectTrans() const { return rectTrans; }
    engine::Vec2 GetRealInitAnchorPos() const;
    // World position of the bottle's rectangle.
    engine::Vec2 GetWorldPos() const;
    // The guide hand's offset and scale change over this bottle: none.
    engine::Vec2 GetHandScaleOffset(float& scale) const {
        scale = 0;
        return {};
    }
    // The water bottom inside the bottle: Height_Calc below the pouring corner along the
    // tilted axis, in world units.
    engine::Vec2 GetInnerBottomWorldPos() const;
    // Extra lift of the stream's end for this kind's mouth, canvas units.
    float GetStreamLiftOffset() const;
    engine::Vec2 GetRealAnchorPos_MidAnchorPosOffSet(engine::Vec2 pivot) const;
    int GetBorderLayer() const { return waterBorder ? waterBorder->sorting_order() : borderLayer; }
    // Drawn height of the water top above the water bottom (the rising surface while a pour
    // runs in).
    float DrawnWaterTop() const;
    // Shown water layers.
    int ShownLayerCount() const;
    // The surface of layer `slot` wobbles now.
    bool SurfaceWobbling(int slot) const;
    // The layer view of a slot; null past the slots made.
    const CtrWaterLayer* Layer(int slot) const {
        return slot >= 0 && slot < static_cast<int>(waterLayers.size())
                   ? &waterLayers[static_cast<std::size_t>(slot)]
                   : nullptr;
    }
    bool CapShown() const;
    bool BorderLightShown() const;
    // Height of one unit of water.
    float GetWaterHeight_PerLayer() const;
    const std::vector<LayerAngles>& Geometry() const { return geometryList; }
    // Degrees of the tilt now.
    float TiltDegrees() const { return rotationTrans ? rotationTrans->local_rotation() : 0; }
    // World point of the mouth corner.
    engine::Vec2 MouthWorldPos() const;
    // World point of the drawn water top at the middle of the bottle.
    engine::Vec2 WaterTopWorldPos() const;
    // The level this view was last started for (bumped by every StartGame).
    std::uint64_t Generation() const { return generation_; }
    // The rising effect of the pours running in; null when none runs.
    CtrWaterRisingEffect* RisingEffect() const { return risingEffect_.get(); }
    // The sound source lent for the running pour; null when none is held.
    engine::AudioSource* PourSoundSource() const { return pourSource_.get(); }
    // Completion animations started since the level started.
    int CompletionsPlayed() const { return completionsPlayed_; }
    // Input blocks this view holds now.
    int HeldBlocks() const { return heldBlocks_; }
    // The clip the completion played last (empty before any).
    const std::string& LastBottleOnClip() const { return lastBottleOnClip_; }
    engine::Object* AddGlowEffect() const { return addGlowEffect_.get(); }

    // --- IWaterShapeHost
    float GetWidthRect() const override { return Width_Rect; }
    float GetRotationPivotX() const override;
    void CalcWaterAnchorPosAndWidth(float angle, float height, float limit, bool pourOut,
                                    float& pos, float& width, float& ellipseHeight) override;
    void GetMultipleRegion(float height, float limit, std::vector<float>& positions,
                           std::vector<float>& widths, std::vector<float>& heights) override;
    GamePlayMode GetPlayMode() const override;
    int GetBottleIndex() const override { return index_; }
    // The shape's own surface and reflection from the bottle module; the standard ones
    // where the shape has none.
    engine::Sprite GetSurfaceSprite() const override;
    engine::Sprite GetReflectionSprite() const override;

    // --- IGuideBottle
    bool CheckPourInFrom(const IGuideBottle& other) const override;
    engine::Vec2 GetMidWorldPos() const override;
    const BottleData* GuideData() const override { return data(); }
    void LockUpDown(bool on) override { upDownLocked = on; }

    std::unique_ptr<engine::Component> clone() const override { return nullptr; }

protected:
    void on_destroy() override;
    // Surfaces follow the tilt while the bottle pours.
    void late_update() override;

private:
    struct PourIn {
        bool complete = false;
        bool isWin = false;
    };

    // Runs `action` after `seconds` of game time unless the view was restarted meanwhile.
    void After(double seconds, std::function<void()> action);
    std::function<void()> Guard(std::function<void()> action);
    void KillOwnTweens();
    void EnsureLayerViews(int count);
    void EnsureCap(int bottleID);
    void ApplySkin(const BottleSpriteSet& sprites);
    void ApplySizeMetrics();
    void SetPivot(engine::Vec2 pivot);
    void SetupClickArea(float gap);
    void RefreshAdBottleLook();
    void BuildLayerGeometry();
    void SetLayers(int base, int border);
    void ApplyLayerColors(int count, bool updateCap);
    void DrawLayer(int slot, float bottom, float top);
    void ResetToIdle(int count, bool hard);
    void PlaySelectMove(bool on);
    void OnSelectMoveDone();
    // Surface wobbles (ctr_water_bottle_sway.cpp).
    float SwaySeconds() const;
    void PlayTopSurfaceSway();
    void PlayRisingSurfaceSway();
    // The surface of `toSlot` goes on with a wobble at the state `sway` had got to.
    void CopyTopSway(const std::tuple<float, float, bool>& sway, int toSlot);
    void SetBorderLight(bool on);
    void SetPourPivot(bool mirror);
    bool BeginPourOut(engine::Vec2 targetPos);
    bool BeginPourIn(int topIndexBefore, int colour);
    void PlayRise(bool first, int countAfter, double seconds);
    void OnRiseDone(int countAfter);
    void OnPourerBack(const PourIn& pour);
    void PlayCompleteAni(std::function<void()> done);
    void OnCompleteAniDone(const PourIn& pour);
    void OnTiltEnd(CtrWaterBottle& target, const PourData& pour,
                   std::function<void(float)> pourEndAction, MoveAction backEndAction);
    void ReleaseHeld();
    void Block(bool on);
    void EnableClickAfter(double seconds);
    void HidePouredLayers(int remaining, int changeCount);
    void ShowCap(bool on);
    BottleSize GeometrySize() const;
    // Plays the pour's sound on a lent source and keeps the source until the stream is back.
    void PlayPourSound(int maxCapacity, int changeCount);
    void ReleasePourSound();
    void ReleaseRisingEffect(bool fade);
    void EnsureQusMarks(int count);
    void FadeOutQusMarks();
    void FadeInQusMarks(int count);
    void ScaleQusMarks(float fraction);
    void ScaleWaterHeights(float fraction);
    void RefreshShining(bool show);
    void PlayBottleOnClip();
    void EnsureAdView();
    void ShowAdView();
    void HideAdView();
    void OnAdViewClick();
    void SetBackBorderAlpha(float alpha);
    void StopOpenAnims();
    void StopBottleClip();
    void EndBottleClips();
    void ResetForAddAni();
    void OnUndoCompleteDone();
    void SetupCoverMask();
    void ScaleCoverMask();
    void SortCoverMask(int border);
    void OnUncovered();
    void ReleaseFlow(CtrWaterFlow& flow);
    bool LayerShown(int slot) const;
    CtrWaterLayer* RisingLayer();

    WaterGamePlay* gamePlay_ = nullptr;
    WaterEffectPool* effectPool_ = nullptr;
    MoveAction onMovingStart_;
    MoveAction onMovingEnd_;
    WaterGame* game_ = nullptr;
    int index_ = -1;
    BottleShapeMetrics bottleSize;
    engine::Vec2 sizePivot{0.5f, 0.5f};
    std::vector<CtrWaterLayer> waterLayers;
    WaterBottleGeometry waterGeometry;
    std::vector<LayerAngles> geometryList;
    std::uint64_t generation_ = 0;
    bool clickEnabled_ = true;
    int completeAniRunning_ = 0;
    // Pour-in state.
    int risingLayerIndex = -1;
    float aniInitHeight = 0;
    float risingTargetHeight = 0;
    engine::Tween addGlowTween;
    engine::Sequence packSequence;
    engine::Handle<engine::Object> addGlowEffect_;
    std::string lastBottleOnClip_;
    bool winPending_ = false;
    int completionsPlayed_ = 0;
    int heldBlocks_ = 0;
    int heldAddAnims_ = 0;
    int heldWinCompletes_ = 0;
    engine::Handle<CtrWaterFlow> activeStream_;
    engine::Handle<CtrWaterRisingEffect> risingEffect_;
    engine::Handle<engine::AudioSource> pourSource_;
    // Pours per size class; each class alternates between its two sounds.
    int pourSoundCounts_[3] = {0, 0, 0};
};

}  // namespace game
