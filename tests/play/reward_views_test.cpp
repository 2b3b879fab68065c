// The small reward views, the reward-table records, the video button's breathing and the
// particle fade and tint helpers, on objects made in code.

#include <gtest/gtest.h>

#include <cmath>
#include <memory>
#include <string>

#include "engine/animation.h"
#include "engine/animation_clip.h"
#include "engine/engine.h"
#include "engine/image.h"
#include "engine/label.h"
#include "engine/material.h"
#include "engine/particles.h"
#include "engine/raw_image.h"
#include "engine/rect_transform.h"
#include "engine/tween.h"
#include "framework/json_util.h"
#include "framework/ui_utils.h"
#include "play/ad_breath.h"
#include "play/core_play_services.h"
#include "play/moveable_tex.h"
#include "play/particle_system_alpha_helper.h"
#include "play/particle_system_color_helper.h"
#include "play/reward_data.h"
#include "play/reward_views.h"
#include "support/captured_log.h"
#include "support/test_video_source.h"

namespace {

using game::RewardType;
using testing_support::TestVideoSource;

// Goes through the engine's own parser by writing the clip out as JSON text. std::to_string prints
// six decimals, so a length of 0.8 is sent as 0.800000. The name is pasted in unescaped and so
// must hold no quote or backslash. Text that does not parse gives a null pointer, not an exception
// raised here.
std::shared_ptr<const engine::AnimationClip> Clip(const std::string& name, double length,
                                                  bool loop) {
    auto clip = engine::AnimationClip::parse(R"({"name":")" + name + R"(","length":)" +
                                             std::to_string(length) + R"(,"wrap":")" +
                                             (loop ? "loop" : "once") + R"(","tracks":[]})");
    return clip ? std::make_shared<const engine::AnimationClip>(*clip) : nullptr;
}

TEST(RewardRecords, ATableRowKeepsItsJsonShape) {
    game::RewardItemList table;
    // The values go in by position, in the order level_id, coin, revert, bottle, puzzle, ratio.
    // Six different numbers are used so that two swapped fields would show in the expected text.
    table.list.push_back({12, 30, 1, 2, 3, 50});
    EXPECT_EQ(
        game::JsonUtil::ToJson(table),
        R"({"list":[{"level_id":12,"coin":30,"revert":1,"bottle":2,"puzzle":3,"ratio":50}]})");
    // Keys missing inside a row are allowed and leave the field at its default: the first row has
    // no bottle and reads 0, the second has nothing but a ratio.
    auto parsed = game::JsonUtil::FromJson<game::RewardItemList>(
        R"({"list":[{"level_id":4,"coin":9},{"ratio":7}]})");
    ASSERT_TRUE(parsed.has_value());
    ASSERT_EQ(parsed->list.size(), 2u);
    EXPECT_EQ(parsed->list[0].coin, 9);
    EXPECT_EQ(parsed->list[0].bottle, 0);
    EXPECT_EQ(parsed->list[1].ratio, 7);
    // The top-level list is required, unlike the keys of a row: without it the conversion throws
    // and does not return an empty table.
    EXPECT_ANY_THROW(game::JsonUtil::FromJson<game::RewardItemList>(R"({"rows":[]})"));
}

TEST(RewardRecords, ACacheRecordClearsOnlyItsFlag) {
    // The first argument is the flag and the third the coin count. Clear drops the flag and leaves
    // the 40 in place, so whoever reads the record has to look at inUse first.
    game::RewardCacheData cache(true, 1, 40, 3, 4, 5, 6, 7);
    cache.Clear();
    EXPECT_FALSE(cache.inUse);
    EXPECT_EQ(cache.coinCount, 40);
}

TEST(RewardIcons, EachTypeHasItsIconAndAnUnknownOneFallsBackToTheCoin) {
    testing_support::CapturedLog log;
    // 7 stands for a value outside the known types, such as bad data could produce. It has to give
    // a usable icon name and also leave an error that carries the number.
    const std::pair<int, const char*> cases[] = {
        {0, "fly_coin.png"}, {1, "fly_undo.png"}, {2, "fly_add.png"}, {7, "fly_coin.png"}};
    for (const auto& [value, name] : cases)
        EXPECT_EQ(game::RewardResManager::GetRewardIconName(static_cast<RewardType>(value)), name);
    EXPECT_TRUE(log.has(engine::LogKind::Error, "RewardType wrong!7"));
}

