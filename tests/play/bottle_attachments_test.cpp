// The bottle's attachments and its other animations on a board driven on the fixed-step
// clock: question marks, the closed extra bottle's icons, the completion burst, the add
// glow, the pack flight and the completion replayed by an undo. Templates and clips come
// from the package's bundle files.

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <map>
#include <memory>
#include <string>
#include <vector>

#include "bundles/address_local.h"
#include "bundles/bundle_system.h"
#include "engine/audio.h"
#include "engine/bundle_file.h"
#include "engine/engine.h"
#include "engine/particles.h"
#include "engine/rect_transform.h"
#include "engine/tween.h"
#include "framework/input_manager.h"
#include "play/bottle_look.h"
#include "play/core_play_services.h"
#include "play/ctr_water_bottle.h"
#include "play/ctr_water_bottle_ad.h"
#include "play/ctr_water_bottle_cap.h"
#include "play/ctr_water_circle.h"
#include "play/ctr_water_flow.h"
#include "play/ctr_water_qus_mark.h"
#include "play/ctr_water_shining.h"
#include "play/ctr_water_single_complete_effect.h"
#include "play/play_assets.h"
#include "play/play_components.h"
#include "play/water_game_play.h"
#include "play/water_hooks.h"
#include "puzzle/bottle_module.h"
#include "puzzle/puzzle_modules.h"
#include "support/board_views.h"
#include "support/package_dir.h"
#include "support/package_sprites.h"

namespace {

using game::BottleData;
using game::CtrWaterBottle;
using game::WaterGamePlay;

class BottleAttachmentsTest : public testing_support::BoardViewsTest {
protected:
    game::GamePlayPage Page() override {
        game::GamePlayPage page;
        page.TryAddBottle = [this](int index) { addRequests_.push_back(index); };
        return page;
    }

    // Bottles of 4 units; `capacity` 0 makes a closed extra bottle.
    static BottleData Bottle(int index, std::vector<int> colors, int maskBit = 0,
                             int capacity = 4) {
        return BottleData(index, maskBit, 4, capacity, colors, false, {}, -1, false);
    }
    void Pour(int from, int to) {
        View(from).OnClickDown();
        Wait(0.1);
        View(to).OnClickDown();
    }
    static void SetHeldExtraBottles(int n) {
        game::SingleUserData& held = game::CorePlayServices::UserProperties().AddBottle();
        held.Use(held.GetShownCount());
        if (n > 0) {
            held.Add(n);
            held.ConsumeCache(n);
        }
    }

