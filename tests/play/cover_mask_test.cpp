// Covered bottles of a deliver level on a board driven on the fixed-step clock: the cover's
// layouts, its count-down to opening, the uncover effect and when the bottle takes presses
// again. Templates, rigs and clips come from the package's bundle files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bundles/bundle_system.h"
#include "engine/animation.h"
#include "engine/bundle_file.h"
#include "engine/engine.h"
#include "engine/object.h"
#include "engine/rig.h"
#include "engine/skeleton_animation.h"
#include "engine/sprite_renderer.h"
#include "engine/transform.h"
#include "engine/tween.h"
#include "framework/input_manager.h"
#include "play/bottle_look.h"
#include "play/core_play_services.h"
#include "play/ctr_cover_mask.h"
#include "play/ctr_uncover_effect.h"
#include "play/ctr_water_bottle.h"
#include "play/play_assets.h"
#include "play/play_components.h"
#include "play/water_game_play.h"
#include "play/water_hooks.h"
#include "puzzle/puzzle_modules.h"
#include "support/board_views.h"
#include "support/captured_log.h"
#include "support/package_dir.h"
#include "support/package_sprites.h"
#include "support/recording_audio.h"

namespace {

using game::BottleData;
using game::CtrCoverMask;
using game::CtrWaterBottle;
using game::WaterGamePlay;

const std::string kCheckedSound = "Assets/AssetBundles/Local/sound/deliver/uncover_checked.ogg";
const std::string kOpenSound = "Assets/AssetBundles/Local/sound/deliver/uncover_sound.ogg";

class CoverMaskTest : public testing_support::BoardViewsTest {
protected:
    void SetUp() override {
        game::WaterHooks::SetAudio(std::make_unique<testing_support::RecordingAudio>(sounds_));
        BoardViewsTest::SetUp();
        game_.PlayMode = game::GamePlayMode::Deliver_1;
    }
    void TearDown() override {
        game::WaterHooks::SetAudio(nullptr);
        BoardViewsTest::TearDown();
    }

    // A bottle of 4 units; `count` > 0 covers it until that many deliveries of `target`
    // (-1: of any colour).
    static BottleData Bottle(int index, std::vector<int> colors, int count = 0, int target = -1) {
        BottleData b(index, 0, 4, 4, colors, false, {}, -1, false);
        b.uncoverRemainingCount = count;
        b.uncoverTargetColor = target;
        return b;
    }
    // What the model does when a bag takes a bottle: the matching covers count one lower.
    void Deliver(int colour) {
        for (BottleData& b : game_.Bottles)
            if (b.uncoverRemainingCount > 0 &&
                (b.uncoverTargetColor == -1 || b.uncoverTargetColor == colour))
                --b.uncoverRemainingCount;
        play_->UncoverForColor(colour);
    }
    CtrCoverMask* Cover(int i) { return View(i).ctrCoverMask.get(); }
    bool Clickable(int i) { return View(i).clickAera->raycast_target(); }
    int Played(const std::string& sound) const {
        return static_cast<int>(std::count(sounds_.begin(), sounds_.end(), sound));
    }
    static std::string Playing(engine::SkeletonAnimation* s) {
        if (!s || !s->object().active_in_hierarchy())
            return "";
        engine::RigAnimationState* state = s->state();
        std::shared_ptr<engine::TrackEntry> e = state ? state->current(0) : nullptr;
        return e && !e->is_complete() ? e->animation_name() : "";
    }
    static bool Shown(const engine::Component* c) { return c && c->object().active_self(); }