class RewardViewsTest : public testing::Test {
protected:
    // At this step 20 frames are a third of a second and 60 frames one second, which the timing
    // checks below count on.
    static constexpr double kFrame = 1.0 / 60.0;
    // The services and the video source are reached through static calls, so what one test
    // installs would still be there for the next. That is why the services are reset on both sides
    // of a test.
    void SetUp() override { game::CorePlayServices::Reset(); }
    void TearDown() override {
        game::CorePlayServices::Reset();
        game::RewardVideo::Reset();
    }
    void Frames(int n) { engine_.advance_frames(n, kFrame); }

    // A row of three views made the way the templates make them.
    game::RewardGroupsViewCtr& Row() {
        // Works from the leaves up: each view gets its icon and text before its controller, and
        // the row's controller comes last. No setup call follows, so the children have to exist by
        // the time a controller looks for them.
        engine::Object& row = engine_.scene().create("row");
        row.add_component<engine::RectTransform>();
        for (int i = 0; i < 3; ++i) {
            engine::Object& view = row.create_child("view" + std::to_string(i));
            view.add_component<engine::RectTransform>();
            view.create_child("icon").add_component<engine::Image>();
            view.create_child("text").add_component<engine::Label>();
            view.add_component<game::SingleRewardViewCtr>();
        }
        return row.add_component<game::RewardGroupsViewCtr>();
    }
    // A video button whose animation's default clip is `clip`.
    engine::Object& Button(const std::string& clip) {
        // Automatic play is switched off before the clip is added, so when the tests see the
        // animation playing, it was the breathing controller that started it.
        engine::Object& button = engine_.scene().create("button");
        button.add_component<engine::RectTransform>();
        auto& anim = button.add_component<engine::Animation>();
        anim.set_play_automatically(false);
        anim.add_clip(Clip(clip, 1.0, true));
        return button;
    }
    // Reading x is enough, because the tests set x and y to the same value.
    static float Scale(engine::Object& o) { return engine::RectTransform::of(o)->local_scale().x; }

    // Declared before the tweens, which are built from it: members are constructed in this order
    // and destroyed in reverse, so the engine outlives them.
    engine::Engine engine_;
    engine::Tweens tweens_{engine_};
};

TEST_F(RewardViewsTest, ARowShowsEachTypeWithItsAmountAndRefusesAListOfAnotherLength) {
    testing_support::CapturedLog log;
    game::RewardGroupsViewCtr& row = Row();
    // Types and amounts are paired by index, and each pair goes to the view of the same index: 25
    // to the first view, 2 to the third.
    row.SetInfoByTypeAndCount({RewardType::Coin, RewardType::ItemAdd, RewardType::ItemUndo},
                              {25, 1, 2});
    ASSERT_EQ(row.singleRewardViewCtrs.size(), 3u);
    EXPECT_EQ(row.singleRewardViewCtrs[0]->text->text(), "+25");
    EXPECT_EQ(row.singleRewardViewCtrs[2]->text->text(), "+2");
    // One entry for three views is refused as a whole. The first view keeps +25 and does not turn
    // to +99, so a bad list cannot leave the row half updated.
    row.SetInfoByTypeAndCount({RewardType::Coin}, {99});
    EXPECT_TRUE(log.has(engine::LogKind::Error, "RewardSetViewCount is not equal!"));
    EXPECT_EQ(row.singleRewardViewCtrs[0]->text->text(), "+25");
    row.SetShown(false);
    EXPECT_FALSE(row.object().active_self());
}