    std::vector<int> addRequests_;
};

TEST_F(BottleAttachmentsTest, MarksShowOverHiddenUnitsOnlyAndFadeDuringAPour) {
    // Units 0 and 1 hidden; pouring the top two reveals unit 1 (the new top run).
    Start({Bottle(0, {1, 3, 2, 2}, 0b0011), Bottle(1, {})});
    CtrWaterBottle& source = View(0);
    ASSERT_EQ(source.qusMarks.size(), 4u);
    const std::vector<bool> before = {true, true, false, false};
    for (std::size_t i = 0; i < 4; ++i)
        EXPECT_EQ(source.qusMarks[i]->Shown(), before[i]) << i;
    EXPECT_FALSE(View(1).qusMarks[0]->Shown());
    // The mark sits in the middle of its unit, tilting with the bottle.
    EXPECT_LT(source.qusMarks[0]->initHeight, source.qusMarks[1]->initHeight);

    Pour(0, 1);
    Wait(0.1);  // the move to the target has begun
    EXPECT_EQ(source.AniState, game::WaterBottleAniState::Pouring);
    EXPECT_LT(source.qusMarks[0]->Alpha(), 0.01f);
    EXPECT_LT(source.qusMarks[1]->Alpha(), 0.01f);
    Wait(2.0);
    EXPECT_EQ(game_.Bottles[0].maskBit, 0b0001);
    EXPECT_TRUE(source.qusMarks[0]->Shown());
    EXPECT_FLOAT_EQ(source.qusMarks[0]->Alpha(), 1);
    EXPECT_FALSE(source.qusMarks[1]->Shown());
    EXPECT_FALSE(source.qusMarks[2]->Shown());
}

TEST_F(BottleAttachmentsTest, ClosedExtraBottleShowsAddIconWhileOneIsHeldThenTheAdIcon) {
    SetHeldExtraBottles(1);
    Start({Bottle(0, {1, 2}), Bottle(1, {}, 0, 0)});
    CtrWaterBottle& extra = View(1);
    ASSERT_TRUE(extra.isAdState);
    ASSERT_NE(extra.bottleAD, nullptr);
    EXPECT_TRUE(extra.bottleAD->AddIconShown());
    EXPECT_FALSE(extra.bottleAD->AdIconShown());
    EXPECT_TRUE(extra.waterCircle->Visible());
    EXPECT_FALSE(View(0).waterCircle->Visible());
    EXPECT_EQ(View(0).bottleAD, nullptr);

    SetHeldExtraBottles(0);  // spent elsewhere: the counter's change event
    EXPECT_FALSE(extra.bottleAD->AddIconShown());
    EXPECT_TRUE(extra.bottleAD->AdIconShown());

    // The bottle itself takes no press; the view asks for the bottle.
    EXPECT_FALSE(extra.clickAera->raycast_target());
    extra.OnClickDown();
    EXPECT_TRUE(addRequests_.empty());
}

TEST_F(BottleAttachmentsTest, ClosedExtraBottleAsksForItselfOnEveryLevelItsViewIsReusedOn) {
    for (int level = 0; level < 3; ++level) {
        Start({Bottle(0, {1, 2}), Bottle(1, {}, 0, 0)});
        game::CtrWaterBottleAD& ad = *View(1).bottleAD;
        for (engine::Object* target : {&ad.object(), ad.addIcon, ad.adIcon}) {
            ASSERT_NE(target, nullptr);
            addRequests_.clear();
            game::InputManger::GetClick(*target).OnPointerClick();
            EXPECT_EQ(addRequests_, std::vector<int>{1}) << "level " << level;
        }
    }
}

TEST_F(BottleAttachmentsTest, HiddenAdViewShowsNeitherIconWhateverTheCount) {
    Start({Bottle(0, {1, 2}), Bottle(1, {}, 0, 0)});
    game::CtrWaterBottleAD& ad = *View(1).bottleAD;
    ad.SetShown(false);
    for (int held : {0, 1, 0}) {
        SetHeldExtraBottles(held);
        EXPECT_FALSE(ad.AddIconShown()) << held;
        EXPECT_FALSE(ad.AdIconShown()) << held;
    }
}

TEST_F(BottleAttachmentsTest, BurstAtScaleScalesTheTemplateGravityAndTakesTheTint) {
    Start({Bottle(0, {1, 1, 1, 1}), Bottle(1, {})});
    engine::Object* fresh = game::PlayAssets::MakeTemplate(
        game::AddressLocal::WaterBottleCompleteNew, engine_.scene().create("reference"));
    ASSERT_NE(fresh, nullptr);
    Frames(1);
    std::vector<engine::ParticleSystem*> templateSystems;
    game::CollectBelow(*fresh, templateSystems);
    ASSERT_FALSE(templateSystems.empty());

    const engine::Color tint{0.9f, 0.3f, 0.2f, 1};
    int done = 0;
    engine::RectTransform& parent = *View(0).GetRectTrans();
    play_->PlaySingleCompleteEffect(tint, {}, 0.8f, 4, parent, {}, {150, 500}, [&] { ++done; });
    std::vector<game::CtrWaterSingleCompleteEffect*> bursts;
    game::CollectBelow(parent.object(), bursts);
    ASSERT_EQ(bursts.size(), 1u);
    const game::CtrWaterSingleCompleteEffect& burst = *bursts[0];
    ASSERT_EQ(burst.particleSystems.size(), templateSystems.size());
    for (std::size_t i = 0; i < templateSystems.size(); ++i) {
        const engine::ParticleRange& want = templateSystems[i]->settings().gravity_modifier;
        const engine::ParticleRange& got = burst.particleSystems[i]->settings().gravity_modifier;
        EXPECT_FLOAT_EQ(got.constant_min, want.constant_min * 0.8f) << i;
        EXPECT_FLOAT_EQ(got.constant_max, want.constant_max * 0.8f) << i;
        EXPECT_EQ(burst.particleSystems[i]->color(), tint) << i;
        EXPECT_TRUE(burst.particleSystems[i]->is_playing()) << i;
    }
    Wait(1.3);
    EXPECT_EQ(done, 0);
    Wait(0.2);
    EXPECT_EQ(done, 1);
    Wait(0.8);  // back in its pool: the next completion takes the same burst
    play_->PlaySingleCompleteEffect(tint, {}, 1.0f, 4, parent, {}, {150, 500}, [] {});
    EXPECT_EQ(play_->CompleteEffectsMade(0), 1);
}

TEST_F(BottleAttachmentsTest, TwoExtraBottlesOpenedInARowHoldTheAddCountUntilBothGlowsGo) {
    Start({Bottle(0, {1, 2}), Bottle(1, {}, 0, 0), Bottle(2, {}, 0, 0)});
    for (int i : {1, 2}) {
        ASSERT_GT(game_.OpenAdBottle(i), 0);
        play_->PlayAddBottleAni(i);
        Frames(3);
    }
    EXPECT_EQ(CtrWaterBottle::PlayAddBottleAnimCount, 2);
    EXPECT_TRUE(game::InputManger::IsBlocked());
    ASSERT_NE(View(1).AddGlowEffect(), nullptr);
    ASSERT_NE(View(2).AddGlowEffect(), nullptr);
    // The glow rises through the frame for the clip's length, then the bottle is opened.
    Wait(0.3);
    const float midway = View(2).waterCircle->GlowHeight();
    EXPECT_GT(midway, 0.1f);
    EXPECT_LT(midway, 0.9f);
    Wait(0.5);
    EXPECT_FALSE(game::InputManger::IsBlocked());
    EXPECT_FALSE(View(1).isAdState);
    EXPECT_EQ(CtrWaterBottle::PlayAddBottleAnimCount, 2);
    Wait(1.0);
    EXPECT_EQ(CtrWaterBottle::PlayAddBottleAnimCount, 0);
    Frames(1);
    EXPECT_EQ(View(1).AddGlowEffect(), nullptr);
    EXPECT_EQ(View(2).AddGlowEffect(), nullptr);
    EXPECT_TRUE(View(2).TrySelect(nullptr) == false);  // empty, but selectable as a target
    View(0).OnClickDown();
    Wait(0.1);
    View(1).OnClickDown();
    EXPECT_EQ(game_.Stats.moveWaterStep, 1);
}

TEST_F(BottleAttachmentsTest, PackFlightEndsWithItsPointOnTheSitPointAtTheScale) {
    Start({Bottle(0, {1, 1, 1, 1}), Bottle(1, {})});
    CtrWaterBottle& view = View(0);
    engine::RectTransform& rect = *view.GetRectTrans();
    const engine::Vec2 start = CtrWaterBottle::GetRectWorldPoint(rect, {0.6f, 0.5f});
    const engine::Vec2 fly = start + engine::Vec2{300, 400};
    const engine::Vec2 sit = fly + engine::Vec2{50, -100};
    std::vector<std::string> calls;
    engine::Vec2 atHalf;
    float scaleAtHalf = 0;
    view.PlayPackAnim(
        fly, sit, 0.5f,
        [&] {
            calls.push_back("half");
            atHalf = CtrWaterBottle::GetRectWorldPoint(rect, {0.6f, 0.5f});
            scaleAtHalf = rect.local_scale().x;
        },
        [&] { calls.push_back("end"); });
    Wait(0.5);
    ASSERT_EQ(calls, std::vector<std::string>{"half"});
    EXPECT_NEAR(atHalf.x, fly.x, 2.0f);
    EXPECT_NEAR(atHalf.y, fly.y, 2.0f);
    EXPECT_NEAR(scaleAtHalf, 0.5f, 0.01f);
    Wait(0.3);
    EXPECT_EQ(calls, (std::vector<std::string>{"half", "end"}));
    const engine::Vec2 end = CtrWaterBottle::GetRectWorldPoint(rect, {0.6f, 0.5f});
    EXPECT_NEAR(end.x, sit.x, 0.01f);
    EXPECT_NEAR(end.y, sit.y, 0.01f);
    EXPECT_FLOAT_EQ(rect.local_scale().x, 0.5f);
    EXPECT_FLOAT_EQ(rect.local_scale().y, 0.5f);
}

TEST_F(BottleAttachmentsTest, UndoThatLeavesABottleCompleteReplaysItsCompletion) {
    // The hidden bottom unit keeps the full bottle from being complete; the pour reveals
    // it, and the undo puts the three units back on a now plain bottle.
    Start({Bottle(0, {1, 1, 1, 1}, 0b0001), Bottle(1, {})});
    CtrWaterBottle& source = View(0);
    EXPECT_TRUE(source.qusMarks[0]->Shown());
    EXPECT_FALSE(source.waterShining->Shown());
    Pour(0, 1);
    Wait(2.0);
    ASSERT_EQ(game_.Bottles[0].TotalColorCount(), 1);
    ASSERT_TRUE(play_->TryUndo());
    ASSERT_TRUE(game_.Bottles[0].IsComplete());
    EXPECT_EQ(source.CompletionsPlayed(), 1);
    EXPECT_TRUE(source.PlayingCompleteAni());
    EXPECT_TRUE(source.waterShining->Shown());
    EXPECT_FALSE(source.LastBottleOnClip().empty());
    EXPECT_TRUE(source.bottleOpenAni->is_playing());
    Wait(0.8);
    EXPECT_TRUE(source.CapShown());
    Wait(1.0);
    EXPECT_FALSE(source.PlayingCompleteAni());
    // The undo won the game: the win check hands over once.
    EXPECT_EQ(play_->WinHandOvers(), 1);
}

TEST_F(BottleAttachmentsTest, OnlySpecialShapesIgnorePressesOnTransparentPartsOfTheBottle) {
    struct Case {
        game::GamePlayMode mode;
        bool limited;
        bool cornerHits;
    };
    for (const Case& c : {Case{game::GamePlayMode::Normal, false, true},
                          Case{game::GamePlayMode::Normal, true, true},
                          Case{game::GamePlayMode::Special_pumpkin, true, false}}) {
        game_.PlayMode = c.mode;
        BottleData limited = Bottle(0, {1, 2});
        limited.isLimitMoveable = c.limited;
        Start({limited, Bottle(1, {})});
        const game::WaterBottleClickArea& area = *View(0).clickAera;
        const engine::Rect r = engine::RectTransform::of(area.object())->rect();
        // The middle of the glass always takes the press; the empty corner beside the
        // round bottom only when the whole rectangle counts.
        EXPECT_TRUE(area.hit_test(r.center())) << static_cast<int>(c.mode);
        EXPECT_EQ(area.hit_test({r.x + 1, r.y + 1}), c.cornerHits) << static_cast<int>(c.mode);
    }
}

// Hidden units take the greys of the palette in use, the body the grey and the surface
// the light grey; units in the open keep their colour.
TEST_F(BottleAttachmentsTest, HiddenWaterTakesThePalettesGreys) {
    class Greys : public game::IWaterColors {
    public:
        engine::Color GetColor(int) override { return {0.9f, 0.1f, 0.1f, 1}; }
        engine::Color GetLightColor(int) override { return {1, 0.5f, 0.5f, 1}; }
        engine::Color GetGrayColor() override { return {0.2f, 0.3f, 0.1f, 1}; }
        engine::Color GetGrayLightColor() override { return {0.6f, 0.7f, 0.5f, 1}; }
    };
    game::WaterHooks::SetColors(std::make_unique<Greys>());
    Start({Bottle(0, {1, 2, 3}, 0b110), Bottle(1, {})});
    CtrWaterBottle& view = View(0);
    const auto body = [&](int slot) { return view.Layer(slot)->body()->shapeRenderer->color(); };
    EXPECT_EQ(body(0), engine::Color(0.9f, 0.1f, 0.1f, 1));
    EXPECT_EQ(body(1), engine::Color(0.2f, 0.3f, 0.1f, 1));
    EXPECT_EQ(body(2), engine::Color(0.2f, 0.3f, 0.1f, 1));
    EXPECT_EQ(view.Layer(2)->top()->elipses[0]->shapeRenderer->color(),
              engine::Color(0.6f, 0.7f, 0.5f, 1));
    game::WaterHooks::SetColors(nullptr);
}

// Lifting and putting down sway the top surface for 0.8 s; the lift's own end leaves the
// sway running.
TEST_F(BottleAttachmentsTest, LiftingAndLoweringSwayTheTopSurface) {
    Start({Bottle(0, {1, 2}), Bottle(1, {})});
    CtrWaterBottle& view = View(0);
    EXPECT_FALSE(view.SurfaceWobbling(1));
    for (const char* press : {"lift", "put down"}) {
        view.OnClickDown();
        Frames(1);
        ASSERT_TRUE(view.SurfaceWobbling(1)) << press;
        const auto [elapsed, total, big] = view.Layer(1)->GetTopAnimState();
        EXPECT_FLOAT_EQ(total, CtrWaterBottle::kSwaySeconds) << press;
        EXPECT_FALSE(big) << press;
        EXPECT_FALSE(view.SurfaceWobbling(0)) << press;
        Wait(0.6);
        EXPECT_TRUE(view.SurfaceWobbling(1)) << press;
        Wait(0.4);
        EXPECT_FALSE(view.SurfaceWobbling(1)) << press;
    }
}

// The pour sound plays on a source the audio manager lends, alternating the two sounds
// of its size class; the source goes back once, after the stream is drawn back.
TEST_F(BottleAttachmentsTest, PourSoundPlaysOnALentSourceThatIsGivenBack) {
    class LendingAudio : public game::IGameAudio {
    public:
        void PlaySound(const game::AudioAddress& address) override {
            pooled.push_back(address.assetName);
        }
        void PlaySound(const game::AudioAddress& address, engine::AudioSource& source) override {
            onSource.push_back(address.assetName);
            EXPECT_EQ(&source, lend);
        }
        engine::AudioSource* GetAudioSource() override {
            ++lent;
            return lend;
        }
        void ReleaseAudioSource(engine::AudioSource& source) override {
            released.push_back(&source);
        }
        void Vibrate(game::VibrateStrength) override {}
        engine::AudioSource* lend = nullptr;
        int lent = 0;
        std::vector<engine::AudioSource*> released;
        std::vector<std::string> onSource, pooled;
    };
    auto owned = std::make_unique<LendingAudio>();
    LendingAudio& audio = *owned;
    audio.lend = &engine_.scene().create("lent").add_component<engine::AudioSource>();
    game::WaterHooks::SetAudio(std::move(owned));
    Start({Bottle(0, {1, 2, 3}), Bottle(1, {2}), Bottle(2, {}), Bottle(3, {})});
    const auto isPour = [](const std::string& name) {
        return name.find("au_coreplay_pour") != std::string::npos;
    };
    struct Step {
        int from, to;
        const char* sound;
    };
    int pours = 0;
    for (const Step& step :
         {Step{0, 2, "au_coreplay_pour_1a"}, Step{0, 1, "au_coreplay_pour_1b"}}) {
        Pour(step.from, step.to);
        Wait(0.35);  // over the target and tilting
        ++pours;
        ASSERT_EQ(audio.onSource.size(), static_cast<std::size_t>(pours)) << step.sound;
        EXPECT_NE(audio.onSource.back().find(step.sound), std::string::npos)
            << audio.onSource.back();
        EXPECT_EQ(View(0).PourSoundSource(), audio.lend);
        EXPECT_EQ(audio.released.size(), static_cast<std::size_t>(pours - 1)) << step.sound;
        Wait(1.5);
        EXPECT_EQ(View(0).PourSoundSource(), nullptr);
        EXPECT_EQ(audio.released, std::vector<engine::AudioSource*>(pours, audio.lend));
    }
    EXPECT_EQ(audio.lent, 2);
    EXPECT_TRUE(std::none_of(audio.pooled.begin(), audio.pooled.end(), isPour));
    // Nothing lent: the pour goes on silently and gives nothing back.
    audio.lend = nullptr;
    Pour(1, 3);
    Wait(2.0);
    EXPECT_EQ(game_.Bottles[3].TotalColorCount(), 2);
    EXPECT_EQ(audio.onSource.size(), 2u);
    EXPECT_EQ(audio.released.size(), 2u);
    game::WaterHooks::SetAudio(nullptr);
}

// A stream that would end down at the target's water bottom ends half the source's lift
// above it; the kind with the high mouth lifts by its extra 30 units as well.
TEST_F(BottleAttachmentsTest, StreamEndsAboveAnEmptyTargetsBottomByHalfTheLift) {
    struct Case {
        int kind;
        float extra;
    };
    for (const Case c : {Case{104, 0}, Case{CtrWaterBottle::kHighMouthKind, 30}}) {
        Start({Bottle(0, {1, 2}), Bottle(1, {})});
        // The high-mouth kind has no bundle of its own: the standard look under its id.
        game::BottleShapeMetrics m = game::BottleLook::StandardBottleSize();
        m.bottleID = c.kind;
        m.SizeScale = View(0).GetBottleSize().SizeScale;
        View(0).StartGame(game_, 0, m, game::BottleLook::StandardBottleSprites(),
                          View(0).initAnchorPos, 0);
        Frames(1);
        CtrWaterBottle& source = View(0);
        CtrWaterBottle& target = View(1);
        const float worldScale = engine::Transform::of(source.object())->lossy_scale().y;
        const float lift = (m.bottom_start * m.SizeScale + c.extra) * worldScale;
        Pour(0, 1);
        const float surface = target.WaterTopWorldPos().y;
        ASSERT_LT(surface, target.GetInnerBottomWorldPos().y + lift);
        std::vector<game::CtrWaterFlow*> streams;
        float lowest = 1e9f;
        for (int i = 0; i < 40; ++i) {
            Frames(1);
            streams.clear();
            game::CollectBelow(play_->object(), streams);
            for (game::CtrWaterFlow* flow : streams)
                if (flow->object().active_in_hierarchy() && flow->DrawnHeight() > 0)
                    lowest = std::min(lowest, flow->GetLowerEndY());
        }
        EXPECT_NEAR(lowest, surface + lift * 0.5f, 0.5f) << c.kind;
        Wait(2.0);
    }
}

// In a special-shape game a bottle of more than 11 units bursts at the kind's measured
// width when it completes, at the frame's width when the kind has none.
TEST_F(BottleAttachmentsTest, LargeSpecialCompletionBurstTakesTheKindsWidth) {
    for (const int width : {77, 0}) {
        game_.PlayMode = game::GamePlayMode::Special_pumpkin;
        Start({BottleData(0, 0, 12, 12, std::vector<int>(11, 1), false, {}, -1, false),
               Bottle(1, {1}), Bottle(2, {2, 3})});
        CtrWaterBottle& target = View(0);
        game::BottleShapeMetrics m = target.GetBottleSize();
        m.completeEffectWidth = width;
        target.StartGame(game_, 0, m, game::BottleLook::StandardSprites(), target.initAnchorPos, 0);
        Frames(1);
        Pour(1, 0);
        Wait(1.3);
        ASSERT_TRUE(target.PlayingCompleteAni()) << width;
        std::vector<game::CtrWaterSingleCompleteEffect*> bursts;
        game::CollectBelow(target.GetRectTrans()->object(), bursts);
        ASSERT_EQ(bursts.size(), 1u) << width;
        const engine::Vec2 size = engine::RectTransform::of(bursts[0]->object())->size_delta();
        EXPECT_FLOAT_EQ(size.x, width != 0 ? static_cast<float>(width) : m.borderSize.x);
        EXPECT_FLOAT_EQ(size.y, m.borderSize.y);
        Wait(2.0);
    }
}

}  // namespace
