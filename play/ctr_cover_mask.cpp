/*
 * Shows, counts down and opens the cover of a bottle that deliveries uncover. Setup binds the
 * parts, picks the bag or cloth look from the target colour and fills maskSkeletons and
 * numberSprites; sorting, counting and opening work from these, so it has to run first. CountDown
 * lowers the shown number and plays its animation. At zero, a routine watching that animation's
 * track time calls PlayOpen, which starts the opening clip, runs the caller's action and hides the
 * cover when the clip ends. The callbacks hold handles, because the cover can be destroyed while
 * an animation still runs.
 */
#include "play/ctr_cover_mask.h"

#include <algorithm>

#include "engine/animation.h"
#include "engine/engine.h"
#include "engine/handle.h"
#include "engine/object.h"
#include "engine/rig.h"
#include "engine/skeleton_animation.h"
#include "engine/sprite_renderer.h"
#include "engine/timers.h"
#include "engine/transform.h"
#include "framework/debug_tool.h"
#include "framework/ui_utils.h"
#include "play/play_assets.h"
#include "play/water_hooks.h"
#include "puzzle/bottle_data.h"

namespace game {

namespace {

// Accepts null. The test reads the object's own flag, so a hidden parent makes no difference to
// it.
void SetActive(engine::Object* o, bool on) {
    if (o && o->active_self() != on)
        o->set_active(on);
}

// Switches the whole object that holds the component, so everything else on that object goes with
// it.
template <typename T>
void SetActive(T* component, bool on) {
    if (component)
        SetActive(&component->object(), on);
}

engine::SkeletonAnimation* Skeleton(engine::Object& root, std::string_view path) {
    engine::Object* o = root.find(path);
    if (!o)
        return nullptr;
    // The rig is applied here as well as in SkeletonRig's awake, so the skeleton has its data
    // before valid() is asked, whichever of the two comes first.
    if (auto* rig = o->get_component<SkeletonRig>())
        rig->Apply();
    auto* skeleton = o->get_component<engine::SkeletonAnimation>();
    return skeleton && skeleton->valid() ? skeleton : nullptr;
}

// Calls `trigger` once the entry has played `seconds`; ends without it when the entry no
// longer plays on the skeleton's track (replaced, cleared or the skeleton gone).
engine::Routine WaitForTrackTime(engine::Handle<engine::SkeletonAnimation> skeleton,
                                 std::weak_ptr<engine::TrackEntry> entry, float seconds,
                                 std::function<void()> trigger) {
    for (;;) {
        std::shared_ptr<engine::TrackEntry> e = entry.lock();
        engine::SkeletonAnimation* s = skeleton.get();
        if (!e || !s || !s->state() || s->state()->current(0) != e)
            co_return;
        // Polled once a frame, so the trigger comes on the first frame at or past the mark: for
        // 0.2 s that may be 0.21 s.
        if (e->track_time() >= seconds) {
            trigger();
            co_return;
        }
        co_await engine::next_frame();
    }
}

}  // namespace

bool SkeletonRig::Apply() {
    auto* skeleton = object().get_component<engine::SkeletonAnimation>();
    if (!skeleton)
        return false;
    // Data already present wins, so repeated calls load nothing more.
    if (skeleton->data())
        return true;
    // Splits at the last colon: "a:b:c" gives bundle "a:b" and asset "c". A missing colon or an
    // empty half is rejected.
    const std::size_t colon = rig.rfind(':');
    if (colon == std::string::npos || colon == 0 || colon + 1 == rig.size()) {
        DebugTool::LogError(DebugTag::GamePlay, "rig is not bundle:asset: " + rig);
        return false;
    }
    std::shared_ptr<const engine::RigData> data =
        PlayAssets::LoadRig(rig.substr(0, colon), rig.substr(colon + 1));
    if (!data)
        return false;
    skeleton->set_data(std::move(data));
    return true;
}

// Every call looks all the parts up again. A missing one is logged but the rest stay bound, which
// is why the other methods test each pointer before using it.
bool CtrCoverMask::BindParts() {
    engine::Object& root = object();
    logoAnim = root.get_component<engine::Animation>();
    logoGO = root.find("LogoGroup");
    logo = root.find_component<engine::SpriteRenderer>("Logo");
    logoMask = root.find_component<engine::SpriteRenderer>("LogoGroup/LogoMask");
    numberSpriteRenderer = root.find_component<engine::SpriteRenderer>("Number");
    numberSkeleton = Skeleton(root, "NumberSkeleton");
    fudaiFrontSkeleton = Skeleton(root, "BagFront");
    fudaiBackSkeleton = Skeleton(root, "BagBack");
    mabuSkeleton = Skeleton(root, "Cloth");
    const bool whole = logoAnim && logoGO && logo && logoMask && numberSpriteRenderer &&
                       numberSkeleton && fudaiFrontSkeleton && fudaiBackSkeleton && mabuSkeleton;
    if (!whole)
        DebugTool::LogError(DebugTag::GamePlay, "CoverMask parts missing");
    return whole;
}

void CtrCoverMask::Setup(const BottleData& data) {
    BindParts();
    uncoverNumberView = data.uncoverRemainingCount;
    // A target of -1 means no particular colour and selects the bag. Any other value selects the
    // cloth and is looked up below as the tint of logoMask.
    isFuDai = data.uncoverTargetColor == -1;
    SetActive(logoGO, !isFuDai);
    SetActive(mabuSkeleton, !isFuDai);
    SetActive(logoMask, !isFuDai);
    SetActive(fudaiFrontSkeleton, isFuDai);
    SetActive(fudaiBackSkeleton, isFuDai);
    // Emptied first so that a second Setup does not add to the old layers. For a bag the front
    // goes in before the back, and SetSortingOrder relies on that order.
    maskSkeletons.clear();
    if (isFuDai) {
        for (engine::SkeletonAnimation* s : {fudaiFrontSkeleton, fudaiBackSkeleton})
            if (s)
                maskSkeletons.push_back(s);
        numberSprites = fudaiNumberSprites;
        if (logo)
            logo->set_sprite(bagLogo);
    } else {
        if (mabuSkeleton)
            maskSkeletons.push_back(mabuSkeleton);
        numberSprites = mabuNumberSprites;
        if (logoMask)
            logoMask->set_color(WaterHooks::Colors().GetColor(data.uncoverTargetColor));
        if (logo)
            logo->set_sprite(clothLogo);
    }
    numberRenderer = numberSkeleton;
    if (numberSkeleton) {
        // The skin is chosen before initialize, so the skeleton starts with the digits that match
        // the cover.
        numberSkeleton->set_initial_skin(isFuDai ? kBagNumberSkin : kClothNumberSkin);
        numberSkeleton->initialize();
    }
    ShowNumberSprite(uncoverNumberView);
}

// The list begins with the picture for 1, so number 3 takes index 2. Zero has no picture and
// counts as an error.
void CtrCoverMask::ShowNumberSprite(int number) {
    if (number <= 0 || number > static_cast<int>(numberSprites.size())) {
        DebugTool::LogError(DebugTag::GamePlay, "uncoverNumberView Error");
        return;
    }
    if (numberSpriteRenderer)
        numberSpriteRenderer->set_sprite(numberSprites[static_cast<std::size_t>(number - 1)]);
}

// With base 10 the front layer and logoMask get 10, the logo 11 and the number 12, so each lies
// over the one before. A second skeleton exists only for a bag; it ignores base, which lets the
// bottle stand between the two layers.
void CtrCoverMask::SetSortingOrder(int base) {
    if (!maskSkeletons.empty())
        maskSkeletons[0]->set_sorting_order(base);
    if (maskSkeletons.size() > 1)
        maskSkeletons[1]->set_sorting_order(kBackLayerOrder);
    if (logoMask)
        logoMask->set_sorting_order(base);
    if (logo)
        logo->set_sorting_order(base + 1);
    if (numberRenderer)
        numberRenderer->set_sorting_order(base + 2);
    if (numberSpriteRenderer)
        numberSpriteRenderer->set_sorting_order(base + 2);
}

void CtrCoverMask::SetScale(float scale) {
    if (auto* t = engine::Transform::of(object()))
        t->set_local_scale({scale, scale, scale});
}

void CtrCoverMask::Show(bool on) {
    SetActive(&object(), on);
}

// Reads the cover's own flag, so a cover under a hidden parent still counts as active.
bool CtrCoverMask::IsActive() const {
    return object().active_self() && !object().is_destroyed();
}

void CtrCoverMask::DestroySelf() {
    StopLogoAni();
    object().destroy();
}

void CtrCoverMask::CountDown(Action uncoverAct) {
    if (uncoverNumberView <= 0 || !numberSkeleton)
        return;
    // The moving digits and the still picture take turns. The skeleton must be active before its
    // animation starts, because PlaySkeletonAnim starts the trigger routine only on an active
    // object.
    SetActive(numberSkeleton, true);
    SetActive(numberSpriteRenderer, false);
    // The count drops before anything plays, so the callbacks see the new value while the
    // animation is named after the old one. From 2, this call plays "Out_2" and leaves 1; the next
    // plays "Out_1", leaves 0 and opens the cover.
    const int n = uncoverNumberView;
    uncoverNumberView = n - 1;
    engine::Handle<CtrCoverMask> self(*this);
    auto start = [self] {
        if (!self || self->uncoverNumberView != 0)
            return;
        engine::Engine::current().timers().after_frames(
            self->object(), 1, [] { WaterHooks::Audio().PlaySound(GameSounds::UncoverChecked()); });
    };
    // Back to the still picture while deliveries remain. At zero both stay hidden, since there is
    // no picture for 0.
    auto complete = [self] {
        if (!self)
            return;
        SetActive(self->numberSkeleton, false);
        if (self->uncoverNumberView > 0) {
            SetActive(self->numberSpriteRenderer, true);
            self->ShowNumberSprite(self->uncoverNumberView);
        }
    };
    // Handed over on every step, but it acts only when the count is zero at the moment it fires.
    auto trigger = [self, uncoverAct = std::move(uncoverAct)] {
        if (self && self->uncoverNumberView == 0 && self->object().active_in_hierarchy())
            self->PlayOpen(uncoverAct);
    };
    PlaySkeletonAnim(*numberSkeleton, kCountAnimPrefix + std::to_string(n), start, complete,
                     trigger, kOpenTriggerSeconds);
    if (uncoverNumberView == 0)
        PlayLogoAni();
}

void CtrCoverMask::PlaySkeletonAnim(engine::SkeletonAnimation& skeleton, const std::string& name,
                                    Action start, Action complete, Action trigger,
                                    float triggerTime) {
    engine::RigAnimationState* state = skeleton.state();
    if (!state || !skeleton.skeleton())
        return;
    // Without clearing the track and returning to the setup pose, whatever the last animation
    // changed could show through in the new one.
    state->clear_tracks();
    skeleton.skeleton()->set_to_setup_pose();
    std::shared_ptr<engine::TrackEntry> entry = state->set_animation(0, name, false);
    if (start)
        start();
    if (!entry) {
        // No such animation (logged by the rig): the step still ends, and a cover at zero
        // still opens, rather than waiting for an end that never comes.
        if (complete)
            complete();
        if (trigger)
            trigger();
        return;
    }
    if (complete)
        entry->on_complete(std::move(complete));
    // The routine runs on the skeleton's own object and stops by itself if another entry takes the
    // track. A negative trigger time counts as 0.
    if (trigger && skeleton.object().active_in_hierarchy())
        skeleton.object().start_routine(WaitForTrackTime(
            engine::Handle(skeleton), entry, std::max(triggerTime, 0.0f), std::move(trigger)));
}

void CtrCoverMask::PlayOpen(Action uncoverAct) {
    engine::Engine::current().timers().after_seconds(object(), kOpenSoundDelay, [] {
        WaterHooks::Audio().PlaySound(GameSounds::UncoverSound());
    });
    engine::Handle<CtrCoverMask> self(*this);
    // Both layers of a bag get the same callback: the first to end hides the whole cover, and a
    // second Hide finds it hidden already and changes nothing.
    for (engine::SkeletonAnimation* skeleton : maskSkeletons)
        PlaySkeletonAnim(
            *skeleton, kOpenAnim, nullptr,
            [self] {
                if (self)
                    self->Hide();
            },
            nullptr, 0);
    // Runs as the opening clip starts, not when it ends, so the caller goes on while the cover is
    // still moving.
    if (uncoverAct)
        uncoverAct();
}

void CtrCoverMask::PlayLogoAni() {
    // Stopping first keeps at most one logo routine alive and makes the clip start over.
    StopLogoAni();
    if (object().active_in_hierarchy())
        logoRoutine = object().start_routine(LogoAniRoutine());
}

void CtrCoverMask::StopLogoAni() {
    if (logoAnim && logoAnim->is_playing())
        logoAnim->stop();
    logoRoutine.stop();
    logoRoutine = engine::RoutineHandle();
}

engine::Routine CtrCoverMask::LogoAniRoutine() {
    if (!logoAnim || !logoAnim->clip(kLogoClip)) {
        DebugTool::LogError(DebugTag::GamePlay, "PlayLogoAni Fail:Logo");
        co_return;
    }
    const float length = UIUtils::PlayClip(*logoAnim, kLogoClip);
    // The wait does no work of its own; it keeps logoRoutine running for as long as the clip
    // lasts.
    co_await engine::wait_seconds(length);
}

}  // namespace game