TEST_F(RewardViewsTest, TheButtonBreathesOnlyWhileAVideoIsReadyAndBreathingIsOn) {
    // The source starts without a video. The returned handle lets the test change that later
    // without installing another source.
    auto video = TestVideoSource::Install(false);
    engine::Object& button = Button("btnAD");
    auto* anim = button.get_component<engine::Animation>();
    game::AdBreathCtr breath(&button);

    // Resumed with no video: still, at rest; the next refresh after a video loads starts it.
    engine::RectTransform::of(button)->set_local_scale({1.05f, 1.05f, 1});
    breath.Resume();
    EXPECT_FALSE(anim->is_playing());
    EXPECT_FLOAT_EQ(Scale(button), 1);
    video->ready = true;
    breath.Refresh();
    EXPECT_TRUE(anim->is_playing("btnAD"));

    // Resume does not restart a breath that plays; a refresh does.
    Frames(20);
    const double at = anim->time();
    ASSERT_GT(at, 0.2);
    breath.Resume();
    EXPECT_DOUBLE_EQ(anim->time(), at);
    breath.Refresh();
    // No frame runs between the two readings, so a smaller time can come from nothing but a
    // restart.
    EXPECT_LT(anim->time(), at);

    // Stopped, a video does not start it again until it resumes.
    breath.Stop();
    EXPECT_FALSE(anim->is_playing());
    // The video is still ready here, so what holds the animation back is the stopped state alone.
    breath.Refresh();
    EXPECT_FALSE(anim->is_playing());
    // The button is hidden before Resume, which therefore turns breathing on without playing. Once
    // the button is shown again a Refresh is enough, so the Resume made while hidden was not lost.
    button.set_active(false);
    breath.Resume();
    EXPECT_FALSE(anim->is_playing()) << "a hidden button does not breathe";
    button.set_active(true);
    breath.Refresh();
    EXPECT_TRUE(anim->is_playing("btnAD"));
}

TEST_F(RewardViewsTest, AButtonWithoutTheBreathingClipOrWithoutAnObjectNeverBreathes) {
    // With a video ready, the missing clip is the one thing that can prevent breathing. The clip
    // called pulse must not be played in its place.
    TestVideoSource::Install(true);
    engine::Object& button = Button("pulse");
    game::AdBreathCtr breath(&button);
    breath.Resume();
    breath.Refresh();
    EXPECT_FALSE(button.get_component<engine::Animation>()->is_playing());
    // Capturing starts before the controller is made, so the error is seen whether the constructor
    // or Resume reports it.
    testing_support::CapturedLog log;
    game::AdBreathCtr none(nullptr);
    none.Resume();
    EXPECT_TRUE(log.has(engine::LogKind::Error, "go is null"));
}

TEST_F(RewardViewsTest, ADailyBoxFollowsTheVideoStateAndFallsBackForAMissingClip) {
    engine::Object& box = engine_.scene().create("daily");
    box.add_component<engine::RectTransform>();
    // The children are found by these names, and they are all in place before the item's component
    // is added.
    box.create_child("ADicon");
    box.create_child("noADicon");
    box.create_child("anim_layer").add_component<engine::RectTransform>();
    engine::Object& eff = box.create_child("eff_anim");
    auto& anim = eff.add_component<engine::Animation>();
    anim.set_play_automatically(false);
    anim.add_clip(Clip("BoxDaily_Open", 0.8, false));
    anim.add_clip(Clip("BoxDaily_Idle", 1.0, true));
    auto& item = box.add_component<game::CtrDailyRewardItem>();
    item.SetHasADState();
    EXPECT_TRUE(box.find("ADicon")->active_self());
    EXPECT_FALSE(box.find("noADicon")->active_self());
    item.SetNoADState();
    EXPECT_FALSE(box.find("ADicon")->active_self());
    EXPECT_TRUE(box.find("noADicon")->active_self());
    // The result is the time to wait for the effect: the clip's length when the clip exists, 0.8
    // here, and 0.3 when it does not, so a caller that waits on it still moves on.
    EXPECT_FLOAT_EQ(item.PlayEffAnimByName("BoxDaily_Open"), 0.8f);
    EXPECT_FLOAT_EQ(item.PlayEffAnimByName("nothing"), 0.3f);
    // Stands for a scale left behind by another animation. Going idle must bring the layer back to
    // 1 as well as start the loop.
    item.anim_layer->set_local_scale({1.3f, 1.3f, 1});
    item.PlayIdleAnim();
    EXPECT_FLOAT_EQ(item.anim_layer->local_scale().x, 1);
    EXPECT_TRUE(anim.is_playing("BoxDaily_Idle"));
}

