// The bottle view's pours: the source's move, tilt, stream and way back; the target's
// rise; the completion and the win check after the last pour.

#include <algorithm>
#include <tuple>

#include "engine/component_tweens.h"
#include "engine/engine.h"
#include "engine/timers.h"
#include "framework/debug_tool.h"
#include "play/ctr_water_bottle.h"
#include "play/ctr_water_bottle_cap.h"
#include "play/ctr_water_bottle_parts.h"
#include "play/ctr_water_flow.h"
#include "play/ctr_water_qus_mark.h"
#include "play/ctr_water_rising_effect.h"
#include "play/ctr_water_shining.h"
#include "play/water_effect_pool.h"
#include "play/water_game_play.h"
#include "play/water_hooks.h"
#include "puzzle/bottle_module.h"
#include "puzzle/puzzle_modules.h"
#include "puzzle/water_ani_const.h"

namespace game {

using bottle_view::kMaskFront;
using bottle_view::LoadBottleClip;

namespace {

// Counted from the start of PlayCompleteAni: the cap's sound comes at 0.6 s and the later
// vibrations at 0.6166667 s (0.7 s for effect kind 2) and 1.2 s, after the one given at once.
constexpr double kCapSoundSeconds = 0.6;
constexpr double kSecondVibrateSeconds = 0.6166667;
constexpr double kSecondVibrateKind2Seconds = 0.7;
constexpr const char* kBottleOnClip = "WaterBottleOn";
constexpr double kThirdVibrateSeconds = 1.2;
constexpr double kRisingFadeSeconds = 1.0;
// The surface starts to sway this long before its rise ends; a rise shorter than this sways from
// its start.
constexpr double kSwayLeadSeconds = 0.3;
// Wide enough to cover the bottle at any tilt (the mask cuts it).
constexpr float kPouringBodyWidth = 1200;

}  // namespace

// Called on the target, while the source does the moving. The win and completion flags are copied
// now, so an undo or another pour that changes the data before the source is back cannot change
// what this pour stood for. The PouringInFrom added here is taken off again in OnPourerBack.
void CtrWaterBottle::ReceivePour(CtrWaterBottle& source, const PourData& pour) {
    const BottleData* d = data();
    PourIn pin;
    pin.isWin = game_->IsWin;
    pin.complete = d && d->IsComplete();
    ++PouringInFrom;
    source.PourOutWaterAni(initAnchorPos, *this, pour, nullptr, nullptr,
                           Guard([this, pin] { OnPourerBack(pin); }));
}

// Readies the source for its pour and returns whether it tilts to the mirrored side. It stays
// unclickable from here until EnableClickAfter, which OnTiltEnd starts.
bool CtrWaterBottle::BeginPourOut(engine::Vec2 targetPos) {
    clickEnabled_ = false;
    RefreshClickable();
    enablePhysicsCalc = true;
    if (onMovingStart_)
        onMovingStart_();
    // A lift or way back still running would fight the pour's own tweens.
    auto& tweens = engine::Tweens::current();
    tweens.kill(rotationTrans);
    tweens.kill(rectTrans);
    AniState = WaterBottleAniState::Pouring;
    // A target left of the middle means mirrored. A target at x = 0 gives no side, so the source's
    // own place decides: one standing at x = 150 is mirrored, one at -150 is not.
    const bool mirror = targetPos.x != 0 ? targetPos.x < 0 : initAnchorPos.x > 0;
    SetPourPivot(mirror);
    for (CtrWaterLayer& layer : waterLayers)
        layer.SetBodySizeX(kPouringBodyWidth);
    // The source takes the band that begins at CurMaxLayer, and the counter then moves up one
    // band, so the next bottle to start a pour gets the band above this one.
    SetLayers(WaterGamePlay::CurMaxLayer, WaterGamePlay::CurMaxLayer + WaterGamePlay::kLayerBand);
    WaterGamePlay::CurMaxLayer += WaterGamePlay::kLayerBand;
    return mirror;
}

// Runs on the source. The data of both bottles already holds the finished pour, so the counts
// before it are worked back from pourCount. Target and source are set up first; then the move and
// a first tilt run side by side, the end of that tilt starts the stream and a second tilt, and
// OnTiltEnd sends the bottle back.
void CtrWaterBottle::PourOutWaterAni(engine::Vec2 targetPos, CtrWaterBottle& target,
                                     const PourData& pour, MoveAction pourStartAction,
                                     std::function<void(float)> pourEndAction,
                                     MoveAction backEndAction) {
    object().set_as_last_sibling();
    // With nothing rising, the target is drawn with the count it had before the pour, because its
    // data would already show the new water. While another pour is still rising in it, this redraw
    // would break that rise.
    if (target.risingLayerIndex < 0)
        target.ResetToIdle(pour.targetCountBefore, true);
    const BottleData* targetData = target.data();
    const int targetDataTotalCount = targetData ? targetData->TotalColorCount() : 0;
    // The first argument is the slot that was on top before the pour: a total of 5 after pouring 2
    // gives 5 - 2 - 1 = 2, and a bottle that was empty gives -1.
    const bool firstPouring =
        target.BeginPourIn(targetDataTotalCount - pour.pourCount - 1, pour.pourColor);
    const bool mirror = BeginPourOut(targetPos);
    ForceUpdataWaterPos();

    const BottleData* d = data();
    // Slots count from 0 at the bottom. A source that held 4 and pours 2 has 2 left in its data,
    // so n = 1 is the top that stays and k = 3 the top that leaves first. A source poured empty
    // has n = -1.
    const int n = (d ? d->TotalColorCount() : 0) - 1;
    const int k = std::min(n + pour.pourCount, static_cast<int>(geometryList.size()) - 1);
    // The first tilt stops at a0, where the surface of the leaving top reaches the mouth. The
    // second ends at over, the angle at which the staying top would start to flow, so none of that
    // layer is poured; with nothing left it is the bottom slot's own end angle.
    float a0 = k >= 0 ? geometryList[static_cast<std::size_t>(k)].thetaPourOutStart : 0;
    float over = n < 0 ? (geometryList.empty() ? 0 : geometryList[0].thetaPourOutOver)
                       : geometryList[static_cast<std::size_t>(n)].thetaPourOutStart;
    // The surface that reaches the mouth first shows its reflection.
    if (k >= 0 && k < static_cast<int>(waterLayers.size()))
        waterLayers[static_cast<std::size_t>(k)].SetReflectionSortingOrder();
    // The geometry's angles are used as they are for the mirrored side and negated for the other.
    if (!mirror) {
        a0 = -a0;
        over = -over;
    }
    FadeOutQusMarks();
    const double rotateTime = WaterAniConst::GetRotateTime(pour.pourCount);
    // The point to pour from: half the target's height above its position, plus a gap that grows
    // with the source's scale.
    const engine::Vec2 q =
        targetPos +
        engine::Vec2{0, target.Height_Rect * 0.5f + kAboveTargetUnits * bottleSize.SizeScale};
    const engine::Vec2 from = rectTrans->anchored_position();
    // The move and the first tilt share this time, so the water reaches the mouth just as the
    // bottle arrives over the target.
    const double moveTime = WaterAniConst::GetMoveDuration({from.x, from.y}, {q.x, q.y});

    engine::tween_anchored_position(*rectTrans, q, moveTime).set_ease(engine::Ease::OutSine);
    engine::Handle<CtrWaterBottle> targetHandle(target);
    // Compared again when the callbacks run: a target that still exists but has a new generation_
    // by then gets neither stream nor rise from this pour.
    const std::uint64_t targetGen = target.generation_;
    // The geometry's angles are radians and the tween takes degrees: an a0 of PI / 2 comes to half
    // of DEG_180.
    engine::tween_local_rotation(*rotationTrans, a0 / PI * DEG_180, moveTime)
        .set_ease(engine::Ease::InSine)
        .on_complete(Guard([this, targetHandle, targetGen, pour, over, rotateTime, firstPouring,
                            targetDataTotalCount, pourStartAction, pourEndAction, backEndAction] {
            CtrWaterBottle* t = targetHandle.get();
            if (!t || t->generation_ != targetGen)
                return;
            CtrWaterFlow& stream = effectPool_->GetFlow();
            // Kept so that OnTiltEnd can find the stream, retract it and give it back to the pool.
            activeStream_ = engine::Handle<CtrWaterFlow>(stream);
            stream.widthScale = bottleSize.SizeScale;
            stream.SetLayer(t->GetBorderLayer() - 2);
            stream.SetColor(WaterHooks::Colors().GetLightColor(pour.pourColor));
            const engine::Vec2 start = MouthWorldPos();
            engine::Vec2 end = t->WaterTopWorldPos();
            // A surface down at the bottom is met a little above it, where the water shows.
            const float worldScale = engine::Transform::of(object())
                                         ? engine::Transform::of(object())->lossy_scale().y
                                         : 1.0f;
            // The curved bottom's height plus the offset, brought to world units. With
            // bottom_start 20, scale 1, offset 10 and a world scale of 0.01, lift is 0.3: a
            // surface less than 0.3 above the inner bottom has the stream's end raised by 0.15.
            const float lift =
                (bottleSize.bottom_start * bottleSize.SizeScale + GetStreamLiftOffset()) *
                worldScale;
            if (end.y < t->GetInnerBottomWorldPos().y + lift)
                end.y += lift * 0.5f;
            stream.ShowWaterFlow(
                start, end,
                [targetHandle] {
                    // Looked up afresh at each call, so the stream's end can follow the surface
                    // while it rises; a target that is gone gives the zero point.
                    CtrWaterBottle* tt = targetHandle.get();
                    return tt ? tt->WaterTopWorldPos() : engine::Vec2{};
                },
                static_cast<float>(kStreamFallSeconds),
                [targetHandle, targetGen, firstPouring, targetDataTotalCount,
                 rotateTime](float fell) {
                    // The rise starts when the stream lands, so the time of the fall comes off its
                    // length. With rotateTime 0.8 and fell 0.2 it lasts 0.6 plus
                    // kExtraRisingSeconds, and so ends kExtraRisingSeconds after the tilt does.
                    CtrWaterBottle* tt = targetHandle.get();
                    if (tt && tt->generation_ == targetGen)
                        tt->PlayRise(firstPouring, targetDataTotalCount,
                                     kExtraRisingSeconds + rotateTime - fell);
                });
            const BottleData* own = data();
            PlayPourSound(own ? own->max_capacity : 0, pour.pourCount);
            // Starts together with the stream and goes on from a0 to over; its end is the end of
            // the pouring.
            engine::tween_local_rotation(*rotationTrans, over / PI * DEG_180, rotateTime)
                .set_ease(engine::Ease::OutSine)
                .on_complete(Guard([this, t, pour, pourEndAction, backEndAction] {
                    OnTiltEnd(*t, pour, pourEndAction, backEndAction);
                }));
            if (pourStartAction)
                pourStartAction();
        }));
}

// Winds up the pour on the source: the stream retracts, the poured slots are hidden, and the
// bottle moves and turns back within kBackSeconds. The retraction runs on its own time beside the
// way back.
void CtrWaterBottle::OnTiltEnd(CtrWaterBottle& /*target*/, const PourData& pour,
                               std::function<void(float)> pourEndAction, MoveAction backEndAction) {
    // The pour's sound source goes back with the stream.
    engine::Handle<engine::AudioSource> sound = pourSource_;
    // The local handle now holds the source alone. Were the member kept, the next pour's
    // ReleasePourSound would give the same source back a second time.
    pourSource_.reset();
    if (CtrWaterFlow* stream = activeStream_.get()) {
        // Cleared before the retraction, so a pour that starts meanwhile can store its own stream
        // here; the callback works with its own handle instead of the member.
        activeStream_.reset();
        engine::Handle<CtrWaterFlow> h(*stream);
        WaterEffectPool* pool = effectPool_;
        stream->Retract(static_cast<float>(kStreamRetractSeconds), [h, pool, sound] {
            if (engine::AudioSource* source = sound.get())
                WaterHooks::Audio().ReleaseAudioSource(*source);
            if (CtrWaterFlow* f = h.get()) {
                if (pool)
                    pool->ReleaseFlow(*f);
                else
                    f->Hide();
            }
        });
    } else if (engine::AudioSource* source = sound.get()) {
        // With no stream to wait for, the sound's source goes back at once.
        WaterHooks::Audio().ReleaseAudioSource(*source);
    }
    // Taken from the pour and not from the data, which may already hold a later move.
    const int remaining = pour.sourceCountBefore - pour.pourCount;
    HidePouredLayers(remaining, pour.pourCount);
    FadeInQusMarks(remaining);
    EnableClickAfter(kBackSeconds);
    // onMovingEnd_ runs before the back action. For a pour begun by ReceivePour that action is the
    // target's OnPourerBack, whose win check looks at the number of moving bottles.
    After(kBackSeconds, [this, backEndAction] {
        if (onMovingEnd_)
            onMovingEnd_();
        if (backEndAction)
            backEndAction();
    });
    if (pourEndAction)
        pourEndAction(static_cast<float>(kBackSeconds));
    AniState = WaterBottleAniState::Backing;
    engine::tween_anchored_position(*rectTrans, GetRealInitAnchorPos(), kBackSeconds)
        .set_ease(engine::Ease::InQuad);
    engine::tween_local_rotation(*rotationTrans, 0, kBackSeconds)
        .set_ease(engine::Ease::Linear)
        .on_complete(Guard([this] {
            // Water may already be running into this bottle while it comes back. A redraw from the
            // data would then cut that rise short, so it is left to OnRiseDone.
            if (PouringInCount == 0) {
                const BottleData* d = data();
                ResetToIdle(d ? d->TotalColorCount() : 0, false);
            }
        }));
}

// The counts are those of the pour: remaining 2 and changeCount 2 hide slots 2 and 3 and show the
// top surface of slot 1. Slots without a layer or a mark are skipped.
void CtrWaterBottle::HidePouredLayers(int remaining, int changeCount) {
    for (int i = remaining; i < remaining + changeCount; ++i) {
        if (i >= 0 && i < static_cast<int>(waterLayers.size()))
            waterLayers[static_cast<std::size_t>(i)].HideAll();
        if (i >= 0 && i < static_cast<int>(qusMarks.size()))
            qusMarks[static_cast<std::size_t>(i)]->SetShown(false);
    }
    // A bottle poured empty has no surface left to show.
    if (remaining >= 1 && remaining - 1 < static_cast<int>(waterLayers.size()))
        waterLayers[static_cast<std::size_t>(remaining - 1)].SetTopVisible(true);
}

void CtrWaterBottle::FadeOutQusMarks() {
    for (CtrWaterQusMark* mark : qusMarks)
        mark->FadeOut(CtrWaterQusMark::kFadeOutSeconds);
}

// Only marks still shown over hidden water are seen coming back.
void CtrWaterBottle::FadeInQusMarks(int count) {
    for (int i = 0; i < count && i < static_cast<int>(qusMarks.size()); ++i)
        qusMarks[static_cast<std::size_t>(i)]->FadeIn(CtrWaterQusMark::kFadeInSeconds);
}

// Small, middle and large pours by the bottle's size, each class alternating its two sounds.
void CtrWaterBottle::PlayPourSound(int maxCapacity, int changeCount) {
    // The class limits depend on the bottle: pouring 3 is the middle class when the capacity is
    // above 4, but the large one when it is 4 or less.
    int sizeClass = 0;
    if (maxCapacity > 4)
        sizeClass = changeCount < 3 ? 0 : (changeCount <= 5 ? 1 : 2);
    else
        sizeClass = changeCount < 2 ? 0 : (changeCount == 2 ? 1 : 2);
    // Each class keeps its own count, so the middle class plays sounds 2, 3, 2, 3 whatever the
    // other classes play in between.
    const int alternate = pourSoundCounts_[sizeClass]++ % 2;
    // The view holds one lent source at a time, so an earlier one goes back before another is
    // asked for.
    ReleasePourSound();
    IGameAudio& audio = WaterHooks::Audio();
    engine::AudioSource* source = audio.GetAudioSource();
    // Without a free source the pour just goes on silently.
    if (!source)
        return;
    pourSource_ = engine::Handle<engine::AudioSource>(*source);
    audio.PlaySound(GameSounds::PourShort(sizeClass * 2 + alternate), *source);
}

// A lent source the view still holds goes back (the pour will not end normally).
void CtrWaterBottle::ReleasePourSound() {
    // The member is cleared in either case; a source that no longer exists is not handed back.
    engine::AudioSource* source = pourSource_.get();
    pourSource_.reset();
    if (source)
        WaterHooks::Audio().ReleaseAudioSource(*source);
}

void CtrWaterBottle::EnableClickAfter(double seconds) {
    // Clicks count again 0.045 s before the given time, so a tap at the very end of the way back
    // is already taken.
    After(seconds - 0.045, [this] {
        clickEnabled_ = true;
        RefreshClickable();
    });
}

// Returns true for the first of several overlapping pours. Only that one picks the rising slot,
// the start height and the effect; the later ones add to PouringInCount and join the rise.
// OnRiseDone takes each one off again.
bool CtrWaterBottle::BeginPourIn(int topIndexBefore, int colour) {
    const bool first = PouringInCount == 0;
    ++PouringInCount;
    if (first && !waterLayers.empty()) {
        const int i = std::min(topIndexBefore, static_cast<int>(waterLayers.size()) - 1);
        // In the bottom slot the water starts below height 0, at the foot of the curved bottom:
        // bottom_start 20 at scale 1.5 gives -30.
        if (i <= 0)
            aniInitHeight = -bottleSize.bottom_start * bottleSize.SizeScale;
        if (i < 0) {
            // An empty bottle has nothing drawn in slot 0, so the slot gets the colour here, with
            // its surface, body and bottom all laid at the start height.
            CtrWaterLayer& layer = waterLayers[0];
            layer.SetColorId(colour);
            layer.ShowAll();
            layer.SetTopHeightAndWidth(0, aniInitHeight, 1, false);
            layer.SetBodySizeY(bottleSize.bottom_start * bottleSize.SizeScale);
            layer.SetBodyHeightAndWidth(0, aniInitHeight);
            layer.SetBottomHeightAndWidth(0, aniInitHeight, 1);
            risingLayerIndex = 0;
        } else if (i == 0) {
            risingLayerIndex = 0;
        } else {
            // The former top slot itself grows, measured from its lower edge: for i = 2 that is
            // the height of slot 1.
            aniInitHeight = waterLayers[static_cast<std::size_t>(i - 1)].Init_WaterHeight();
            risingLayerIndex = i;
        }
        CtrWaterLayer& rising = waterLayers[static_cast<std::size_t>(risingLayerIndex)];
        rising.SetTopVisible(true);
        if (effectPool_) {
            CtrWaterRisingEffect& effect = isSpecialShapeBottle()
                                               ? effectPool_->GetBigRisingEffect()
                                               : effectPool_->GetSmallRisingEffect();
            // Held until the last overlapping pour has risen, when OnRiseDone releases it.
            risingEffect_ = engine::Handle<CtrWaterRisingEffect>(effect);
            effect.SetParent(object());
            effect.SetBaseScale(bottleSize.SizeScale);
            effect.SetColor(colour);
            effect.SetSortingOrders(GetBorderLayer() - 2, baseLayer + kMaskFront);
            // The effect starts on the surface with a mask of zero size; PlayRise shows it once
            // the stream has landed.
            effect.SetWorldPos(rising.GetTopWorldPos());
            effect.SetMaskScale({0, 0, 0});
            effect.ChangeWaterWaveMaskSprite(GetSurfaceSprite());
        }
    }
    if (CtrWaterLayer* rising = RisingLayer())
        rising->SetReflectionSortingOrder();
    return first;
}

// Called when a stream lands. The seconds given may be negative after a long fall and count as 0
// then.
void CtrWaterBottle::PlayRise(bool first, int countAfter, double seconds) {
    CtrWaterLayer* rising = RisingLayer();
    if (!rising)
        return;
    // The highest target wins. If pours that bring the bottle to 3 and to 4 overlap and the first
    // one lands last, the surface still goes to the height of slot 3 and does not sink back to
    // slot 2.
    if (countAfter >= 1 && countAfter <= static_cast<int>(waterLayers.size()))
        risingTargetHeight =
            std::max(risingTargetHeight,
                     waterLayers[static_cast<std::size_t>(countAfter - 1)].Init_WaterHeight());
    CtrWaterRisingEffect* effect = risingEffect_.get();
    // A pour that joins finds the effect already playing and must not restart it.
    if (first && effect) {
        effect->Show(true);
        effect->PlayAni();
    }
    const float s = static_cast<float>(std::max(seconds, 0.0));
    After(std::max(seconds - kSwayLeadSeconds, 0.0), [this] { PlayRisingSurfaceSway(); });
    // A rise already running ends at once (its done runs) and this one takes over from
    // where the surface is.
    rising->TweenRise(effect, aniInitHeight, risingTargetHeight, s,
                      Guard([this, countAfter] { OnRiseDone(countAfter); }));
}

// Runs once for each rise, also for one ended early by the next. While other pours are still on
// their way it only counts down; the last one clears up and redraws the bottle.
void CtrWaterBottle::OnRiseDone(int countAfter) {
    if (PouringInCount > 0)
        --PouringInCount;
    if (PouringInCount > 0)
        return;
    // PlayRise takes the larger of the old and new target, so a value left here would push a
    // later, lower rise too high.
    risingTargetHeight = 0;
    ReleaseRisingEffect(true);
    const int risen = risingLayerIndex;
    // Read before the redraw hides the risen surface.
    const bool swaying = RisingLayer() && RisingLayer()->IsTopWobbling();
    const std::tuple<float, float, bool> sway =
        RisingLayer() ? RisingLayer()->GetTopAnimState() : std::tuple<float, float, bool>{};
    // A value below 0 means nothing is rising, which is what PourOutWaterAni tests before it
    // resets a target.
    risingLayerIndex = -1;
    // Drawn from the data, which holds every pour that ran in, whichever landed last.
    const BottleData* d = data();
    const int count = d ? d->TotalColorCount() : countAfter;
    ApplyLayerColors(count, false);
    ForceUpdataWaterPos();
    // The risen slot need not be the new top: slot 0 raised from one unit to three is drawn as
    // slots 0 to 2 afterwards, so the wobble moves from slot 0 to slot 2.
    const int topSlot = count - 1;
    // The new top surface takes over the wobble where the risen one has got to.
    if (topSlot != risen && swaying)
        CopyTopSway(sway, topSlot);
    UpdateLayerBorders();
}

void CtrWaterBottle::OnPourerBack(const PourIn& pour) {
    if (PouringInFrom > 0)
        --PouringInFrom;
    const BottleData* d = data();
    // Only the pour that completed the bottle starts its completion; the end step of
    // another pour into it leaves a running completion alone. A completion still running
    // from before an undo does not stand in for this one: the undo took its cap off.
    if (pour.complete && d && d->IsComplete()) {
        if (pour.isWin) {
            // A winning completion keeps the block and a share of the common count until
            // OnCompleteAniDone. heldWinCompletes_ records how many of those shares belong to this
            // bottle.
            Block(true);
            ++PouringAndPlayCompleteCount;
            ++heldWinCompletes_;
        }
        ++completeAniRunning_;
        PlayCompleteAni(Guard([this, pour] { OnCompleteAniDone(pour); }));
    }
    // Done after every pour, with or without a completion, since the last bottle to come back has
    // to report the win or the dead end.
    CheckUIWin();
}

void CtrWaterBottle::OnCompleteAniDone(const PourIn& pour) {
    if (completeAniRunning_ > 0)
        --completeAniRunning_;
    if (pour.isWin) {
        Block(false);
        // The common count goes down only while this bottle still holds a share, and not below 0.
        if (heldWinCompletes_ > 0) {
            --heldWinCompletes_;
            PouringAndPlayCompleteCount = std::max(0, PouringAndPlayCompleteCount - 1);
        }
    }
    // Read again at the end of the animation: a bottle that an undo has opened meanwhile is not
    // collected.
    const BottleData* d = data();
    if (d && d->IsComplete() && game_->IsPlayModeGroupA())
        gamePlay_->TryCollect(d->index, d->TopColor());
}

// Starts the cap, the sounds, the vibrations, the shine and the burst side by side. Only the burst
// carries done, so the caller's clean-up waits for that and not for the cap.
void CtrWaterBottle::PlayCompleteAni(std::function<void()> done) {
    ++completionsPlayed_;
    const BottleData* d = data();
    const int top = d ? d->TopColor() : 0;
    IWaterColors& colors = WaterHooks::Colors();
    const engine::Color light = colors.GetLightColor(top);
    const engine::Color water = colors.GetColor(top);
    const engine::Vec2 capPos = bottleCap->GetInitAnchorPos();
    bottleCap->SetCapImageVisible(true);
    // Counted down again when the cap's animation ends, and the layer borders are brought up to
    // date with it.
    WaterGamePlay::SetCurMovingCountEffect(WaterGamePlay::CurMovingCountEffect + 1);
    WaterGamePlay::CurMaxLayerEffect += WaterGamePlay::kLayerBand;
    PlayBottleOnClip();
    IGameAudio& audio = WaterHooks::Audio();
    After(kCapSoundSeconds, [] { WaterHooks::Audio().PlaySound(GameSounds::CapAppear()); });
    audio.Vibrate(VibrateStrength::Medium);
    bottleCap->PlayCapAnim(
        light, Guard([this] {
            WaterGamePlay::SetCurMovingCountEffect(WaterGamePlay::CurMovingCountEffect - 1);
            UpdateLayerBorders();
        }));
    const double second = PuzzleModules::Bottle().GetEffectKind(bottleSize.bottleID) == 2
                              ? kSecondVibrateKind2Seconds
                              : kSecondVibrateSeconds;
    for (double at : {second, kThirdVibrateSeconds})
        After(at, [] { WaterHooks::Audio().Vibrate(VibrateStrength::Medium); });
    audio.PlaySound(GameSounds::TubeComplete());
    if (d && !d->colorList.empty())
        waterShining->SetColor(d->colorList[0]);
    waterShining->Show(true);
    // A kind without a measured burst width takes the frame's width.
    const engine::Vec2 burst{bottleSize.completeEffectWidth != 0
                                 ? static_cast<float>(bottleSize.completeEffectWidth)
                                 : bottleSize.borderSize.x,
                             bottleSize.borderSize.y};
    gamePlay_->PlaySingleCompleteEffect(light, water, bottleSize.SizeScale, d ? d->capacity : 0,
                                        *rectTrans, capPos, burst, std::move(done));
}

// "WaterBottleOn" and the skin's effect id; a clip the bottle lacks is loaded once.
void CtrWaterBottle::PlayBottleOnClip() {
    // An effect id of 3 gives "WaterBottleOn3".
    const std::string name =
        kBottleOnClip + std::to_string(PuzzleModules::Bottle().GetEffectId(bottleSize.bottleID));
    if (!bottleOpenAni->clip(name)) {
        if (auto clip = LoadBottleClip(name))
            bottleOpenAni->add_clip(std::move(clip), name);
    }
    // Asked a second time because the load may have failed. Then only this clip is left out; the
    // rest of the completion still plays.
    if (!bottleOpenAni->clip(name)) {
        DebugTool::LogError(DebugTag::GamePlay, "Error in PlaySingleCompleteAni:" + name);
        return;
    }
    lastBottleOnClip_ = name;
    bottleOpenAni->set_default_clip(name);
    bottleOpenAni->stop();
    bottleOpenAni->play(name);
}

// Does nothing while any bottle is moving, so of several pours under way the last to end makes the
// check. A won game is handed over once, guarded by winPending_; otherwise a dead end is looked
// for.
void CtrWaterBottle::CheckUIWin() {
    if (WaterGamePlay::CurMovingCount != 0 || !game_)
        return;
    if (game_->IsWin) {
        if (winPending_)
            return;
        if (game_->IsPlayModeGroupA()) {
            // The controller lifts the block when it hands the win over after the bags.
            winPending_ = true;
            gamePlay_->BlockForDeliverWin(*this);
            return;
        }
        winPending_ = true;
        // Input stays blocked for the wait, and the block is lifted just before the win is handed
        // over.
        Block(true);
        After(kWinHandOverSeconds, [this] {
            Block(false);
            gamePlay_->OnGameWinUI();
        });
        return;
    }
    if (game_->GetOrComputeDeadEndFlag(false))
        gamePlay_->ShowDeadState();
}

}  // namespace game