    std::vector<std::string> sounds_;
};

// A bag cover of 2: each delivery of any colour plays the number's count-down; the second
// reaches 0: Out_1, the checked sound on the next frame, the logo clip, and 0.2 s into Out_1
// the bag plays Out, the bottle shakes and takes presses at once, and after Out the cover is
// gone. The number picture never comes back once the count is 0.
TEST_F(CoverMaskTest, BagCoverCountsDownForAnyColourAndOpensAtZero) {
    Start({Bottle(0, {1, 2}, 2, -1), Bottle(1, {})});
    CtrCoverMask* cover = Cover(0);
    ASSERT_NE(cover, nullptr);
    EXPECT_EQ(Cover(1), nullptr);
    EXPECT_TRUE(cover->isFuDai);
    EXPECT_EQ(cover->numberSpriteRenderer->sprite().name, "num_bag_2.png");
    EXPECT_FALSE(Clickable(0));
    EXPECT_TRUE(Clickable(1));

    Deliver(3);
    EXPECT_EQ(cover->uncoverNumberView, 1);
    EXPECT_EQ(Playing(cover->numberSkeleton), "Out_2");
    EXPECT_FALSE(Shown(cover->numberSpriteRenderer));
    Wait(0.6);
    EXPECT_EQ(Playing(cover->numberSkeleton), "");
    EXPECT_TRUE(Shown(cover->numberSpriteRenderer));
    EXPECT_EQ(cover->numberSpriteRenderer->sprite().name, "num_bag_1.png");
    EXPECT_EQ(Played(kCheckedSound), 0);
    EXPECT_TRUE(cover->IsActive());
    EXPECT_FALSE(Clickable(0));

    Deliver(5);
    EXPECT_EQ(cover->uncoverNumberView, 0);
    EXPECT_EQ(Playing(cover->numberSkeleton), "Out_1");
    EXPECT_TRUE(cover->logoAnim->is_playing(CtrCoverMask::kLogoClip));
    EXPECT_EQ(Played(kCheckedSound), 0);
    Frames(2);
    EXPECT_EQ(Played(kCheckedSound), 1);
    Wait(0.1);
    // Not yet 0.2 s into Out_1.
    EXPECT_EQ(Playing(cover->fudaiFrontSkeleton), "");
    EXPECT_FALSE(Clickable(0));
    Wait(0.12);
    EXPECT_EQ(Playing(cover->fudaiFrontSkeleton), CtrCoverMask::kOpenAnim);
    EXPECT_EQ(Playing(cover->fudaiBackSkeleton), CtrCoverMask::kOpenAnim);
    EXPECT_TRUE(Clickable(0));
    EXPECT_TRUE(View(0).bottleOpenAni->is_playing("WaterBottle_Shake"));
    // A bag needs no uncover effect.
    EXPECT_EQ(play_->UncoverEffectsMade(), 0);
    EXPECT_EQ(Played(kOpenSound), 0);
    bool numberBack = false;
    for (int f = 0; f < 60; ++f) {
        Frames(1);
        numberBack = numberBack || Shown(cover->numberSpriteRenderer);
    }
    EXPECT_FALSE(numberBack);
    EXPECT_EQ(Played(kOpenSound), 1);
    EXPECT_FALSE(cover->IsActive());
}

// A cloth cover shows the cloth layout with its plate tinted in the colour it waits for,
// counts only for that colour, and hands the bottle back after the 1.5 s uncover effect,
// whose object goes back to the pool and serves the next cover.
TEST_F(CoverMaskTest, ClothCoverIsTintedCountsOnlyItsColourAndOpensAfterTheEffect) {
    Start({Bottle(0, {1}, 1, 2), Bottle(1, {3}, 1, 2)});
    CtrCoverMask* cover = Cover(0);
    ASSERT_NE(cover, nullptr);
    EXPECT_FALSE(cover->isFuDai);
    EXPECT_TRUE(cover->logoGO->active_self());
    EXPECT_TRUE(Shown(cover->mabuSkeleton));
    EXPECT_TRUE(Shown(cover->logoMask));
    EXPECT_FALSE(Shown(cover->fudaiFrontSkeleton));
    EXPECT_FALSE(Shown(cover->fudaiBackSkeleton));
    const engine::Color tint = game::WaterHooks::Colors().GetColor(2);
    const engine::Color plate = cover->logoMask->color();
    EXPECT_FLOAT_EQ(plate.r, tint.r);
    EXPECT_FLOAT_EQ(plate.g, tint.g);
    EXPECT_FLOAT_EQ(plate.b, tint.b);
    EXPECT_EQ(cover->numberSkeleton->initial_skin(), CtrCoverMask::kClothNumberSkin);
    EXPECT_EQ(cover->numberSpriteRenderer->sprite().name, "num_cloth_1.png");
    ASSERT_EQ(cover->maskSkeletons.size(), 1u);

    Deliver(1);
    EXPECT_EQ(cover->uncoverNumberView, 1);
    EXPECT_EQ(Playing(cover->numberSkeleton), "");

    game_.Bottles[0].uncoverRemainingCount = 0;
    play_->PlayCoverMaskOpen({0});
    Wait(0.3);
    EXPECT_EQ(Playing(cover->mabuSkeleton), CtrCoverMask::kOpenAnim);
    EXPECT_EQ(play_->UncoverEffectsMade(), 1);
    Wait(1.0);
    EXPECT_FALSE(Clickable(0));
    Wait(0.5);
    EXPECT_TRUE(Clickable(0));
    EXPECT_FALSE(cover->IsActive());

    game_.Bottles[1].uncoverRemainingCount = 0;
    play_->PlayCoverMaskOpen({1});
    Wait(1.8);
    EXPECT_TRUE(Clickable(1));
    EXPECT_EQ(play_->UncoverEffectsMade(), 1);
}

// The pack of a deliver level lowers the model's count; the packed bottle's list of lowered
// covers counts them down, and a bad index in such a list is logged and ends it there.
TEST_F(CoverMaskTest, PackListsCountCoversDownAndABadIndexEndsTheList) {
    Start({Bottle(0, {1, 1, 1, 1}), Bottle(1, {2}, 2, -1), Bottle(2, {3}, 2, 1)});
    game_.Bags = {game::BagData(0, 1, true)};
    game_.BagsRemaining = {1};
    const std::vector<game::PackData> packs = game_.CollectPackData();
    ASSERT_EQ(packs.size(), 1u);
    EXPECT_EQ(packs[0].uncoveredBottles, (std::vector<int>{1, 2}));
    play_->PlayCoverMaskOpen(packs[0].uncoveredBottles);
    EXPECT_EQ(Cover(1)->uncoverNumberView, 1);
    EXPECT_EQ(Cover(2)->uncoverNumberView, 1);

    testing_support::CapturedLog log;
    play_->PlayCoverMaskOpen({1, 7, 2});
    EXPECT_TRUE(log.has(engine::LogKind::Error, "Bottle Index Error"));
    EXPECT_EQ(Cover(1)->uncoverNumberView, 0);
    EXPECT_EQ(Cover(2)->uncoverNumberView, 1);
    play_->PlayCoverMaskOpen({-1});
    EXPECT_EQ(Cover(2)->uncoverNumberView, 1);
}

// A count-down on a cover already at 0 plays nothing and never runs the uncover action; a
// bottle without a remaining count, or outside a deliver level, has no cover at all.
TEST_F(CoverMaskTest, CountDownAtZeroDoesNothingAndOnlyCoveredDeliverBottlesGetACover) {
    Start({Bottle(0, {1}, 1, -1), Bottle(1, {2}, 0, -1)});
    EXPECT_EQ(Cover(1), nullptr);
    Deliver(4);
    Wait(1.0);
    CtrCoverMask* cover = Cover(0);
    ASSERT_NE(cover, nullptr);
    ASSERT_EQ(cover->uncoverNumberView, 0);
    cover->Show(true);
    int uncovered = 0;
    cover->CountDown([&uncovered] { ++uncovered; });
    Wait(0.5);
    EXPECT_EQ(uncovered, 0);
    EXPECT_EQ(Playing(cover->numberSkeleton), "");
    EXPECT_EQ(Playing(cover->fudaiFrontSkeleton), "");
    EXPECT_EQ(Played(kCheckedSound), 1);

    game_.PlayMode = game::GamePlayMode::Normal;
    Start({Bottle(0, {1}, 2, -1)});
    EXPECT_EQ(Cover(0), nullptr);
    EXPECT_FALSE(Clickable(0));
}

// The back layer of the bag is drawn at -2 whatever the base; the front, the plate, the logo
// and the numbers follow the base; the bottle gives its cover its frame's order + 2.
TEST_F(CoverMaskTest, BackBagLayerDrawsAtMinusTwoWhateverTheBase) {
    Start({Bottle(0, {1}, 3, -1), Bottle(1, {}), Bottle(2, {}), Bottle(3, {2}, 3, -1)});
    for (int i : {0, 3}) {
        CtrCoverMask& cover = *Cover(i);
        EXPECT_EQ(cover.fudaiFrontSkeleton->sorting_order(), View(i).GetBorderLayer() + 2) << i;
        EXPECT_EQ(cover.fudaiBackSkeleton->sorting_order(), -2) << i;
        // Drawn in the frame's units, 100 to a rig unit.
        EXPECT_FLOAT_EQ(engine::Transform::of(cover.object())->local_scale().x,
                        100 * View(i).GetBottleSize().SizeScale)
            << i;
    }
    CtrCoverMask& cover = *Cover(3);
    for (int base : {-7, 0, 28, 652}) {
        cover.SetSortingOrder(base);
        EXPECT_EQ(cover.fudaiFrontSkeleton->sorting_order(), base);
        EXPECT_EQ(cover.fudaiBackSkeleton->sorting_order(), -2) << base;
        EXPECT_EQ(cover.logoMask->sorting_order(), base);
        EXPECT_EQ(cover.logo->sorting_order(), base + 1);
        EXPECT_EQ(cover.numberSkeleton->sorting_order(), base + 2);
        EXPECT_EQ(cover.numberSpriteRenderer->sprite().name, "num_bag_3.png");
        EXPECT_EQ(cover.numberSpriteRenderer->sorting_order(), base + 2);
    }
}

// A count above the pictures there are is logged at set-up and, when it counts down to a
// number that still has no picture, again at the end of that count-down: the number shown
// stays as it was.
TEST_F(CoverMaskTest, CountAboveThePicturesIsLoggedAndLeavesTheNumberAsItWas) {
    testing_support::CapturedLog log;
    Start({Bottle(0, {1}, 12, -1)});
    CtrCoverMask* cover = Cover(0);
    ASSERT_NE(cover, nullptr);
    ASSERT_LT(cover->numberSprites.size(), 11u);
    EXPECT_TRUE(log.has(engine::LogKind::Error, "uncoverNumberView Error"));
    const std::string before = cover->numberSpriteRenderer->sprite().name;
    testing_support::CapturedLog later;
    Deliver(2);
    Wait(0.7);
    EXPECT_EQ(cover->uncoverNumberView, 11);
    EXPECT_TRUE(later.has(engine::LogKind::Error, "uncoverNumberView Error"));
    EXPECT_EQ(cover->numberSpriteRenderer->sprite().name, before);
}

// A cover hidden before the 0.2 s trigger of its last count-down does not open: no Out, no
// sound, and the bottle stays without presses.
TEST_F(CoverMaskTest, ACoverHiddenBeforeItsTriggerDoesNotOpen) {
    Start({Bottle(0, {1}, 1, -1)});
    CtrCoverMask* cover = Cover(0);
    ASSERT_NE(cover, nullptr);
    Deliver(1);
    Wait(0.1);
    cover->Hide();
    Wait(0.6);
    EXPECT_EQ(Played(kOpenSound), 0);
    EXPECT_FALSE(Clickable(0));
    cover->Show(true);
    Wait(0.6);
    EXPECT_EQ(Playing(cover->fudaiFrontSkeleton), "");
    EXPECT_FALSE(Clickable(0));
}

// Without a cover parent the bottle is logged and stays uncovered to the eye, but still
// takes no presses while the model counts.
TEST_F(CoverMaskTest, AMissingCoverParentIsLoggedAndMakesNoCover) {
    Start({Bottle(0, {1}, 2, -1)});
    ASSERT_NE(Cover(0), nullptr);
    View(0).coverParent = nullptr;
    testing_support::CapturedLog log;
    play_->RefreshBottleState();
    Frames(2);
    EXPECT_TRUE(log.has(engine::LogKind::Error, "Cover Mask Parent null"));
    EXPECT_EQ(Cover(0), nullptr);
    EXPECT_FALSE(Clickable(0));
    play_->UncoverForColor(1);
}

// A logo animation without its clip is logged; the cover still opens 0.2 s into Out_1.
TEST_F(CoverMaskTest, AMissingLogoClipIsLoggedAndTheCoverStillOpens) {
    Start({Bottle(0, {1}, 1, -1)});
    CtrCoverMask* cover = Cover(0);
    ASSERT_NE(cover, nullptr);
    cover->logoAnim = &cover->object().create_child("bare").add_component<engine::Animation>();
    testing_support::CapturedLog log;
    Deliver(1);
    EXPECT_TRUE(log.has(engine::LogKind::Error, "PlayLogoAni Fail:Logo"));
    Wait(0.3);
    EXPECT_EQ(Playing(cover->fudaiFrontSkeleton), CtrCoverMask::kOpenAnim);
    EXPECT_TRUE(Clickable(0));
}

// Setting the bottle up again replaces its cover with one for the model's count; the old
// cover's pending opening does nothing to the new level.
TEST_F(CoverMaskTest, SettingTheBottleUpAgainReplacesItsCover) {
    Start({Bottle(0, {1}, 1, -1)});
    engine::Handle<CtrCoverMask> first(Cover(0));
    ASSERT_TRUE(first);
    Deliver(1);
    game_.Bottles[0].uncoverRemainingCount = 3;
    play_->RefreshBottleState();
    Wait(1.0);
    CtrCoverMask* second = Cover(0);
    ASSERT_NE(second, nullptr);
    EXPECT_FALSE(first);
    EXPECT_EQ(second->uncoverNumberView, 3);
    EXPECT_TRUE(second->IsActive());
    EXPECT_FALSE(Clickable(0));
    EXPECT_EQ(View(0).coverParent->object().child_count(), 1u);
}

}  // namespace