// Two systems share one material: the fade goes through it, the tints do not.
TEST_F(RewardViewsTest, TheFadeChangesTheSharedMaterialAndTheTintsStayApart) {
    // Three different channels below 1 make it visible whether a later write touched the colour or
    // just the alpha.
    auto shared = std::make_shared<engine::Material>(engine::Shader::tint());
    shared->set_color("_TintColor", {0.9f, 0.8f, 0.7f, 1});
    engine::Object& effect = engine_.scene().create("effect");
    auto& a = effect.create_child("a").add_component<engine::ParticleSystem>();
    auto& plain = effect.create_child("plain").add_component<engine::ParticleSystem>();
    // This object is outside the effect's tree, so the fade helper does not reach its system
    // directly. Whatever changes on it comes through the shared material.
    engine::Object& elsewhere = engine_.scene().create("elsewhere");
    auto& b = elsewhere.add_component<engine::ParticleSystem>();
    a.set_shared_material(shared);
    b.set_shared_material(shared);

    auto& fade = effect.add_component<game::ParticleSystemAlphaHelper>();
    fade.Init();
    fade.SetAlpha(0.25f);
    const engine::Vec4 faded = shared->get_vector("_TintColor");
    EXPECT_FLOAT_EQ(faded.w, 0.25f);
    EXPECT_FLOAT_EQ(faded.x, 0.9f) << "the colour stays";
    EXPECT_FLOAT_EQ(b.drawn_material().get_vector("_TintColor").w, 0.25f)
        << "a system sharing the material fades with it";
    EXPECT_FLOAT_EQ(a.color().a, 1) << "its own tint is not the fade";
    EXPECT_FLOAT_EQ(plain.color().a, 0.25f) << "without a material it fades its own tint";

    auto& tintA = a.object().add_component<game::ParticleSystemColorHelper>();
    auto& tintB = b.object().add_component<game::ParticleSystemColorHelper>();
    tintA.Init();
    tintB.Init();
    // Red and then blue on two systems with one material: if a tint were written to that material,
    // the second call would win for both and the first system would read 0 in x.
    tintA.SetColor({1, 0, 0, 1});
    tintB.SetColor({0, 0, 1, 1});
    EXPECT_FLOAT_EQ(a.drawn_material().get_vector("_TintColor").x, 1);
    EXPECT_FLOAT_EQ(b.drawn_material().get_vector("_TintColor").z, 1);
    EXPECT_FLOAT_EQ(b.drawn_material().get_vector("_TintColor").x, 0);
    EXPECT_FLOAT_EQ(shared->get_vector("_TintColor").x, 0.9f) << "the shared material is untouched";
    EXPECT_FLOAT_EQ(shared->get_vector("_TintColor").w, 0.25f);
}

// The picture repeats at its own size over the reference canvas and drifts with time.
TEST_F(RewardViewsTest, TheBackdropTilesAtThePicturesSizeAndDrifts) {
    engine::Object& backdrop = engine_.scene().create("backdrop");
    backdrop.add_component<engine::RectTransform>();
    auto& raw = backdrop.add_component<engine::RawImage>();
    auto& tex = backdrop.add_component<game::MoveableTex>();
    tex.textureSize = {270, 480};
    tex.speedAdd = {0.25f, -0.5f};
    // The picture's tiling is read after a frame has run, because the component gets no explicit
    // call to apply the values set above.
    Frames(1);
    const engine::Vec2 reference = game::UIUtils::GetReferenceResolution();
    // The repeat count is the canvas size over the picture size. A canvas 540 wide, for example,
    // would show the 270 wide picture twice.
    EXPECT_FLOAT_EQ(raw.uv_rect().width, reference.x / 270);
    EXPECT_FLOAT_EQ(raw.uv_rect().height, reference.y / 480);
    Frames(60);
    // After about one second the offsets are near 0.25 and -0.5. Adding 1 before the remainder
    // makes the negative one positive, so the check holds whether the component wraps its offset
    // or lets it run. The tolerance covers the extra first frame: 61 frames move x by 0.254 and y
    // by -0.508.
    EXPECT_NEAR(std::fmod(raw.uv_rect().x + 1, 1.0f), 0.25f, 0.02f);
    EXPECT_NEAR(std::fmod(raw.uv_rect().y + 1, 1.0f), 0.5f, 0.02f);
    EXPECT_FLOAT_EQ(raw.uv_rect().width, reference.x / 270) << "it moves, it does not grow";
}

}  // namespace
